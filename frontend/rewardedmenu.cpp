/*
 * Handles the menu's rewarded-video offers: asking for a video and showing how far each offer has
 * come. The request methods check the connection, ask the ads controller for a video and raise the
 * flag that marks which reward was asked for. The status methods turn counters in the saved
 * preferences into labels, check marks and button states; they run once at start and must run
 * again after a counter changes. ButtonHide passes a completed full unlock on to Update, which
 * hides the four unlock buttons.
 */
#include "frontend/rewardedmenu.h"

#include <algorithm>

#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "frontend/menumanager.h"
#include "services/adscontroller.h"

using engine::PlayerPrefs;

namespace {

// Skips empty references, so a scene may leave any of these objects unassigned.
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// Changes whether the button can be pressed but leaves its image visible. An image without a
// button on the same object is passed over.
void ButtonOf(const engine::Ref<engine::Image>& img, bool interactable) {
  if (!img) return;
  if (auto* b = img->gameObject().GetComponent<engine::Button>()) b->interactable = interactable;
}

void HideButton(const engine::Ref<engine::Button>& b) {
  if (b) b->gameObject().SetActive(false);
}

// Only switches marks on, so a count that drops leaves the earlier marks showing until something
// else hides them. The clamp guards the indexing: a count of 7 with 5 marks lights 5, and a
// negative count lights none.
void ShowChecks(std::vector<engine::Ref<engine::GameObject>>& marks, int count) {
  const int c = std::clamp(count, 0, int(marks.size()));
  for (int i = 0; i < c; ++i) SetShown(marks[size_t(i)], true);
}

// Lets NoAccess switch the model under the menu character while the parent object keeps its own
// active state. Returns null when the parent is unset or has no children.
engine::GameObject* FirstChild(const engine::Ref<engine::GameObject>& go) {
  if (!go || go->transform().children().empty()) return nullptr;
  return &go->transform().children()[0]->gameObject();
}

}  // namespace

void RewardedMenu::ShowCount(engine::Text* label, const std::string& format, int count, int cap) {
  // At zero the label is left alone, so it keeps the text it was given in the scene until the
  // first reward is counted.
  if (!label || count <= 0) return;
  std::string s = format;
  const auto at = s.find("{0}");
  // Replaces the three characters of the first placeholder, with the count held at the cap: "{0} /
  // 20" with a count of 23 reads "20 / 20".
  if (at != std::string::npos) s.replace(at, 3, std::to_string(std::min(count, cap)));
  label->text = s;
}

// ---------------------------------------------------------------------------------------------------

void RewardedMenu::Start() {
  // Published before the status calls below; with several menus, the one started last is the
  // shared instance.
  instance = this;
  if (PlayerPrefs::GetInt("UnlockAllGameRewarded") >= 30) ButtonHide = true;
  WeaponRewardedStatus();
  RewardedVideoStatus();
  CatWeaponRewardedStatus();
  TankWeaponRewardedStatus();
  UnlockAllGameStatus();
  RemoveAdsStatus();
  IndustrialLevelsStatus();
  SniperLevelsStatus();
  ZombieLevelsStatus();
}

void RewardedMenu::OnDestroy() {
  // Clears the shared pointer only if it still points here, so an old menu destroyed late does not
  // wipe out its successor.
  if (instance.get() == this) instance = nullptr;
}

void RewardedMenu::Update() {
  if (!ButtonHide) return;
  // The flag works once per raise: lowering it first means the buttons are hidden a single time,
  // not on every tick. Nothing in this method shows them again.
  ButtonHide = false;
  // The list holds pointers to the members, so the loop works on the real references without
  // copying them.
  for (auto* b : {&unloclAllGame, &sniperLevelsBtn, &campaignLevelsBtn, &zombieLevelsBtn}) HideButton(*b);
}

// ---------------------------------------------------------------------------------------------------
// Requests

void RewardedMenu::request(bool& flag) {
  if (!engine::Device::IsReachable()) {
    // Offline, the notice appears and the flag stays down, so a failed request leaves no reward
    // pending.
    StartNoAccess();
    return;
  }
  // The flag is raised after the request: the simulator never pays in the same call, and a
  // controller-less menu keeps the flag for a later video.
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
  // The flag comes in by reference, which lets one method serve every offer. Raising one does not
  // lower the others, so several can be up together.
  flag = true;
}

// These wrappers differ only in the flag they pass. The industrial and sniper requests further
// down also check their counter first.
void RewardedMenu::RewardedVideoStore() { request(rewardedMenu); }
void RewardedMenu::GetFreeCash() { request(freeReward); }
void RewardedMenu::WeaponRewardedVideo() { request(isWeaponRewarded); }
void RewardedMenu::CatWeaponRewardedVideo() { request(catWeaponRewarded); }
void RewardedMenu::TankWeaponRewardedVideo() { request(tankWeaponRewarded); }
void RewardedMenu::UnlockAllGameVideo() { request(isUnlockAllGameRewarded); }
void RewardedMenu::ZombieLevelsVideo() { request(isZombieLevelsRewarded); }
void RewardedMenu::RemoveAdsVideo() { request(isRemoveAdsRewarded); }

