/*
 * Runs interstitial, rewarded, banner and large-banner ads through AdNetwork and pays out what a
 * finished rewarded video earned. One surviving instance sets the network up shortly after Start,
 * and the network callbacks then request the next ad, waiting longer after repeated load failures.
 * A request for a reward is a bool flag on the object that wants it: a paid video runs the
 * matching grant and clears the flag, a skipped one only clears it. The gameplay field decides
 * whether the level table or the menu table is searched, and the menu path also serves the offers
 * of RewardedMenu. The "DoNotShowAds" preference leaves only rewarded videos in use.
 */
#include "services/adscontroller.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "frontend/menumanager.h"
#include "frontend/rewardedmenu.h"
#include "frontend/setting.h"
#include "frontend/weapon_manager.h"
#include "services/analyticsmanager.h"

using engine::AdNetwork;
using engine::PlayerPrefs;

namespace {

// Tests only that the key exists. Its value is not read, so storing any value under it switches
// the ads off.
bool AdsOff() { return PlayerPrefs::HasKey("DoNotShowAds"); }

// The owner of a dispatch row, its registered type and the object pointer of that type.
struct Owner {
  const engine::TypeInfoBase* type = nullptr;
  void* self = nullptr;
  engine::Component* component = nullptr;
};

// Turns a type name into a live object. An unregistered name, a type without an instance test or a
// type with no object in the world gives an empty Owner, so callers need to test only component.
Owner FindOwner(const std::string& typeName) {
  Owner o;
  o.type = engine::Registry::get().find(typeName);
  if (!o.type || !o.type->isInstance) return {};
  o.component = engine::World::current().FindObjectOfType(*o.type);
  if (!o.component) return {};
  // Field and method access needs a pointer to the registered type itself, which may differ from
  // the Component pointer; fromComponent does that conversion when the type supplies one.
  o.self = o.type->fromComponent ? o.type->fromComponent(o.component) : o.component->self();
  return o;
}

const engine::FieldInfo* BoolField(const Owner& o, const std::string& name) {
  return o.type ? o.type->findField(name) : nullptr;
}

// A missing field or a value that is not a bool counts as not set, so a mistyped row is passed
// over without a grant.
bool ReadFlag(const Owner& o, const engine::FieldInfo* f) {
  if (!f) return false;
  const engine::json v = f->at(o.self).read();
  return v.is_boolean() && v.get<bool>();
}

void ClearFlag(const Owner& o, const engine::FieldInfo* f) {
  if (f) f->at(o.self).write(engine::json(false));
}

// Grants every set flag of the rows (when `grant`), clearing each one; absent owners are skipped.
void RunBranches(const std::vector<AdsController::RewardBranch>& rows, bool grant) {
  for (const auto& row : rows) {
    Owner o = FindOwner(row.owner);
    if (!o.component) continue;
    const engine::FieldInfo* f = BoolField(o, row.flag);
    // Only a raised flag lets a row through, so one finished video pays every request still
    // pending in the table and nothing else.
    if (!ReadFlag(o, f)) continue;
    if (grant && !row.grant.empty()) {
      if (const engine::MethodInfo* m = o.type->findMethod(row.grant)) {
        engine::json none;
        // A grant that takes one parameter receives a JSON null for it; otherwise no argument
        // pointer is passed.
        m->invoke(o.self, m->arity == 1 ? &none : nullptr);
      } else {
        engine::Debug::LogError("AdsController: " + row.owner + " has no reward operation " + row.grant);
      }
    }
    // The grant may have replaced the owner (a scene change); look again before clearing.
    Owner again = FindOwner(row.owner);
    // The pointer in o.self belongs to the component found before the grant. If that one is gone,
    // writing through it would touch a dead object, so the flag is left alone.
    if (again.component == o.component) ClearFlag(o, f);
  }
}

void NotInteractable(const engine::Ref<engine::Button>& b) {
  if (b) b->interactable = false;
}

void HideObject(const engine::Ref<engine::Button>& b) {
  if (b) b->gameObject().SetActive(false);
}

// Stores and returns the count including the video just watched, so thresholds compare against the
// new value: with 19 stored it returns 20, which passes a test for >= 20.
int Bump(const char* key) {
  const int n = PlayerPrefs::GetInt(key) + 1;
  PlayerPrefs::SetInt(key, n);
  return n;
}

}  // namespace

