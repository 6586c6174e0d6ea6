#pragma once
// What the combat packages (ray fire, grenades, melee hand, props, hit boxes) need from game code
// they do not own. Targets implement the small interfaces below; controllers (HUD, level
// controller, weapon carrier) are reached through hooks the game installs at start-up
// (player/weaponlinks.cpp). A hook left empty is skipped, as the game skips calls into absent
// controllers.
#include <functional>

#include "engine/core/gameobject.h"
#include "engine/core/math.h"

namespace combat {

// A zombie's damage entry: the zombie state manager forwards it to its health record's onDamage.
class ZombieTarget {
 public:
  virtual ~ZombieTarget() = default;
  virtual void onDamage(float amt, const engine::Vector3& pos) = 0;
};

// The snowman of the zombie levels: shots make it attack while it has health left.
class SnowmanTarget {
 public:
  virtual ~SnowmanTarget() = default;
  virtual int snowmanHealth() const = 0;
  virtual void Attack() = 0;
};

// A soldier's health as its hit boxes feed it (the hit box has already applied its multiplier).
class HealthTarget {
 public:
  virtual ~HealthTarget() = default;
  virtual void ApplyHitBoxDamage(float amount, bool head) = 0;
};

// The visible round of the bullet-time kill shot (the game's Bullet implements it).
class BulletTimeRound {
 public:
  virtual ~BulletTimeRound() = default;
  // Flies at the round's own shooting force towards the hit collider.
  virtual void Launch(engine::Transform* hitTransform, const engine::Vector3& hitPoint) = 0;
  // Hands the round to the bullet-time camera on `controller` (or the scene's one when null).
  virtual void StartSequence(const engine::Vector3& hitPoint, engine::GameObject* controller) = 0;
};

// The first component of `go` implementing interface I, or null.
template <class I>
I* FindOn(const engine::GameObject& go) {
  for (auto& c : go.components())
    if (auto* i = dynamic_cast<I*>(c.get()); i && !c->destroyed()) return i;
  return nullptr;
}
// The same, searching the object and then its parents.
template <class I>
I* FindInParents(const engine::GameObject& go) {
  for (const engine::Transform* t = &go.transform(); t; t = t->parent())
    if (I* i = FindOn<I>(t->gameObject())) return i;
  return nullptr;
}

struct Links {
  static inline std::function<bool()> actionCamActive;    // the carrier's actionCamActive
  static inline std::function<void(bool)> setBodyShot;   // the HUD's isbodyShot
  static inline std::function<void()> headShotEvent;     // the HUD's HeadShotEvent
  static inline std::function<void()> hitMarker;         // a player shot landed on a hit box: the HUD's hit marker
  static inline std::function<bool()> isReloadTime;      // the HUD's isReloadTime
  static inline std::function<void()> indicatorDisable;  // the level controller's IndicatorDisable
  static inline std::function<bool()> takeGrenade;       // removes one grenade from the carrier; false when none
  static inline std::function<void()> explosiveBlown;     // an explosive prop has blown up
};

}  // namespace combat
