// The sniper rifle: the bolt cycle after every shot but the last, the stepwise reload, the scope from
// the missions' zoom slider (field of view, sensitivity, recoil) and the aim-controlled scope
// elsewhere.
#include <gtest/gtest.h>

#include "engine/util/debug.h"
#include "packages/sniper/sniperrig.h"
#include "player/camerarotate.h"
#include "player/playerrotate.h"
#include "player/sniper.h"
#include "tests/player/weapons_rig.h"

using engine::GameObject;
using engine::Vector3;
using wtest::Clip;

namespace {

// Builds one rifle by hand with clips of known length, so the waits in the tests can be placed
// before or after a given step of the fire, bolt and reload sequence.
class SniperRifleTest : public ::testing::Test {
 protected:
  wtest::Rig rig;
  sniper* rifle = nullptr;
  GameObject* clip = nullptr;
  GameObject* zoomImage = nullptr;
  GameObject* scopeModel = nullptr;
  engine::Slider* slider = nullptr;
  camerarotate* pitch = nullptr;
  playerrotate* yaw = nullptr;

  // The mode, the preferences and the rifle's fields are all in place before rig.start(). A test
  // that needs other starting values has to pass them here or change them afterwards.
  void build(GameTypes mode, int magazine = 5, int reserve = 20, bool secondGun = false) {
    ApplicationController::modeTypes = mode;
    // This is the 2 that the slider test expects as the unscoped sensitivity.
    engine::PlayerPrefs::SetFloat("TouchSens", 2);
    rig.build();
    pitch = rig.camera->AddComponent<camerarotate>();
    yaw = rig.player->AddComponent<playerrotate>();
    GameObject* go = rig.make("Sniper", rig.camera);
    go->AddComponent<engine::Animation>()->playAutomatically = false;
    rifle = go->AddComponent<sniper>();
    rifle->currentammo = magazine;
    rifle->ammo = reserve;
    rifle->speed = 2;
    // A shot with its bolt cycle takes 0.2 + 0.5 = 0.7 s. A reload takes 1.0 s plus the same 0.5 s
    // bolt, 1.5 s in all.
    rifle->fireAnim = Clip("fire", 0.2f);
    rifle->ejectshellAnim = Clip("bolt", 0.5f);
    rifle->reloadAnim = Clip("reload", 1.0f);
    rifle->readyAnim = Clip("ready", 0.2f);
    rifle->hideAnim = Clip("hide", 0.1f);
    rifle->myAudioSource = go->AddComponent<engine::AudioSource>();
    clip = rig.make("Magazine", go);
    rifle->clipShell = &clip->transform();
    zoomImage = rig.make("Scope", nullptr);
    scopeModel = rig.make("ScopeModel", go);
    rifle->zoomImage = zoomImage;
    rifle->scopeOriginal = scopeModel;
    slider = rig.make("Zoom", nullptr)->AddComponent<engine::Slider>();
    slider->minValue = 10;
    // The top of the range, 65, is the unscoped position; values below it scope.
    slider->maxValue = 65;
    rifle->aimSlider = slider;
    rifle->bulletTranform = &rig.make("BulletSpawn", go, Vector3(0, 0, 0.8f))->transform();
    rig.carrier->Weapons[weaponselector::kSniperSlot] = &go->transform();
    engine::PlayerPrefs::SetString("Mode", mode == GameTypes::Sniper ? "Sniper" : "Campaign");
    // Outside the missions the saved weapon slot picks the rifle, so the carrier draws it at the
    // start.
    if (mode != GameTypes::Sniper) engine::PlayerPrefs::SetInt("Weapon", weaponselector::kSniperSlot);
    if (secondGun) rig.addGun(0);
    rig.start();
    rig.advance(0.3);  // the ready clip
  }
  bool playing(const char* clipName) { return rifle->myanimation->IsPlaying(clipName); }
  void pull() {
    rig.button("Fire2", true);
    // No frame runs between the press and the return, apart from the single pressed one, so counts
    // read straight after pull() show what that frame did.
    rig.frames(1);
    rig.button("Fire2", false);
  }
};

TEST_F(SniperRifleTest, EveryShotButTheLastCyclesTheBolt) {
  // Two cartridges give one shot that is followed by the bolt and one that empties the magazine.
  build(GameTypes::Campaign, 2, 10);
  ASSERT_TRUE(rifle->gameObject().activeInHierarchy()) << "the carrier drew slot 7";
  pull();
  EXPECT_EQ(rifle->currentammo, 1);
  EXPECT_EQ(rig.rf->shotsFired, 1);
  // 0.25 s is past the 0.2 s fire clip and well inside the 0.5 s bolt clip that follows it.
  rig.advance(0.25);
  EXPECT_TRUE(playing("bolt")) << "a cartridge is left: the bolt cycles";
  pull();
  EXPECT_EQ(rig.rf->shotsFired, 1) << "no shot while the bolt works";
  // Together with the 0.25 s above this passes the 0.7 s the shot and bolt need, so the next pull
  // is accepted.
  rig.advance(0.6);
  // Empties the log first, so a "Fire3" found below can only have been written from the second
  // shot on.
  engine::Debug::TakeBuffered();
  pull();
  EXPECT_EQ(rig.rf->shotsFired, 2);
  bool fire3 = false;
  for (auto& l : engine::Debug::TakeBuffered()) fire3 |= l.text == "Fire3";
  EXPECT_TRUE(fire3);
  EXPECT_EQ(rifle->currentammo, 0);
  // The same delay at which the bolt was seen playing after the first shot, so its absence here is
  // meaningful.
  rig.advance(0.25);
  EXPECT_FALSE(playing("bolt")) << "the last cartridge skips the bolt";
  EXPECT_TRUE(rifle->isreloading) << "an empty magazine reloads";
}

TEST_F(SniperRifleTest, ReloadHidesTheMagazineRefillsAtHalfThenCyclesTheBolt) {
  // Filling the magazine from 1 to 5 would take 4 rounds and the reserve has 3, so the reload runs
  // the reserve down to 0.
  build(GameTypes::Campaign, 5, 3);
  rifle->currentammo = 1;
  rig.button("Reload", true);
  rig.frames(1);
  rig.button("Reload", false);
  ASSERT_TRUE(rifle->isreloading);
  EXPECT_FALSE(clip->activeSelf()) << "step 1: magazine out";
  EXPECT_FALSE(rifle->canaim);
  EXPECT_EQ(rifle->currentammo, 1);
  // Just past half of the 1.0 s reload clip, where the magazine returns and the counts change.
  rig.advance(0.55);
  EXPECT_TRUE(clip->activeSelf());
  EXPECT_EQ(rifle->currentammo, 3) << "step 2: refilled from what the reserve had";
  EXPECT_EQ(rifle->ammo, 0);
  EXPECT_TRUE(rifle->isreloading);
  // About 1.05 s in, the reload clip is over and the bolt has begun. The rifle still counts as
  // reloading until the bolt ends at 1.5 s.
  rig.advance(0.5);
  EXPECT_TRUE(playing("bolt")) << "step 3: the bolt";
  EXPECT_TRUE(rifle->isreloading);
  rig.advance(0.6);
  EXPECT_FALSE(rifle->isreloading) << "step 4: ready";
  EXPECT_TRUE(rifle->canaim);
  EXPECT_EQ(rig.hud->calls["ReloadEnd"], 1);
}

TEST_F(SniperRifleTest, TheMissionSliderScopesFromBelow65) {
  build(GameTypes::Sniper);
  // Added after the rifle has started, yet its sensitivity must still follow the scope like that
  // of the other two look scripts.
  auto* look = rig.make("Look", nullptr)->AddComponent<SniperMouseLook>();
  EXPECT_FLOAT_EQ(slider->value(), 65);
  rig.frames(2);
  EXPECT_FALSE(rifle->isZoom);
  EXPECT_FALSE(zoomImage->activeSelf());

  struct Step { float value; bool scoped; float sens; };
  // 64 checks the edge just below 65. 64 and 30 expect the same 0.75, so sensitivity does not
  // scale with zoom, and the final 65 checks that leaving the scope restores everything.
  for (Step s : {Step{64, true, 0.75f}, Step{30, true, 0.75f}, Step{65, false, 2.f}}) {
    SCOPED_TRACE(s.value);
    slider->setValue(s.value);
    // The field of view needs time to settle before it is compared within 0.1.
    rig.advance(3);
    EXPECT_EQ(rifle->isZoom, s.scoped);
    EXPECT_EQ(zoomImage->activeSelf(), s.scoped);
    EXPECT_EQ(scopeModel->activeSelf(), !s.scoped);
    EXPECT_NEAR(engine::Camera::main()->fieldOfView, s.scoped ? s.value : rifle->normalFOV, 0.1f);
    EXPECT_FLOAT_EQ(pitch->normalSens, s.sens);
    EXPECT_FLOAT_EQ(yaw->normalSens, s.sens);
    EXPECT_FLOAT_EQ(look->sensitivity, s.sens);
    EXPECT_FLOAT_EQ(rifle->recoil, s.scoped ? 0.f : 5.f);
    // When the carrier has no AIM object the expression falls back to the expected value, so the
    // check applies just where the object exists.
    EXPECT_EQ(rig.carrier->AIM ? rig.carrier->AIM->activeSelf() : !s.scoped, !s.scoped);
  }
}

TEST_F(SniperRifleTest, ScopedShotsDoNotKickTheCameraUnscopedOnesDo) {
  build(GameTypes::Sniper);
  for (bool scoped : {true, false}) {
    SCOPED_TRACE(scoped);
    slider->setValue(scoped ? 40.f : 65.f);
    rig.advance(1.5);
    // The angle is read right before and right after the one frame of the shot, so the difference
    // is the kick itself.
    float before = pitch->rotationY;
    pull();
    float kick = pitch->rotationY - before;
    if (scoped) EXPECT_NEAR(kick, 0, 1e-4f);
    else EXPECT_GT(kick, 0.5f);
    // Longer than the 0.7 s of fire and bolt, so the unscoped shot in the next round is not
    // refused.
    rig.advance(1.0);
  }
}

TEST_F(SniperRifleTest, OutsideTheMissionsTheAimControlsScopeAndLeaveSensitivityAlone) {
  build(GameTypes::Campaign);
  // 3 is neither the saved 2 nor the scoped 0.75, so a write by the rifle in either direction
  // would show.
  pitch->normalSens = 3;
  rig.button("Fire2", true);
  rig.advance(1);
  EXPECT_TRUE(rifle->isZoom);
  EXPECT_FLOAT_EQ(pitch->normalSens, 3);
  rig.button("Fire2", false);
  rig.advance(1);
  EXPECT_FALSE(rifle->isZoom);
}

TEST_F(SniperRifleTest, SwitchingAwayMidReloadAndBackRestartsTheReload) {
  // The second gun in slot 0 gives the carrier something to switch to.
  build(GameTypes::Campaign, 5, 20, true);
  ASSERT_EQ(rig.carrier->currentweapon, weaponselector::kSniperSlot);
  rifle->currentammo = 2;
  rig.button("Reload", true);
  rig.frames(1);
  rig.button("Reload", false);
  ASSERT_TRUE(rifle->isreloading);
  // Leaves the reload at 0.3 s, before the refill at 0.5 s.
  rig.advance(0.3);
  rig.carrier->SwitchWeapon(0);
  rig.advance(0.6);  // the first reload would have refilled at 0.5 s, had it kept running
  EXPECT_EQ(rifle->currentammo, 2);
  rig.carrier->SwitchWeapon(weaponselector::kSniperSlot);
  rig.frames(1);
  EXPECT_TRUE(rifle->isreloading) << "coming back starts the reload again";
  // Before and after the switch the reload has now run 0.3 + 0.35 = 0.65 s. A resumed reload would
  // already have refilled, while a restarted one has not.
  rig.advance(0.35);
  EXPECT_EQ(rifle->currentammo, 2) << "from the beginning: the magazine is not yet in";
  // 1.85 s after coming back, past the full 1.5 s of reload and bolt. Going from 2 to 5 takes 3
  // rounds, which leaves 20 - 3 = 15.
  rig.advance(1.5);
  EXPECT_EQ(rifle->currentammo, 5);
  EXPECT_EQ(rifle->ammo, 15);
  EXPECT_FALSE(rifle->isreloading);
}

}  // namespace
