// The ad controller on the local ad network: set-up at boot, the load back-off, what each request
// shows with and without "DoNotShowAds", and the reward dispatch by request flags (a test owner
// stands in for the screens; the menu's own screens are covered with the menu scene).
#include <gtest/gtest.h>

#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/platform/platform_services.h"
#include "engine/util/debug.h"
#include "engine/prefs/player_prefs.h"
#include "services/adscontroller.h"
#include "tests/support/test_world.h"

using engine::AdNetwork;
using engine::PlayerPrefs;

// A screen with a reward flag and its grant, registered the way a level screen registers its own.
class AdsTestScreen : public engine::Behaviour {
 public:
  bool asked = false;
  bool other = false;
  int grants = 0, otherGrants = 0;
  void Grant() { ++grants; }
  void GrantOther() { ++otherGrants; }
  static void Describe(engine::TypeInfo<AdsTestScreen>& t) {
    t.inherit<engine::Behaviour>()
        .field("asked", &AdsTestScreen::asked)
        .field("other", &AdsTestScreen::other)
        .method("Grant", &AdsTestScreen::Grant)
        .method("GrantOther", &AdsTestScreen::GrantOther);
  }
};
LS_COMPONENT(AdsTestScreen);

namespace {

class AdsControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AdNetwork::Reset();
    engine::Device::Reset();
    engine::AdsConfig c;
    c.latencySeconds = 0.5;
    c.fill = 1.0;
    AdNetwork::Configure(c);
    tw->service<engine::AdNetworkTicker>();
    levelRows = AdsController::LevelBranches();
    menuRows = AdsController::MenuBranches();
    AdsController::LevelBranches().push_back({"AdsTestScreen", "asked", "Grant"});
    AdsController::LevelBranches().push_back({"AdsTestScreen", "other", "GrantOther"});
    AdsController::MenuBranches().push_back({"AdsTestScreen", "asked", "Grant"});
  }
  void TearDown() override {
    AdsController::LevelBranches() = levelRows;
    AdsController::MenuBranches() = menuRows;
    AdNetwork::Reset();
    engine::Device::Reset();
  }
  AdsController* Boot() {
    auto* go = tw->CreateGameObject("AdsBoot");
    auto* ads = go->AddComponent<AdsController>();
    ads->adIds.interstitialId = "inter";
    ads->adIds.RewardedId = "video";
    ads->adIds.BannerId = "banner";
    ads->adIds.LargeBannerId = "mrec";
    ads->adIds.SdkKey = "not-for-the-log";
    tw.frames(1);
    tw.advance(1.2);  // set-up after 0.5 s, then the first loads
    return ads;
  }
  AdsTestScreen* Screen() { return tw->CreateGameObject("Screen")->AddComponent<AdsTestScreen>(); }

  lstest::TestWorld tw;
  std::vector<AdsController::RewardBranch> levelRows, menuRows;
};

TEST_F(AdsControllerTest, RetryDelayDoublesUpToAMinute) {
  const std::pair<int, float> cases[] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {7, 64}, {40, 64}};
  for (auto [failures, seconds] : cases) EXPECT_EQ(AdsController::RetryDelay(failures), seconds) << failures;
}

TEST_F(AdsControllerTest, FailedLoadsBackOffAndASuccessResetsTheCount) {
  engine::AdsConfig c = AdNetwork::Config();
  c.fill = 0;
  AdNetwork::Configure(c);
  std::vector<double> failedAt;
  double now = 0;
  AdNetwork::Rewarded().OnAdLoadFailedEvent += [&](const std::string&, const engine::AdErrorInfo&) {
    failedAt.push_back(now);
  };
  auto* go = tw->CreateGameObject("AdsBoot");
  auto* ads = go->AddComponent<AdsController>();
  ads->adIds.RewardedId = "video";
  const double step = 0.05;
  auto run = [&](double seconds) {
    for (double t = 0; t < seconds; t += step) {
      tw.advance(step);
      now += step;
    }
  };
  run(260);
  // Each gap is the back-off plus the half-second load: 2, 4, 8, 16, 32, 64 s.
  ASSERT_GE(failedAt.size(), 7u);
  const double want[] = {2.5, 4.5, 8.5, 16.5, 32.5, 64.5};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(failedAt[i + 1] - failedAt[i], want[i], 0.2) << "gap " << i;
  EXPECT_EQ(ads->RewardedretryAttempt, int(failedAt.size()));

  c.fill = 1;  // the next attempt fills
  AdNetwork::Configure(c);
  run(70);
  EXPECT_EQ(ads->RewardedretryAttempt, 0);
  EXPECT_TRUE(AdNetwork::IsRewardedAdReady("video"));

  // After a success, the first failure waits 2 s again.
  c.fill = 0;
  AdNetwork::Configure(c);
  ASSERT_TRUE(AdNetwork::IsRewardedAdReady("video"));
  ads->ShowRewarded();
  ASSERT_TRUE(AdNetwork::SkipRewarded());  // hidden: the next load starts at once and fails
  failedAt.clear();
  run(4);
  ASSERT_EQ(failedAt.size(), 2u);
  EXPECT_NEAR(failedAt[1] - failedAt[0], 2.5, 0.2);
}

