// The ad overlay, the desktop pointer lock gate and the frame-time statistics.
#include <gtest/gtest.h>

#include "engine/ads/ad_network.h"
#include "engine/core/gameobject.h"
#include "engine/platform/ad_overlay.h"
#include "engine/platform/frame_stats.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/pointer_lock.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "tests/support/test_world.h"

using engine::AdFormat;
using engine::AdNetwork;
using engine::AdOverlay;
using engine::ShowingAd;

// ---- overlay texts ----

struct CountdownCase {
  AdFormat format;
  double secondsLeft;
  const char* expected;
};

// Part seconds round up, so 4.2 reads as 5, but with a small tolerance: 4.0000000001 reads as 4,
// where a bare ceil would give 5. Time below zero is shown as 0.
TEST(AdOverlayText, CountdownRoundsUpAndNeverGoesNegative) {
  const CountdownCase cases[] = {
      {AdFormat::Rewarded, 5.0, "Reward in 5 s"},
      {AdFormat::Rewarded, 4.2, "Reward in 5 s"},
      {AdFormat::Rewarded, 4.0000000001, "Reward in 4 s"},
      {AdFormat::Rewarded, 0.01, "Reward in 1 s"},
      {AdFormat::Rewarded, 0.0, "Reward in 0 s"},
      {AdFormat::Rewarded, -0.5, "Reward in 0 s"},
      {AdFormat::Interstitial, 2.5, "Closes in 3 s"},
  };
  for (const auto& c : cases) {
    ShowingAd ad{c.format, "unit", c.secondsLeft};
    EXPECT_EQ(AdOverlay::CountdownText(ad), c.expected) << c.secondsLeft;
  }
  EXPECT_EQ(AdOverlay::TitleText({AdFormat::Rewarded, "u", 1}), "Rewarded video");
  EXPECT_EQ(AdOverlay::TitleText({AdFormat::Interstitial, "u", 1}), "Advertisement");
  EXPECT_EQ(AdOverlay::CloseText({AdFormat::Rewarded, "u", 1}), "Close (no reward)");
}

// ---- overlay in a world ----

class AdOverlayTest : public ::testing::Test {
 protected:
  // The network's state is static, so it is reset before and after each test. Zero latency lets a
  // loaded ad become ready within a frame, and the 3 s and 2 s lengths are the figures the
  // countdown tests expect.
  void SetUp() override {
    AdNetwork::Reset();
    engine::AdsConfig cfg;
    cfg.latencySeconds = 0;
    cfg.videoSeconds = 3;
    cfg.interstitialSeconds = 2;
    AdNetwork::Configure(cfg);
    AdNetwork::SetForceReady(true);
    tw->service<engine::AdNetworkTicker>();
    overlay = &tw->service<AdOverlay>();
    AdNetwork::Rewarded().OnAdReceivedRewardEvent += [this](const std::string&, const engine::AdReward&,
                                                            const engine::AdInfo&) { ++rewards; };
    AdNetwork::Rewarded().OnAdHiddenEvent += [this](const std::string&, const engine::AdInfo&) { ++hidden; };
  }
  void TearDown() override { AdNetwork::Reset(); }

  // Finds a text by the name of its object and returns null when there is none. The overlay's root
  // must exist, so check it first; the root goes away with the ad, so look labels up again instead
  // of keeping the pointer.
  engine::Text* label(const char* name) {
    for (auto* t : overlay->root()->GetComponentsInChildren<engine::Text>())
      if (t->gameObject().name == name) return t;
    return nullptr;
  }
  // Like label(), this needs a live root.
  engine::Button* closeButton() { return overlay->root()->GetComponentInChildren<engine::Button>(); }

  // The first frame lets the load finish before the show call, and the second lets the overlay
  // build its root for the ad now showing.
  void showRewarded() {
    AdNetwork::LoadRewardedAd("r");
    tw.frames(1);
    AdNetwork::ShowRewardedAd("r");
    tw.frames(1);
  }

  lstest::TestWorld tw;
  AdOverlay* overlay = nullptr;
  // These count events of rewarded ads only; the interstitial test keeps its own counter.
  int rewards = 0, hidden = 0;
};

TEST_F(AdOverlayTest, NothingShowsWithoutAnAd) {
  tw.frames(3);
  EXPECT_EQ(overlay->root(), nullptr);
}

