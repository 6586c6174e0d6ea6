// The offer board, the seven-day calendar and the more-games panel in the shipped menu scene, with
// the ad controller on the local ad network (every video ready and watched to the end at once).
#include "engine/ads/ad_network.h"
#include "engine/analytics/analytics.h"
#include "engine/platform/platform_services.h"
#include "frontend/dailyreward.h"
#include "frontend/rewardedmenu.h"
#include "frontend/utm_manager.h"
#include "menu_fixture.h"
#include "services/adscontroller.h"
#include "services/analyticsmanager.h"

namespace fetest {
namespace {

using engine::AdNetwork;
using engine::PlayerPrefs;

// Adds a local ad network with videos always ready and a device clock fixed at 9:00, so that
// payments happen when the test says so and stored times can be compared as exact text.
class OffersTest : public MenuTest {
 protected:
  void SetUp() override {
    // Goes first because the base SetUp resets the device; the clock is set after that.
    MenuTest::SetUp();
    AdNetwork::Reset();
    AdNetwork::SetForceReady(true);
    engine::Device::SetClock(*engine::DateTime::FromCivil(2026, 12, 1, 9, 0, 0));
  }
  void TearDown() override {
    AdNetwork::Reset();
    MenuTest::TearDown();
  }
  // The menu with an ad controller, as after the boot scene.
  void Open() {
    // The controller is created between the scene load and the first frame, so it exists, with its
    // ids filled in, when the menu runs for the first time.
    LoadMenu([this] {
      tw->service<engine::AdNetworkTicker>();
      // This local hides the member of the same name, which is set after the load from
      // AdsController::Instance().
      auto* ads = tw->CreateGameObject("AdsBoot")->AddComponent<AdsController>();
      ads->adIds.RewardedId = "video";
      ads->adIds.interstitialId = "inter";
    });
    tw.advance(1);
    board = RewardedMenu::Instance();
    ads = AdsController::Instance();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(ads, nullptr);
  }
  // Presses an offer button `n` times, each followed by a watched video.
  void Watch(const std::string& button, int n = 1) {
    for (int i = 0; i < n; ++i) {
      Click(button);
      ASSERT_TRUE(AdNetwork::CompleteRewarded()) << button << " video " << i;
    }
  }
  RewardedMenu* board = nullptr;
  AdsController* ads = nullptr;
};

const std::string kOffers = "/Canvas/OffersOverlay/Offers/";

// Runs each card from an empty store up to its threshold. The reward key must be missing one video
// before the threshold and present right at it, and the counter key must move with the first
// video.
TEST_F(OffersTest, EachOfferOpensAtItsThresholdAndCountsOnTheBoard) {
  struct Case {
    std::string card;
    std::string counter;
    int needed;
    std::function<bool()> opened;
    std::string shownAfterOne;  // count label after one video ("" for check marks)
  } cases[] = {
      {"AllWeapons", "WeaponsUnlock", 20, [] { return PlayerPrefs::HasKey("AllWeaponsPurchased"); }, "1 / 20"},
      {"CampaignLevels", "IndustrialLevelsRewarded", 10, [] { return PlayerPrefs::GetInt("UnlockIndustrial") == 60; }, "1 / 10"},
      {"ZombieLevels", "ZombieLevelsRewarded", 10, [] { return PlayerPrefs::HasKey("UnlockAllZombieLevels"); }, "1 / 10"},
      {"SniperLevels", "SniperLevelsRewarded", 10, [] { return PlayerPrefs::HasKey("UnlockAllSniperLevel"); }, "1 / 10"},
      {"RemoveAds", "RemoveAdsRewarded", 25, [] { return PlayerPrefs::HasKey("DoNotShowAds"); }, "1 / 25"},
      {"CatWeapon", "catweaponrewarded", 5, [] { return PlayerPrefs::HasKey("WeaponIsUnlock1"); }, ""},
      {"TankWeapon", "tankweaponrewarded", 5, [] { return PlayerPrefs::HasKey("WeaponIsUnlock4"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    PlayerPrefs::DeleteAll();
    Open();
    // Index 4 opens the offer overlay, and its buttons can be pressed after the next frame.
    menu->CustomEnableReferece(4);
    tw.frames(1);
    Watch(kOffers + c.card);
    EXPECT_EQ(PlayerPrefs::GetInt(c.counter), 1);
    if (!c.shownAfterOne.empty()) EXPECT_EQ(TextOf(kOffers + c.card + "/Count"), c.shownAfterOne);
    else EXPECT_TRUE(Active(kOffers + c.card + "/Checks/Check0"));
    // One video was watched above, so this brings the total to needed - 1: for the threshold 20
    // that is 1 + 18 = 19, and the single video after it is the twentieth.
    Watch(kOffers + c.card, c.needed - 2);
    EXPECT_FALSE(c.opened()) << "after " << c.needed - 1 << " videos";
    Watch(kOffers + c.card);
    EXPECT_TRUE(c.opened()) << "after " << c.needed << " videos";
    // A request flag has to drop once it is paid. One left standing would be paid again by the
    // next video, whatever that video was watched for.
    EXPECT_FALSE(board->isWeaponRewarded || board->isCampaignLevelsRewarded || board->isZombieLevelsRewarded ||
                 board->isSniperLevelsRewarded || board->isRemoveAdsRewarded || board->catWeaponRewarded ||
                 board->tankWeaponRewarded);
    if (c.card == "CatWeapon" || c.card == "TankWeapon") {
      EXPECT_FALSE(Active(kOffers + c.card));  // its button goes away
      // Looks at each check mark's own flag, because its card is hidden by now and Active would
      // report false for all five.
      for (int i = 0; i < 5; ++i) EXPECT_TRUE(Obj(kOffers + c.card + "/Checks/Check" + std::to_string(i))->activeSelf());
    } else {
      EXPECT_FALSE(Obj(kOffers + c.card)->GetComponent<engine::Button>()->interactable);
    }
  }
}

// Six videos for five steps, to cover the wrap: videos 0 to 4 pay steps 0 to 4, and video 5 pays
// step 0 again (5 % 5). Before each video just the step due next can be pressed.
TEST_F(OffersTest, TheCashLadderCyclesThroughItsFiveSteps) {
  Open();
  menu->CustomEnableReferece(4);
  tw.frames(1);
  ASSERT_EQ(board->Rewards.size(), 5u);
  int cash = 0;
  for (int video = 0; video < 6; ++video) {
    const int step = video % 5;
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(board->bg[size_t(i)]->gameObject().GetComponent<engine::Button>()->interactable, i == step)
          << "video " << video << " step " << i;
    Watch("/Canvas/OffersOverlay/Ladder/Step" + std::to_string(step) + "/Watch");
    cash += board->Rewards[size_t(step)];
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash) << "video " << video;
  }
  // No frame runs between the last payment and this check, so paying must refresh the cash label
  // itself.
  EXPECT_EQ(TextOf("/Canvas/Home/Header/Cash"), std::to_string(cash));
}

// The first video already grants the avatars, while weapons, campaign and sniper levels wait for
// the full count of 1 + 29 = 30.
TEST_F(OffersTest, UnlockEverythingOwnsAvatarsAtOnceAndTheRestOnlyAtThirty) {
  Open();
  menu->CustomEnableReferece(4);
  tw.frames(1);
  Watch(kOffers + "UnlockAll");
  for (size_t i = 0; i < Setting::Instance()->avatars.size(); ++i)
    EXPECT_EQ(PlayerPrefs::GetString("AvatarIsUnlock" + std::to_string(i)), "Unlocked") << i;
  EXPECT_FALSE(PlayerPrefs::HasKey("AllWeaponsPurchased"));
  Watch(kOffers + "UnlockAll", 29);
  EXPECT_EQ(TextOf(kOffers + "UnlockAll/Count"), "30 / 30");
  EXPECT_TRUE(PlayerPrefs::HasKey("AllWeaponsPurchased"));
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockIndustrial"), 60);
  EXPECT_TRUE(PlayerPrefs::HasKey("UnlockAllSniperLevel"));
  EXPECT_FALSE(PlayerPrefs::HasKey("UnlockAllZombieLevels"));
  // The finished buttons are hidden in the frame after the payment, not by the payment itself.
  tw.frames(1);
  // Reads the button's own flag, since after the second Open below the offer overlay is closed and
  // Active would be false for any button in it.
  auto shown = [&](const char* b) { return Obj(kOffers + b)->activeSelf(); };
  for (const char* b : {"UnlockAll", "CampaignLevels", "SniperLevels", "ZombieLevels"}) EXPECT_FALSE(shown(b)) << b;
  // On the next menu start the finished offer's buttons stay hidden.
  Open();
  for (const char* b : {"UnlockAll", "CampaignLevels", "SniperLevels", "ZombieLevels"}) EXPECT_FALSE(shown(b)) << b;
  // Guards the loop above against passing for the wrong reason: the weapon card is not among the
  // hidden buttons and must still be there.
  EXPECT_TRUE(shown("AllWeapons"));
}

// A finished video does not know which button asked for it; whoever has a flag raised gets paid.
// Cash, a weapon and an avatar are requested here by flag, one video is shown, and it must settle
// the three of them and clear their flags.
TEST_F(OffersTest, OneVideoPaysEveryMenuRequestRaisedBeforeIt) {
  Open();
  const int avatar = Setting::Instance()->_currentAvatar;
  board->freeReward = true;        // +200 cash
  shop->currentWeapon = 2;  // the assault rifle, bought with cash otherwise
  // Without this precondition the ownership check after the video would prove nothing.
  ASSERT_FALSE(Weapon_Manager::Owned(2));
  shop->getFreeWeapon = true;
  Setting::Instance()->isAvatarSelected = true;
  ads->ShowRewarded();
  ASSERT_TRUE(AdNetwork::CompleteRewarded());
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 200);
  EXPECT_TRUE(Weapon_Manager::Owned(2));
  EXPECT_EQ(PlayerPrefs::GetString("AvatarIsUnlock" + std::to_string(avatar)), "Unlocked");
  EXPECT_FALSE(board->freeReward || shop->getFreeWeapon || Setting::Instance()->isAvatarSelected);
}

TEST_F(OffersTest, ASkippedVideoPaysNoOfferAndOfflineNoRequestIsMade) {
  Open();
  menu->CustomEnableReferece(4);
  tw.frames(1);
  Click(kOffers + "AllWeapons");
  // Raises a second request while the first video has not finished, so a single skip has to drop
  // both flags.
  Click("/Canvas/OffersOverlay/FreeCash");
  ASSERT_TRUE(AdNetwork::SkipRewarded());
  EXPECT_EQ(PlayerPrefs::GetInt("WeaponsUnlock"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 0);
  EXPECT_FALSE(board->isWeaponRewarded || board->freeReward);

  engine::Device::SetReachable(false);
  // Gives the running menu time to notice the lost connection before the press.
  tw.advance(1);
  // The button still accepts the press when offline, as Click demands. The refusal comes
  // afterwards: no flag is raised, no video is shown, and a notice appears that is gone 3.2 s
  // later.
  Click(kOffers + "AllWeapons");
  EXPECT_FALSE(board->isWeaponRewarded);
  EXPECT_TRUE(Active("/Canvas/NoInternet"));
  EXPECT_FALSE(AdNetwork::Showing().has_value());
  tw.advance(3.2);
  EXPECT_FALSE(Active("/Canvas/NoInternet"));
}

// ---------------------------------------------------------------------------------------------------
// The calendar

class DailyTest : public OffersTest {
 protected:
  DailyReward* Daily() { return DailyReward::Instance(); }
  // Moves the device clock by h hours, backwards when h is negative, and then runs the scene so
  // that the calendar sees the new time. The clock jump alone would leave isRewardReady at its old
  // value.
  void Hours(double h) {
    engine::Device::AdvanceHours(h);
    tw.advance(1.2);  // the readiness check runs every second
  }
};

// With no stored time the calendar writes the current one and offers the first day at once, by the
// plain claim button and not the video one. The claim pays 500 cash, marks Claimed0, moves the
// index to 1 and starts the wait.
TEST_F(DailyTest, FirstStartHasDayOneReadyAndStoresTheStartTime) {
  Open();
  ASSERT_NE(Daily(), nullptr);
  EXPECT_TRUE(Daily()->Claimable());
  EXPECT_EQ(PlayerPrefs::GetString("Reward_Claim_Datetime"), "12/1/2026 9:00:00 AM");
  EXPECT_EQ(ActivePanel(), MenuManager::kHome);
  Click("/Canvas/Home/SideButtons/Daily");
  EXPECT_TRUE(Active("/Canvas/DailyReward/Claim"));
  EXPECT_FALSE(Active("/Canvas/DailyReward/ClaimByVideo"));
  Click("/Canvas/DailyReward/Claim");
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
  EXPECT_EQ(PlayerPrefs::GetString("Claimed0"), "true");
  EXPECT_EQ(PlayerPrefs::GetInt("Next_Reward_Index"), 1);
  EXPECT_FALSE(Daily()->Claimable());
}

// Walks up to the limit from below: 22 h leaves 1 h on the display, 22 h 59 min is still refused,
// and one more minute makes 23 h and opens the second day, which pays 3 grenades.
TEST_F(DailyTest, TheNextClaimOpensTwentyThreeHoursAfterThePrevious) {
  Open();
  Daily()->OnClaimButtonClick();
  ASSERT_EQ(PlayerPrefs::GetInt("Cash"), 500);
  Hours(22);
  // Called directly so that the hour label and NotifyTime are up to date for the checks.
  Daily()->checkTime();
  EXPECT_EQ(TextOf("/Canvas/DailyReward/Hrs"), "1");
  EXPECT_EQ(PlayerPrefs::GetInt("NotifyTime"), 1);
  Hours(59.0 / 60);  // 22 h 59
  EXPECT_FALSE(Daily()->Claimable());
  Daily()->OnClaimButtonClick();  // refused
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed1"));
  EXPECT_EQ(PlayerPrefs::GetInt("Grenades"), 0);
  Hours(1.0 / 60);  // 23 h
  EXPECT_TRUE(Daily()->Claimable());
  Daily()->checkTime();
  EXPECT_EQ(TextOf("/Canvas/DailyReward/Hrs"), "24 Hrs");
  Daily()->OnClaimButtonClick();
  EXPECT_EQ(PlayerPrefs::GetInt("Grenades"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("Claimed1"), "true");
}

// Claims seven days in a row, the first at once and the other six after 23 h each. The seventh
// claim must raise Week to 1, put the index back to 0 and remove the per-day keys, since a
// Claimed0 left from the first week would stand for a day not yet claimed in the second.
TEST_F(DailyTest, AfterDaySevenTheSecondWeekStarts) {
  Open();
  for (int day = 0; day < 7; ++day) {
    if (day) Hours(23);
    ASSERT_TRUE(Daily()->Claimable()) << "day " << day;
    Daily()->OnClaimButtonClick();
  }
  EXPECT_EQ(PlayerPrefs::GetString("WeaponIsUnlock3"), "Unlocked");  // the seventh day: the shotgun
  EXPECT_EQ(PlayerPrefs::GetString("0SkinIsUnlock1"), "Unlocked");   // day four: a pistol skin
  EXPECT_EQ(PlayerPrefs::GetInt("XP"), 200);
  EXPECT_EQ(PlayerPrefs::GetInt("Week"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Next_Reward_Index"), 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_FALSE(PlayerPrefs::HasKey("Claimed" + std::to_string(i))) << i;
    EXPECT_FALSE(PlayerPrefs::HasKey("ReadyForClaim" + std::to_string(i))) << i;
  }
  EXPECT_EQ(TextOf("/Canvas/DailyReward/Days/Day0/Name"), "750 CASH");
  EXPECT_FALSE(Daily()->Claimable());  // the wait starts again
  // Only the difference is compared, so the total of the first week does not matter; the first day
  // now pays 750 instead of 500.
  const int cash = PlayerPrefs::GetInt("Cash");
  Hours(23);
  Daily()->OnClaimButtonClick();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash + 750);
}

// A refused press while the clock is back must not store that earlier time. If it did, the wait
// would count from 24 h before the real claim, and the jump of 46 h would open the next day.
// Counted from the real claim, it is -24 + 46 = 22 h, still one short.
TEST_F(DailyTest, AClockSetBackGrantsNothingExtra) {
  Open();
  Daily()->OnClaimButtonClick();  // day 1 at 9:00
  const int cash = PlayerPrefs::GetInt("Cash");
  Hours(-24);  // the clock goes back a day
  EXPECT_FALSE(Daily()->Claimable());
  Daily()->OnClaimButtonClick();
  Hours(24 + 22);  // 22 h after the claim on the true clock
  EXPECT_FALSE(Daily()->Claimable());
  Daily()->OnClaimButtonClick();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash);
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed1"));
  Hours(1);
  Daily()->OnClaimButtonClick();
  Daily()->OnClaimButtonClick();  // the second press finds nothing ready
  EXPECT_EQ(PlayerPrefs::GetInt("Grenades"), 3);
  // Index 2 means exactly two claims went through: the first day and the one that opened at 23 h.
  EXPECT_EQ(PlayerPrefs::GetInt("Next_Reward_Index"), 2);
}

// A video can open the next day before the 23 h are over, here after 2 h. ShowRewarded raises
// dailyRewarded, and the claim pays only while that flag stands; a skipped video clears it without
// paying, a finished one pays and clears it.
TEST_F(DailyTest, ClaimByVideoPaysOnlyAfterAWatchedVideo) {
  Open();
  Daily()->OnClaimButtonClick();
  Hours(2);
  Daily()->ClaimByRewarded();  // no video asked for: nothing
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed1"));
  Daily()->ShowRewarded();
  ASSERT_TRUE(AdNetwork::SkipRewarded());
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed1"));
  EXPECT_FALSE(Daily()->dailyRewarded);
  Daily()->ShowRewarded();
  ASSERT_TRUE(AdNetwork::CompleteRewarded());
  EXPECT_EQ(PlayerPrefs::GetString("Claimed1"), "true");
  EXPECT_EQ(PlayerPrefs::GetInt("Grenades"), 3);
  EXPECT_FALSE(Daily()->dailyRewarded);
}

TEST_F(DailyTest, TheMenuStaysHomeWhenNothingWaits) {
  PlayerPrefs::SetString("Claimed0", "true");
  // One hour before the fixture's clock, so the 23 h wait is still running when the menu starts.
  // Written before Open because the menu picks its first panel at its start.
  PlayerPrefs::SetString("Reward_Claim_Datetime", "12/1/2026 8:00:00 AM");
  PlayerPrefs::SetInt("Next_Reward_Index", 1);
  Open();
  EXPECT_FALSE(Daily()->isRewardReady);
  EXPECT_EQ(ActivePanel(), MenuManager::kHome);
}

// ---------------------------------------------------------------------------------------------------
// More games

class MoreGamesTest : public OffersTest {
 protected:
  UTM_Manager* Utm() { return engine::FindObjectOfType<UTM_Manager>(); }
};

TEST_F(MoreGamesTest, LinksCarryTheTrackingSuffixAndOnlyWebLinksOpen) {
  Open();
  ASSERT_NE(Utm(), nullptr);
  ASSERT_TRUE(Utm()->container);
  // A reference into the component's own data, so the edits below take effect at once; the saved
  // copy undoes them between the parts of the test.
  UTM_Data& data = *Utm()->container;
  const UTM_Data saved = data;
  tw->CreateGameObject("Analytics")->AddComponent<Analyticsmanager>();
  // Drops the events collected so far, so that the one found below comes from the TankRushUTM
  // call.
  engine::Analytics::Take();
  Utm()->TankRushUTM("MoreGames");
  EXPECT_EQ(engine::Device::LastOpenedURL(), data.TankRush + "LastSquad");
  bool sent = false;
  // The event name starts with the argument passed to the call, here MoreGames, followed by the
  // ending for this game.
  for (const auto& e : engine::Analytics::Take()) sent |= e.name == "MoreGames_TRUTM";
  EXPECT_TRUE(sent);

  struct Case {
    std::string link;
    bool ios;
    std::string opened;
  } cases[] = {
      {"https://store.example/sky?ref=", true, "https://store.example/sky?ref="},
      {"https://store.example/sky?ref=", false, "https://store.example/sky?ref=LastSquad"},
      // Anything but http(s), or with blanks, is refused; the store page opens instead.
      {"file:///etc/passwd#", false, StoreLink(PromotedPackage(1))},
      {"https://x.example/a; rm -rf ~ #", false, StoreLink(PromotedPackage(1))},
      {"", false, StoreLink(PromotedPackage(1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    data.SkyRaiders = c.link;
    data.Ios = c.ios;
    Utm()->SkyRaidersUTM("MoreGames");
    EXPECT_EQ(engine::Device::LastOpenedURL(), c.opened);
  }
  data = saved;
  data.RateUS = "javascript:alert(1)";
  Utm()->RateUs();
  // The rating link falls back in the same way, but to the store page of this app rather than to
  // that of a promoted game.
  EXPECT_EQ(engine::Device::LastOpenedURL(), StoreLink(engine::Device::identifier()));
  data = saved;
  menu->CustomEnableReferece(5);
  tw.frames(1);
  Click("/Canvas/MoreGamesOverlay/Share");
  EXPECT_EQ(engine::Device::LastSharedText(), StoreLink(engine::Device::identifier()));
}

// A game entry shows only when the device is online and the data does not hide it; either
// condition alone is enough to remove it. The rating button does not depend on them.
TEST_F(MoreGamesTest, EntriesHideOfflineOrWhenTheDataSaysSo) {
  struct Case {
    bool online, hide, shown;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "online " << c.online << " hide " << c.hide);
    engine::Device::SetReachable(c.online);
    LoadMenu([&] {
      for (auto* u : engine::FindObjectsOfType<UTM_Manager>(true)) {
        // Works on a copy, so the hide flag does not reach the data that the component was loaded
        // with, and swaps it in before the menu's first frame.
        auto data = std::make_shared<UTM_Data>(*u->container);
        data->hideUTM = c.hide;
        u->container = data;
      }
    });
    menu->CustomEnableReferece(5);
    tw.frames(1);
    EXPECT_EQ(Active("/Canvas/MoreGamesOverlay/Games/SkyRaiders"), c.shown);
    EXPECT_EQ(Active("/Canvas/MoreGamesOverlay/Games/CanyonRally"), c.shown);
    EXPECT_TRUE(Active("/Canvas/MoreGamesOverlay/RateUs"));
  }
}

}  // namespace
}  // namespace fetest