void Ad_Ids::Describe(engine::TypeInfo<Ad_Ids>& t) {
  t.field("BannerId", &Ad_Ids::BannerId)
      .field("LargeBannerId", &Ad_Ids::LargeBannerId)
      .field("interstitialId", &Ad_Ids::interstitialId)
      .field("RewardedId", &Ad_Ids::RewardedId)
      .field("SdkKey", &Ad_Ids::SdkKey)
      .field("UserId", &Ad_Ids::UserId)
      .field("bannerPosition", &Ad_Ids::bannerPosition)
      .field("LargeBannerPosition", &Ad_Ids::LargeBannerPosition);
}

// Rows for videos watched during a level. They are matched by registered type, field and method
// names, so renaming any of those in its class must be repeated here. A type may own several rows,
// each with its own flag, as LevelManager does.
std::vector<AdsController::RewardBranch>& AdsController::LevelBranches() {
  // The zombie director and the deathmatch controller get their rows by registering these names.
  static std::vector<RewardBranch> rows = {
      {"GameManager", "cardReward", "CardRewarded"},
      {"InGameProperties", "isDoubleReward", "GameDoubleReward"},
      {"LevelManager", "isRewarded", "DoubleRewardZombie"},
      {"TeamDeathManager", "tdmReward", "DoubleTDM_Reward"},
      {"LevelManager", "isMachineGunVideo", ""},  // no grant settled; only cleared
  };
  return rows;
}

// Rows for videos watched in the menus. RewardedMenu's other flags are not listed because
// offerBoard handles them with their counters.
std::vector<AdsController::RewardBranch>& AdsController::MenuBranches() {
  static std::vector<RewardBranch> rows = {
      {"RewardedMenu", "freeReward", "FreeCashReward"},
      {"Weapon_Manager", "getFreeWeapon", "GetForFreeWeapon"},
      {"Weapon_Manager", "isZombieWeapon", "GetWeaponOnRewardedZombie"},
      {"SkinsHandler", "siSkinsRewarded", "RewardedSkin"},
      {"Setting", "isAvatarSelected", "AvatarOnRewarded"},
      {"DailyReward", "dailyRewarded", "ClaimByRewarded"},
  };
  return rows;
}

// Exponential back-off in seconds, doubling per failure. The clamp keeps the shift within 0 to 6:
// 1 failure gives 2, 3 give 8, and 6 or more give 64.
float AdsController::RetryDelay(int failures) {
  return float(1 << std::clamp(failures, 0, 6));
}

// ---------------------------------------------------------------------------------------------------
// Life

void AdsController::Awake() {
  // A second controller, such as one in a newly loaded scene, removes itself and returns before it
  // can replace the instance or be kept across loads.
  if (_instance && _instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  _instance = this;
  engine::DontDestroyOnLoad(&gameObject());
}

void AdsController::Start() {
  engine::Time::timeScale = 1;
  // Without a connection at this moment no set-up is scheduled from here.
  if (engine::Device::IsReachable()) StartCoroutine(initializeLater());
}

void AdsController::OnDestroy() {
  // A duplicate destroyed by Awake also passes through here; the comparison stops it from clearing
  // the surviving instance.
  if (_instance.get() == this) _instance = nullptr;
}

engine::Routine AdsController::initializeLater() {
  co_await engine::WaitForSeconds{0.5f};
  // With ads switched off the network is still started, but just for rewarded videos, since those
  // are chosen by the player and pay something.
  if (AdsOff()) InitializeRewarded();
  else Initialization();
}

void AdsController::Initialization() {
  // An exception ends the set-up at the step that threw: those before it stay in place and those
  // after it do not run. The game goes on with a warning in the log.
  try {
    AdNetwork::OnSdkInitializedEvent() += [](const engine::AdSdkConfiguration&) {};
    const char* key = std::getenv("LASTSQUAD_AD_SDK_KEY");
    // A non-empty environment variable takes precedence over the key in adIds. The null test has
    // to come first because getenv returns null for an unset variable.
    AdNetwork::SetSdkKey(key && *key ? std::string(key) : adIds.SdkKey);
    AdNetwork::SetUserId(adIds.UserId);
    AdNetwork::Initialize();
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
    InitializeMRecAds();
    if (showDebugs) engine::Debug::Log("<color=green>Ads initialised</color>");
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("AdsController: set-up stopped: ") + e.what());
  }
}

