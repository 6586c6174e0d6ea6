/*
 * Drives the simulated ad network through loading, showing, rewards, failures and its settings
 * file, with Tick standing in for the main loop. AdNetwork is static, so the fixtures reset it
 * around each test and register handlers before initialising. The handlers write short strings
 * into one list, and a test compares that list after advancing time by chosen amounts. Most
 * results arrive on a later Tick rather than inside the call that asked for them, so the order of
 * calls and ticks is part of what is checked.
 */
#include "engine/ads/ad_network.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/device/device.h"
#include "engine/util/debug.h"

namespace fs = std::filesystem;
using engine::AdErrorInfo;
using engine::AdInfo;
using engine::AdNetwork;
using engine::AdReward;
using engine::Debug;
using engine::Device;

namespace {

const std::string kInter = "inter-unit";
const std::string kRewarded = "rewarded-unit";
const std::string kBanner = "banner-unit";
const std::string kMRec = "mrec-unit";

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AdNetwork::Reset();
    Device::Reset();
    // Drains lines left by earlier tests before the SDK key is set, so the buffer later holds this
    // test's output, start-up included.
    Debug::TakeBuffered();
    AdNetwork::Configure(engine::AdsConfig{});  // fill 1, latency 0.5, video 5, interstitial 3
    Record("interstitial", AdNetwork::Interstitial());
    Record("rewarded", AdNetwork::Rewarded());
    // The reward handler is added separately because Record takes the event set that both
    // full-screen formats share.
    AdNetwork::Rewarded().OnAdReceivedRewardEvent += [this](const std::string& id, const AdReward&, const AdInfo&) {
      events_.push_back("rewarded.reward " + id);
    };
    RecordView("banner", AdNetwork::Banner());
    RecordView("mrec", AdNetwork::MRec());
    AdNetwork::SetSdkKey("sdk-key-not-for-logs");
    AdNetwork::SetUserId("user-1");
    AdNetwork::Initialize();
    // Initialisation finishes on a tick. Without this one, loads in the tests would fail with code
    // -5.
    AdNetwork::Tick(0);
  }
  // The handlers capture this fixture while the network state is static, so the reset has to
  // happen before the fixture goes away.
  void TearDown() override {
    AdNetwork::Reset();
    Device::Reset();
  }

  // Turns callbacks into strings such as "interstitial.loaded inter-unit", so a test can compare
  // both the events and their order. Failures also carry the code, as in "rewarded.loadfailed
  // rewarded-unit 204".
  void Record(const std::string& kind, engine::FullscreenAdEvents& e) {
    // Builds one closure per event name. Keeping the bare pointer is fine because the names passed
    // in are string literals, which live for the whole program.
    auto info = [this, kind](const char* what) {
      return [this, kind, what](const std::string& id, const AdInfo&) { events_.push_back(kind + "." + what + " " + id); };
    };
    e.OnAdLoadedEvent += info("loaded");
    e.OnAdDisplayedEvent += info("displayed");
    e.OnAdClickedEvent += info("clicked");
    e.OnAdHiddenEvent += info("hidden");
    e.OnAdRevenuePaidEvent += info("revenue");
    e.OnAdLoadFailedEvent += [this, kind](const std::string& id, const AdErrorInfo& err) {
      events_.push_back(kind + ".loadfailed " + id + " " + std::to_string(err.code));
    };
    e.OnAdDisplayFailedEvent += [this, kind](const std::string& id, const AdErrorInfo& err, const AdInfo&) {
      events_.push_back(kind + ".displayfailed " + id + " " + std::to_string(err.code));
    };
  }
  // Banners and MRecs get no displayed or hidden entries here. Tests check their visibility
  // through the visibility queries and ShownLog instead.
  void RecordView(const std::string& kind, engine::ViewAdEvents& e) {
    e.OnAdLoadedEvent += [this, kind](const std::string& id, const AdInfo&) { events_.push_back(kind + ".loaded " + id); };
    e.OnAdRevenuePaidEvent += [this, kind](const std::string& id, const AdInfo&) {
      events_.push_back(kind + ".revenue " + id);
    };
    e.OnAdLoadFailedEvent += [this, kind](const std::string& id, const AdErrorInfo& err) {
      events_.push_back(kind + ".loadfailed " + id + " " + std::to_string(err.code));
    };
  }
  // Returns the list and leaves it empty, so an expectation covers just what happened since the
  // previous Take.
  std::vector<std::string> Take() { return std::exchange(events_, {}); }
  using Events = std::vector<std::string>;

  std::vector<std::string> events_;
};

}  // namespace

