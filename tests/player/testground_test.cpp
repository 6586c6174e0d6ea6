// The test ground scene driven by scripted input: the player walks, runs, crouches, jumps, climbs the
// ladder and falls from the ledge.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "player/camerarotate.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"
#include "player/shakecamerazombiehit.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs/player_prefs.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

class Testground : public ::testing::Test {
 protected:
  void SetUp() override {
    // The collision matrix, game mode and time scale are static and outlive a test world, so they
    // are put back before the scene loads.
    Physics::ResetCollisionMatrix();
    ApplicationController::modeTypes = GameTypes::Campaign;
    Time::timeScale = 1;
    tw->LoadBuildTable(Assets::ContentRoot() / "build.json");
    // The scene is looked up by name because its index depends on the build table; -1 means it was
    // not found. A failed ASSERT in SetUp also keeps the test body from running.
    int index = -1;
    for (auto& s : tw->buildTable())
      if (s.name == "testground") index = s.buildIndex;
    ASSERT_GE(index, 0) << "testground is in the build table";
    tw->LoadSceneNow(index);
    pc = FindObjectOfType<playercontroller>();
    ASSERT_NE(pc, nullptr);
    body = &pc->gameObject();
    tw.frames(60);  // lands on the floor
    ASSERT_TRUE(pc->prevGrounded);
  }
  // The body's origin is at its feet, so y is about 0 on the floor and 5 on top of the tower.
  Vector3 feet() const { return body->transform().position(); }
  void axis(const char* n, float v) { TouchInput::SetScriptedAxis(n, v); }
  void button(const char* n, bool down) { TouchInput::SetScriptedButton(n, down); }

  lstest::TestWorld tw;
  playercontroller* pc = nullptr;
  GameObject* body = nullptr;
};

TEST_F(Testground, ThePrefabIsWiredUp) {
  EXPECT_TRUE(pc->controller);
  EXPECT_TRUE(pc->rotatescript);
  EXPECT_TRUE(pc->reference);
  ASSERT_TRUE(pc->recoilCamera);
  EXPECT_NE(pc->recoilCamera->GetComponent<camerarotate>(), nullptr);
  EXPECT_TRUE(pc->myAudioSource);
  EXPECT_TRUE(pc->myAudioSource2);
  EXPECT_NE(pc->myAudioSource.get(), pc->myAudioSource2.get());
  EXPECT_EQ(pc->hurtsounds.size(), 3u);
  EXPECT_EQ(body->tag, "Player");
}

TEST_F(Testground, WalksForwardAtTheChosenSpeed) {
  Vector3 start = feet();
  axis("Vertical", 1);
  // 60 frames make one second, so distances after such a walk read directly as speeds.
  tw.frames(60);
  axis("Vertical", 0);
  Vector3 d = feet() - start;
  EXPECT_NEAR(d.z, 5.f, 0.2f) << "one second at the default speed 5";
  EXPECT_NEAR(d.x, 0.f, 0.01f);
  // No frame has run since the axis went back to 0, so the footsteps are still on. The pause comes
  // with the next frames.
  EXPECT_TRUE(pc->myAudioSource->isPlaying()) << "footsteps";
  tw.frames(2);
  EXPECT_FALSE(pc->myAudioSource->isPlaying()) << "footsteps pause when standing";
}

TEST_F(Testground, AStandingPlayerHearsTheZombieHit) {
  // The footsteps pause the body's loop source on every idle frame; the hit must not share it.
  PlayerPrefs::SetInt("sfxvolume", 1);
  auto* hit = body->GetComponent<ShakeCameraZombieHit>();
  ASSERT_NE(hit, nullptr);
  // A single clip leaves no choice of sound to the hit.
  hit->clips = {AudioClip::Get("synth:zombie_attack")};
  tw.frames(2);
  ASSERT_FALSE(pc->myAudioSource->isPlaying()) << "standing still";
  hit->attackIndicator();
  tw.frames(5);
  AudioSource* src = hit->oneShotSource();
  ASSERT_NE(src, nullptr);
  // A shared source would be silenced by the next idle frame, so the two must be different
  // objects.
  EXPECT_NE(src, pc->myAudioSource.get());
  EXPECT_TRUE(src->isPlaying()) << "the hit still sounds five idle frames later";
  EXPECT_FALSE(pc->myAudioSource->isPlaying()) << "the footsteps stay paused";
}

TEST_F(Testground, RunsSidewaysOnlyWithTheRunButton) {
  pc->runspeed = 8;  // a run faster than the walk, so the two can be told apart
  for (bool run : {false, true}) {
    SCOPED_TRACE(run ? "run" : "walk");
    button("Fire2", run);
    Vector3 start = feet();
    // Moving left lowers x, which is why the distance is taken as start minus end.
    axis("Horizontal", -1);  // away from the ramp
    tw.frames(60);
    axis("Horizontal", 0);
    // The speed still holds its value from the last moving frame, as no frame has run since the
    // axis was released.
    EXPECT_FLOAT_EQ(pc->speed, run ? 8.f : 5.f);
    EXPECT_NEAR(start.x - feet().x, run ? 8.f : 5.f, 0.3f);
    EXPECT_FALSE(pc->running) << "never set by the body";
    // Lets the body come to rest before the next round takes its starting point.
    tw.frames(5);
  }
  button("Fire2", false);
}