void RewardedMenu::IndustrialLevelsVideo() {
  // Stops after ten counted rewards, matching the "/ 10" on the label. Checking before request
  // means a finished offer shows no connection notice either.
  if (PlayerPrefs::GetInt("IndustrialLevelsRewarded") > 9) return;
  request(isCampaignLevelsRewarded);
}

void RewardedMenu::SniperLevelsVideo() {
  // Same limit as the industrial levels: a count of 9 still allows one more video, 10 does not.
  if (PlayerPrefs::GetInt("SniperLevelsRewarded") > 9) return;
  request(isSniperLevelsRewarded);
}

void RewardedMenu::FreeCashReward() {
  // The cash is saved first, then the menu label is refreshed if there is a menu; without one the
  // 200 still counts.
  PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + 200);
  if (MenuManager* m = MenuManager::Instance()) m->CashShown();
}

// ---------------------------------------------------------------------------------------------------
// Status

void RewardedMenu::RewardedVideoStatus() {
  const int step = PlayerPrefs::GetInt("RewardedVideoStore");
  // Only the entry whose index equals the stored step can be pressed, in both lists. Step 2 opens
  // the third button and locks the rest; a step past the end locks them all.
  for (size_t i = 0; i < bg.size(); ++i) ButtonOf(bg[i], int(i) == step);
  for (size_t i = 0; i < bgButtons.size(); ++i) ButtonOf(bgButtons[i], int(i) == step);
}

void RewardedMenu::WeaponRewardedStatus() { ShowCount(weaponsText.get(), "{0} / 20", PlayerPrefs::GetInt("WeaponsUnlock"), 20); }
void RewardedMenu::CatWeaponRewardedStatus() { ShowChecks(filledCheckCat, PlayerPrefs::GetInt("catweaponrewarded")); }
void RewardedMenu::TankWeaponRewardedStatus() { ShowChecks(filledCheckTank, PlayerPrefs::GetInt("tankweaponrewarded")); }

void RewardedMenu::UnlockAllGameStatus() {
  // Reaching 30 does more than fill the label: it raises ButtonHide, so the unlock buttons go at
  // the next Update. Further calls at 30 or more raise it again, which only hides buttons already
  // hidden.
  const int n = PlayerPrefs::GetInt("UnlockAllGameRewarded");
  ShowCount(unlockAllGameText.get(), "{0} / 30", n, 30);
  if (n >= 30) ButtonHide = true;
}

void RewardedMenu::RemoveAdsStatus() { ShowCount(removeAdsText.get(), "{0} / 25", PlayerPrefs::GetInt("RemoveAdsRewarded"), 25); }
void RewardedMenu::IndustrialLevelsStatus() {
  ShowCount(campaignLevelsText.get(), "{0} / 10", PlayerPrefs::GetInt("IndustrialLevelsRewarded"), 10);
}
void RewardedMenu::SniperLevelsStatus() {
  ShowCount(sniperLevelsText.get(), "{0} / 10", PlayerPrefs::GetInt("SniperLevelsRewarded"), 10);
}
void RewardedMenu::ZombieLevelsStatus() {
  ShowCount(zombieLevelsText.get(), "{0} / 10", PlayerPrefs::GetInt("ZombieLevelsRewarded"), 10);
}

// ---------------------------------------------------------------------------------------------------

engine::Routine RewardedMenu::NoAccess() {
  // A checked reference to this menu, because the object may be destroyed during the three-second
  // wait and its members must not be touched after that.
  engine::Ref<RewardedMenu> self(this);
  SetShown(noInternet, true);
  MenuManager* menu = MenuManager::Instance();
  if (!menu) co_return;
  // The character's model is taken off the screen while the notice is up; the end of the routine
  // decides whether it returns.
  if (engine::GameObject* c = FirstChild(menu->menuCharacter)) c->SetActive(false);
  co_await engine::WaitForSeconds{3.f};
  if (!self) co_return;
  SetShown(noInternet, false);
  // Looked up again, since the raw pointer from before the wait may no longer be valid.
  menu = MenuManager::Instance();
  // The model returns only if the home panel is showing now, as the player may have opened another
  // panel during the wait. The size and null tests must come before the dereference.
  if (menu && menu->reference.size() > size_t(MenuManager::kHome) && menu->reference[MenuManager::kHome] &&
      menu->reference[MenuManager::kHome]->activeInHierarchy())
    if (engine::GameObject* c = FirstChild(menu->menuCharacter)) c->SetActive(true);
}

// A plain method around the coroutine, so that request can call it directly and it can be
// registered by name below.
void RewardedMenu::StartNoAccess() { StartCoroutine(NoAccess()); }

