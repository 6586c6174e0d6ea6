/*
 * Adds a random yaw and roll to a transform each frame and takes it off again before the next.
 * Shake and ShakeFor only set the time and strength; LateUpdate does the moving, and offset_
 * remembers what must be undone.
 */
#include "packages/camerashake/camerashake.h"

#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/random.h"

void CameraShake::Awake() {
  // A second shake waking later does not replace a cached one.
  if (!instance) instance = this;
}

engine::Transform* CameraShake::shaken() const { return target ? target.get() : &transform(); }

void CameraShake::Shake() {
  if (engine::PlayerPrefs::GetInt("Vibration") == 1) engine::Device::Vibrate();
  ShakeFor(duration, magnitude);
}

void CameraShake::ShakeFor(float seconds, float strength) {
  restore();  // a new shake starts from the rest pose, not from the old jitter
  remaining_ = seconds;
  strength_ = strength;
}

// Subtracts only our own offset instead of writing back a saved pose, so turning done by other
// scripts since last frame survives. The target must stay the same while an offset is applied.
void CameraShake::restore() {
  if (offset_ == engine::Vector3(0)) return;
  engine::Transform* t = shaken();
  engine::Vector3 e = t->localEulerAngles();
  t->setLocalEulerAngles({e.x, e.y - offset_.y, e.z - offset_.z});
  offset_ = engine::Vector3(0);
}

void CameraShake::LateUpdate() {
  if (remaining_ <= 0) return;
  // Runs after the look scripts: take off last frame's jitter, then add this frame's.
  restore();
  // Unscaled time lets the shake run out even while the game is paused or slowed. With 0.15
  // seconds and 0.04 second frames, three frames jitter and the fourth ends at rest.
  remaining_ -= engine::Time::unscaledDeltaTime;
  if (remaining_ <= 0) {
    remaining_ = 0;
    return;  // back at rest
  }
  offset_ = {0, engine::Random::Range(-1.f, 1.f) * strength_, engine::Random::Range(-1.f, 1.f) * strength_};
  engine::Transform* t = shaken();
  engine::Vector3 e = t->localEulerAngles();
  t->setLocalEulerAngles({e.x, e.y + offset_.y, e.z + offset_.z});
}

// No LateUpdate follows once disabled, so the last offset has to come off here.
void CameraShake::OnDisable() {
  restore();
  remaining_ = 0;
}

void CameraShake::Describe(engine::TypeInfo<CameraShake>& t) {
  t.inherit<engine::Behaviour>()
      .field("duration", &CameraShake::duration).range(0, 60)
      .field("magnitude", &CameraShake::magnitude).range(0, 1000)
      .field("target", &CameraShake::target)
      .method("Shake", &CameraShake::Shake);
}

LS_COMPONENT(CameraShake);
