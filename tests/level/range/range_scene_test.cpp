// The practice range scene as a player gets it: the HUD wired to the carrier and the body, the weapon
// rig on the eye with its own camera, and the scripted player firing, reloading, throwing a grenade,
// picking up health and pausing.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "level/range/range_hud.h"
#include "level/range/weapon_view.h"
#include "packages/hitbox.h"
#include "player/playercontroller.h"
#include "player/weaponselector.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

// Each test gets a new fixture, so a fresh world with the range scene loaded and 60 frames run.
// Input goes in through the scripted buttons, axes and keys, and results are read back from the
// HUD objects by path as well as from the two components kept here, so renaming a HUD object in
// the scene breaks these tests.
class RangeScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetCollisionMatrix();
    ApplicationController::modeTypes = GameTypes::Campaign;
    Time::timeScale = 1;
    TouchControlsVisibility::ResetForTests();
    tw->LoadBuildTable(Assets::ContentRoot() / "build.json");
    int index = -1;
    // The scene is found by name, so the order of build.json does not matter. Without a match the
    // index stays -1, and the assertion stops SetUp before anything is loaded with it.
    for (auto& s : tw->buildTable())
      if (s.name == "range") index = s.buildIndex;
    ASSERT_GE(index, 0) << "range is in the build table";
    tw->LoadSceneNow(index);
    ws = weaponselector::Instance();
    pc = FindObjectOfType<playercontroller>();
    ASSERT_NE(ws, nullptr);
    ASSERT_NE(pc, nullptr);
    tw.frames(60);
  }
  // Scripted input and the time scale are static and outlive the world. TearDown also runs after a
  // failed assertion, so a test that stops with "Fire1" held or the game paused does not pass that
  // on to the next.
  void TearDown() override {
    TouchInput::SetScriptedButton("Fire2", false);
    TouchInput::SetScriptedAxis("Fire1", 0);
    Time::timeScale = 1;
  }
  // A missing object, or one without a Text, yields a marker string with the path instead of a
  // null dereference, so the comparison fails and says what was not found.
  std::string text(const char* path) {
    GameObject* go = FindByPath(tw.world(), path);
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    return t ? t->text : "<missing " + std::string(path) + ">";
  }

  lstest::TestWorld tw;
  weaponselector* ws = nullptr;
  playercontroller* pc = nullptr;
};

TEST_F(RangeScene, HudShowsTheCarrierAndTheBody) {
  EXPECT_EQ(text("/HUD/Ammo/Count"), std::to_string(ws->currentammo));
  EXPECT_EQ(text("/HUD/Ammo/Magazine"), "12");
  EXPECT_EQ(text("/HUD/Grenades/Count"), "10");
  auto* bar = FindByPath(tw.world(), "/HUD/Health/Fill")->GetComponent<Image>();
  // Comparing pointers proves that the body holds the very Image the HUD shows, not merely one
  // with the same fill.
  EXPECT_EQ(pc->HealthBar.get(), bar);
  EXPECT_FLOAT_EQ(bar->fill(), 1.f);
  EXPECT_FALSE(FindByPath(tw.world(), "/HUD/TouchControls")->activeSelf()) << "no touch seen, not asked for";
  EXPECT_FALSE(FindByPath(tw.world(), "/HUD/PausePanel")->activeSelf());
}

TEST_F(RangeScene, HudGraphicsOutsideTheTouchControlsAndPanelsNeverTakeClicks) {
  // A click that lands on a HUD label would not count as "Fire1".
  GameObject* hud = FindByPath(tw.world(), "/HUD");
  // Only direct children of the HUD are skipped by name; an object called "PausePanel" deeper down
  // would still be checked.
  for (Transform* child : hud->transform().children()) {
    const std::string& n = child->gameObject().name;
    if (n == "TouchControls" || n == "PausePanel") continue;
    for (auto* g : child->gameObject().GetComponentsInChildren<Graphic>(true))
      EXPECT_FALSE(g->raycastTarget) << g->gameObject().name << " under " << n;
  }
}

TEST_F(RangeScene, WeaponRigRidesTheEyeWithItsOwnCamera) {
  auto* rig = FindObjectOfType<WeaponViewRig>();
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(rig->eye);
  EXPECT_EQ(rig->transform().parent(), rig->eye.get());
  ASSERT_TRUE(rig->weaponCamera);
  Camera* main = Camera::main();
  ASSERT_NE(main, nullptr) << "the eye is the main camera";
  // The two masks must not overlap on the weapon layer: for layer 8 the bit is 256, which the main
  // camera lacks and the weapon camera has as its whole mask. Otherwise the weapon would be drawn
  // twice.
  EXPECT_EQ(main->cullingMask & (1 << rig->weaponLayer), 0);
  EXPECT_EQ(rig->weaponCamera->cullingMask, 1 << rig->weaponLayer);
  EXPECT_GT(rig->weaponCamera->depth, main->depth);
  EXPECT_EQ(rig->weaponCamera->clearFlags, CameraClearFlags::Depth);
}

