/*
 * Turns the body about its up axis from the horizontal swipe. Awake must run first, because it
 * captures the rest rotation and the stored sensitivity that Update works from. Each frame Update
 * adds the scaled swipe to rotationX, mixes in the sway, builds a target rotation and eases the
 * transform towards it. The slider and the two presets change only the sensitivities that Update
 * picks from.
 */
#include "player/playerrotate.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/mathf.h"
#include "engine/util/random.h"
#include "player/camerarotate.h"
#include "player/lookcursor.h"
#include "player/playercontroller.h"

using engine::Mathf;

float playerrotate::ClampAngle(float angle, float min, float max) {
  // A single wrap: 370 becomes 10 and -400 becomes -40, but 800 only comes down to 440 and is then
  // cut to max.
  if (angle < -360.f) angle += 360.f;
  if (angle > 360.f) angle -= 360.f;
  return Mathf::Clamp(angle, min, max);
}

void playerrotate::Awake() {
  using engine::PlayerPrefs;
  originalRotation = transform().localRotation();
  // Until SensApply has stored TouchChange, each Awake writes 2 back, so the read below finds a
  // value even on a first run.
  if (!PlayerPrefs::HasKey("TouchChange")) PlayerPrefs::SetFloat("TouchSens", 2.f);
  normalSens = PlayerPrefs::GetFloat("TouchSens");
  // Without notifying: showing the stored value is not the player choosing one.
  if (SensitivityBar) SensitivityBar->SetValueWithoutNotify(normalSens);
  if (SensPercenetage) SensPercenetage->text = playercontroller::PercentLabel(normalSens);
}

void playerrotate::SensApply() {
  if (!SensitivityBar) return;
  float v = SensitivityBar->value();
  engine::PlayerPrefs::SetFloat("TouchSens", v);
  normalSens = v;
  if (SensPercenetage) SensPercenetage->text = playercontroller::PercentLabel(v);
  engine::PlayerPrefs::SetInt("TouchChange", 1);
}

// The preset is not written to the preferences, so the player's own choice survives and
// Normel_Aim_Assist can read it back. Both presets copy their pair to camerarotate to keep the two
// scripts equal.
void playerrotate::Pointer_Aim_Assist() {
  aimSens = 0.01f;
  normalSens = 0.3f;
  if (camerarotate* cam = camerarotate::Instance()) {
    cam->aimSens = aimSens;
    cam->normalSens = normalSens;
  }
}

void playerrotate::Normel_Aim_Assist() {
  normalSens = engine::PlayerPrefs::GetFloat("TouchSens");
  aimSens = 1;
  if (camerarotate* cam = camerarotate::Instance()) {
    cam->normalSens = normalSens;
    cam->aimSens = aimSens;
  }
}

void playerrotate::Update() {
  using namespace engine;
  const float dt = Time::deltaTime;

  // 1. Escape releases the cursor.
  UpdateLookCursor(stop);

  // 2. Swipe.
  sensitivityX = TouchInput::GetButton("Aim") ? aimSens : normalSens;
  const float turn = TouchInput::GetAxis("Mouse X") * sensitivityX;
  rotationX += turn;

  // 3. How much of the sway returns this frame.
  float r;
  if (totalOffsetX > 0) r = Mathf::Clamp(3 * resetSpeed, 0.f, totalOffsetX);
  else r = Mathf::Clamp(-3 * resetSpeed, totalOffsetX, 0.f);
  // While a delay is left the sway does not return. The delay drops by 3 per frame and stops at 0,
  // so 4 goes to 1 and then 0, and r is still zeroed on the frame that reaches 0.
  if (resetDelay > 0) {
    resetDelay = Mathf::Clamp(resetDelay - 3, 0.f, resetDelay);
    r = 0;
  }

  // 4-5. The sway wanders left and right up to its bound.
  if (Random::value() < 0.5f) offsetX = -offsetX;
  // Sway is added only while the total is inside the bound. With maxKickback at 0 neither half
  // passes, so the random offset never enters totalOffsetX.
  if ((totalOffsetX >= 0 && totalOffsetX < maxKickback) || (totalOffsetX > -maxKickback && totalOffsetX <= 0))
    totalOffsetX += offsetX;
  else
    resetDelay *= 0.5f;

  // 6-7.
  rotationX = offsetX + ClampAngle(rotationX, minimumX, maximumX) - r;
  if (turn < 0) totalOffsetX += turn;  // turning against the sway eats it
  // The same r was taken from rotationX above, so yaw and sway total give back equal amounts.
  totalOffsetX = std::max(totalOffsetX - r, 0.f);

  // 8. Target: the ladder's facing while climbing, which then stays the rest rotation.
  if (climbing) {
    ladderrotation = LookRotation(ladderforward, vec3::up);
    // Yaw counts from the rest rotation, which becomes the ladder's facing here. A leftover 30
    // would swing the body 30 degrees off the ladder on the first frame after climbing.
    rotationX = 0;
    tRotation = originalRotation = ladderrotation;
  } else {
    tRotation = originalRotation * AngleAxis(rotationX, vec3::up);
  }

  // 9. Ease towards it.
  float k = Mathf::Clamp(totalOffsetX * smoothFactor, 1.f, smoothFactor) * dt * 30.f / smoothFactor;
  // With smoothFactor 2 and little sway, k is 15 * dt, or 0.25 at 60 frames per second; a total of
  // 1 or more doubles it. The clamp stops a long frame from overshooting the target, and
  // normalizing keeps rounding errors from building up in the quaternion.
  transform().setLocalRotation(glm::normalize(glm::slerp(transform().localRotation(), tRotation, Mathf::Clamp01(k))));
}

void playerrotate::Describe(engine::TypeInfo<playerrotate>& t) {
  t.inherit<engine::Behaviour>()
      .field("sensitivityX", &playerrotate::sensitivityX).range(0, 1000)
      .field("minimumX", &playerrotate::minimumX).range(-360, 360)
      .field("maximumX", &playerrotate::maximumX).range(-360, 360)
      .field("rotationX", &playerrotate::rotationX)
      .field("aimSens", &playerrotate::aimSens).range(0, 1000)
      .field("normalSens", &playerrotate::normalSens).range(0, 1000)
      .field("climbing", &playerrotate::climbing)
      .field("stop", &playerrotate::stop)
      .field("offsetX", &playerrotate::offsetX)
      .field("totalOffsetX", &playerrotate::totalOffsetX)
      .field("resetSpeed", &playerrotate::resetSpeed).range(0, 1e4)
      .field("resetDelay", &playerrotate::resetDelay)
      .field("maxKickback", &playerrotate::maxKickback)
      .field("smoothFactor", &playerrotate::smoothFactor).range(0, 1e4)
      .field("tRotation", &playerrotate::tRotation)
      .field("ladderforward", &playerrotate::ladderforward)
      .field("originalRotation", &playerrotate::originalRotation)
      .field("ladderrotation", &playerrotate::ladderrotation)
      .field("SensitivityBar", &playerrotate::SensitivityBar)
      .field("SensPercenetage", &playerrotate::SensPercenetage)
      .method("SensApply", &playerrotate::SensApply)
      .method("Pointer_Aim_Assist", &playerrotate::Pointer_Aim_Assist)
      .method("Normel_Aim_Assist", &playerrotate::Normel_Aim_Assist);
}

LS_COMPONENT(playerrotate);
