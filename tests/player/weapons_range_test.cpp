// The shooting range scene, played by scripted input: shoot the dummy through the shot contract,
// reload, throw a grenade that blows up the barrel, punch, and walk into a weapon pickup.
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "packages/explosiveprop.h"
#include "tests/player/weapons_rig.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Loads the scene from its content file and drives it only through scripted buttons, camera
// rotation and body moves. The pointers are looked up once the scene has run and belong to the
// world.
class RangeTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  weaponselector* carrier = nullptr;
  TargetDummy* dummy = nullptr;
  engine::CharacterController* body = nullptr;
  engine::Transform* look = nullptr;

  void SetUp() override {
    // Preferences, mode and input are reset before the scene loads, since its components may read
    // them as they start. Slot 0 makes the pistol the first weapon.
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::SetInt("Weapon", 0);
    engine::Physics::ResetCollisionMatrix();
    engine::TouchInput::service()->ClearScripted();
    ApplicationController::modeTypes = GameTypes::Campaign;
    tw->LoadSceneFile(engine::Assets::ContentRoot() / "scenes/shootrange_test.json");
    tw.advance(1.2);  // the start slot is drawn and the level's first second has passed
    carrier = weaponselector::Instance();
    dummy = engine::FindObjectOfType<TargetDummy>();
    body = engine::FindObjectOfType<engine::CharacterController>();
    look = &engine::GameObject::Find("/Player/Camera")->transform();
  }
  // Scripted buttons live in a shared service, so one left down by a failed test would carry over
  // into the next.
  void TearDown() override { engine::TouchInput::service()->ClearScripted(); }
  // The extra frame after the release lets the weapon see the button up before the test goes on.
  void hold(const std::string& b, double seconds) {
    engine::TouchInput::SetScriptedButton(b, true);
    tw.advance(seconds);
    engine::TouchInput::SetScriptedButton(b, false);
    tw.frames(1);
  }
  // Turns the player to face a point (the look component is not part of this scene).
  void face(Vector3 p) {
    // The direction starts at the camera, so the point must differ from the camera's position or
    // it cannot be normalised. Only the camera turns; the body keeps its heading.
    Vector3 from = look->position();
    look->setRotation(engine::LookRotation(glm::normalize(p - from)));
  }
  // Looks the weapon up anew on each call, so it follows a switch. The current slot must hold a
  // firearm, because the WeaponController is used without a null check.
  Weapons& held() {
    auto* go = carrier->Weapons[size_t(carrier->currentweapon)].get();
    return *go->gameObject().GetComponent<WeaponController>()->weapon;
  }
};

TEST_F(RangeTest, StartsWithThePistolDrawn) {
  // These stop the test before the pointers are used if the scene lacks either object.
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(carrier->currentweapon, 0);
  EXPECT_EQ(held().WeaponName, "Pistol");
  EXPECT_EQ(engine::GameObject::Find("/HUD/Ammo0")->GetComponent<engine::Text>()->text, "12");
  EXPECT_EQ(engine::GameObject::Find("/HUD/TotalAmmo0")->GetComponent<engine::Text>()->text, "12");
}

TEST_F(RangeTest, ShootTheDummyThenReload) {
  face(Vector3(0, 1.2f, 12));  // the spine
  hold("Fire1", 1.0);
  // The number of shots is taken from the missing rounds of the 12-round magazine.
  int shots = 12 - held().currentammo;
  EXPECT_GT(shots, 1);
  EXPECT_LT(dummy->health, 300);
  EXPECT_GT(dummy->hits, 0);
  EXPECT_GT(engine::FindObjectsOfType<waitAndDestroy>().size(), 0u) << "blood impacts and shells";
  hold("Reload", 0.05);
  EXPECT_TRUE(held().isreloading);
  tw.advance(1.5);
  EXPECT_FALSE(held().isreloading);
  EXPECT_EQ(held().currentammo, 12);
  // The reserve pays for a whole magazine whatever was still loaded: 96 - 12 = 84.
  EXPECT_EQ(held().ammo, 96 - 12);
}

