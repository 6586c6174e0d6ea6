// Looking around: sensitivities and presets, the pitch clamp, angle wrapping, the ladder facing, the
// recoil kick, the sensitivity slider and the zombie-hit shake.
#include <gtest/gtest.h>

#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "packages/camerashake/camerashake.h"
#include "player/shakecamerazombiehit.h"
#include "tests/player/player_rig.h"

namespace {

using namespace engine;
using namespace player_test;

using LookTest = PlayerRig;

// Each row gets a fresh player, so a preset called in one row cannot carry over into the next. The
// sensitivity is checked twice: as the turn made by one frame of swipe, and as the field the look
// script ends up with.
TEST_F(LookTest, AimAndPresetSensitivitiesOnBothAxes) {
  struct Case {
    const char* preset;  // "", "low", "normal"
    bool aim;
    float expected;  // degrees per unit of swipe
  };
  // TouchChange marks the stored value as the player's own choice. Without it the start would put
  // TouchSens back to 2 and the rows that expect 3 would fail.
  PlayerPrefs::SetFloat("TouchSens", 3);
  PlayerPrefs::SetInt("TouchChange", 1);
  const Case cases[] = {{"", false, 3},     {"", true, 2},        {"low", false, 0.3f},
                        {"low", true, 0.01f}, {"normal", false, 3}, {"normal", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + (c.aim ? " aim" : ""));
    if (body) w().DestroyImmediate(body);
    spawn();
    camrot->normalSens = 3;  // the editor value matches the touch setting here
    if (std::string(c.preset) == "low") rot->Pointer_Aim_Assist();
    if (std::string(c.preset) == "normal") rot->Normel_Aim_Assist();
    TouchInput::SetScriptedButton("Aim", c.aim);
    // One frame runs with the aim button set and no swipe before the starting angles are read, so
    // the differences below come from the single swipe frame alone.
    tw.frames(1);
    float yaw = rot->rotationX, pitch = camrot->rotationY;
    TouchInput::SetScriptedAxis("Mouse X", 1);
    TouchInput::SetScriptedAxis("Mouse Y", 1);
    tw.frames(1);
    TouchInput::SetScriptedAxis("Mouse X", 0);
    TouchInput::SetScriptedAxis("Mouse Y", 0);
    // An axis value of 1 held for one frame turns by exactly the sensitivity, with no frame time
    // in it: at 3 the yaw grows by 3 degrees.
    EXPECT_NEAR(rot->rotationX - yaw, c.expected, 1e-5f);
    EXPECT_NEAR(camrot->rotationY - pitch, c.expected, 1e-5f);
    EXPECT_FLOAT_EQ(rot->sensitivityX, c.expected);
    EXPECT_FLOAT_EQ(camrot->sensitivityY, c.expected);
  }
}

// The upward pass starts level, while the downward pass starts from +70 and so has to cross the
// whole range. The limit is checked after every frame, which also catches an overshoot that is
// corrected later.
TEST_F(LookTest, PitchStaysWithinSeventyDegrees) {
  spawn();
  for (float dir : {1.f, -1.f}) {
    TouchInput::SetScriptedAxis("Mouse Y", 25 * dir);
    for (int i = 0; i < 120; ++i) {
      tw.frames(1);
      ASSERT_LE(camrot->rotationY, 70.f);
      ASSERT_GE(camrot->rotationY, -70.f);
    }
    EXPECT_FLOAT_EQ(camrot->rotationY, 70 * dir);
    // The camera itself has eased to the limit: positive looks up.
    Vector3 f = cam->transform().forward();
    // The y part of a unit forward vector is the sine of the pitch, about 0.94 at 70 degrees. The
    // tolerance leaves room for the rest of the easing.
    EXPECT_NEAR(f.y, std::sin(glm::radians(70.f)) * dir, 0.02f);
  }
}

// At most one full turn is taken off before the clamp: 370 becomes 10, but 730 only comes down to
// 370 and is then cut to 360. Both look scripts have their own ClampAngle, so both run the same
// table and must stay in step.
TEST(ClampAngle, WrapsOnceThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  for (Case c : {Case{370, -360, 360, 10}, Case{-370, -360, 360, -10}, Case{730, -360, 360, 360},
                 Case{80, -70, 70, 70}, Case{-400, -70, 70, -40}, Case{45, -70, 70, 45}}) {
    EXPECT_FLOAT_EQ(playerrotate::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
    EXPECT_FLOAT_EQ(camerarotate::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
  }
}

TEST_F(LookTest, AYawOf370BecomesTen) {
  spawn();
  rot->rotationX = 370;
  tw.frames(1);
  EXPECT_FLOAT_EQ(rot->rotationX, 10.f);
  // The stored yaw wraps within one frame, but the body eases towards it and needs the extra
  // frames.
  tw.frames(60);
  EXPECT_NEAR(body->transform().eulerAngles().y, 10.f, 0.05f);
}

TEST_F(LookTest, TheBodyFacesTheLadderAndKeepsFacingItAfterwards) {
  spawn();
  pc->setEnabled(false);  // the body would clear `climbing` off the ladder
  // A yaw other than 0 makes the reset to 0 on the ladder visible further down.
  rot->rotationX = 30;
  tw.frames(10);
  rot->climbing = true;
  rot->ladderforward = {1, 0, 0};
  tw.frames(60);
  EXPECT_NEAR(glm::dot(body->transform().forward(), Vector3(1, 0, 0)), 1.f, 1e-3f);
  EXPECT_FLOAT_EQ(rot->rotationX, 0.f);
  rot->climbing = false;
  tw.frames(60);
  EXPECT_NEAR(glm::dot(body->transform().forward(), Vector3(1, 0, 0)), 1.f, 1e-3f)
      << "the ladder's facing became the rest rotation";
  // Turning afterwards starts from that facing.
  rot->rotationX = 90;
  // Yaw is now counted from the ladder's facing: 90 degrees on from +X is -Z. Counted from the
  // spawn facing it would have ended at +X.
  tw.frames(90);
  EXPECT_NEAR(glm::dot(body->transform().forward(), Vector3(0, 0, -1)), 1.f, 1e-2f);
}

TEST_F(LookTest, RecoilKicksUpByFrameTimeTimesTwenty) {
  spawn();
  tw.frames(1);
  float before = camrot->rotationY;
  camrot->dorecoil(3);
  // The kick is added inside the call, so it can be read before another frame runs. At 60 frames a
  // second it is 3 * 20 / 60 = 1 degree.
  EXPECT_NEAR(camrot->rotationY - before, 3 * 20 * Time::deltaTime, 1e-5f);
  // It is eased in like a look input and stays: nothing returns it.
  tw.frames(120);
  EXPECT_NEAR(camrot->rotationY, before + 3 * 20 * (1.f / 60.f), 1e-4f);
  EXPECT_GT(cam->transform().forward().y, 0.f);
}

TEST_F(LookTest, EscapeReleasesTheCursor) {
  spawn();
  tw.frames(1);
  EXPECT_EQ(TouchInput::cursorLockMode(), CursorLockMode::Locked);
  TouchInput::SetScriptedKey("escape", true);
  tw.frames(1);
  TouchInput::SetScriptedKey("escape", false);
  // A further frame with the key up shows that the release lasts after Escape is let go.
  tw.frames(1);
  EXPECT_TRUE(rot->stop);
  EXPECT_EQ(TouchInput::cursorLockMode(), CursorLockMode::Confined);
  EXPECT_TRUE(TouchInput::cursorVisible());
}

// TouchChange is not set here, so the stored 4 does not count as a choice: the start uses 2 and
// writes it back to the prefs.
TEST_F(LookTest, FirstStartResetsTouchSensUntilChosen) {
  PlayerPrefs::SetFloat("TouchSens", 4);
  spawn();
  EXPECT_FLOAT_EQ(rot->normalSens, 2.f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TouchSens"), 2.f);
}

TEST_F(LookTest, SensitivitySliderAppliesAndLabels) {
  GameObject* ui = w().CreateGameObject("Settings");
  auto* slider = ui->AddComponent<Slider>();
  slider->maxValue = 10;
  auto* label = w().CreateGameObject("Label")->AddComponent<Text>();
  GameObject* b = w().CreateGameObject("Player");
  // The object stays inactive until the slider and label are linked, because its start-up fills
  // both of them.
  b->SetActive(false);
  auto* r = b->AddComponent<playerrotate>();
  r->SensitivityBar = slider;
  r->SensPercenetage = label;
  b->SetActive(true);
  EXPECT_EQ(label->text, "20%");
  EXPECT_FLOAT_EQ(slider->value(), 2.f);
  slider->setValue(0.25f);
  r->SensApply();
  // The label is ten times the value, so 0.25 gives 2.5, and the half rounds to the even 2.
  EXPECT_EQ(label->text, "2%");
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TouchSens"), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetInt("TouchChange"), 1);
  EXPECT_FLOAT_EQ(r->normalSens, 0.25f);
}

TEST_F(LookTest, ZombieHitShakesBuzzesAndPlaysAClip) {
  spawn();
  auto* shake = cam->AddComponent<CameraShake>();
  auto* src = body->AddComponent<AudioSource>();
  src->playOnAwake = false;
  auto* hit = body->AddComponent<ShakeCameraZombieHit>();
  hit->clips = {AudioClip::Get("synth:zombie_attack")};
  // The script finds the audio source on its own object while it is being added, so the source has
  // to be there first.
  ASSERT_EQ(hit->_audio.get(), src);
  PlayerPrefs::SetInt("sfxvolume", 1);
  PlayerPrefs::SetInt("Vibration", 1);
  tw.frames(1);
  // Vibrations are compared as a difference, so buzzes from earlier tests do not matter.
  int buzz = Device::VibrateCount();
  Vector3 rest = cam->transform().localEulerAngles();
  hit->attackIndicator();
  EXPECT_EQ(Device::VibrateCount(), buzz + 1);
  EXPECT_TRUE(shake->shaking());
  EXPECT_TRUE(src->isPlaying());
  tw.frames(3);
  EXPECT_TRUE(shake->shaking());
  tw.advance(0.2);
  EXPECT_FALSE(shake->shaking());
  Vector3 after = cam->transform().localEulerAngles();
  // Only y and z are compared, since x carries the look pitch that camerarotate drives.
  EXPECT_NEAR(after.y, rest.y, 1e-3f);
  EXPECT_NEAR(after.z, rest.z, 1e-3f);

  // Effects and vibration off: a silent, still shake.
  PlayerPrefs::SetInt("sfxvolume", 0);
  PlayerPrefs::SetInt("Vibration", 0);
  // Stopping the source first means that a playing clip could only come from the second hit.
  src->Stop();
  hit->attackIndicator();
  EXPECT_EQ(Device::VibrateCount(), buzz + 1);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(shake->shaking());
}

}  // namespace
