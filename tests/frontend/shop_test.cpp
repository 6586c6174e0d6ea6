// The weapon shop: owned versus locked, buying with cash, equipping, paging, the zombie list and the
// all-weapons unlock.
#include "menu_fixture.h"

namespace fetest {
namespace {

using engine::PlayerPrefs;

const std::string kNormal = "/Canvas/Shop/NormalList";

class ShopTest : public MenuTest {
 protected:
  // The mode is stored before the menu loads, so the menu finds it at its start. The extra frame
  // lets the opened panel settle before a test reads it.
  void OpenShop(const char* mode = "Campaign") {
    PlayerPrefs::SetString("Mode", mode);
    LoadMenu();
    menu->EnablePanel(MenuManager::kShop);
    tw.frames(1);
  }
  // An unset reference counts as not shown. Only the object's own flag is read, so a hidden parent
  // doesn't change the answer.
  bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
  // The lock must stay the first child of each shop button, because it is found by position and
  // not by name.
  bool LockShown(int w) { return shop->weaponsBtn[size_t(w)]->transform().GetChild(0)->gameObject().activeSelf(); }
};

// Each row selects one weapon and lists which controls may show for it. Indexes start at zero and
// the number on screen at one, so weapon 12 reads "13".
TEST_F(ShopTest, FreshInstallOwnsOnlyThePistol) {
  OpenShop();
  struct Case {
    int weapon;
    bool equip, buy, price, cat, tank;
  } cases[] = {
      {0, true, false, false, false, false},  // owned from the start
      {1, false, false, false, true, false},  // five videos, no price
      {4, false, false, false, false, true},  // five videos, no price
      {2, false, true, true, false, false},   // sold for cash
      {12, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    shop->CustomSelect(c.weapon);
    EXPECT_EQ(Shown(shop->equiped), c.equip);
    EXPECT_EQ(Shown(shop->buy), c.buy);
    EXPECT_EQ(Shown(shop->weaponPriceParent), c.price);
    EXPECT_EQ(Shown(shop->catRewarded), c.cat);
    EXPECT_EQ(Shown(shop->tankRewarded), c.tank);
    EXPECT_EQ(LockShown(c.weapon), c.weapon != 0);
    EXPECT_EQ(TextOf("/Canvas/Shop/WeaponNumber"), std::to_string(c.weapon + 1));
    EXPECT_EQ(TextOf("/Canvas/Shop/WeaponName"), shop->weaponsName[size_t(c.weapon)]);
    EXPECT_EQ(shop->damage->value(), float(shop->damageStat[size_t(c.weapon)]));
    EXPECT_TRUE(shop->weapons[size_t(c.weapon)]->activeSelf());
  }
  // Weapon 12 was the last one selected in the loop, so the price label still belongs to it.
  EXPECT_EQ(TextOf(kNormal + "/PriceParent/Price"), std::to_string(shop->weaponPrices[12]));
}

// Bars are compared with each other and not with fixed numbers, so the data assets can be tuned as
// long as the order of the weapons holds.
TEST_F(ShopTest, StatisticsComeFromTheWeaponsDataAssets) {
  OpenShop();
  // The shotgun hits with eight pellets: its damage bar is far above the pistol's single round.
  EXPECT_GT(shop->damageStat[3], 2 * shop->damageStat[0]);
  EXPECT_GT(shop->rangeStat[4], shop->rangeStat[3]);  // the tank gun reaches further than the shotgun
  EXPECT_EQ(shop->weaponsName[0], "Pistol");
  EXPECT_EQ(shop->weaponsName[10], "Desert Pistol");
  // Zombie weapon 6 is the flamethrower the zombie levels put in slot 6: its bars come from its jet
  // (strong, steady, short reach) and it has no skins.
  EXPECT_EQ(shop->weaponsName[6], "Flamethrower");
  EXPECT_EQ(TextOf("/Canvas/Shop/ZombieList/List/ZombieGun1/Label"), "FLAMETHROWER");
  EXPECT_GT(shop->damageStat[6], shop->damageStat[5]);
  EXPECT_LT(shop->rangeStat[6], shop->rangeStat[5]);
  ASSERT_TRUE(shop->skinsHandler);
  EXPECT_FALSE(shop->skinsHandler->weaponsSkins[6]);
}

TEST_F(ShopTest, BuyingWithTooLittleCashChangesNothing) {
  // One short of the price, the largest amount that must still be refused.
  PlayerPrefs::SetInt("Cash", 1999);
  OpenShop();
  Click(kNormal + "/List/Weapon10");  // the desert pistol, 2000
  // The cash amounts here and in the next test rest on this price, so a change to it stops the
  // test at this point.
  ASSERT_EQ(shop->weaponPrices[10], 2000);
  Click(kNormal + "/Buy");
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1999);
  EXPECT_FALSE(Weapon_Manager::Owned(10));
  EXPECT_FALSE(Shown(shop->equiped));
  EXPECT_TRUE(Active("/Canvas/Shop/NotEnoughCash"));
  // The weapon model is hidden while the message is up, and Back must bring it back.
  EXPECT_FALSE(Active("/WeaponPreview"));
  Click("/Canvas/Shop/NotEnoughCash/Back");
  EXPECT_FALSE(Active("/Canvas/Shop/NotEnoughCash"));
  EXPECT_TRUE(Active("/WeaponPreview"));
}

TEST_F(ShopTest, BuyingWithEnoughCashChargesThePriceOnce) {
  PlayerPrefs::SetInt("Cash", 5000);
  OpenShop();
  Click(kNormal + "/List/Weapon10");
  Click(kNormal + "/Buy");
  // 5000 - 2000 = 3000. The header below must show the same sum without the menu being loaded
  // again.
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 3000);
  EXPECT_TRUE(Weapon_Manager::Owned(10));
  EXPECT_TRUE(Shown(shop->equiped));
  EXPECT_FALSE(Shown(shop->buy));
  EXPECT_FALSE(LockShown(10));
  EXPECT_EQ(TextOf("/Canvas/Home/Header/Cash"), "3000");
  shop->BuyWeapon();  // owned: never sold twice
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 3000);
  shop->CustomSelect(1);  // video weapons are not for sale
  shop->BuyWeapon();
  EXPECT_FALSE(Weapon_Manager::Owned(1));
}