// The reduced set-up for players without ads. It creates no interstitial and no banner views, so
// bannerCreated_ and mrecCreated_ are not set by this path.
void AdsController::InitializeRewarded() {
  try {
    AdNetwork::OnSdkInitializedEvent() += [](const engine::AdSdkConfiguration&) {};
    const char* key = std::getenv("LASTSQUAD_AD_SDK_KEY");
    AdNetwork::SetSdkKey(key && *key ? std::string(key) : adIds.SdkKey);
    AdNetwork::SetUserId(adIds.UserId);
    AdNetwork::Initialize();
    InitializeRewardedAds();
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("AdsController: set-up stopped: ") + e.what());
  }
}

void AdsController::InitializeInterstitialAds() {
  // Handlers are added once per controller, even if the set-up is run again through its registered
  // method. A second set would handle each event twice; the load request below is repeated on
  // every call.
  if (!interstitialHandlers_) {
    interstitialHandlers_ = true;
    // The network's event lists can outlive this component. Each handler holds a Ref and tests it
    // before the call, so an event that arrives after destruction is dropped.
    engine::Ref<AdsController> self(this);
    auto& ev = AdNetwork::Interstitial();
    ev.OnAdLoadedEvent += [self](const std::string& u, const engine::AdInfo& i) {
      if (self) self->OnInterstitialLoadedEvent(u, i);
    };
    ev.OnAdLoadFailedEvent += [self](const std::string& u, const engine::AdErrorInfo& e) {
      if (self) self->OnInterstitialLoadFailedEvent(u, e);
    };
    ev.OnAdDisplayFailedEvent += [self](const std::string& u, const engine::AdErrorInfo& e, const engine::AdInfo& i) {
      if (self) self->OnInterstitialAdFailedToDisplayEvent(u, e, i);
    };
    ev.OnAdHiddenEvent += [self](const std::string& u, const engine::AdInfo& i) {
      if (self) self->OnInterstitialHiddenEvent(u, i);
    };
  }
  LoadInterstitial();
}

void AdsController::InitializeRewardedAds() {
  // The same once-only rule as for interstitials, and more important here: a doubled reward
  // handler would run the payout twice for one video.
  if (!rewardedHandlers_) {
    rewardedHandlers_ = true;
    engine::Ref<AdsController> self(this);
    auto& ev = AdNetwork::Rewarded();
    ev.OnAdLoadedEvent += [self](const std::string& u, const engine::AdInfo& i) {
      if (self) self->OnRewardedAdLoadedEvent(u, i);
    };
    ev.OnAdLoadFailedEvent += [self](const std::string& u, const engine::AdErrorInfo& e) {
      if (self) self->OnRewardedAdLoadFailedEvent(u, e);
    };
    ev.OnAdDisplayFailedEvent += [self](const std::string& u, const engine::AdErrorInfo& e, const engine::AdInfo& i) {
      if (self) self->OnRewardedAdFailedToDisplayEvent(u, e, i);
    };
    ev.OnAdHiddenEvent += [self](const std::string& u, const engine::AdInfo& i) {
      if (self) self->OnRewardedAdHiddenEvent(u, i);
    };
    ev.OnAdReceivedRewardEvent += [self](const std::string& u, const engine::AdReward& r, const engine::AdInfo& i) {
      if (self) self->OnRewardedAdReceivedRewardEvent(u, r, i);
    };
  }
  LoadRewardedAd();
}

void AdsController::InitializeBannerAds() {
  AdNetwork::CreateBanner(adIds.BannerId, adIds.bannerPosition);
  AdNetwork::SetBannerBackgroundColor(adIds.BannerId, 0x00000000u);
  // Must be set before the call below, because ShowBanner reaches the network only once this flag
  // is true.
  bannerCreated_ = true;
  if (bannerWanted_) ShowBanner();  // asked for before the set-up (the boot screen)
}

void AdsController::InitializeMRecAds() {
  AdNetwork::CreateMRec(adIds.LargeBannerId, adIds.LargeBannerPosition);
  // Same order as for the banner: mark the view as created first, then carry out a request that
  // came early.
  mrecCreated_ = true;
  if (mrecWanted_) ShowLargeBanner();
}

// ---------------------------------------------------------------------------------------------------
// Requests

