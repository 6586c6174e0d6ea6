#pragma once
// The one persistent object that talks to the ad network: it initialises the network at boot (when
// the device is online), keeps one interstitial and one rewarded video loaded (reloading with an
// exponential back-off after failures), shows interstitials, rewarded videos, the banner and the
// medium rectangle on request, and pays a watched video's reward to whichever screen asked for it.
//
// Screens ask for a reward by setting their own request flag and calling ShowRewarded. When a video
// has been watched to the end, OncompleteRewarded looks at every known flag (the in-level table while
// a level runs, the menu table and the offer board otherwise), performs its grant and clears it. A
// skipped video, or one that fails to show, clears the flags and grants nothing.
//
// The two flag tables go by registered names (owner component, bool field, grant method), so a
// screen that lands later gets its branch by registering those names (see LevelBranches); a row
// whose owner is absent or not registered yet is skipped.
//
// "DoNotShowAds" (any stored value) switches off interstitials, the banner and the medium rectangle;
// rewarded videos stay available. The SDK key comes from the environment variable
// LASTSQUAD_AD_SDK_KEY when set, else from `adIds.SdkKey`; it is never logged.
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

// Ad unit ids and the SDK's settings (editor data).
struct Ad_Ids {
  std::string BannerId;
  std::string LargeBannerId;
  std::string interstitialId;
  std::string RewardedId;
  std::string SdkKey;
  std::string UserId;
  int bannerPosition = 0;
  int LargeBannerPosition = 0;
  static void Describe(engine::TypeInfo<Ad_Ids>& t);
};

class AdsController : public engine::Behaviour {
 public:
  static inline engine::Ref<AdsController> _instance;

  // ---- editor fields ----
  // True while a level scene runs: picks the in-level reward branch of the video dispatch.
  bool gameplay = false;
  Ad_Ids adIds;
  bool showDebugs = false;
  int InterstitialIdretryAttempt = 0;  // consecutive interstitial load failures
  int RewardedretryAttempt = 0;        // consecutive rewarded load failures

  // Returns the cached controller; when it is empty, finds one in the scene and keeps it across loads.
  static AdsController* Instance() {
    if (!_instance) {
      _instance = engine::FindObjectOfType<AdsController>();
      if (_instance) engine::DontDestroyOnLoad(&_instance->gameObject());
    }
    return _instance.get();
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- set-up ----
  void Initialization();       // everything (no "DoNotShowAds")
  void InitializeRewarded();   // the SDK and the rewarded unit only ("DoNotShowAds" stored)
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();
  void InitializeMRecAds();

  // ---- requests ----
  void ShowInterstitial();
  void ShowRewarded();
  void ShowBanner();
  void HideBanner();
  void ShowLargeBanner();
  void HideLargeBanner();
  void LoadInterstitial();
  void LoadRewardedAd();

  // ---- rewards ----
  void OncompleteRewarded();  // the reward dispatch
  void OnSkipRewarded();      // clears every request flag, grants nothing

  // ---- network callbacks (the ones that do something) ----
  void OnInterstitialLoadedEvent(const std::string& unit, const engine::AdInfo& info);
  void OnInterstitialLoadFailedEvent(const std::string& unit, const engine::AdErrorInfo& error);
  void OnInterstitialAdFailedToDisplayEvent(const std::string& unit, const engine::AdErrorInfo& error,
                                            const engine::AdInfo& info);
  void OnInterstitialHiddenEvent(const std::string& unit, const engine::AdInfo& info);
  void OnRewardedAdLoadedEvent(const std::string& unit, const engine::AdInfo& info);
  void OnRewardedAdLoadFailedEvent(const std::string& unit, const engine::AdErrorInfo& error);
  void OnRewardedAdFailedToDisplayEvent(const std::string& unit, const engine::AdErrorInfo& error,
                                        const engine::AdInfo& info);
  void OnRewardedAdHiddenEvent(const std::string& unit, const engine::AdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const std::string& unit, const engine::AdReward& reward,
                                       const engine::AdInfo& info);

  // Seconds before the next load after `failures` consecutive failures: 2, 4, 8, 16, 32, 64, 64, ...
  static float RetryDelay(int failures);

  // A request flag of the dispatch: the owner's registered type, its bool field and its grant method
  // (empty: cleared only, never granted).
  struct RewardBranch {
    std::string owner, flag, grant;
  };
  // In-level rows, in dispatch order; the skip handling also clears the rows without a grant.
  static std::vector<RewardBranch>& LevelBranches();
  // Menu rows before the offer board, in dispatch order.
  static std::vector<RewardBranch>& MenuBranches();

  static void Describe(engine::TypeInfo<AdsController>& t);

 private:
  engine::Routine retryInterstitial(float delay);
  engine::Routine retryRewarded(float delay);
  engine::Routine initializeLater();
  void offerBoard();
  bool interstitialHandlers_ = false, rewardedHandlers_ = false;
  bool rewardPaid_ = false;  // the video on screen has paid its reward
  bool bannerCreated_ = false, mrecCreated_ = false;
  bool bannerWanted_ = false, mrecWanted_ = false;
};
