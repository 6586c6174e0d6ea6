// The firearm controller: reload rules, the empty click, auto-shoot reach, aiming, alternating
// muzzles, grenade spacing and a reload cut short by a weapon switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/player/weapons_rig.h"

// HudSpy lists its fields and methods in its static Describe; the type is named to the engine
// once, here at global scope, not in the shared header.
LS_COMPONENT(wtest::HudSpy);

using engine::GameObject;
using engine::Vector3;
using wtest::Rig;

namespace {

// Matches the exact clip name against everything the current world is playing, whichever source
// plays it. Names come without the lookup prefix: the clip fetched as "synth:empty_click" is
// searched for as "empty_click".
bool Sounding(const std::string& clipName) {
  auto playing = engine::World::current().service<engine::AudioService>().Playing();
  return std::find(playing.begin(), playing.end(), clipName) != playing.end();
}

// Each test begins with one gun drawn in slot 0 and the world clock at about 0.5 s, because
// setUpWith ends in Rig::start(). Timed tests have to count that half second in.
class FirearmTest : public ::testing::Test {
 protected:
  Rig rig;
  // Points into the rig's std::map of guns, whose elements do not move when another gun is added.
  wtest::Gun* gun = nullptr;
  Weapons* w = nullptr;
  void SetUp() override { setUpWith(wtest::TestWeapon()); }
  void setUpWith(std::shared_ptr<Weapons> weapon) {
    // The order matters: build() creates the camera and carrier that addGun() attaches to, and
    // start() activates the player only once the gun is fully wired.
    rig.build();
    gun = &rig.addGun(0, weapon);
    w = weapon.get();
    rig.start();
  }
};

TEST_F(FirearmTest, StartDerivesTheMagazineSizeAndShowsIt) {
  EXPECT_TRUE(gun->go->activeSelf());
  EXPECT_EQ(w->clipSize, 20);
  // The preference holds the magazine size of 20, not the reserve of 200.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Totalammo"), 20);
  EXPECT_EQ(rig.sizeLabels[0]->text, "20");
  EXPECT_EQ(rig.sizeLabels[1]->text, "20");
  EXPECT_EQ(rig.ammoLabels[0]->text, "20");
  // Drawing the gun copies its tuning into the ray fire, which all weapons of the rig share.
  EXPECT_EQ(rig.rf->damage, w->damage);
  EXPECT_EQ(rig.rf->range, w->range);
}

TEST_F(FirearmTest, FullMagazineIgnoresReload) {
  rig.button("Reload", true);
  rig.frames(10);
  EXPECT_FALSE(w->isreloading);
  EXPECT_EQ(w->currentammo, 20);
  EXPECT_EQ(w->ammo, 200);
  EXPECT_EQ(rig.hud->calls["ReloadStart"], 0);
}

// With 5 rounds loaded, 12 in reserve and a magazine of 20, the refill is min(20, 12) = 12. The 5
// loaded rounds are lost rather than added, so the result is 12 and not 17, and the reserve ends
// at 12 - 12 = 0.
TEST_F(FirearmTest, ReloadTakesAtMostTheReserveAndDropsWhatWasLeft) {
  w->currentammo = 5;
  w->ammo = 12;
  rig.button("Reload", true);
  rig.frames(1);
  rig.button("Reload", false);
  EXPECT_TRUE(w->isreloading);
  EXPECT_FALSE(w->canaim);
  EXPECT_EQ(rig.hud->calls["ReloadStart"], 1);
  rig.advance(0.4);  // first half of the 1 s clip: the magazine is not refilled yet
  EXPECT_EQ(w->currentammo, 5);
  // Now about 0.6 s in, past the middle of the clip: the rounds have moved, but the reload stays
  // active until the clip ends at 1 s.
  rig.advance(0.2);
  EXPECT_EQ(w->currentammo, 12);
  EXPECT_EQ(w->ammo, 0);
  EXPECT_TRUE(w->isreloading);
  rig.advance(0.5);
  EXPECT_FALSE(w->isreloading);
  EXPECT_TRUE(w->canaim);
  EXPECT_EQ(rig.hud->calls["ReloadEnd"], 1);
}

// Holding the trigger on an empty gun blocks canfire and keeps the click sounding. Releasing it is
// what ends the click and leaves canreload set.
TEST_F(FirearmTest, LastShotThenEmptyClickUntilReleased) {
  w->currentammo = 1;
  w->ammo = 0;
  rig.button("Fire1", true);
  rig.frames(1);
  EXPECT_EQ(rig.rf->shotsFired, 1);
  EXPECT_EQ(w->currentammo, 0);
  // The 0.2 s fire clip has to finish before the still-held trigger is answered with the click
  // instead of a shot.
  rig.advance(0.3);  // the fire clip ends, the trigger is still held
  EXPECT_EQ(rig.rf->shotsFired, 1);
  EXPECT_FALSE(w->canfire);
  EXPECT_TRUE(Sounding("empty_click"));
  rig.advance(1.0);
  EXPECT_EQ(rig.rf->shotsFired, 1) << "no shot without cartridges";
  rig.button("Fire1", false);
  rig.advance(0.5);
  EXPECT_TRUE(w->canreload);
  EXPECT_FALSE(Sounding("empty_click"));
}

// Fire2 alone both aims and shoots, with no Fire1 press involved.
TEST_F(FirearmTest, Fire2AimsAndFires) {
  rig.button("Fire2", true);
  rig.advance(0.5);
  EXPECT_GT(rig.rf->shotsFired, 0);
  EXPECT_LT(w->currentammo, 20);
  EXPECT_FLOAT_EQ(w->inaccuracy, w->spreadAim);
  // The target fields of view switch at once and can be compared exactly. The camera itself moves
  // towards them over several frames, so it is only checked to be below 60.
  EXPECT_FLOAT_EQ(w->nextField, w->aimFOV);
  EXPECT_FLOAT_EQ(w->weaponnextfield, w->weaponaimFOV);
  EXPECT_LT(engine::Camera::main()->fieldOfView, 60.f) << "the main camera zooms towards the aim field of view";
  rig.button("Fire2", false);
  // One frame after the release is enough for spread and target to return; the camera may still be
  // zooming back, so it is not checked.
  rig.frames(1);
  EXPECT_FLOAT_EQ(w->inaccuracy, w->spreadNormal);
  EXPECT_FLOAT_EQ(w->nextField, w->normalFOV);
}

TEST_F(FirearmTest, MuzzlesAlternateWithTheirOwnFlashSoundAndShell) {
  rig.button("Fire1", true);
  rig.frames(1);
  ASSERT_EQ(rig.rf->shotsFired, 1);
  EXPECT_EQ(rig.rf->currentMuzzle.get(), &gun->muzzle[0]->transform());
  EXPECT_TRUE(gun->muzzle[0]->activeSelf());
  EXPECT_FALSE(gun->muzzle[1]->activeSelf());
  EXPECT_TRUE(gun->fire[0]->isPlaying());
  EXPECT_FALSE(gun->fire[1]->isPlaying());
  // The flag tells which barrel comes next: true after a shot from index 0, false again after one
  // from index 1.
  EXPECT_TRUE(w->fireleft);
  // Shells are the only objects in this rig that carry waitAndDestroy, since the plain impact
  // prefab is empty and there is no target, so counting that component counts shells.
  auto shells = engine::FindObjectsOfType<waitAndDestroy>();
  ASSERT_EQ(shells.size(), 1u);
  // The two ejection points are 0.8 apart (x offsets of 0.4 and -0.4), so a 0.1 tolerance tells
  // them apart while allowing for one frame of movement.
  EXPECT_LT(engine::Distance(shells[0]->transform().position(), gun->shellPos[0]->transform().position()), 0.1f);

  // Steps frame by frame to stop on the very frame of the second shot, while its 0.05 s flash is
  // still lit. The 60-frame cap ends the loop if that shot never comes.
  int frames = 0;
  while (rig.rf->shotsFired < 2 && frames++ < 60) rig.frames(1);
  ASSERT_EQ(rig.rf->shotsFired, 2);
  EXPECT_EQ(rig.rf->currentMuzzle.get(), &gun->muzzle[1]->transform());
  EXPECT_TRUE(gun->muzzle[1]->activeSelf());
  EXPECT_TRUE(gun->fire[1]->isPlaying());
  EXPECT_FALSE(w->fireleft);
  EXPECT_TRUE(gun->controller->weapon->myanimation->IsPlaying("fireB"));
  // The first shell lives for 2 s, so it is still there and the count is two. The check on index 1
  // relies on the search listing the older shell first.
  shells = engine::FindObjectsOfType<waitAndDestroy>();
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_LT(engine::Distance(shells[1]->transform().position(), gun->shellPos[1]->transform().position()), 0.1f);
  rig.advance(0.1);
  EXPECT_FALSE(gun->muzzle[1]->activeSelf()) << "the flash lasts 0.05 s";
}

TEST_F(FirearmTest, FireRateIsPacedByTheFireClip) {
  rig.button("Fire1", true);
  rig.advance(1.0);
  // 0.2 s clips at speed 1: five shots a second (one more when the last clip ends on the second).
  EXPECT_GE(rig.rf->shotsFired, 4);
  // The margin of one shot either way absorbs clip ends that fall between frames.
  EXPECT_LE(rig.rf->shotsFired, 6);
}

TEST_F(FirearmTest, GrenadeWithinOneSecondOfTheLastThrowIsIgnored) {
  rig.button("ThrowGrenade", true);
  rig.frames(1);
  EXPECT_EQ(rig.carrier->grenade, 10) << "no throw in the level's first second (lastGrenade starts at 0)";
  rig.button("ThrowGrenade", false);
  // The 0.5 s from start() plus this 0.6 s puts the clock at about 1.1 s, past the first second.
  rig.advance(0.6);
  rig.button("ThrowGrenade", true);
  rig.frames(1);
  rig.button("ThrowGrenade", false);
  EXPECT_TRUE(w->retract);
  EXPECT_TRUE(rig.grenadeHand->activeSelf());
  rig.advance(0.7);  // the throw clip (0.5 s) is over
  EXPECT_EQ(rig.thrower->thrown, 1);
  EXPECT_EQ(rig.carrier->grenade, 9);
  EXPECT_FALSE(w->retract);
  EXPECT_FALSE(rig.grenadeHand->activeSelf());

  rig.button("ThrowGrenade", true);  // 0.7 s after the first throw
  rig.frames(1);
  rig.button("ThrowGrenade", false);
  rig.advance(0.1);
  EXPECT_EQ(rig.carrier->grenade, 9);
  EXPECT_FALSE(rig.grenadeHand->activeSelf());

  // About 1.1 s after the first throw but only 0.4 s after the refused press, so the next throw
  // also proves that a refused press does not restart the one-second wait.
  rig.advance(0.3);
  rig.button("ThrowGrenade", true);  // past 1 s
  rig.frames(1);
  rig.button("ThrowGrenade", false);
  rig.advance(0.6);
  EXPECT_EQ(rig.carrier->grenade, 8);
  EXPECT_EQ(rig.thrower->thrown, 2);
}

// The press comes at about 0.5 s on the clock and is accepted, so melee has no first-second wait
// as grenades do. Advancing 0.6 s covers the 0.5 s strike clip, after which the hand is hidden and
// the gun comes back up.
TEST_F(FirearmTest, MeleeLowersTheWeaponAndStrikes) {
  rig.button("Melee", true);
  rig.frames(1);
  rig.button("Melee", false);
  EXPECT_TRUE(w->retract);
  EXPECT_TRUE(rig.meleeHand->activeSelf());
  rig.advance(0.6);
  EXPECT_EQ(rig.meleeHand->GetComponent<MeleeHand>()->strikes, 1);
  EXPECT_FALSE(w->retract);
  EXPECT_FALSE(rig.meleeHand->activeSelf());
}

// Auto-shoot: the probe ray from muzzle 0 meets a hit box within its reach.
struct AutoShootCase {
  GameTypes mode;
  // Measured from muzzle 0 to the centre of the box. The muzzle sits at z = 0.4 + 0.5 = 0.9, which
  // is why the test adds 0.9; the box is 0.2 deep, so its near face is 0.1 closer.
  float distance;
  bool fires;
};
// Has no fixture state: every case builds its own Rig because mode and setting must be chosen
// before the guns start.
class AutoShootTest : public ::testing::TestWithParam<AutoShootCase> {};

TEST_P(AutoShootTest, ReachDependsOnTheMode) {
  const AutoShootCase& c = GetParam();
  Rig rig;
  // Has to come after the Rig constructor, which wipes the preferences and sets the mode to
  // Campaign. The Rig destructor puts Campaign back, so the mode does not leak into later tests.
  ApplicationController::modeTypes = c.mode;
  engine::PlayerPrefs::SetInt("AutoShoot", 1);
  rig.build();
  wtest::Gun& gun = rig.addGun(0);
  rig.start();
  // The gun sits at (0.2, 1.4, 0.4) looking down +z; the box is wide enough for the probe.
  rig.target(c.distance + 0.9f);
  rig.advance(0.3);
  // No button is pressed, so a drop below 20 rounds can only come from auto-shoot.
  EXPECT_EQ(gun.w->currentammo < 20, c.fires);
  EXPECT_EQ(rig.hud->calls["CrossAssistColor"] > 0, c.fires);
}

// The cases place the Zombie reach between 4 and 6, and show that Campaign still fires at 80.
INSTANTIATE_TEST_SUITE_P(Modes, AutoShootTest,
                         ::testing::Values(AutoShootCase{GameTypes::Zombie, 4.f, true},
                                           AutoShootCase{GameTypes::Zombie, 6.f, false},
                                           AutoShootCase{GameTypes::Campaign, 6.f, true},
                                           AutoShootCase{GameTypes::Campaign, 80.f, true}));

TEST(AutoShoot, OffSettingDoesNotFire) {
  Rig rig;
  engine::PlayerPrefs::SetInt("AutoShoot", 0);
  rig.build();
  wtest::Gun& gun = rig.addGun(0);
  rig.start();
  // Well inside the Campaign reach, so the setting alone holds the gun back.
  rig.target(3);
  rig.advance(0.3);
  EXPECT_EQ(gun.w->currentammo, 20);
}

TEST(AutoShoot, WallInFrontOnlyResetsTheCrosshair) {
  Rig rig;
  engine::PlayerPrefs::SetInt("AutoShoot", 1);
  rig.build();
  wtest::Gun& gun = rig.addGun(0);
  rig.start();
  GameObject* wall = rig.make("Wall", nullptr, Vector3(0, 1.5f, 3));
  // The wall has a collider but no HitBox, so the probe meets something it must not shoot at.
  wall->AddComponent<engine::BoxCollider>()->size = Vector3(4, 4, 0.2f);
  rig.advance(0.3);
  EXPECT_EQ(gun.w->currentammo, 20);
  EXPECT_GT(rig.hud->calls["CrossAimColor"], 0);
}

TEST(WeaponSwitch, MidReloadAndBackRestartsTheReload) {
  Rig rig;
  rig.build();
  // This reference stays valid when the next line adds a second gun. Each call also evaluates the
  // default weapon argument afresh, so the guns do not share ammunition.
  wtest::Gun& a = rig.addGun(0);
  rig.addGun(1);
  rig.start();
  a.w->currentammo = 5;
  a.w->ammo = 50;
  rig.button("Reload", true);
  rig.frames(1);
  rig.button("Reload", false);
  ASSERT_TRUE(a.w->isreloading);
  rig.advance(0.4);
  rig.carrier->SwitchWeapon(1);
  rig.advance(0.3);  // the first reload would have refilled by now, had it kept running
  EXPECT_EQ(a.w->currentammo, 5);
  // Reload is not pressed again: drawing the gun is what resumes the interrupted reload.
  rig.carrier->SwitchWeapon(0);
  rig.frames(1);
  EXPECT_TRUE(a.w->isreloading);
  rig.advance(0.4);
  EXPECT_EQ(a.w->currentammo, 5) << "the reload starts again from the beginning";
  // About 1.1 s after the return, beyond the full 1 s clip. The magazine takes min(20, 50) = 20
  // and the reserve falls to 50 - 20 = 30; the 5 loaded rounds are dropped.
  rig.advance(0.7);
  EXPECT_EQ(a.w->currentammo, 20);
  EXPECT_EQ(a.w->ammo, 30);
  EXPECT_FALSE(a.w->isreloading);
}

TEST(WeaponAsset, EachNewWeaponObjectStartsFromTheFileState) {
  auto w = wtest::TestWeapon(12, 60);
  // The snapshot is taken while the values are still 12 and 60; the changes below imitate a weapon
  // object left dirty by earlier play, which starting the gun must undo.
  w->SaveInitialState();
  w->currentammo = 3;
  w->ammo = 0;
  w->isreloading = true;
  Rig rig;
  rig.build();
  rig.addGun(0, w);
  rig.start();
  EXPECT_EQ(w->currentammo, 12);
  EXPECT_EQ(w->ammo, 60);
  EXPECT_EQ(w->clipSize, 12);
  EXPECT_FALSE(w->isreloading);
}

}  // namespace