void AdsController::LoadInterstitial() { AdNetwork::LoadInterstitial(adIds.interstitialId); }
void AdsController::LoadRewardedAd() { AdNetwork::LoadRewardedAd(adIds.RewardedId); }

void AdsController::ShowInterstitial() {
  // Returns silently when no ad is loaded, so callers may ask at any time and must not wait for an
  // ad to appear.
  if (AdsOff() || !AdNetwork::IsInterstitialReady(adIds.interstitialId)) return;
  AdNetwork::ShowInterstitial(adIds.interstitialId);
}

void AdsController::ShowRewarded() {
  if (!AdNetwork::IsRewardedAdReady(adIds.RewardedId)) return;  // the request flag stays set
  // Starts each video as unpaid, so a payment left over from an earlier one cannot hide a skip.
  rewardPaid_ = false;
  AdNetwork::ShowRewardedAd(adIds.RewardedId);
}

// Banner requests made before the set-up are remembered and carried out once the views exist.
void AdsController::ShowBanner() {
  if (AdsOff()) return;
  // Recorded even when the view exists. A HideBanner before the set-up resets it, so the last
  // request wins.
  bannerWanted_ = true;
  if (bannerCreated_) AdNetwork::ShowBanner(adIds.BannerId);
}
void AdsController::HideBanner() {
  bannerWanted_ = false;
  if (bannerCreated_) AdNetwork::HideBanner(adIds.BannerId);
}
void AdsController::ShowLargeBanner() {
  if (AdsOff()) return;
  mrecWanted_ = true;
  if (mrecCreated_) AdNetwork::ShowMRec(adIds.LargeBannerId);
}
void AdsController::HideLargeBanner() {
  // Hiding does not look at the ads preference, so a view already on screen can be removed after
  // ads are switched off.
  mrecWanted_ = false;
  if (mrecCreated_) AdNetwork::HideMRec(adIds.LargeBannerId);
}

// ---------------------------------------------------------------------------------------------------
// Network callbacks

void AdsController::OnInterstitialLoadedEvent(const std::string&, const engine::AdInfo&) {
  InterstitialIdretryAttempt = 0;
}

void AdsController::OnInterstitialLoadFailedEvent(const std::string&, const engine::AdErrorInfo&) {
  // Counted before the delay is worked out, so the first failure waits 2 seconds, the second 4, up
  // to 64. A successful load sets the count back to 0.
  InterstitialIdretryAttempt += 1;
  StartCoroutine(retryInterstitial(RetryDelay(InterstitialIdretryAttempt)));
}

void AdsController::OnInterstitialAdFailedToDisplayEvent(const std::string&, const engine::AdErrorInfo&,
                                                         const engine::AdInfo&) {
  LoadInterstitial();
}

// Closing an interstitial requests the next one straight away, so that it has time to load before
// it is wanted.
void AdsController::OnInterstitialHiddenEvent(const std::string&, const engine::AdInfo&) { LoadInterstitial(); }

void AdsController::OnRewardedAdLoadedEvent(const std::string&, const engine::AdInfo&) { RewardedretryAttempt = 0; }

void AdsController::OnRewardedAdLoadFailedEvent(const std::string&, const engine::AdErrorInfo&) {
  // Rewarded loads keep their own failure count, so trouble with interstitials does not slow them
  // down.
  RewardedretryAttempt += 1;
  StartCoroutine(retryRewarded(RetryDelay(RewardedretryAttempt)));
}

void AdsController::OnRewardedAdFailedToDisplayEvent(const std::string&, const engine::AdErrorInfo& error,
                                                     const engine::AdInfo&) {
  // A video that never played pays nothing, and the screens that asked forget their request.
  engine::Debug::LogWarning("AdsController: rewarded video failed to show: " + error.message);
  OnSkipRewarded();
  LoadRewardedAd();
}

void AdsController::OnRewardedAdHiddenEvent(const std::string&, const engine::AdInfo&) {
  // The payout happens in the reward callback, so closing a video after it must not count as a
  // skip. A close with no reward before it clears the pending requests.
  if (!rewardPaid_) OnSkipRewarded();  // closed before the end
  rewardPaid_ = false;
  LoadRewardedAd();
}

void AdsController::OnRewardedAdReceivedRewardEvent(const std::string&, const engine::AdReward&,
                                                    const engine::AdInfo&) {
  // Set before the grants run, so that the hidden event finds the video already marked as paid.
  rewardPaid_ = true;
  OncompleteRewarded();
}