TEST_F(AdsControllerTest, OfflineAtBootNothingIsSetUpAndRequestsDoNothing) {
  engine::Device::SetReachable(false);
  AdsController* ads = Boot();
  engine::Device::SetReachable(true);
  AdsTestScreen* s = Screen();
  s->asked = true;
  ads->ShowRewarded();
  ads->ShowInterstitial();
  ads->ShowBanner();
  tw.advance(2);
  EXPECT_FALSE(AdNetwork::IsInitialized());
  EXPECT_TRUE(AdNetwork::ShownLog().empty());
  EXPECT_EQ(s->grants, 0);
  EXPECT_TRUE(s->asked);  // not shown: the request waits for a later video
}

TEST_F(AdsControllerTest, WhatEachRequestShowsWithAndWithoutDoNotShowAds) {
  for (bool adsOff : {false, true}) {
    SCOPED_TRACE(adsOff ? "DoNotShowAds" : "ads on");
    AdNetwork::Reset();
    AdNetwork::Configure(engine::AdsConfig{});
    PlayerPrefs::DeleteAll();
    if (adsOff) PlayerPrefs::SetString("DoNotShowAds", "Unlocked");
    AdsController::_instance = nullptr;
    for (auto* old : tw->FindObjectsOfType<AdsController>()) engine::Destroy(&old->gameObject());
    tw.frames(1);
    AdsController* ads = Boot();
    ads->ShowBanner();
    ads->ShowLargeBanner();
    EXPECT_EQ(AdNetwork::IsBannerVisible("banner"), !adsOff);
    EXPECT_EQ(AdNetwork::IsMRecVisible("mrec"), !adsOff);
    ads->ShowInterstitial();
    EXPECT_EQ(AdNetwork::Showing().has_value(), !adsOff);
    AdNetwork::CloseInterstitial();
    tw.advance(1);
    ads->ShowRewarded();  // rewarded videos stay available either way
    ASSERT_TRUE(AdNetwork::Showing().has_value());
    EXPECT_EQ(AdNetwork::Showing()->format, engine::AdFormat::Rewarded);
    AdNetwork::CompleteRewarded();
    ads->HideBanner();
    ads->HideLargeBanner();
    EXPECT_FALSE(AdNetwork::IsBannerVisible("banner"));
    EXPECT_FALSE(AdNetwork::IsMRecVisible("mrec"));
  }
}

TEST_F(AdsControllerTest, OneCompletedVideoPaysEveryRaisedFlagOnceAndClearsThem) {
  AdsController* ads = Boot();
  ads->gameplay = true;
  AdsTestScreen* s = Screen();
  s->asked = s->other = true;
  ads->ShowRewarded();
  ASSERT_TRUE(AdNetwork::CompleteRewarded());
  EXPECT_EQ(s->grants, 1);
  EXPECT_EQ(s->otherGrants, 1);
  EXPECT_FALSE(s->asked);
  EXPECT_FALSE(s->other);
  // The next video pays nobody.
  tw.advance(1);
  ads->ShowRewarded();
  ASSERT_TRUE(AdNetwork::CompleteRewarded());
  EXPECT_EQ(s->grants, 1);
  EXPECT_EQ(s->otherGrants, 1);
}

TEST_F(AdsControllerTest, SkippedOrFailedVideosPayNothingAndDropTheRequest) {
  struct Case {
    const char* name;
    bool skip;  // else the video fails to show (an interstitial is up)
  } cases[] = {{"skipped", true}, {"failed to show", false}};
  AdsController* ads = Boot();
  ads->gameplay = true;
  AdsTestScreen* s = Screen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tw.advance(1);
    s->asked = s->other = true;
    if (c.skip) {
      ads->ShowRewarded();
      ASSERT_TRUE(AdNetwork::SkipRewarded());
    } else {
      ads->ShowInterstitial();
      ASSERT_TRUE(AdNetwork::Showing().has_value());
      ads->ShowRewarded();
      tw.frames(2);
      AdNetwork::CloseInterstitial();
    }
    tw.frames(1);
    EXPECT_EQ(s->grants, 0);
    EXPECT_EQ(s->otherGrants, 0);
    EXPECT_FALSE(s->asked);
    EXPECT_FALSE(s->other);
  }
}

TEST_F(AdsControllerTest, InALevelOnlyTheLevelFlagsArePaid) {
  // The test screen has a level row for both flags and a menu row for `asked` only.
  AdsController* ads = Boot();
  AdsTestScreen* s = Screen();
  ads->gameplay = false;
  s->asked = s->other = true;
  ads->ShowRewarded();
  ASSERT_TRUE(AdNetwork::CompleteRewarded());
  EXPECT_EQ(s->grants, 1);
  EXPECT_EQ(s->otherGrants, 0);
  EXPECT_TRUE(s->other);  // a level request left over waits for a video in a level
  ads->gameplay = true;
  tw.advance(1);
  ads->ShowRewarded();
  ASSERT_TRUE(AdNetwork::CompleteRewarded());
  EXPECT_EQ(s->otherGrants, 1);
}

TEST_F(AdsControllerTest, ALaterControllerRemovesItselfAndTheKeyIsNeverLogged) {
  engine::Debug::TakeBuffered();
  AdsController* first = Boot();
  auto* second = tw->CreateGameObject("AdsBoot2")->AddComponent<AdsController>();
  (void)second;
  tw.frames(2);
  EXPECT_EQ(AdsController::Instance(), first);
  EXPECT_EQ(tw->FindObjectsOfType<AdsController>().size(), 1u);
  EXPECT_TRUE(AdNetwork::HasSdkKey());
  for (const auto& line : engine::Debug::TakeBuffered()) EXPECT_EQ(line.text.find("not-for-the-log"), std::string::npos);
}

}  // namespace
