#pragma once
// The menu's offer board: buttons that play a rewarded video and, after enough completed videos,
// pay cash or open content. Each offer raises its request flag and asks the ad controller for a
// video; the controller pays on completion (AdsController::OncompleteRewarded), counting the videos
// in the offer's store key, and calls the status operation here that redraws the offer.
//
// Offers (flag, counter key, videos needed): the cash ladder (rewardedMenu, "RewardedVideoStore",
// 1 each, five steps), free cash (freeReward, 200 per video), all weapons (isWeaponRewarded,
// "WeaponsUnlock", 20), weapon 1 (catWeaponRewarded, "catweaponrewarded", 5), weapon 4
// (tankWeaponRewarded, "tankweaponrewarded", 5), everything (isUnlockAllGameRewarded,
// "UnlockAllGameRewarded", 30), campaign levels (isCampaignLevelsRewarded, "IndustrialLevelsRewarded",
// 10), zombie levels (isZombieLevelsRewarded, "ZombieLevelsRewarded", 10), sniper missions
// (isSniperLevelsRewarded, "SniperLevelsRewarded", 10), no ads (isRemoveAdsRewarded,
// "RemoveAdsRewarded", 25).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

class RewardedMenu : public engine::Behaviour {
 public:
  // Set at the offer board's first frame; read by the menu and the ad controller.
  static inline engine::Ref<RewardedMenu> instance;

  // ---- editor fields, in declaration order ----
  std::vector<int> Rewards;                         // cash of the five ladder steps
  std::vector<engine::Ref<engine::Image>> bg;       // one per ladder step, each with a button
  std::vector<engine::Ref<engine::Image>> bgButtons;  // a second button per ladder step
  // Notice shown while the device has no network access; the menu hides its character and the
  // weapon preview while it is up.
  engine::Ref<engine::GameObject> noInternet;
  bool rewardedMenu = false;
  bool freeReward = false;
  engine::Ref<engine::Text> weaponsText;
  bool isWeaponRewarded = false;
  engine::Ref<engine::Button> buyAllWeapons;
  std::vector<engine::Ref<engine::GameObject>> filledCheckCat;
  bool catWeaponRewarded = false;
  engine::Ref<engine::Button> catWeaponBtn;
  std::vector<engine::Ref<engine::GameObject>> filledCheckTank;
  bool tankWeaponRewarded = false;
  engine::Ref<engine::Button> tankWeaponBtn;
  engine::Ref<engine::Text> removeAdsText;
  bool isRemoveAdsRewarded = false;
  engine::Ref<engine::Button> removeAds;
  engine::Ref<engine::Text> unlockAllGameText;
  bool isUnlockAllGameRewarded = false;
  engine::Ref<engine::Button> unloclAllGame;
  engine::Ref<engine::Text> campaignLevelsText;
  bool isCampaignLevelsRewarded = false;
  engine::Ref<engine::Button> campaignLevelsBtn;
  engine::Ref<engine::Text> sniperLevelsText;
  bool isSniperLevelsRewarded = false;
  engine::Ref<engine::Button> sniperLevelsBtn;
  engine::Ref<engine::Text> zombieLevelsText;
  bool isZombieLevelsRewarded = false;
  engine::Ref<engine::Button> zombieLevelsBtn;
  bool ButtonHide = false;  // hide the level and unlock-everything buttons at the next frame

  static RewardedMenu* Instance() {
    if (!instance) instance = engine::FindObjectOfType<RewardedMenu>();
    return instance.get();
  }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- requests (offer buttons) ----
  void RewardedVideoStore();
  void GetFreeCash();
  void WeaponRewardedVideo();
  void CatWeaponRewardedVideo();
  void TankWeaponRewardedVideo();
  void UnlockAllGameVideo();
  void IndustrialLevelsVideo();
  void ZombieLevelsVideo();
  void SniperLevelsVideo();
  void RemoveAdsVideo();

  void FreeCashReward();  // "Cash" += 200

  // ---- status (first frame, and after each grant) ----
  void RewardedVideoStatus();
  void WeaponRewardedStatus();
  void CatWeaponRewardedStatus();
  void TankWeaponRewardedStatus();
  void UnlockAllGameStatus();
  void RemoveAdsStatus();
  void IndustrialLevelsStatus();
  void SniperLevelsStatus();
  void ZombieLevelsStatus();

  // Shows the no-network notice for 3 s (started on the caller's behaviour).
  engine::Routine NoAccess();
  void StartNoAccess();  // NoAccess on this board

  // "{0}" of `format` replaced by min(count, cap); a count of 0 leaves the label as it is.
  static void ShowCount(engine::Text* label, const std::string& format, int count, int cap);

  static void Describe(engine::TypeInfo<RewardedMenu>& t);

 private:
  // Common steps of a request: false when offline (the notice shows) — otherwise asks for a video
  // and raises the flag.
  void request(bool& flag);
};