TEST(AdsInit, TheInitialisedCallbackComesOnTheNextTick) {
  AdNetwork::Reset();
  int calls = 0;
  // Adding the bool counts successful initialisations, so a callback reporting failure would leave
  // the count at 0.
  AdNetwork::OnSdkInitializedEvent() += [&](const engine::AdSdkConfiguration& c) { calls += c.isSuccessfullyInitialized; };
  AdNetwork::SetSdkKey("k");
  AdNetwork::Initialize();
  EXPECT_FALSE(AdNetwork::IsInitialized());
  EXPECT_EQ(calls, 0);
  AdNetwork::Tick(0.016f);
  EXPECT_TRUE(AdNetwork::IsInitialized());
  EXPECT_EQ(calls, 1);
  AdNetwork::Reset();
}

TEST(AdsInit, LoadsBeforeInitialiseFail) {
  AdNetwork::Reset();
  Debug::TakeBuffered();
  int code = 0;
  AdNetwork::Rewarded().OnAdLoadFailedEvent += [&](const std::string&, const AdErrorInfo& e) { code = e.code; };
  AdNetwork::LoadRewardedAd(kRewarded);
  // The failure is reported through the event after a tick, and a full second is enough that a
  // pending load would have finished too.
  AdNetwork::Tick(1);
  EXPECT_EQ(code, -5);
  EXPECT_FALSE(AdNetwork::IsRewardedAdReady(kRewarded));
  EXPECT_FALSE(Debug::TakeBuffered().empty());
  // The handler refers to a local variable, so the static network is reset before that variable
  // goes out of scope.
  AdNetwork::Reset();
}

TEST_F(AdsTest, InterstitialLoadsAfterTheLatencyShowsAndHides) {
  AdNetwork::LoadInterstitial(kInter);
  AdNetwork::Tick(0.4f);
  EXPECT_FALSE(AdNetwork::IsInterstitialReady(kInter));
  EXPECT_TRUE(Take().empty());
  // 0.4 s was short of the 0.5 s latency. This 0.1 s brings the total to 0.5 and completes the
  // load.
  AdNetwork::Tick(0.1f);
  EXPECT_EQ(Take(), Events{"interstitial.loaded " + kInter});
  ASSERT_TRUE(AdNetwork::IsInterstitialReady(kInter));

  AdNetwork::ShowInterstitial(kInter);
  EXPECT_FALSE(AdNetwork::IsInterstitialReady(kInter));  // used up by the show
  EXPECT_TRUE(Take().empty());                           // callbacks wait for the main loop
  AdNetwork::Tick(0.016f);
  EXPECT_EQ(Take(), (Events{"interstitial.displayed " + kInter, "interstitial.revenue " + kInter}));
  ASSERT_TRUE(AdNetwork::Showing().has_value());
  EXPECT_EQ(AdNetwork::Showing()->format, engine::AdFormat::Interstitial);
  // The configured interstitial length is 3 s, so this single tick uses all of it and the ad
  // closes by itself.
  AdNetwork::Tick(3.f);
  EXPECT_EQ(Take(), Events{"interstitial.hidden " + kInter});
  EXPECT_FALSE(AdNetwork::Showing().has_value());
  EXPECT_EQ(AdNetwork::ShownLog(), std::vector<std::string>{"interstitial"});
}

TEST_F(AdsTest, ACompletedRewardedVideoPaysBeforeItHides) {
  AdNetwork::LoadRewardedAd(kRewarded);
  AdNetwork::Tick(0.5f);
  Take();
  AdNetwork::ShowRewardedAd(kRewarded);
  // No tick ran since the show, so the displayed and revenue callbacks are still waiting.
  // Completing must deliver them first, then the reward and the hide.
  EXPECT_TRUE(AdNetwork::CompleteRewarded());
  EXPECT_EQ(Take(), (Events{"rewarded.displayed " + kRewarded, "rewarded.revenue " + kRewarded,
                            "rewarded.reward " + kRewarded, "rewarded.hidden " + kRewarded}));
  EXPECT_FALSE(AdNetwork::CompleteRewarded());  // nothing showing any more
  // Goes well past the 5 s video length, to prove that the finished video's timer does not pay or
  // hide a second time.
  AdNetwork::Tick(10.f);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(AdNetwork::ShownLog(), std::vector<std::string>{"rewarded"});
}

