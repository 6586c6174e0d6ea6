/*
 * Flies a visible round to a fixed hit point, deals its damage there, and supports the camera work
 * around that flight. A launch stores direction, target and speed; Update then moves the round
 * each frame until it is close enough for ShootEnemy to pay out the damage and destroy it. The
 * time-scale methods write the one global clock, so the last caller wins. The path controllers
 * answer whether a box of space near a target is free, and the cart controller puts a dolly cart
 * on the chosen track.
 */
#include "enemies/bullettime.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"

using engine::Vector3;

// ---- Bullet -----------------------------------------------------------------------------------

void Bullet::Awake() {
  // The search goes on past an FPCamera that has no raycastfire and stops at the first one that
  // has it.
  for (engine::GameObject* go : engine::World::current().allObjects())
    if (go->name == "FPCamera")
      if (auto* rf = go->GetComponent<raycastfire>()) {
        ray = rf;
        break;
      }
  // Read once here, so a later change of mode does not alter this round. At 20 units per second a
  // 50-unit flight takes 2.5 s of game time, at 10 it takes 5 s.
  shootingForces = engine::PlayerPrefs::GetString("Mode") == "Sniper" ? 20.f : 10.f;
}

// Looks up who will be hurt before the flight starts, then hands over to the three-argument Launch
// with the mode's speed. A null hit skips the lookups, and the round still flies to the point.
void Bullet::Launch(engine::Transform* hit, const Vector3& point) {
  if (hit) {
    engine::GameObject& go = hit->gameObject();
    boneShoot = go.GetComponent<HitBox>();
    // The cast goes from the health interface to the component that implements it, so that
    // ShootEnemy can enable it and send it messages. It gives null when no parent carries health.
    currentEnemy = dynamic_cast<engine::Component*>(combat::FindInParents<combat::HealthTarget>(go));
  }
  Launch(shootingForces, hit, point);
}

void Bullet::Launch(float force, engine::Transform* hit, const Vector3& point) {
  Vector3 d = point - transform().position();
  float l = glm::length(d);
  // A launch from the hit point itself would divide by zero. The zero direction leaves the round
  // in place, and the next Update finds it already arrived.
  direction = l > 0.00001f ? d / l : Vector3(0);
  shootingForce = force;
  hitTransform = hit;
  hitPoint = point;
  isEnemyShot = false;
  if (audioSource) {
    audioSource->volume = engine::PlayerPrefs::GetInt("sfxvolume") == 1 ? 1.f : 0.f;
    if (!clips.empty() && clips[0]) audioSource->PlayOneShot(clips[0]);
  }
  // The method is found by its name, which must match the string registered in Describe.
  Invoke("ChangeBulletSound", 1);
}

void Bullet::ChangeBulletSound() {
  if (audioSource && clips.size() > 1 && clips[1]) audioSource->PlayOneShot(clips[1]);
}

// Starts only the camera's part; the round moves by what Launch has set. The controller's own
// camera is preferred over the shared instance, and with neither the call does nothing.
void Bullet::StartSequence(const Vector3& point, engine::GameObject* controller) {
  BulletTimeCamera* cam = controller ? controller->GetComponent<BulletTimeCamera>() : nullptr;
  if (!cam) cam = BulletTimeCamera::Instance();
  if (cam) cam->StartSequence(&gameObject(), point);
}

void Bullet::Update() {
  float dt = engine::Time::deltaTime;
  engine::Transform& me = transform();
  // Never past the hit point: at slow speeds one frame's move is wider than the arrival window.
  float left = engine::Distance(me.position(), hitPoint);
  // With speed 20 and a 0.02 s frame the full step is 0.4. If 0.15 is left, the step is cut to
  // 0.15 and the arrival test below passes in this same frame. Uncut, the round would end 0.25
  // beyond the point, outside the 0.1 window, and fly on, since its direction is fixed.
  float move = std::min(shootingForce * dt, left);
  me.setPosition(me.position() + direction * move);
  if (visualTransform) visualTransform->Rotate(engine::vec3::forward, 1200.f * dt, engine::Transform::Space::Self);
  if (!isEnemyShot && engine::Distance(me.position(), hitPoint) <= 0.1f) ShootEnemy(hitTransform.get());
}