TEST_F(AdOverlayTest, RewardedVideoCountsDownThenPaysAndGoes) {
  showRewarded();
  ASSERT_NE(overlay->root(), nullptr);
  ASSERT_NE(label("Countdown"), nullptr);
  EXPECT_EQ(label("Countdown")->text, "Reward in 3 s");
  EXPECT_EQ(label("Title")->text, "Rewarded video");
  // 3 - 1.5 leaves about 1.5 s, which rounds up to 2. The next 2.0 s take the total to 3.5 s, past
  // the end of the video, and the extra frames let the overlay remove itself.
  tw.advance(1.5);
  EXPECT_EQ(label("Countdown")->text, "Reward in 2 s");
  tw.advance(2.0);
  tw.frames(2);
  EXPECT_EQ(overlay->root(), nullptr);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(hidden, 1);
}

TEST_F(AdOverlayTest, CloseButtonSkipsTheRewardedVideo) {
  showRewarded();
  ASSERT_NE(closeButton(), nullptr);
  // Closing early still raises the hidden event but not the reward event, so code that waits for
  // the ad to end must not take hidden as earned.
  EXPECT_TRUE(closeButton()->Press());
  tw.frames(2);
  EXPECT_EQ(overlay->root(), nullptr);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(AdOverlay::Close()) << "nothing left to close";
}

TEST_F(AdOverlayTest, CloseButtonEndsAnInterstitial) {
  int interHidden = 0;
  AdNetwork::Interstitial().OnAdHiddenEvent += [&](const std::string&, const engine::AdInfo&) { ++interHidden; };
  AdNetwork::LoadInterstitial("i");
  tw.frames(1);
  AdNetwork::ShowInterstitial("i");
  tw.frames(1);
  ASSERT_NE(overlay->root(), nullptr);
  EXPECT_EQ(label("Countdown")->text, "Closes in 2 s");
  closeButton()->Press();
  tw.frames(2);
  EXPECT_EQ(overlay->root(), nullptr);
  EXPECT_EQ(interHidden, 1);
}

TEST_F(AdOverlayTest, OverlaySitsAboveGameCanvasesAndBlocksClicks) {
  showRewarded();
  auto* canvas = overlay->root()->GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->sortingOrder, 1000);
  // Stays false when no image is named Backdrop, so a missing backdrop fails the test just as one
  // that lets clicks through does.
  bool backdropBlocks = false;
  for (auto* img : overlay->root()->GetComponentsInChildren<engine::Image>())
    if (img->gameObject().name == "Backdrop") backdropBlocks = img->raycastTarget;
  EXPECT_TRUE(backdropBlocks);
}

// ---- pointer lock gate ----

TEST(PointerLockGate, LocksOnlyAfterAClickAndLetsGoOnEscapeOrFocusLoss) {
  // The argument to locked() and onMousePress() says whether the game wants the lock. The press
  // and release calls return true when the gate keeps the event from the game; both halves of the
  // grabbing click are kept, so the game never sees a release without its press.
  engine::PointerLockGate g;
  EXPECT_FALSE(g.locked(true)) << "no grab before the player clicks into the window";
  EXPECT_TRUE(g.onMousePress(true)) << "the grabbing click is not a shot";
  EXPECT_TRUE(g.onMouseRelease());
  EXPECT_TRUE(g.locked(true));
  EXPECT_FALSE(g.locked(false)) << "the game's own release wins";
  // The game's release above did not disarm the gate: this press is passed on, as it would be for
  // a pointer already grabbed.
  EXPECT_FALSE(g.onMousePress(true)) << "later clicks reach the game";
  EXPECT_FALSE(g.onMouseRelease());
  // Escape disarms the gate, so a new press is needed before locked(true) holds again.
  g.onEscape();
  EXPECT_FALSE(g.locked(true));
  g.onMousePress(true);
  EXPECT_TRUE(g.locked(true));
  g.onFocus(false);
  EXPECT_FALSE(g.locked(true));
  g.onFocus(true);
  EXPECT_FALSE(g.locked(true)) << "coming back to the window needs a click";
}

TEST(PointerLockGate, ClickWhileTheGameWantsAFreeCursorPassesOnAndArms) {
  engine::PointerLockGate g;
  // The press is not consumed, yet it still arms the gate.
  EXPECT_FALSE(g.onMousePress(false)) << "a click on a menu button is the button's";
  EXPECT_TRUE(g.locked(true)) << "the game asking for the lock after that click gets it at once";
}

TEST(PointerLockGate, ModalAdKeepsThePointerFree) {
  engine::PointerLockGate g;
  g.onMousePress(true);
  // Blocking suspends the lock without disarming the gate, which is why unblocking restores it
  // with no further click.
  g.setBlocked(true);
  EXPECT_FALSE(g.locked(true));
  EXPECT_FALSE(g.onMousePress(true)) << "clicks go to the ad's close button";
  g.setBlocked(false);
  EXPECT_TRUE(g.locked(true));
}

