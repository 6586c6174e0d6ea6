// The weapon carrier: start slot per mode, switching, labels, aim marker and drops.
#include <gtest/gtest.h>

#include "engine/util/debug.h"
#include "tests/player/weapons_rig.h"

using engine::GameObject;
using engine::Vector3;
using wtest::Rig;

namespace {

struct StartCase {
  const char* mode;
  int zombiegun;
  int weapon;
  int slot;
};
class StartSlotTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartSlotTest, ModeChoosesTheSlot) {
  const StartCase& c = GetParam();
  Rig rig;
  engine::PlayerPrefs::SetString("Mode", c.mode);
  engine::PlayerPrefs::SetInt("zombiegun", c.zombiegun);
  engine::PlayerPrefs::SetInt("Weapon", c.weapon);
  rig.build();
  // Slot 7 gets no gun, so for the Sniper row the loop below checks that all five guns are hidden.
  for (int s : {0, 2, 3, 5, 6}) rig.addGun(s);
  rig.start();
  EXPECT_EQ(rig.carrier->currentweapon, c.slot);
  EXPECT_EQ(rig.carrier->grenade, 10);
  for (auto& [slot, gun] : rig.guns) EXPECT_EQ(gun.go->activeSelf(), slot == c.slot) << "slot " << slot;
}

// In Zombie mode the stored Weapon plays no part in these rows: zombiegun 3 leads to slot 6, while
// 0, 1 and 6 lead to slot 5. In Campaign, TeamDeath and with an empty mode the slot is Weapon
// itself, and Sniper gives 7 although Weapon is 2.
INSTANTIATE_TEST_SUITE_P(Modes, StartSlotTest,
                         ::testing::Values(StartCase{"Sniper", 3, 2, 7}, StartCase{"Zombie", 3, 2, 6},
                                           StartCase{"Zombie", 0, 2, 5}, StartCase{"Zombie", 1, 2, 5},
                                           StartCase{"Zombie", 6, 3, 5}, StartCase{"Campaign", 3, 3, 3},
                                           StartCase{"TeamDeath", 3, 2, 2}, StartCase{"", 0, 0, 0}));

TEST(Carrier, ZombieStartIsLogged) {
  Rig rig;
  engine::PlayerPrefs::SetString("Mode", "Zombie");
  rig.build();
  rig.addGun(5);
  // Empties the log first, so a match can only come from the start.
  engine::Debug::TakeBuffered();
  rig.start();
  bool seen = false;
  for (auto& l : engine::Debug::TakeBuffered()) seen |= l.text == "Current Weapon In Zombie 5";
  EXPECT_TRUE(seen);
}

TEST(Carrier, StoredMagazineSizeIsShownAtCreation) {
  Rig rig;
  engine::PlayerPrefs::SetInt("Totalammo", 33);
  rig.build();
  rig.player->SetActive(true);  // Awake only: no weapon has started yet
  EXPECT_EQ(rig.sizeLabels[0]->text, "33");
  EXPECT_EQ(rig.sizeLabels[1]->text, "33");
}

TEST(Carrier, SwitchToTheHeldSlotRerunsItsDraw) {
  Rig rig;
  rig.build();
  wtest::Gun& gun = rig.addGun(0);
  rig.start();
  engine::Animation* anim = gun.controller->weapon->myanimation.get();
  ASSERT_NE(anim, nullptr);
  // The draw clip has to be finished here, otherwise seeing it play after the switch would prove
  // nothing.
  EXPECT_FALSE(anim->IsPlaying("ready")) << "the draw clip (0.3 s) is over";
  // The gun is already active, so the switch has to restart the draw even though the held slot
  // does not change.
  rig.carrier->SwitchWeapon(0);
  EXPECT_TRUE(gun.go->activeSelf());
  EXPECT_TRUE(anim->IsPlaying("ready"));
  EXPECT_EQ(rig.carrier->currentweapon, 0);
}

TEST(Carrier, SwitchShowsTheSlotsMagazineSizeAndHidesMuzzles) {
  Rig rig;
  rig.build();
  wtest::Gun& a = rig.addGun(0);
  wtest::Gun& b = rig.addGun(3, wtest::TestWeapon(8, 40));
  engine::GameObject* flash = rig.make("Flash", nullptr);
  rig.carrier->muzzles.push_back(flash);
  rig.start();
  // Drops the calls counted during the start, so the single ReloadEnd below belongs to this
  // switch.
  rig.hud->calls.clear();
  rig.carrier->SwitchWeapon(3);
  EXPECT_FALSE(a.go->activeSelf());
  EXPECT_TRUE(b.go->activeSelf());
  // The second gun's magazine size of 8 is on both size labels as soon as the call returns, while
  // the label for the rounds left is checked only after two frames.
  EXPECT_EQ(rig.sizeLabels[0]->text, "8");
  EXPECT_EQ(rig.sizeLabels[1]->text, "8");
  EXPECT_FALSE(flash->activeSelf());
  EXPECT_EQ(rig.hud->calls["ReloadEnd"], 1);
  rig.frames(2);
  EXPECT_EQ(rig.ammoLabels[0]->text, "8");
}

TEST(Carrier, SwitchIsReachableByMessage) {
  Rig rig;
  rig.build();
  rig.addGun(0);
  wtest::Gun& b = rig.addGun(2);
  rig.start();
  // Goes by the method's name and a plain number, so a renamed SwitchWeapon or a changed parameter
  // would show up here.
  rig.player->SendMessage("SwitchWeapon", 2);
  EXPECT_TRUE(b.go->activeSelf());
  EXPECT_EQ(rig.carrier->currentweapon, 2);
}