TEST_F(RangeScene, FiringEmptiesTheMagazineOnTheHudAndReloadRefillsIt) {
  const int before = ws->currentammo;
  // This count also stands for the refilled magazine below, so the scene has to start with a full
  // one.
  ASSERT_GT(before, 2);
  TouchInput::SetScriptedAxis("Fire1", 1);
  tw.advance(0.5);
  TouchInput::SetScriptedAxis("Fire1", 0);
  // Two frames after the release let the label catch up with the last round fired.
  tw.frames(2);
  EXPECT_LT(ws->currentammo, before);
  EXPECT_EQ(text("/HUD/Ammo/Count"), std::to_string(ws->currentammo));
  TouchInput::SetScriptedButton("Reload", true);
  tw.frames(2);
  TouchInput::SetScriptedButton("Reload", false);
  tw.advance(4);
  EXPECT_EQ(ws->currentammo, before);
  EXPECT_EQ(text("/HUD/Ammo/Count"), std::to_string(before));
}

TEST_F(RangeScene, ThrowingAGrenadeCountsDownOnTheHud) {
  TouchInput::SetScriptedButton("ThrowGrenade", true);
  tw.frames(2);
  TouchInput::SetScriptedButton("ThrowGrenade", false);
  tw.advance(2);
  EXPECT_EQ(ws->grenade, 9);
  EXPECT_EQ(text("/HUD/Grenades/Count"), "9");
}

TEST_F(RangeScene, WalkingIntoTheHealthPickupHeals) {
  pc->Damage(100);
  tw.frames(2);
  const float hurt = pc->hitpoints;
  // Without real damage here, the later check for more hitpoints would prove nothing about the
  // pickup.
  ASSERT_LT(hurt, pc->maxhitpoints);
  auto* bar = FindByPath(tw.world(), "/HUD/Health/Fill")->GetComponent<Image>();
  EXPECT_LT(bar->fill(), 1.f);
  // HealthPickup1 lies 4 m ahead and 2.5 m to the left of the start.
  pc->transform().setPosition({-2.5f, 0.05f, 2.f});
  // The body was set down at z = 2, about 2 m short of the pickup, so 1.5 s of walking must cover
  // that at roughly 1.3 m/s or more.
  TouchInput::SetScriptedAxis("Vertical", 1);
  tw.advance(1.5);
  TouchInput::SetScriptedAxis("Vertical", 0);
  tw.frames(2);
  EXPECT_GT(pc->hitpoints, hurt);
  EXPECT_EQ(FindByPath(tw.world(), "/HealthPickup1"), nullptr) << "picked up";
}

TEST_F(RangeScene, EscapePausesTheRange) {
  TouchInput::SetScriptedKey("escape", true);
  tw.frames(1);
  TouchInput::SetScriptedKey("escape", false);
  tw.frames(1);
  EXPECT_TRUE(FindByPath(tw.world(), "/HUD/PausePanel")->activeSelf());
  EXPECT_EQ(Time::timeScale, 0.f);
  FindObjectOfType<RangePause>()->Resume();
  tw.frames(2);
  EXPECT_EQ(Time::timeScale, 1.f);
  EXPECT_FALSE(FindByPath(tw.world(), "/HUD/PausePanel")->activeSelf());
}

}  // namespace

namespace {

// A shot on a practice target flashes the hit marker on the crosshair for a moment.
TEST_F(RangeScene, AHitOnATargetFlashesTheHitMarker) {
  GameObject* marker = FindByPath(tw.world(), "/HUD/Crosshair/HitMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->activeSelf());
  GameObject* body = FindByPath(tw.world(), "/Target1/Body");
  ASSERT_NE(body, nullptr);
  // Damage goes straight into the hit box, so aim and spread play no part. The marker must be on
  // when the call returns, with no frame in between, and off again within 0.3 s.
  body->GetComponent<HitBox>()->PlayerDamage(10);
  EXPECT_TRUE(marker->activeSelf());
  tw.advance(0.3);
  EXPECT_FALSE(marker->activeSelf());
}

}  // namespace