void RewardedMenu::Describe(engine::TypeInfo<RewardedMenu>& t) {
  // The registered names are strings kept apart from the C++ members, odd spellings such as
  // unloclAllGame included. Renaming a member does not change its string, and changing a string
  // affects whatever refers to it by name.
  t.inherit<engine::Behaviour>()
      .field("Rewards", &RewardedMenu::Rewards).range(0, 1e9)
      .field("bg", &RewardedMenu::bg)
      .field("bgButtons", &RewardedMenu::bgButtons)
      .field("noInternet", &RewardedMenu::noInternet)
      .field("rewardedMenu", &RewardedMenu::rewardedMenu)
      .field("freeReward", &RewardedMenu::freeReward)
      .field("weaponsText", &RewardedMenu::weaponsText)
      .field("isWeaponRewarded", &RewardedMenu::isWeaponRewarded)
      .field("buyAllWeapons", &RewardedMenu::buyAllWeapons)
      .field("filledCheckCat", &RewardedMenu::filledCheckCat)
      .field("catWeaponRewarded", &RewardedMenu::catWeaponRewarded)
      .field("catWeaponBtn", &RewardedMenu::catWeaponBtn)
      .field("filledCheckTank", &RewardedMenu::filledCheckTank)
      .field("tankWeaponRewarded", &RewardedMenu::tankWeaponRewarded)
      .field("tankWeaponBtn", &RewardedMenu::tankWeaponBtn)
      .field("removeAdsText", &RewardedMenu::removeAdsText)
      .field("isRemoveAdsRewarded", &RewardedMenu::isRemoveAdsRewarded)
      .field("removeAds", &RewardedMenu::removeAds)
      .field("unlockAllGameText", &RewardedMenu::unlockAllGameText)
      .field("isUnlockAllGameRewarded", &RewardedMenu::isUnlockAllGameRewarded)
      .field("unloclAllGame", &RewardedMenu::unloclAllGame)
      .field("campaignLevelsText", &RewardedMenu::campaignLevelsText)
      .field("isCampaignLevelsRewarded", &RewardedMenu::isCampaignLevelsRewarded)
      .field("campaignLevelsBtn", &RewardedMenu::campaignLevelsBtn)
      .field("sniperLevelsText", &RewardedMenu::sniperLevelsText)
      .field("isSniperLevelsRewarded", &RewardedMenu::isSniperLevelsRewarded)
      .field("sniperLevelsBtn", &RewardedMenu::sniperLevelsBtn)
      .field("zombieLevelsText", &RewardedMenu::zombieLevelsText)
      .field("isZombieLevelsRewarded", &RewardedMenu::isZombieLevelsRewarded)
      .field("zombieLevelsBtn", &RewardedMenu::zombieLevelsBtn)
      .field("ButtonHide", &RewardedMenu::ButtonHide)
      .method("RewardedVideoStore", &RewardedMenu::RewardedVideoStore)
      .method("GetFreeCash", &RewardedMenu::GetFreeCash)
      .method("WeaponRewardedVideo", &RewardedMenu::WeaponRewardedVideo)
      .method("CatWeaponRewardedVideo", &RewardedMenu::CatWeaponRewardedVideo)
      .method("TankWeaponRewardedVideo", &RewardedMenu::TankWeaponRewardedVideo)
      .method("UnlockAllGameVideo", &RewardedMenu::UnlockAllGameVideo)
      .method("IndustrialLevelsVideo", &RewardedMenu::IndustrialLevelsVideo)
      .method("ZombieLevelsVideo", &RewardedMenu::ZombieLevelsVideo)
      .method("SniperLevelsVideo", &RewardedMenu::SniperLevelsVideo)
      .method("RemoveAdsVideo", &RewardedMenu::RemoveAdsVideo)
      .method("FreeCashReward", &RewardedMenu::FreeCashReward)
      .method("RewardedVideoStatus", &RewardedMenu::RewardedVideoStatus)
      .method("WeaponRewardedStatus", &RewardedMenu::WeaponRewardedStatus)
      .method("CatWeaponRewardedStatus", &RewardedMenu::CatWeaponRewardedStatus)
      .method("TankWeaponRewardedStatus", &RewardedMenu::TankWeaponRewardedStatus)
      .method("UnlockAllGameStatus", &RewardedMenu::UnlockAllGameStatus)
      .method("RemoveAdsStatus", &RewardedMenu::RemoveAdsStatus)
      .method("IndustrialLevelsStatus", &RewardedMenu::IndustrialLevelsStatus)
      .method("SniperLevelsStatus", &RewardedMenu::SniperLevelsStatus)
      .method("ZombieLevelsStatus", &RewardedMenu::ZombieLevelsStatus)
      .method("StartNoAccess", &RewardedMenu::StartNoAccess);
}

LS_COMPONENT(RewardedMenu);