engine::Routine AdsController::retryInterstitial(float delay) {
  // A realtime wait does not depend on the time scale, so a paused game does not hold up the
  // retry.
  co_await engine::WaitForSecondsRealtime{delay};
  LoadInterstitial();
}

engine::Routine AdsController::retryRewarded(float delay) {
  co_await engine::WaitForSecondsRealtime{delay};
  LoadRewardedAd();
}

// ---------------------------------------------------------------------------------------------------
// Rewards

void AdsController::OncompleteRewarded() {
  // In a level only the level rows are served, and the menu objects are not touched.
  if (gameplay) {
    RunBranches(LevelBranches(), true);
    return;
  }
  RunBranches(MenuBranches(), true);
  // offerBoard uses all three objects without checking them, so this test is its precondition.
  if (RewardedMenu::Instance() && MenuManager::Instance() && Weapon_Manager::Instance) offerBoard();
}

// Serves each offer of the rewarded menu whose flag is raised. Most offers count videos under a
// preference key and unlock something at a threshold; each refreshes its status display and lowers
// its flag, so the same video is not counted again.
void AdsController::offerBoard() {
  RewardedMenu* rm = RewardedMenu::Instance();
  MenuManager* menu = MenuManager::Instance();
  Weapon_Manager* shop = Weapon_Manager::Instance.get();

  if (rm->rewardedMenu) {
    // The stored step picks the cash reward and then moves on through 0 to 4. At step 2 Rewards[2]
    // is paid and 3 is stored; at step 4 the next value 5 wraps to 0. A step outside the list pays
    // nothing but still advances.
    int step = PlayerPrefs::GetInt("RewardedVideoStore");
    if (step >= 0 && step < int(rm->Rewards.size()))
      PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + rm->Rewards[size_t(step)]);
    menu->CashShown();
    step += 1;
    if (step > 4) step = 0;
    PlayerPrefs::SetInt("RewardedVideoStore", step);
    rm->RewardedVideoStatus();
    rm->rewardedMenu = false;
  }
  if (rm->isWeaponRewarded) {
    // The counter rises with every video for this offer, and the purchase happens at the 20th.
    if (Bump("WeaponsUnlock") >= 20) {
      shop->PurchaseAllWeapons();
      NotInteractable(rm->buyAllWeapons);
    }
    rm->WeaponRewardedStatus();
    rm->isWeaponRewarded = false;
  }
  if (rm->isUnlockAllGameRewarded) {
    // Needs 30 videos: with 29 stored, Bump returns 30 and weapons, industrial levels and sniper
    // levels are bought together.
    if (Bump("UnlockAllGameRewarded") >= 30) {
      shop->PurchaseAllWeapons();
      menu->BuyAllIndustrialLevels();
      menu->BuyAllSniperLevels();
      for (auto* b : {&rm->unloclAllGame, &rm->buyAllWeapons, &rm->sniperLevelsBtn, &rm->campaignLevelsBtn})
        NotInteractable(*b);
    }
    rm->UnlockAllGameStatus();
    if (Setting* s = Setting::Instance())
      for (size_t i = 0; i < s->avatars.size(); ++i)
        PlayerPrefs::SetString("AvatarIsUnlock" + std::to_string(i), "Unlocked");
    rm->isUnlockAllGameRewarded = false;
  }
  if (rm->isCampaignLevelsRewarded) {
    // Greater than 9 means the 10th video, as in the zombie and sniper offers below.
    if (Bump("IndustrialLevelsRewarded") > 9) {
      menu->BuyAllIndustrialLevels();
      NotInteractable(rm->campaignLevelsBtn);
    }
    rm->IndustrialLevelsStatus();
    rm->isCampaignLevelsRewarded = false;
  }
  if (rm->isZombieLevelsRewarded) {
    if (Bump("ZombieLevelsRewarded") > 9) {
      menu->BuyAllZombieLevels();
      NotInteractable(rm->zombieLevelsBtn);
    }
    rm->ZombieLevelsStatus();
    rm->isZombieLevelsRewarded = false;
  }
  if (rm->isSniperLevelsRewarded) {
    if (Bump("SniperLevelsRewarded") > 9) {
      menu->BuyAllSniperLevels();
      NotInteractable(rm->sniperLevelsBtn);
    }
    rm->SniperLevelsStatus();
    rm->isSniperLevelsRewarded = false;
  }
  if (rm->isRemoveAdsRewarded) {
    // Reached with the 25th video. The views are hidden explicitly because the preference only
    // blocks later requests to show them.
    if (Bump("RemoveAdsRewarded") > 24) {
      HideBanner();
      HideLargeBanner();
      HideLargeBanner();
      // From here on AdsOff is true, so interstitial and banner requests return at once, while
      // ShowRewarded does not consult it.
      PlayerPrefs::SetString("DoNotShowAds", "Unlocked");
      NotInteractable(rm->removeAds);
    }
    rm->RemoveAdsStatus();
    rm->isRemoveAdsRewarded = false;
  }
  if (rm->catWeaponRewarded) {
    // The 5th video unlocks the weapon. The key is stored before UpdateStatus, so a refresh that
    // reads it sees the unlock.
    if (Bump("catweaponrewarded") > 4) {
      PlayerPrefs::SetString("WeaponIsUnlock1", "Unlocked");
      shop->UpdateStatus();
      HideObject(rm->catWeaponBtn);
    }
    rm->CatWeaponRewardedStatus();
    rm->catWeaponRewarded = false;
  }
  if (rm->tankWeaponRewarded) {
    // Same rule of five videos, with a separate counter; the analytics event is sent only if that
    // service exists.
    if (Bump("tankweaponrewarded") > 4) {
      PlayerPrefs::SetString("WeaponIsUnlock4", "Unlocked");
      shop->UpdateStatus();
      HideObject(rm->tankWeaponBtn);
      if (Analyticsmanager::instance) Analyticsmanager::instance->CustomEvent("TankWeaponPurchased");
    }
    rm->TankWeaponRewardedStatus();
    rm->tankWeaponRewarded = false;
  }
}