// Equip stores the weapon, hides the model and shows the loading panel at once. The scene itself
// changes later, within the 1.6 s that the test lets pass.
TEST_F(ShopTest, EquipWritesTheWeaponAndStartsTheLevel) {
  PlayerPrefs::SetString("WeaponIsUnlock3", "Unlocked");
  OpenShop();
  Click(kNormal + "/List/Weapon3");
  Click(kNormal + "/Equip");
  EXPECT_EQ(PlayerPrefs::GetInt("Weapon"), 3);
  EXPECT_EQ(ActivePanel(), MenuManager::kLoading);
  EXPECT_FALSE(Active("/WeaponPreview"));
  tw.advance(1.6);
  EXPECT_EQ(Scene(), "Campaign");
}

// The list runs 0 to 4 and then 9 to 12, so a step either way must cross the gap as well as wrap
// at the ends.
TEST_F(ShopTest, PagingWrapsAndSkipsWeaponsTheListDoesNotOffer) {
  OpenShop();
  shop->CustomSelect(12);
  shop->NextWeapon();
  EXPECT_EQ(shop->currentWeapon, 0);
  shop->PreviousWeapon();
  EXPECT_EQ(shop->currentWeapon, 12);
  shop->CustomSelect(4);
  shop->NextWeapon();  // 5 to 8 are the zombie guns, the sniper rifle and bare hands
  EXPECT_EQ(shop->currentWeapon, 9);
  shop->PreviousWeapon();
  EXPECT_EQ(shop->currentWeapon, 4);
}

// A stored 3 picks weapon 6 with border 1, while 0 and 1 pick weapon 5 with border 0. Owning the
// second gun through "zombiemini" doesn't change the pick, as the two rows with 3 show.
TEST_F(ShopTest, ZombieListPicksItsGunFromTheStoredChoice) {
  struct Case {
    int zombiegun;
    bool mini;
    int shown, border;
  } cases[] = {{0, false, 5, 0}, {3, false, 6, 1}, {3, true, 6, 1}, {1, true, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zombiegun << c.mini);
    // Removes what the previous row stored, above all "zombiemini", which is written only for rows
    // that need it.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("zombiegun", c.zombiegun);
    if (c.mini) PlayerPrefs::SetString("zombiemini", "GetFree1");
    LoadMenu();
    // No mode is stored in this loop, so it is set directly before the level is chosen.
    ApplicationController::modeTypes = GameTypes::Zombie;
    menu->LevelsIndexZombie(1);
    EXPECT_EQ(shop->currentWeapon, c.shown);
    EXPECT_TRUE(shop->selectedBorderZombie[size_t(c.border)]->activeSelf());
    EXPECT_FALSE(shop->selectedBorderZombie[size_t(1 - c.border)]->activeSelf());
  }
}