TEST_F(AdsTest, ARewardedVideoEndsByItselfAfterItsLength) {
  AdNetwork::LoadRewardedAd(kRewarded);
  AdNetwork::Tick(0.5f);
  AdNetwork::ShowRewardedAd(kRewarded);
  // A zero tick delivers the waiting callbacks without using up video time, so 4 s later exactly 1
  // s of the 5 remains.
  AdNetwork::Tick(0.f);
  Take();
  AdNetwork::Tick(4.f);
  EXPECT_NEAR(AdNetwork::Showing()->secondsLeft, 1.0, 1e-6);
  // This stops at 4.9 s, just short of the end. The next tick reaches 5.1 s and finishes the
  // video.
  AdNetwork::Tick(0.9f);
  EXPECT_TRUE(Take().empty());
  AdNetwork::Tick(0.2f);
  EXPECT_EQ(Take(), (Events{"rewarded.reward " + kRewarded, "rewarded.hidden " + kRewarded}));
}

TEST_F(AdsTest, ASkippedVideoHidesWithoutReward) {
  AdNetwork::LoadRewardedAd(kRewarded);
  AdNetwork::Tick(0.5f);
  AdNetwork::ShowRewardedAd(kRewarded);
  AdNetwork::Tick(1.f);
  Take();
  EXPECT_TRUE(AdNetwork::SkipRewarded());
  EXPECT_EQ(Take(), Events{"rewarded.hidden " + kRewarded});
  AdNetwork::Tick(10.f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(AdsTest, NoFillOrNoNetworkGivesLoadFailedAndNothingToShow) {
  // With fill 0 no draw can succeed. The failure still takes the usual 0.5 s latency to arrive.
  AdNetwork::Configure(engine::AdsConfig{.fill = 0.0});
  AdNetwork::LoadRewardedAd(kRewarded);
  AdNetwork::Tick(0.5f);
  EXPECT_EQ(Take(), Events{"rewarded.loadfailed " + kRewarded + " 204"});
  EXPECT_FALSE(AdNetwork::IsRewardedAdReady(kRewarded));
  // Showing a unit that is not ready is reported as an event on the next tick, and it must not
  // enter the shown log.
  AdNetwork::ShowRewardedAd(kRewarded);
  AdNetwork::Tick(0.f);
  EXPECT_EQ(Take(), Events{"rewarded.displayfailed " + kRewarded + " -24"});
  EXPECT_TRUE(AdNetwork::ShownLog().empty());

  // Fill goes back to 1, so the unreachable device is the one remaining cause for the next
  // failure.
  AdNetwork::Configure(engine::AdsConfig{});
  Device::SetReachable(false);
  AdNetwork::LoadInterstitial(kInter);
  AdNetwork::Tick(0.5f);
  EXPECT_EQ(Take(), Events{"interstitial.loadfailed " + kInter + " -1009"});
}

TEST_F(AdsTest, OneFullScreenAdAtATime) {
  AdNetwork::LoadRewardedAd(kRewarded);
  AdNetwork::LoadInterstitial(kInter);
  AdNetwork::Tick(0.5f);
  AdNetwork::ShowRewardedAd(kRewarded);
  // The rewarded video already holds the screen, so this show is refused even though the
  // interstitial is loaded.
  AdNetwork::ShowInterstitial(kInter);
  AdNetwork::Tick(0.f);
  Take();
  EXPECT_TRUE(AdNetwork::IsInterstitialReady(kInter));  // the refused show did not use it up
  // An interstitial close must not end the rewarded video that is showing.
  EXPECT_FALSE(AdNetwork::CloseInterstitial());
  EXPECT_EQ(AdNetwork::ShownLog(), std::vector<std::string>{"rewarded"});
}

TEST_F(AdsTest, ForceReadyMakesEveryUnitReadyAndEveryLoadFill) {
  // Fill stays at 0 throughout, so the readiness and the successful load below can come from the
  // force flag alone.
  AdNetwork::Configure(engine::AdsConfig{.fill = 0.0});
  AdNetwork::SetForceReady(true);
  EXPECT_TRUE(AdNetwork::IsRewardedAdReady(kRewarded));
  AdNetwork::ShowRewardedAd(kRewarded);
  EXPECT_TRUE(AdNetwork::CompleteRewarded());
  EXPECT_EQ(Take().back(), "rewarded.hidden " + kRewarded);
  AdNetwork::LoadInterstitial(kInter);
  AdNetwork::Tick(0.5f);
  EXPECT_EQ(Take(), Events{"interstitial.loaded " + kInter});
  AdNetwork::SetForceReady(false);
  // The rewarded unit was shown without a load, so nothing remains behind its readiness once the
  // flag is off.
  EXPECT_FALSE(AdNetwork::IsRewardedAdReady(kRewarded));
  EXPECT_TRUE(AdNetwork::IsInterstitialReady(kInter));  // it really loaded
}

// The ad controller reloads from its hidden handler; that load must run as a fresh request.
TEST_F(AdsTest, AHandlerCanLoadTheNextAdWhenOneHides) {
  AdNetwork::Rewarded().OnAdHiddenEvent += [](const std::string& id, const AdInfo&) { AdNetwork::LoadRewardedAd(id); };
  for (int round = 0; round < 3; ++round) {
    // From the second round on, the hidden handler has already loaded this unit. Asking again must
    // leave the ready ad usable.
    AdNetwork::LoadRewardedAd(kRewarded);
    AdNetwork::Tick(0.5f);
    ASSERT_TRUE(AdNetwork::IsRewardedAdReady(kRewarded)) << round;
    AdNetwork::ShowRewardedAd(kRewarded);
    // The handler starts the next load from inside this call. The unit is not ready straight
    // afterwards and becomes ready after a further 0.5 s.
    AdNetwork::SkipRewarded();
    EXPECT_FALSE(AdNetwork::IsRewardedAdReady(kRewarded));
    AdNetwork::Tick(0.5f);
    EXPECT_TRUE(AdNetwork::IsRewardedAdReady(kRewarded)) << round;
  }
}

TEST_F(AdsTest, BannersAndMRecsAreLoggedWhenTheyComeOnScreen) {
  AdNetwork::CreateBanner(kBanner, 0);
  AdNetwork::CreateMRec(kMRec, 3);
  AdNetwork::ShowBanner(kBanner);  // before it has loaded: it comes up with the fill
  EXPECT_FALSE(AdNetwork::IsBannerVisible(kBanner));
  AdNetwork::Tick(0.5f);
  EXPECT_TRUE(AdNetwork::IsBannerVisible(kBanner));
  AdNetwork::ShowBanner(kBanner);  // already up: not counted again
  AdNetwork::ShowMRec(kMRec);
  AdNetwork::HideMRec(kMRec);
  AdNetwork::ShowMRec(kMRec);
  AdNetwork::HideBanner(kBanner);
  EXPECT_FALSE(AdNetwork::IsBannerVisible(kBanner));
  EXPECT_TRUE(AdNetwork::IsMRecVisible(kMRec));
  AdNetwork::ShowMRec("never-created");
  // The banner counts once, when its fill brings it up. The MRec counts twice because it was
  // hidden in between, and the unit that was never created adds nothing.
  EXPECT_EQ(AdNetwork::ShownLog(), (std::vector<std::string>{"banner", "mrec", "mrec"}));
  AdNetwork::ClearShownLog();
  EXPECT_TRUE(AdNetwork::ShownLog().empty());
}

TEST_F(AdsTest, ABannerWithoutFillAsksAgainLater) {
  AdNetwork::Configure(engine::AdsConfig{.fill = 0.0});
  AdNetwork::CreateBanner(kBanner, 0);
  AdNetwork::ShowBanner(kBanner);
  AdNetwork::Tick(0.5f);
  EXPECT_EQ(Take(), Events{"banner.loadfailed " + kBanner + " 204"});
  AdNetwork::Configure(engine::AdsConfig{.fill = 1.0});
  // No new load or show is asked for: the banner retries by itself within these 30 s, and the
  // following 0.5 s covers the latency of that second request.
  AdNetwork::Tick(30.f);
  AdNetwork::Tick(0.5f);
  AdNetwork::Tick(0.f);  // what a handler-time event schedules arrives a frame later
  EXPECT_EQ(Take(), (Events{"banner.loaded " + kBanner, "banner.revenue " + kBanner}));
  EXPECT_EQ(AdNetwork::ShownLog(), std::vector<std::string>{"banner"});
}

TEST_F(AdsTest, FillDrawsRepeatForTheSameSeed) {
  auto run = [&](std::uint32_t seed) {
    // Configuring restarts the draws from the seed, so run(7) can be repeated within one test.
    // Zero latency lets a load settle on a zero tick.
    AdNetwork::Configure(engine::AdsConfig{.fill = 0.5, .latencySeconds = 0.0, .seed = seed});
    std::string outcomes;
    for (int i = 0; i < 200; ++i) {
      AdNetwork::LoadInterstitial(kInter);
      AdNetwork::Tick(0.f);
      outcomes += AdNetwork::IsInterstitialReady(kInter) ? '1' : '0';
      // A filled ad has to be shown and closed before the next pass. Otherwise the unit would stay
      // ready and the next '1' would not be a new draw.
      if (AdNetwork::IsInterstitialReady(kInter)) {
        AdNetwork::ShowInterstitial(kInter);
        AdNetwork::CloseInterstitial();
      }
    }
    return outcomes;
  };
  const std::string a = run(7);
  EXPECT_EQ(a, run(7));
  EXPECT_NE(a, run(8));
  const auto filled = std::count(a.begin(), a.end(), '1');
  // 200 draws at 0.5 should give about 100 fills with a standard deviation near 7, so the limits
  // of 60 and 140 leave ample room.
  EXPECT_GT(filled, 60);
  EXPECT_LT(filled, 140);
}

TEST_F(AdsTest, TheSdkKeyNeverReachesTheLog) {
  // A load, a show of an unknown banner and a tick give the network several occasions to log while
  // it holds the key.
  AdNetwork::LoadRewardedAd(kRewarded);
  AdNetwork::ShowBanner("missing");
  AdNetwork::Tick(1.f);
  for (const auto& line : Debug::TakeBuffered()) EXPECT_EQ(line.text.find("sdk-key-not-for-logs"), std::string::npos);
  EXPECT_TRUE(AdNetwork::HasSdkKey());
}

class AdsConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    AdNetwork::Reset();
    std::string tmpl = (fs::temp_directory_path() / "lastsquad-ads-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer, and the string
    // afterwards holds the real directory name.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    fs::remove_all(dir_);
    AdNetwork::Reset();
  }
  fs::path Write(const std::string& text) {
    const fs::path p = dir_ / "ads.json";
    // Truncating lets the loop over bad files reuse one path without leftovers from a longer
    // earlier text. The temporary stream closes before the path is returned.
    std::ofstream(p, std::ios::trunc) << text;
    return p;
  }
  fs::path dir_;
};

TEST_F(AdsConfigFile, ReadsEverySetting) {
  const fs::path p = Write(R"({"fill":0.25,"latencySeconds":1.5,"videoSeconds":7,"interstitialSeconds":2,
                               "revenue":0.5,"seed":99})");
  // LoadConfig returns an optional error text, so nullopt means success.
  ASSERT_EQ(AdNetwork::LoadConfig(p), std::nullopt);
  const auto& c = AdNetwork::Config();
  EXPECT_EQ(c.fill, 0.25);
  EXPECT_EQ(c.latencySeconds, 1.5);
  EXPECT_EQ(c.videoSeconds, 7.0);
  EXPECT_EQ(c.interstitialSeconds, 2.0);
  EXPECT_EQ(c.revenue, 0.5);
  EXPECT_EQ(c.seed, 99u);
}