// Forgets all pending requests without paying. A flag left raised here would be granted by the
// next video that is watched to the end.
void AdsController::OnSkipRewarded() {
  if (gameplay) {
    RunBranches(LevelBranches(), false);
    return;
  }
  RunBranches(MenuBranches(), false);
  if (RewardedMenu* rm = RewardedMenu::Instance()) {
    // Covers the offers that offerBoard serves, which the table rows do not reach. Any new offer
    // flag in RewardedMenu has to be added to this list too.
    for (bool* f : {&rm->rewardedMenu, &rm->freeReward, &rm->isWeaponRewarded, &rm->catWeaponRewarded,
                    &rm->tankWeaponRewarded, &rm->isRemoveAdsRewarded, &rm->isUnlockAllGameRewarded,
                    &rm->isCampaignLevelsRewarded, &rm->isSniperLevelsRewarded, &rm->isZombieLevelsRewarded})
      *f = false;
  }
}

// The quoted names are the ones that lookups by name use, so they must stay in step with whatever
// refers to them. The network callbacks are not exposed here, as they are reached only through the
// subscribed handlers.
void AdsController::Describe(engine::TypeInfo<AdsController>& t) {
  t.inherit<engine::Behaviour>()
      .field("gameplay", &AdsController::gameplay)
      .field("adIds", &AdsController::adIds)
      .field("showDebugs", &AdsController::showDebugs)
      .field("InterstitialIdretryAttempt", &AdsController::InterstitialIdretryAttempt)
      .field("RewardedretryAttempt", &AdsController::RewardedretryAttempt)
      .method("ShowInterstitial", &AdsController::ShowInterstitial)
      .method("ShowRewarded", &AdsController::ShowRewarded)
      .method("ShowBanner", &AdsController::ShowBanner)
      .method("HideBanner", &AdsController::HideBanner)
      .method("ShowLargeBanner", &AdsController::ShowLargeBanner)
      .method("HideLargeBanner", &AdsController::HideLargeBanner)
      .method("LoadInterstitial", &AdsController::LoadInterstitial)
      .method("LoadRewardedAd", &AdsController::LoadRewardedAd)
      .method("OncompleteRewarded", &AdsController::OncompleteRewarded)
      .method("OnSkipRewarded", &AdsController::OnSkipRewarded)
      .method("Initialization", &AdsController::Initialization)
      .method("InitializeRewarded", &AdsController::InitializeRewarded);
}

LS_RECORD(Ad_Ids);
LS_COMPONENT(AdsController);
