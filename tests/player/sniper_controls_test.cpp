// The sniper rig's zoom slider and smoothed look camera: the slider puts the rig weapon's aim on and
// zooms the scope to its whole value (0 leaves the scope), the look camera turns the body and tilts
// itself by the scope's sensitivity multiplier, and holds still during bullet time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "packages/sniper/ballistics.h"
#include "packages/sniper/sniperrig.h"
#include "player/snipercontrols.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Yaw (positive turns right) and pitch (positive looks up) of a rotation, in degrees.
float Yaw(const engine::Quaternion& q) {
  // Turns the forward axis by q and measures its heading in the xz plane. A turn of 30 about up
  // gives f = (0.5, 0, 0.866), and atan2(0.5, 0.866) is 30 degrees.
  Vector3 f = q * Vector3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}
float Pitch(const engine::Quaternion& q) {
  // Height is set against the horizontal length, so the result does not depend on yaw and stays
  // within -90 to 90.
  Vector3 f = q * Vector3(0, 0, 1);
  return glm::degrees(std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)));
}

// The scope, aim, ballistics and controls share one rig object, while the look camera sits on an
// eye parented to the body. Yaw is therefore read from the body and pitch from the eye's local
// rotation.
class SniperControlsTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  SniperScope* scope = nullptr;
  SniperWeaponAim* aim = nullptr;
  SniperBallistics* ballistics = nullptr;
  SniperControls* controls = nullptr;
  engine::Slider* slider = nullptr;
  PlayerCameraController* cam = nullptr;
  GameObject* body = nullptr;

  void SetUp() override {
    GameObject* rig = tw->CreateGameObject("Rig");
    scope = rig->AddComponent<SniperScope>();
    aim = rig->AddComponent<SniperWeaponAim>();
    ballistics = rig->AddComponent<SniperBallistics>();
    slider = tw->CreateGameObject("Zoom")->AddComponent<engine::Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    controls = rig->AddComponent<SniperControls>();
    controls->zoomSlider = slider;
    body = tw->CreateGameObject("Body");
    // The body starts off zero so that the tests can tell a camera that builds on this rotation
    // from one that resets it to 0.
    body->transform().setLocalRotation(engine::AngleAxis(30, engine::vec3::up));
    GameObject* eye = tw->CreateGameObject("Eye", &body->transform());
    cam = eye->AddComponent<PlayerCameraController>();
    cam->m_playerTransform = &body->transform();
    // One axis unit turns the body 2 degrees and tilts the eye 1 degree while unscoped. The
    // expected angles below are worked out from these two factors.
    cam->m_sensitivity = {2, 1};
    cam->m_smooth = {0.01f, 0.01f};
    // Runs the first frame with no mouse input, so the camera has its starting rotation before a
    // test moves anything.
    tw.frames(1);
  }
  void TearDown() override {
    // Scripted axes are set through static calls and do not belong to the test world, so a value
    // left here could reach the next test.
    engine::TouchInput::SetScriptedAxis("Mouse X", 0);
    engine::TouchInput::SetScriptedAxis("Mouse Y", 0);
  }
  // Moves the mouse by (x, y) axis units over one frame, then lets the smoothing settle.
  void move(float x, float y) {
    engine::TouchInput::SetScriptedAxis("Mouse X", x);
    engine::TouchInput::SetScriptedAxis("Mouse Y", y);
    // The input lasts a single frame, so it is added once: x = 5 means 5 units in total, not 5 per
    // frame.
    tw.frames(1);
    engine::TouchInput::SetScriptedAxis("Mouse X", 0);
    engine::TouchInput::SetScriptedAxis("Mouse Y", 0);
    // Half a second is long against the 0.01 smoothing, so the angles have reached their targets
    // when the caller reads them.
    tw.advance(0.5);
  }
};