// The flag is set before any damage goes out, so a second call for the same flight does nothing.
// Launch clears it again.
void Bullet::ShootEnemy(engine::Transform* hit) {
  if (isEnemyShot) return;
  isEnemyShot = true;
  // The kill shot froze the soldier's health while it flew; it lands now.
  if (currentEnemy) {
    currentEnemy->setEnabled(true);
    currentEnemy->SendMessageUpwards("Damage", kDamage);
  }
  if (boneShoot) boneShoot->PlayerDamage(kDamage);
  engine::Destroy(&gameObject());
}

void Bullet::Describe(engine::TypeInfo<Bullet>& t) {
  t.inherit<engine::Behaviour>()
      .field("visualTransform", &Bullet::visualTransform)
      .field("hitTransform", &Bullet::hitTransform)
      .field("isEnemyShot", &Bullet::isEnemyShot)
      .field("shootingForce", &Bullet::shootingForce)
      .field("direction", &Bullet::direction)
      .field("hitPoint", &Bullet::hitPoint)
      .field("currentEnemy", &Bullet::currentEnemy)
      .field("boneShoot", &Bullet::boneShoot)
      .field("clips", &Bullet::clips)
      .field("audioSource", &Bullet::audioSource)
      .field("ray", &Bullet::ray)
      .field("shootingForces", &Bullet::shootingForces).range(0, 1e6)
      .method("ChangeBulletSound", &Bullet::ChangeBulletSound);
}

// ---- TimeScaleController ----------------------------------------------------------------------

void TimeScaleController::SlowDownTime() { engine::Time::timeScale = slowTimeScale; }
// Ignores slowTimeScale: one real second advances the game by 0.1 s.
void TimeScaleController::ExtraSlowDownTime() { engine::Time::timeScale = 0.1f; }
// Returns to normal speed, not to whatever scale was set before the slowdown.
void TimeScaleController::SpeedUpTime() { engine::Time::timeScale = 1; }

void TimeScaleController::Describe(engine::TypeInfo<TimeScaleController>& t) {
  t.inherit<engine::Behaviour>()
      .field("slowTimeScale", &TimeScaleController::slowTimeScale).above(0, 1)
      .method("SlowDownTime", &TimeScaleController::SlowDownTime)
      .method("ExtraSlowDownTime", &TimeScaleController::ExtraSlowDownTime)
      .method("SpeedUpTime", &TimeScaleController::SpeedUpTime);
}

// ---- CameraCartController ---------------------------------------------------------------------

void CameraCartController::Awake() {
  // References already assigned are kept; only empty ones are looked up.
  if (!cart) cart = GetComponent<engine::DollyCart>();
  if (!virtualCamera) virtualCamera = GetComponentInChildren<engine::VirtualCamera>(true);
}

void CameraCartController::InitDolly(engine::SmoothPath* dollyTrack, engine::Transform* target, float speed) {
  // Covers a call that comes before the cart reference has been filled.
  if (!cart) Awake();
  if (cart) {
    // A speed of 0 means "keep the cart's own speed", so this call cannot be used to stop the
    // cart.
    if (speed != 0) cart->speed = speed;
    cart->path = dollyTrack;
  }
  // With followTarget off, the camera keeps the aim it already had.
  if (followTarget && virtualCamera) virtualCamera->LookAt = target;
}

void CameraCartController::Describe(engine::TypeInfo<CameraCartController>& t) {
  t.inherit<engine::Behaviour>()
      .field("followTarget", &CameraCartController::followTarget)
      .field("cart", &CameraCartController::cart)
      .field("virtualCamera", &CameraCartController::virtualCamera);
}

// ---- path clearance ---------------------------------------------------------------------------