TEST_F(RangeTest, HeadShotOnTheDummysHead) {
  // Brought close, so that even with the remaining aimed spread the ray stays on the head.
  dummy->transform().setPosition(Vector3(0, 0, 4));
  face(Vector3(0, 1.65f, 4));
  float before = dummy->health;
  engine::TouchInput::SetScriptedButton("Aim", true);  // aimed spread: 0.015
  tw.advance(0.3);
  // A very short press, so that a single shot is fired; the exact health check depends on that.
  hold("Fire1", 0.02);
  engine::TouchInput::SetScriptedButton("Aim", false);
  EXPECT_EQ(dummy->headHits, 1);
  // The shot's 35 points are doubled for the head, taking 70 off the health.
  EXPECT_FLOAT_EQ(dummy->health, before - 35 * 2);
}

TEST_F(RangeTest, GrenadeBlowsUpTheBarrel) {
  engine::Ref<GameObject> barrel = &engine::FindObjectOfType<ExplosiveProp>()->gameObject();
  face(Vector3(-6, 2.2f, 10));
  hold("ThrowGrenade", 0.05);
  EXPECT_EQ(carrier->grenade, 9);
  // Leaves time for the grenade to fly and go off and for the barrel to follow.
  tw.advance(3.5);
  EXPECT_FALSE(barrel) << "the grenade's blast set the barrel off";
}

TEST_F(RangeTest, PunchWithTheBareHands) {
  carrier->SwitchWeapon(weaponselector::kNoWeaponSlot);
  tw.advance(0.3);
  GameObject* wall = tw->CreateGameObject("Sack");
  wall->transform().setPosition(Vector3(0, 1.75f, 2));
  // The sack is in reach: its near face is at z = 1.9, within the punch's 3 units.
  wall->AddComponent<engine::BoxCollider>()->size = Vector3(1, 1, 0.2f);
  auto* sack = wall->AddComponent<TargetDummy>();
  face(Vector3(0, 1.75f, 2));
  hold("Knife", 0.05);
  // Together with the press this passes the 0.3 s between the punch and its hit.
  tw.advance(0.4);
  EXPECT_EQ(sack->damageMessages, 1);
  EXPECT_EQ(carrier->currentammo, 0);
}

TEST_F(RangeTest, WalkIntoTheShotgunPickup) {
  engine::Ref<GameObject> pickup = engine::GameObject::Find("ShotgunPickup");
  ASSERT_TRUE(pickup);
  // Walks at most 90 x 0.1 = 9 units and stops as soon as slot 3 is drawn, so a pickup that does
  // nothing fails the test instead of hanging it.
  for (int i = 0; i < 90 && carrier->currentweapon != 3; ++i) {
    body->Move(Vector3(0.1f, 0, 0));
    tw.frames(1);
  }
  EXPECT_EQ(carrier->currentweapon, 3);
  EXPECT_EQ(held().WeaponName, "Shotgun");
  // The pickup is only checked a frame later, once its removal has taken effect.
  tw.frames(1);
  EXPECT_FALSE(pickup);
}

TEST_F(RangeTest, ShotgunPelletsAndRocketBlast) {
  carrier->SwitchWeapon(3);
  // Waits out the draw, since the weapon cannot be expected to fire before it is ready.
  tw.advance(0.6);
  auto* rf = engine::FindObjectOfType<raycastfire>();
  // The counter belongs to the shared ray fire and keeps running across weapons, so the difference
  // is compared. One shotgun blast counts as 8, one for each pellet.
  int before = rf->shotsFired;
  face(Vector3(8, 1.5f, 12));
  hold("Fire1", 0.05);
  EXPECT_EQ(rf->shotsFired - before, 8);

  carrier->SwitchWeapon(4);
  tw.advance(0.6);
  EXPECT_EQ(held().WeaponName, "Tank Gun");
  hold("Fire1", 0.05);
  // The explosion object outlives its blast for a while, so it can still be found just after the
  // shot.
  EXPECT_NE(engine::FindObjectOfType<explosionForce>(), nullptr) << "the rocket went off at the wall";
}

}  // namespace