TEST_F(ShopTest, ZombieEquipKeepsTheNormalWeaponAndUsesTheLockedMiniAnyway) {
  // A stored weapon other than 6 makes it visible if the zombie choice were written over the
  // normal one.
  PlayerPrefs::SetInt("Weapon", 2);
  OpenShop("Zombie");
  menu->ModeSelectionStatus();
  Click("/Canvas/Shop/ZombieList/List/ZombieGun1");
  EXPECT_EQ(PlayerPrefs::GetInt("zombiegun"), 3);
  EXPECT_TRUE(Active("/Canvas/Shop/ZombieList/FreeZombieWeapon"));  // not owned: the video offer shows
  Click("/Canvas/Shop/ZombieList/Play");
  EXPECT_EQ(PlayerPrefs::GetInt("Weapon"), 2);
  EXPECT_EQ(shop->currentWeapon, 6);
  tw.advance(1.6);
  EXPECT_EQ(Scene(), "Zombie");
}

TEST_F(ShopTest, AllWeaponsUnlockOpensEveryListEntry) {
  OpenShop();
  shop->PurchaseAllWeapons();
  for (int i = 0; i < 13; ++i) EXPECT_FALSE(LockShown(i)) << i;
  // Ownership covers indexes 0 to 19, beyond the 13 entries that the list shows.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Weapon_Manager::Owned(i)) << i;
  EXPECT_EQ(PlayerPrefs::GetString("zombiemini"), "GetFree1");
  // The unlock also changes the selection: it ends on zombie weapon 6, although none was picked
  // here.
  EXPECT_EQ(shop->currentWeapon, 6);
  EXPECT_FALSE(shop->ZombieWeaponsBtn[1]->transform().GetChild(0)->gameObject().activeSelf());
}

// Offline, a request must leave getFreeWeapon unset. The reward is then delivered by hand through
// GetForFreeWeapon.
TEST_F(ShopTest, VideoRequestsNeedTheNetwork) {
  OpenShop();
  engine::Device::SetReachable(false);
  shop->BuyForAds();
  EXPECT_FALSE(shop->getFreeWeapon);
  engine::Device::SetReachable(true);
  shop->BuyForAds();
  EXPECT_TRUE(shop->getFreeWeapon);
  // The selection moves after the request, and weapon 9 is the one granted: the reward goes to the
  // weapon selected when it arrives.
  shop->CustomSelect(9);
  shop->GetForFreeWeapon();
  EXPECT_TRUE(Weapon_Manager::Owned(9));
}

TEST_F(ShopTest, DraggingThePreviewSpinsIt) {
  OpenShop();
  auto* spin = engine::FindObjectOfType<WeaponPointHandler>();
  ASSERT_NE(spin, nullptr);
  spin->ObjectRotation = {0, 0, 0};  // no idle spin: only the drag turns it
  auto& input = tw->service<engine::InputService>();
  // The pointer goes down and a frame passes before the handler is told, so the handler starts
  // from 640 and the later move counts as a drag of 60 pixels.
  input.ScriptPointer(640, 360, engine::TouchPhase::Began);
  tw.frames(1);
  spin->OnPointerDown({});
  const engine::Quaternion before = spin->transform().localRotation();
  input.ScriptPointer(700, 360, engine::TouchPhase::Moved);
  tw.frames(2);
  spin->OnPointerUp({});
  // The dot product of two unit quaternions is near 1 or -1 for the same rotation, hence the
  // absolute value. Staying below 0.9999 means a turn of more than about 1.6 degrees.
  EXPECT_LT(std::abs(glm::dot(before, spin->transform().localRotation())), 0.9999f);
}

}  // namespace
}  // namespace fetest
