#pragma once
// The ad network as the game sees it: the surface of an ad mediation SDK (initialise with SDK key and user
// id; interstitial and rewarded units with load / ready test / show; banner and medium rectangle with
// create / show / hide; callback lists per ad kind), served by a local simulator. Nothing here touches the
// network: fill, load latency and video length come from content/ads.json (LoadConfig).
//
// Callbacks are delivered on the main loop: SDK calls (load, show, create) only schedule them, and
// AdNetwork::Tick (called by the engine every frame with real, unscaled seconds) delivers what is due.
// The console controls (CompleteRewarded, SkipRewarded, CloseInterstitial) deliver at once.
//
// Simulated behaviour:
//  - a load resolves after latencySeconds: filled with probability `fill`, else "load failed" (code 204);
//    with the device offline it fails with code -1009; loads of a unit that is loading or ready are ignored;
//  - a rewarded video plays for videoSeconds and then pays its reward and closes by itself, unless it is
//    completed (reward, then hidden) or skipped (hidden, no reward) first; an interstitial closes by itself
//    after interstitialSeconds;
//  - showing a unit that is not ready, or while another full-screen ad is up, gives "display failed";
//  - SetForceReady(true) makes every ready test true and every load fill (console "ads ready on").
// The SDK key and user id are kept only for the session and never logged.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AdFormat { Banner, MRec, Interstitial, Rewarded };
std::string_view AdFormatName(AdFormat format);  // "banner", "mrec", "interstitial", "rewarded"

struct AdInfo {
  std::string adUnitIdentifier;
  AdFormat format = AdFormat::Interstitial;
  std::string networkName = "LocalSimulator";
  double revenue = 0.0;  // per impression, USD
};

struct AdErrorInfo {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label = "reward";
  int amount = 1;
};

struct AdSdkConfiguration {
  bool isSuccessfullyInitialized = true;
};

// A callback list: handlers run in the order they were added.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void operator+=(Handler h) { handlers_.push_back(std::move(h)); }
  void Clear() { handlers_.clear(); }
  std::size_t size() const { return handlers_.size(); }
  void Invoke(Args... args) const {
    const auto copy = handlers_;  // a handler may add handlers
    for (const auto& h : copy)
      if (h) h(args...);
  }

 private:
  std::vector<Handler> handlers_;
};

using AdInfoEvent = AdEvent<const std::string&, const AdInfo&>;
using AdErrorEvent = AdEvent<const std::string&, const AdErrorInfo&>;

struct FullscreenAdEvents {
  AdInfoEvent OnAdLoadedEvent;
  AdErrorEvent OnAdLoadFailedEvent;
  AdInfoEvent OnAdDisplayedEvent;
  AdEvent<const std::string&, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
  AdInfoEvent OnAdClickedEvent;
  AdInfoEvent OnAdHiddenEvent;
  AdInfoEvent OnAdRevenuePaidEvent;
};

struct RewardedAdEvents : FullscreenAdEvents {
  AdEvent<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
};

struct ViewAdEvents {  // banner and medium rectangle
  AdInfoEvent OnAdLoadedEvent;
  AdErrorEvent OnAdLoadFailedEvent;
  AdInfoEvent OnAdClickedEvent;
  AdInfoEvent OnAdRevenuePaidEvent;
  AdInfoEvent OnAdExpandedEvent;
  AdInfoEvent OnAdCollapsedEvent;
};

struct AdsConfig {
  double fill = 1.0;               // 0..1, chance that a load is filled
  double latencySeconds = 0.5;     // load time
  double videoSeconds = 5.0;       // rewarded video length
  double interstitialSeconds = 3.0;
  double revenue = 0.01;           // paid per impression
  std::uint32_t seed = 1;          // the fill draws repeat run to run
};

// What the full-screen overlay shows (window runs draw a countdown and a close button from it).
struct ShowingAd {
  AdFormat format = AdFormat::Rewarded;
  std::string adUnitIdentifier;
  double secondsLeft = 0.0;
};

class AdNetwork {
 public:
  // ---- SDK surface ----
  static void SetSdkKey(std::string key);
  static void SetUserId(std::string userId);
  static void Initialize();  // OnSdkInitializedEvent follows on the next Tick
  static bool IsInitialized();
  static bool HasSdkKey();
  static AdEvent<const AdSdkConfiguration&>& OnSdkInitializedEvent();

  static void LoadInterstitial(const std::string& adUnitId);
  static bool IsInterstitialReady(const std::string& adUnitId);
  static void ShowInterstitial(const std::string& adUnitId);
  static FullscreenAdEvents& Interstitial();

  static void LoadRewardedAd(const std::string& adUnitId);
  static bool IsRewardedAdReady(const std::string& adUnitId);
  static void ShowRewardedAd(const std::string& adUnitId);
  static RewardedAdEvents& Rewarded();

  static void CreateBanner(const std::string& adUnitId, int position);
  static void SetBannerBackgroundColor(const std::string& adUnitId, std::uint32_t rgba);
  static void ShowBanner(const std::string& adUnitId);
  static void HideBanner(const std::string& adUnitId);
  static ViewAdEvents& Banner();

  static void CreateMRec(const std::string& adUnitId, int position);
  static void ShowMRec(const std::string& adUnitId);
  static void HideMRec(const std::string& adUnitId);
  static ViewAdEvents& MRec();

  // ---- simulator ----
  // Reads fill, latencySeconds, videoSeconds, interstitialSeconds, revenue and seed (all optional) from a
  // JSON object. On any problem returns the error (file, key and what was expected) and keeps the old config.
  static std::optional<std::string> LoadConfig(const std::filesystem::path& file);
  static void Configure(const AdsConfig& config);
  static const AdsConfig& Config();

  static void Tick(float realSeconds);
  static void SetForceReady(bool on);
  static bool ForceReady();
  // False when no rewarded video (or interstitial) is showing.
  static bool CompleteRewarded();
  static bool SkipRewarded();
  static bool CloseInterstitial();
  static bool ClickShowing();
  static std::optional<ShowingAd> Showing();

  // Banners and medium rectangles on screen now (loaded and shown), for the window's stand-in boxes.
  struct VisibleView {
    AdFormat format = AdFormat::Banner;
    std::string adUnitIdentifier;
    int position = 0;
  };
  static std::vector<VisibleView> VisibleViews();
  static bool IsBannerVisible(const std::string& adUnitId);
  static bool IsMRecVisible(const std::string& adUnitId);
  // Every ad that came on screen, in order: "banner", "mrec", "interstitial", "rewarded".
  static const std::vector<std::string>& ShownLog();
  static void ClearShownLog();

  // Forgets units, callbacks, pending events, key and config (tests).
  static void Reset();
};

}  // namespace engine