TEST_F(Testground, CrouchesLowersTheCameraAndSlowsASideStep) {
  button("Crouch", true);
  // One pressed frame is enough to toggle the crouch; it stays on after the release.
  tw.frames(1);
  button("Crouch", false);
  // The camera sinks gradually, so two seconds pass before its height is compared.
  tw.frames(120);
  ASSERT_TRUE(pc->crouching);
  EXPECT_FLOAT_EQ(pc->controller->height, 1.f);
  EXPECT_NEAR(pc->mycamera->localPosition().y, 0.9f, 0.02f);
  button("Fire2", true);  // no running while crouched
  Vector3 start = feet();
  axis("Horizontal", -1);
  tw.frames(60);
  axis("Horizontal", 0);
  button("Fire2", false);
  // The run button is held, yet the crouch speed of 1 wins over it.
  EXPECT_FLOAT_EQ(pc->speed, 1.f);
  EXPECT_NEAR(start.x - feet().x, 1.f, 0.1f);
}

TEST_F(Testground, CrouchingIsRefusedUnderTheLowCeiling) {
  // Places the body under the low ceiling, a little above the floor, and the frames that follow
  // let it settle.
  body->transform().setPosition({8, 0.05f, -10});
  tw.frames(10);
  button("Crouch", true);
  tw.frames(1);
  button("Crouch", false);
  tw.frames(1);
  EXPECT_FALSE(pc->crouching);
}

TEST_F(Testground, JumpsOffTheFloorAndComesBack) {
  tw.frames(60);  // past the jump interval since landing
  float ground = feet().y;
  button("Jump", true);
  float top = ground;
  for (int i = 0; i < 30; ++i) {
    // The jump's peak falls somewhere between frames, so the highest position is collected frame
    // by frame.
    tw.frames(1);
    top = std::max(top, feet().y);
  }
  button("Jump", false);
  tw.frames(30);
  EXPECT_GT(top - ground, 0.05f);
  EXPECT_NEAR(feet().y, ground, 0.05f);
  EXPECT_TRUE(pc->prevGrounded);
}

TEST_F(Testground, ClimbsTheLadderAndFacesIt) {
  tw.frames(60);
  axis("Vertical", 1);
  // 150 frames at speed 5 would cover 12.5 m, so the player arrives and keeps pushing against the
  // ladder.
  tw.frames(150);  // 10 m to the foot of the ladder
  EXPECT_TRUE(pc->climbladder);
  // Reaching the ladder sets climbladder; the jump press is what starts the climb.
  button("Jump", true);
  tw.frames(2);
  button("Jump", false);
  tw.frames(60);
  EXPECT_TRUE(pc->rotatescript->climbing);
  EXPECT_GT(feet().y, 1.5f) << "climbing at 2 units a second";
  EXPECT_NEAR(feet().x, 0.f, 0.1f) << "pulled onto the ladder line";
  // Up past the top of the tower (5 m), then off the ladder and onto it.
  for (int i = 0; i < 240 && (pc->climbladder || feet().y < 5); ++i) tw.frames(1);
  // The loop above stops after 240 frames at the latest, so this check also catches a climb that
  // never ended.
  EXPECT_FALSE(pc->climbladder);
  tw.frames(20);
  EXPECT_FALSE(pc->rotatescript->climbing) << "off the ladder the look is free again";
  axis("Vertical", 0);
  tw.frames(30);
  EXPECT_NEAR(feet().y, 5.f, 0.1f) << "standing on the tower";
  EXPECT_GT(feet().z, 11.f);
  // A dot product of 1 means the body faces straight along +z, the direction of the ladder.
  EXPECT_NEAR(glm::dot(body->transform().forward(), Vector3(0, 0, 1)), 1.f, 1e-3f);
}

TEST_F(Testground, FallingFromTheLedgeHurts) {
  body->transform().setPosition({-25, 60.05f, -25});
  tw.frames(30);
  ASSERT_TRUE(pc->prevGrounded) << "standing on the ledge";
  float hp = pc->hitpoints;
  axis("Vertical", 1);
  float longest = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    // Air time is sampled on every frame because the fall's longest value may be gone once the
    // player has landed.
    tw.frames(1);
    longest = std::max(longest, pc->airTime);
    // During the first second the player may still be walking on the ledge, where prevGrounded is
    // true, so landing is not looked for until after that.
    if (i > 60 && pc->prevGrounded) break;
  }
  axis("Vertical", 0);
  EXPECT_LT(feet().y, 1.f) << "down on the floor";
  // A fall below the threshold would make the damage formula in the next check meaningless.
  ASSERT_GT(longest, pc->falltreshold);
  // The loss grows with the time in the air and not with the height: longest air time times
  // falldamage, doubled.
  EXPECT_NEAR(hp - pc->hitpoints, longest * pc->falldamage * 2, 0.5f);
}

}  // namespace