TEST_F(SniperControlsTest, TheSliderAimsAndZoomsToItsWholeValue) {
  struct Step {
    float value;
    bool aimed;
    int zoom;
  };
  // The order of the steps matters. 4.7 drops its fraction to 4, and the step to 0 expects zoom 1
  // because the step before it left 1 there.
  for (Step s : {Step{4.7f, true, 4}, Step{1.f, true, 1}, Step{0.f, false, 1}, Step{8.2f, true, 8}}) {
    SCOPED_TRACE(s.value);
    slider->setValue(s.value);
    controls->ZoomSlide();
    EXPECT_EQ(aim->aimInput, s.aimed);
    EXPECT_EQ(scope->scoped, s.aimed);
    EXPECT_EQ(scope->zoomLevel, s.zoom) << "0 leaves the zoom level as it was";
  }
  // The last step left the scope at zoom 8, which divides both the field of view and the
  // sensitivity by 8.
  EXPECT_FLOAT_EQ(scope->FieldOfView(), scope->baseFieldOfView / 8);
  EXPECT_FLOAT_EQ(scope->SensitivityMultiplier(), 1.f / 8);
  // The slider still stands at 8.2, so a direct zoom request is accepted and replaces the 8.
  controls->ZoomToValue(3);
  EXPECT_EQ(scope->zoomLevel, 3);
  slider->setValue(0);
  controls->ZoomSlide();
  controls->ZoomToValue(6);
  EXPECT_EQ(scope->zoomLevel, 3) << "no zoom while the slider is at 0";
  // The zoom level is still 3 here, so the multiplier has to depend on being scoped and not on the
  // level alone.
  EXPECT_FLOAT_EQ(scope->SensitivityMultiplier(), 1) << "unscoped: full sensitivity";
}

TEST_F(SniperControlsTest, TheLookCameraTurnsByTheScopesMultiplierAndHoldsDuringBulletTime) {
  move(5, 0);
  EXPECT_NEAR(Yaw(body->transform().localRotation()), 30 + 10, 0.2f) << "turned from the body's first-frame rotation";
  move(0, 4);
  EXPECT_NEAR(Pitch(cam->transform().localRotation()), 4, 0.2f) << "mouse up looks up";
  // The stored input has the opposite sign to the pitch: 4 units of mouse up are kept as -4 and
  // shown as +4 degrees.
  EXPECT_NEAR(cam->m_inputs.y, -4, 1e-4f);

  slider->setValue(4);
  controls->ZoomSlide();
  move(8, 0);
  EXPECT_NEAR(Yaw(body->transform().localRotation()), 40 + 8 * 2 / 4.f, 0.2f) << "zoom 4 quarters the turn";

  ballistics->isBulletTimeRunning = true;
  // Without the freeze this would turn the body 20 * 2 / 4 = 10 degrees and tilt the eye 20 / 4 =
  // 5, far outside the tolerances.
  move(20, 20);
  EXPECT_NEAR(Yaw(body->transform().localRotation()), 44, 0.2f) << "bullet time freezes the view";
  EXPECT_NEAR(Pitch(cam->transform().localRotation()), 4, 0.2f);
  ballistics->isBulletTimeRunning = false;
  move(-2, 0);
  // -2 * 2 / 4 = -1 takes 44 to 43. It also shows that the movement made during bullet time was
  // dropped and not saved up for later.
  EXPECT_NEAR(Yaw(body->transform().localRotation()), 43, 0.2f);
}

TEST_F(SniperControlsTest, TheLookCameraFollowsSmoothlyNotAtOnce) {
  // Replaces the 0.01 from the set-up with a smoothing slow enough to be seen after one frame.
  cam->m_smooth = {0.2f, 0.2f};
  engine::TouchInput::SetScriptedAxis("Mouse X", 10);
  tw.frames(1);
  engine::TouchInput::SetScriptedAxis("Mouse X", 0);
  float first = Yaw(body->transform().localRotation()) - 30;
  EXPECT_GT(first, 0.f);
  EXPECT_LT(first, 10.f) << "the smoothed angle lags the input";
  tw.advance(2);
  // The whole input still arrives in the end: 10 * 2 = 20 degrees on top of the starting 30.
  EXPECT_NEAR(Yaw(body->transform().localRotation()), 50, 0.1f);
}

}  // namespace
