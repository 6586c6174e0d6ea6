#pragma once
// The weapon ray-fire component: the shot contract shared by every firearm, the sniper rifle and the
// fists. One shot casts `projectilecount` rays from this object along its forward (with spread),
// pushes physics bodies, leaves impact effects on surfaces by tag and damages soldiers' hit boxes,
// explosive props, zombies and the snowman. The controllers write the tuning fields before they fire.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"

class SniperBallistics;

class raycastfire : public engine::Behaviour {
 public:
  // ---- written by the weapon controllers ----
  float force = 500;
  float damage = 50;
  float range = 100;
  int projectilecount = 1;
  float inaccuracy = 0.02f;
  engine::Ref<engine::Transform> currentMuzzle;  // tracer start; hidden by the bullet-time shot
  std::shared_ptr<engine::Prefab> explosion;     // explosive rounds (rocket launcher): blast at the hit point

  // ---- editor ----
  int layerMask = ~(1 << engine::Physics::IgnoreRaycastLayer);
  std::shared_ptr<engine::Prefab> tracer;  // a line renderer drawn from the muzzle to the hit
  std::shared_ptr<engine::Prefab> impactPlain;
  std::shared_ptr<engine::Prefab> impactConcrete;
  std::shared_ptr<engine::Prefab> impactWood;
  std::shared_ptr<engine::Prefab> impactBlood;
  std::shared_ptr<engine::Prefab> impactWater;
  std::shared_ptr<engine::Prefab> impactMetal;
  std::shared_ptr<engine::Prefab> impactGlass;
  std::shared_ptr<engine::Prefab> impactMelee;
  std::shared_ptr<engine::Prefab> impactZombieBlood;
  std::shared_ptr<engine::Prefab> impactNoDecal;
  bool useTracer = false;
  float bulletTimeMinDistance = 10;
  engine::Ref<engine::Transform> bulletSpawnPoint;
  std::shared_ptr<engine::Prefab> bulletTemplate;      // carries a combat::BulletTimeRound
  engine::Ref<engine::GameObject> bulletTimeController;
  // With a ballistics system the shot is a round with flight time and drop: its impact meets the
  // same contract when it lands. Without one the ray hits at once.
  engine::Ref<SniperBallistics> ballistics;

  // ---- counters for the HUD of the shooting range and the console ----
  int shotsFired = 0;  // rays cast
  int raysHit = 0;     // rays that met a collider

  // Operation 1: `projectilecount` single bullets in this frame (none below 1).
  void Fire();
  // Operation 2: one ray with the current spread.
  void FireOneShot();
  // Operation 3: the short punch ray (3 units, push 500, "Damage" 50), whatever the tuning says.
  void MeleeHit();

  static void Describe(engine::TypeInfo<raycastfire>& t);

 private:
  void impact(const std::shared_ptr<engine::Prefab>& effect, const engine::RaycastHit& hit, bool parented);
  const std::shared_ptr<engine::Prefab>* surfaceEffect(const std::string& tag) const;
  bool bulletTime(const engine::RaycastHit& hit);
  // What a shot does to what it met (push, tracer, impact effects, damage); `forward` is the
  // direction the shot left in.
  void applyHit(const engine::RaycastHit& hit, const engine::Vector3& forward, bool mayBulletTime);
};
