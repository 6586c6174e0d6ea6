#pragma once
// The small health counter the drone wears down in the sniper missions.
#include "engine/core/component.h"

class PlayerHealthController : public engine::Behaviour {
 public:
  float currentHealth = 100;
  float _maxHealth = 100;
  bool isDead = false;

  void Damage(float damage);
  void PlayerKilled() {}  // the missions end through their own controller

  static void Describe(engine::TypeInfo<PlayerHealthController>& t);
};