void CamrigPathController::Awake() {
  // Both clearance controllers inherit this Awake. The disabled box is still read by their tests,
  // which need only its centre and size.
  if (!path) path = GetComponentInChildren<engine::SmoothPath>(true);
  // The box only describes the space the track needs; it must not stop shots or the player.
  if (boxCollider) boxCollider->setEnabled(false);
}

// Tests the box at its start and then along the target's forward direction for the given distance.
// A missing target or box counts as blocked. The orientation turns the box only; the sweep
// direction comes from the target.
bool CamrigBulletPathController::CheckIfPathISClear(engine::Transform* target, float distance,
                                                     const engine::Quaternion& orientation) {
  if (!target || !boxCollider) return false;
  Vector3 centre = target->TransformPoint(boxCollider->center);
  // The physics queries take half extents: a box of size 2 x 2 x 6 is passed as 1 x 1 x 3.
  Vector3 half = boxCollider->size * 0.5f;
  // A sweep ignores what it starts in, so the start is tested on its own.
  for (engine::Collider* c : engine::Physics::OverlapBox(centre, half, orientation, ~mask,
                                                         engine::QueryTriggerInteraction::Ignore)) {
    // The rig's own colliders do not block its own track.
    if (c->transform().IsChildOf(&transform())) continue;
    engine::Debug::Log(c->gameObject().name);
    return false;
  }
  engine::RaycastHit hit;
  // The mask names layers to ignore, so it is inverted: a mask of 256 (bit 8) leaves out layer 8,
  // and 0 tests against every layer.
  if (engine::Physics::BoxCast(centre, half, target->forward(), hit, orientation, distance, ~mask,
                               engine::QueryTriggerInteraction::Ignore)) {
    engine::Debug::Log(hit.collider->gameObject().name);
    return false;
  }
  return true;
}

// The base class has no Describe, so its path and boxCollider are registered here and again in the
// enemy version.
void CamrigBulletPathController::Describe(engine::TypeInfo<CamrigBulletPathController>& t) {
  t.inherit<engine::Behaviour>()
      .field("path", &CamrigBulletPathController::path)
      .field("boxCollider", &CamrigBulletPathController::boxCollider)
      .field("mask", &CamrigBulletPathController::mask)
      .field("secondCamera", &CamrigBulletPathController::secondCamera)
      .field("finishingCamera", &CamrigBulletPathController::finishingCamera);
}

// Tests the space at the target only, without a sweep, and only listed layers block it. With an
// empty list, any target passes once the box is set.
bool CamrigEnemyPathController::CheckIfPathISClear(engine::Transform* target, float distance,
                                                    const engine::Quaternion& orientation) {
  if (!target || !boxCollider) return false;
  // The offset is added along world axes: a target at (5, 0, 5) with centre (0, 1, 0) gives (5, 1,
  // 5) whichever way it faces.
  Vector3 centre = target->position() + boxCollider->center;
  for (engine::Collider* c : engine::Physics::OverlapBox(centre, boxCollider->size * 0.5f, orientation,
                                                         engine::Physics::AllLayers,
                                                         engine::QueryTriggerInteraction::Ignore)) {
    int layer = c->gameObject().layer;
    // The entries are plain layer numbers, not bit masks: 8 means layer 8, so 256 would not match
    // it.
    if (std::find(excludedMasks.begin(), excludedMasks.end(), layer) != excludedMasks.end()) {
      engine::Debug::Log(c->gameObject().name);
      engine::Debug::LogError("not free");
      return false;
    }
  }
  return true;
}

void CamrigEnemyPathController::Describe(engine::TypeInfo<CamrigEnemyPathController>& t) {
  t.inherit<engine::Behaviour>()
      .field("path", &CamrigEnemyPathController::path)
      .field("boxCollider", &CamrigEnemyPathController::boxCollider)
      .field("excludedMasks", &CamrigEnemyPathController::excludedMasks);
}

LS_COMPONENT(Bullet);
LS_COMPONENT(TimeScaleController);
LS_COMPONENT(CameraCartController);
LS_COMPONENT(CamrigBulletPathController);
LS_COMPONENT(CamrigEnemyPathController);
