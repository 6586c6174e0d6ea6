#pragma once
// Soldier hit boxes (tag "HitBox", layer 14): the colliders shots look for. Each carries a damage
// multiplier and a head flag; its player-damage entry scales the damage, reports head hits to the
// HUD and feeds the soldier's health (a combat::HealthTarget among its parents). The soldier AI owns
// these later; the shooting range's target dummy uses them today.
#include "engine/core/component.h"
#include "packages/combatlinks.h"

class HitBox : public engine::Behaviour {
 public:
  static constexpr int kLayer = 14;

  float damageMultiplier = 1;
  bool isHead = false;

  // The player's shot landed here with `damage`.
  void PlayerDamage(float damage);

  void Awake() override;  // the tag and layer shots and auto-shoot test for
  static void Describe(engine::TypeInfo<HitBox>& t);
};

// A practice target: hit points fed by its hit boxes, and a log of the "Damage" messages that reach
// it (the ray fire sends both; explosions send only the message).
class TargetDummy : public engine::Behaviour, public combat::HealthTarget {
 public:
  float health = 100;
  int hits = 0;
  int headHits = 0;
  int damageMessages = 0;
  float messageDamage = 0;  // sum of the "Damage" messages
  bool dead = false;

  void ApplyHitBoxDamage(float amount, bool head) override;
  void Damage(float amount);

  static void Describe(engine::TypeInfo<TargetDummy>& t);
};
