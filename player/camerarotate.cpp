/*
 * Turns vertical swipes, recoil and a kickback sway into the pitch of the camera rig. Inputs add
 * to rotationY; Update limits it, builds the target tRotation from it and eases the transform's
 * pitch towards that target. Start has to store the rest pose first, because the target is built
 * on originalRotation.
 */
#include "player/camerarotate.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/util/mathf.h"
#include "player/lookcursor.h"

using engine::Mathf;

// Wraps by one turn at most, then clamps: with limits -70 and 70, 400 becomes 40, while 800
// becomes 440 and ends at 70.
float camerarotate::ClampAngle(float angle, float min, float max) {
  if (angle < -360.f) angle += 360.f;
  if (angle > 360.f) angle -= 360.f;
  return Mathf::Clamp(angle, min, max);
}

void camerarotate::Start() { originalRotation = transform().localRotation(); }

void camerarotate::dorecoil(float recoil) {
  // Added to the angle and eased out like any look input; nothing brings it back by itself.
  rotationY += engine::Time::deltaTime * recoil * 20.f;
}

void camerarotate::Update() {
  using namespace engine;
  const float dt = Time::deltaTime;

  UpdateLookCursor(stop);

  sensitivityY = TouchInput::GetButton("Aim") ? aimSens : normalSens;
  rotationY += TouchInput::GetAxis("Mouse Y") * sensitivityY;

  // The sway drains by r, capped at what has built up so the offset can't go below zero; a running
  // resetDelay holds r at 0.
  float r = Mathf::Clamp(resetSpeed * dt, 0.f, totalOffsetY);
  if (resetDelay > 0) {
    resetDelay = Mathf::Clamp(resetDelay - dt, 0.f, resetDelay);
    r = 0;
  }

  float applied;
  if (totalOffsetY < maxKickback) {
    totalOffsetY += offsetY;
    applied = offsetY;
  } else {
    resetDelay *= 0.5f;
    offsetY = 0;  // the sway stops for good
    applied = 0;
  }

  totalOffsetY = std::max(totalOffsetY - r, 0.f);
  // The sway is added after the clamp, so a kick may pass the limit for a frame; the next Update
  // clamps the angle again.
  rotationY = applied + ClampAngle(rotationY, minimumY, maximumY) - r;

  tRotation = originalRotation * AngleAxis(rotationY, vec3::left);

  // Only the pitch follows: the roll and yaw of the rig stay what others (shakes, parents) made them.
  float k = Mathf::Clamp(totalOffsetY * smoothFactor, 1.f, smoothFactor) * dt * 25.f / smoothFactor;
  // With smoothFactor 2 and a 0.02 s frame, k is 0.25 at rest and 0.5 once totalOffsetY reaches 1,
  // so the view follows a kick faster.
  Quaternion eased = glm::slerp(transform().localRotation(), tRotation, Mathf::Clamp01(k));
  Vector3 cur = transform().localEulerAngles();
  transform().setLocalEulerAngles({QuatToEuler(eased).x, cur.y, cur.z});
}

void camerarotate::Describe(engine::TypeInfo<camerarotate>& t) {
  t.inherit<engine::Behaviour>()
      .field("sensitivityY", &camerarotate::sensitivityY).range(0, 1000)
      .field("minimumY", &camerarotate::minimumY).range(-360, 360)
      .field("maximumY", &camerarotate::maximumY).range(-360, 360)
      .field("rotationY", &camerarotate::rotationY)
      .field("aimSens", &camerarotate::aimSens).range(0, 1000)
      .field("normalSens", &camerarotate::normalSens).range(0, 1000)
      .field("stop", &camerarotate::stop)
      .field("offsetY", &camerarotate::offsetY)
      .field("totalOffsetY", &camerarotate::totalOffsetY)
      .field("resetSpeed", &camerarotate::resetSpeed).range(0, 1e4)
      .field("resetDelay", &camerarotate::resetDelay)
      .field("maxKickback", &camerarotate::maxKickback)
      .field("smoothFactor", &camerarotate::smoothFactor).range(0, 1e4)
      .field("tRotation", &camerarotate::tRotation)
      .field("originalRotation", &camerarotate::originalRotation)
      .method("dorecoil", &camerarotate::dorecoil);
}

LS_COMPONENT(camerarotate);