TEST_F(AdsConfigFile, RejectsBadFilesAndKeepsTheOldSettings) {
  // Each pair is a file text and a fragment its error must contain. Faults in a setting name the
  // key, as "/fil" for an unknown key or "/seed" for a negative or fractional seed.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"fill":)", "not valid JSON"},
      {R"([1,2])", "expected a JSON object"},
      {R"({"fil":1})", "/fil"},
      {R"({"fill":1.5})", "/fill"},
      {R"({"fill":"1"})", "/fill"},
      {R"({"latencySeconds":-1})", "/latencySeconds"},
      {R"({"videoSeconds":null})", "/videoSeconds"},
      {R"({"seed":-3})", "/seed"},
      {R"({"seed":1.5})", "/seed"},
  };
  for (const auto& [text, part] : cases) {
    // 0.75 is neither the default nor a value in the files, so a partly applied or reset
    // configuration would be noticed.
    AdNetwork::Configure(engine::AdsConfig{.fill = 0.75});
    const auto error = AdNetwork::LoadConfig(Write(text));
    ASSERT_TRUE(error.has_value()) << text;
    EXPECT_NE(error->find(part), std::string::npos) << *error;
    EXPECT_NE(error->find("ads.json"), std::string::npos) << *error;
    EXPECT_EQ(AdNetwork::Config().fill, 0.75) << text;
  }
  EXPECT_TRUE(AdNetwork::LoadConfig(dir_ / "missing.json").has_value());
}

TEST_F(AdsConfigFile, TheShippedConfigLoads) {
  EXPECT_EQ(AdNetwork::LoadConfig(fs::path(LS_SOURCE_DIR) / "content" / "ads.json"), std::nullopt);
}