TEST(Carrier, MagazineLabelIsRewrittenOnlyOnChangeGrenadeLabelEveryFrame) {
  Rig rig;
  rig.build();
  rig.player->SetActive(true);
  rig.frames(2);
  EXPECT_EQ(rig.ammoLabels[0]->text, "10");
  EXPECT_EQ(rig.grenadeLabel->text, "10");
  // The planted text shows who writes: the magazine count is still 10, so its label is left alone,
  // while the grenade label is overwritten in the next frame although its count has not changed
  // either.
  rig.ammoLabels[0]->text = "stale";
  rig.grenadeLabel->text = "stale";
  rig.frames(1);
  EXPECT_EQ(rig.ammoLabels[0]->text, "stale");
  EXPECT_EQ(rig.grenadeLabel->text, "10");
  // A changed count is what triggers the rewrite, and it must reach both magazine labels.
  rig.carrier->currentammo = 7;
  rig.frames(1);
  EXPECT_EQ(rig.ammoLabels[0]->text, "7");
  EXPECT_EQ(rig.ammoLabels[1]->text, "7");
}

TEST(Carrier, AimMarkerFollowsShowAim) {
  Rig rig;
  rig.build();
  engine::GameObject* aim = rig.make("AIM", nullptr);
  rig.carrier->AIM = aim;
  rig.player->SetActive(true);
  // The marker and the HUD crosshair go together: each call switches the object and sends the HUD
  // one matching message.
  rig.carrier->ShowAim(false);
  EXPECT_FALSE(aim->activeSelf());
  EXPECT_EQ(rig.hud->calls["CrosshairDisable"], 1);
  rig.carrier->ShowAim(true);
  EXPECT_TRUE(aim->activeSelf());
  EXPECT_EQ(rig.hud->calls["CrosshairEnable"], 1);
}

// Enabling shows the labels and picks a face from the AutoShoot pref. Disabling hides the labels,
// the on face and only the first entry of the off face, which is why off1 is still active after
// it.
TEST(Carrier, BulletCountTogglesLabelsAndTheAutoShootFaces) {
  Rig rig;
  engine::GameObject* on = rig.make("On", nullptr);
  engine::GameObject* off0 = rig.make("Off0", nullptr);
  engine::GameObject* off1 = rig.make("Off1", nullptr);
  rig.hud->autoShootOn = {on};
  rig.hud->autoShootOff = {off0, off1};
  engine::PlayerPrefs::SetInt("AutoShoot", 1);
  rig.build();
  rig.player->SetActive(true);
  rig.carrier->BulletCountEnable();
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off0->activeSelf());
  EXPECT_TRUE(rig.ammoLabels[1]->gameObject().activeSelf());
  rig.carrier->BulletCountDisable();
  EXPECT_FALSE(rig.ammoLabels[0]->gameObject().activeSelf());
  EXPECT_FALSE(rig.sizeLabels[1]->gameObject().activeSelf());
  EXPECT_FALSE(on->activeSelf());
  EXPECT_FALSE(off0->activeSelf()) << "entry 0 of the off face is hidden again";
  EXPECT_TRUE(off1->activeSelf());
  // The pref is read again at each enable, so changing it between two calls swaps the face without
  // a new carrier.
  engine::PlayerPrefs::SetInt("AutoShoot", 0);
  rig.carrier->BulletCountEnable();
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off0->activeSelf());
  EXPECT_TRUE(rig.ammoLabels[0]->gameObject().activeSelf());
}

TEST(Carrier, DropsSpawnAheadOfTheDeadSoldier) {
  Rig rig;
  rig.build();
  rig.carrier->AI_WeaponDrop = {wtest::PrefabOf("DropA", engine::json::object())};
  rig.carrier->pickupGrenade = wtest::PrefabOf("GrenadeBox", engine::json::object());
  rig.carrier->pickupHealth = wtest::PrefabOf("Medkit", engine::json::object());
  rig.player->SetActive(true);
  // The soldier stands away from the origin, so a drop placed at a fixed spot would be noticed.
  engine::GameObject* soldier = rig.make("Soldier", nullptr, Vector3(3, 0, 4));
  rig.carrier->DropWeapon(soldier->transform());
  rig.carrier->DropGrenades(soldier->transform());
  rig.carrier->DropHealth(soldier->transform());
  auto at = [](const char* n) { return engine::GameObject::Find(n)->transform().position(); };
  // From (3, 0, 4) the drop goes one unit ahead along z and 0.8 up, giving (3, 0.8, 5). Grenades
  // and health go the same way but 0.9 up.
  EXPECT_EQ(at("DropA"), Vector3(3, 0.8f, 5));
  EXPECT_EQ(at("GrenadeBox"), Vector3(3, 0.9f, 5));
  EXPECT_EQ(at("Medkit"), Vector3(3, 0.9f, 5));
}

TEST(Carrier, DropWithoutTemplatesIsReported) {
  Rig rig;
  rig.build();
  rig.player->SetActive(true);
  engine::Debug::TakeBuffered();
  // AI_WeaponDrop was left empty, so there is nothing to pick from. The call has to log an error
  // and return.
  rig.carrier->DropWeapon(rig.player->transform());
  bool error = false;
  for (auto& l : engine::Debug::TakeBuffered()) error |= l.level == engine::LogLevel::Error;
  EXPECT_TRUE(error);
}

}  // namespace
