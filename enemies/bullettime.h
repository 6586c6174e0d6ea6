#pragma once
// The bullet-time kill shot: the visible round that flies to the hit point in slow motion and deals
// its fixed damage on arrival, the slow-motion clock, the camera cart riding a dolly track, and the
// two clearance tests that keep a camera track out of walls.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camerarig/dolly.h"
#include "engine/camerarig/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "packages/combatlinks.h"
#include "packages/hitbox.h"
#include "packages/raycastfire.h"
#include "packages/sniper/bullettime.h"

struct Vector3Extentions {
  static engine::Vector3 WithX(engine::Vector3 v, float x) { v.x = x; return v; }
  static engine::Vector3 WithY(engine::Vector3 v, float y) { v.y = y; return v; }
  static engine::Vector3 WithZ(engine::Vector3 v, float z) { v.z = z; return v; }
};

class Bullet : public engine::Behaviour, public combat::BulletTimeRound, public bullettime::Round {
 public:
  static constexpr float kDamage = 3000;

  engine::Ref<engine::Transform> visualTransform;
  engine::Ref<engine::Transform> hitTransform;
  bool isEnemyShot = false;
  float shootingForce = 0;
  engine::Vector3 direction{0, 0, 0};
  engine::Vector3 hitPoint{0, 0, 0};
  engine::Ref<engine::Component> currentEnemy;  // the soldier's health
  engine::Ref<HitBox> boneShoot;
  std::vector<std::shared_ptr<engine::AudioClip>> clips;  // launch, then flight
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<raycastfire> ray;
  float shootingForces = 10;

  void Launch(float force, engine::Transform* hit, const engine::Vector3& point);
  void ShootEnemy(engine::Transform* hit);
  float GetBulletSpeed() const override { return shootingForce; }
  engine::Transform* GetHitEnemyTransform() const override { return hitTransform.get(); }
  void ChangeBulletSound();

  // The ray fire's side of the kill shot.
  void Launch(engine::Transform* hit, const engine::Vector3& point) override;
  void StartSequence(const engine::Vector3& point, engine::GameObject* controller) override;

  void Awake() override;
  void Update() override;
  static void Describe(engine::TypeInfo<Bullet>& t);
};

class TimeScaleController : public engine::Behaviour, public bullettime::Clock {
 public:
  float slowTimeScale = 0.5f;
  void SlowDownTime() override;
  void ExtraSlowDownTime();
  void SpeedUpTime() override;
  static void Describe(engine::TypeInfo<TimeScaleController>& t);
};

class CameraCartController : public engine::Behaviour, public bullettime::Cart {
 public:
  bool followTarget = true;
  engine::Ref<engine::DollyCart> cart;
  engine::Ref<engine::VirtualCamera> virtualCamera;

  void InitDolly(engine::SmoothPath* dollyTrack, engine::Transform* target, float speed) override;
  void Awake() override;
  static void Describe(engine::TypeInfo<CameraCartController>& t);
};

class CamrigPathController : public engine::Behaviour, public bullettime::Track {
 public:
  engine::Ref<engine::SmoothPath> path;
  engine::Ref<engine::BoxCollider> boxCollider;
  engine::SmoothPath* trackPath() override { return path.get(); }
  void Awake() override;
};

class CamrigBulletPathController : public CamrigPathController {
 public:
  int mask = 0;  // layers the sweep ignores
  engine::Ref<engine::GameObject> secondCamera;
  engine::Ref<engine::GameObject> finishingCamera;
  bool CheckIfPathISClear(engine::Transform* target, float distance, const engine::Quaternion& orientation) override;
  static void Describe(engine::TypeInfo<CamrigBulletPathController>& t);
};

class CamrigEnemyPathController : public CamrigPathController {
 public:
  std::vector<int> excludedMasks;  // layer numbers that make the space "not free"
  bool CheckIfPathISClear(engine::Transform* target, float distance, const engine::Quaternion& orientation) override;
  static void Describe(engine::TypeInfo<CamrigEnemyPathController>& t);
};