// ---- frame statistics ----

TEST(FrameStats, NearestRankPercentiles) {
  // The rank is p / 100 * n rounded up, and at least 1. For ten values, 95 gives 9.5, so rank 10,
  // and 90 gives exactly rank 9; 0 is lifted to rank 1. Input need not be sorted, and an empty
  // list gives 0.
  struct Case {
    std::vector<double> values;
    double p, expected;
  };
  const Case cases[] = {
      {{}, 50, 0},
      {{7}, 95, 7},
      {{5, 1, 4, 2, 3}, 50, 3},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 95, 10},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 90, 9},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 1},
      {{1, 2, 3, 4}, 100, 4},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(engine::FrameStats::Percentile(c.values, c.p), c.expected) << c.p;
}

TEST(FrameStats, CountsFramesAndSplitsTheirTime) {
  lstest::TestWorld tw;
  // The statistics are static, so frames counted by an earlier test would otherwise show up in the
  // total.
  engine::FrameStats::Reset();
  engine::FrameStats::Install(tw.world());
  for (int i = 0; i < 5; ++i) {
    engine::FrameStats::BeginFrame();
    tw.frames(1);
    engine::FrameStats::EndFrame();
  }
  engine::FrameStats::EndFrame();  // an unmatched end adds nothing
  auto s = engine::FrameStats::Summary();
  EXPECT_EQ(s.frames, 5);
  EXPECT_GE(s.p95Ms, s.medianMs);
  EXPECT_GE(s.maxMs, s.p95Ms);
  // The three shares are fractions of one total, so they must add up to 1.
  EXPECT_NEAR(s.logicShare + s.physicsShare + s.renderShare, 1.0, 1e-9);
  EXPECT_GT(s.peakResidentMB, 0);
  EXPECT_GT(s.firstFrameSeconds, 0);
  EXPECT_NE(s.ToString().find("5 frames"), std::string::npos);
  engine::FrameStats::Reset();
  EXPECT_EQ(engine::FrameStats::Summary().frames, 0);
}

// Banners and medium rectangles live under viewsRoot(), apart from the full-screen ad under
// root(). That root exists only while at least one of them is visible: hiding the banner drops one
// label, and hiding the last view removes the root.
TEST_F(AdOverlayTest, VisibleBannersGetLabelledBoxesWhereTheNetworkPutsThem) {
  AdNetwork::SetSdkKey("k");
  AdNetwork::Initialize();
  tw.frames(1);
  AdNetwork::CreateBanner("b", 1);
  AdNetwork::CreateMRec("m", 4);
  tw.frames(1);
  EXPECT_EQ(overlay->viewsRoot(), nullptr);  // created, not shown
  AdNetwork::ShowBanner("b");
  AdNetwork::ShowMRec("m");
  tw.frames(2);
  ASSERT_NE(overlay->viewsRoot(), nullptr);
  std::vector<std::string> labels;
  for (auto* t : overlay->viewsRoot()->GetComponentsInChildren<engine::Text>()) labels.push_back(t->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"AD (banner)", "AD (medium rectangle)"}));
  // Unlike the full-screen backdrop, these boxes must let clicks through to the game.
  for (auto* img : overlay->viewsRoot()->GetComponentsInChildren<engine::Image>()) EXPECT_FALSE(img->raycastTarget);
  AdNetwork::HideBanner("b");
  tw.frames(1);
  labels.clear();
  for (auto* t : overlay->viewsRoot()->GetComponentsInChildren<engine::Text>()) labels.push_back(t->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"AD (medium rectangle)"}));
  AdNetwork::HideMRec("m");
  tw.frames(1);
  EXPECT_EQ(overlay->viewsRoot(), nullptr);
}

TEST(AdOverlayPlace, ScreenPositionsMapToEdgesAndCorners) {
  // Positions 0 and 1 are the middles of two opposite edges, 2 to 5 the corners and 6 the centre.
  // An unknown value such as 99 falls back to the same place as 1.
  struct Case {
    int position;
    float x, y;
  } cases[] = {{0, 0.5f, 1}, {1, 0.5f, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}, {5, 1, 0}, {6, 0.5f, 0.5f}, {99, 0.5f, 0}};
  for (const Case& c : cases) {
    const auto p = AdOverlay::PlaceOf(AdFormat::Banner, c.position);
    EXPECT_EQ(p.anchorX, c.x) << c.position;
    EXPECT_EQ(p.anchorY, c.y) << c.position;
  }
  EXPECT_GT(AdOverlay::PlaceOf(AdFormat::MRec, 4).height, AdOverlay::PlaceOf(AdFormat::Banner, 4).height);
}
