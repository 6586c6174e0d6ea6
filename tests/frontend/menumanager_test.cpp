// The menu: the first panel, the level lists and their unlock keys, the selection keys and the
// hand-over to the level scenes, the way back from the shop per mode, progress bars, and the time
// scale a level may leave behind.
#include "frontend/dailyreward.h"
#include "menu_fixture.h"

namespace fetest {
namespace {

using engine::PlayerPrefs;

// The number appended to this path is the level number that a press stores: Level4 writes
// LevelIndustrial = 4.
const std::string kGrid = "/Canvas/CampaignLevels/Grid/Level";

bool Interactable(engine::GameObject* entry) { return entry->GetComponent<engine::Button>()->interactable; }
// Reads the child's own flag by position, so the tests depend on the child order of a level entry:
// 0 is the highlight, 1 the tick, and 2 is shown on open entries.
bool ChildShown(engine::GameObject* entry, int i) { return entry->transform().GetChild(i)->gameObject().activeSelf(); }

TEST_F(MenuTest, FirstPanelDependsOnTheDailyReward) {
  struct Case {
    bool calendar, ready, claimedDay0;
    int panel;
  } cases[] = {
      {false, false, false, MenuManager::kHome},  // no calendar: the scene's own first panel (home)
      {true, false, true, MenuManager::kHome},    // nothing to claim and day 0 claimed: home
      {true, true, true, MenuManager::kHome},     // a reward waits: the menu leaves the panel as the scene has it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.calendar << c.ready << c.claimedDay0);
    // SetUp runs once per test, not once per case, so keys of the previous case have to be cleared
    // here.
    PlayerPrefs::DeleteAll();
    if (c.claimedDay0) PlayerPrefs::SetString("Claimed0", "true");
    LoadMenu([&] {
      // The scene opens on the mode list here, so the menu's own switch to home shows.
      for (auto& p : engine::FindObjectOfType<MenuManager>(true)->reference) p->SetActive(false);
      engine::FindByPath(tw.world(), "/Canvas/Modes")->SetActive(true);
      if (c.calendar) tw->CreateGameObject("Calendar")->AddComponent<DailyReward>()->isRewardReady = c.ready;
    });
    // The menu changes the panel itself only when a calendar exists, nothing is ready and day 0 is
    // claimed. Of the three cases that is the second; the other two keep the mode list that was
    // switched on before the first frame.
    const bool switched = c.calendar && !c.ready && c.claimedDay0;
    EXPECT_EQ(ActivePanel(), switched ? MenuManager::kHome : MenuManager::kModes);
  }
}

// An entry is open when its index is below the unlock count or when it is the selected one. With
// unlocked 1 and selected 1, entry 0 is open by the count, entry 1 by the selection, and entries 2
// to 59 stay locked.
TEST_F(MenuTest, CampaignEntriesOpenExactlyUpToTheUnlockKeys) {
  struct Case {
    int unlocked, selected;
    std::vector<int> won;  // entries with their tick
  } cases[] = {{0, 0, {}}, {1, 1, {0}}, {5, 5, {0, 1, 2, 3, 4}}, {60, 60, {0, 7, 59}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unlocked " << c.unlocked << " selected " << c.selected);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("UnlockIndustrial", c.unlocked);
    PlayerPrefs::SetInt("SelectedLevelIndustrial", c.selected);
    // The won flags share their prefix with the count key: UnlockIndustrial holds the number of
    // open levels, UnlockIndustrial7 says that entry 7 was won.
    for (int w : c.won) PlayerPrefs::SetInt("UnlockIndustrial" + std::to_string(w), 1);
    LoadMenu();
    ASSERT_EQ(menu->industrialButton.size(), 60u);
    const int highlight = std::min(c.selected, 59);  // every level won: the last entry continues
    for (int i = 0; i < 60; ++i) {
      engine::GameObject* e = menu->industrialButton[size_t(i)].get();
      const bool open = i < c.unlocked || i == highlight;
      EXPECT_EQ(Interactable(e), open) << "entry " << i;
      EXPECT_EQ(ChildShown(e, 2), open) << "entry " << i;
      EXPECT_EQ(ChildShown(e, 0), i == highlight) << "entry " << i;
      // The highlight takes the place of the tick. In the last case entries 0, 7 and 59 are won,
      // but 59 is also the highlighted one, so ticks show on 0 and 7 alone.
      const bool tick = i != highlight && i < c.unlocked &&
                        std::find(c.won.begin(), c.won.end(), i) != c.won.end();
      EXPECT_EQ(ChildShown(e, 1), tick) << "entry " << i;
    }
  }
}

// A selection of 60 is one past the last entry index, 59. Continue has to fall back to the last
// entry and store level 60, rather than point at a level that has no entry.
TEST_F(MenuTest, ContinueAfterEveryCampaignLevelReplaysTheLast) {
  PlayerPrefs::SetInt("UnlockIndustrial", 60);
  PlayerPrefs::SetInt("SelectedLevelIndustrial", 60);
  LoadMenu();
  menu->EnablePanel(MenuManager::kCampaignList);
  Click("/Canvas/CampaignLevels/Continue");
  EXPECT_EQ(PlayerPrefs::GetInt("LevelIndustrial"), 60);
  EXPECT_EQ(ActivePanel(), MenuManager::kShop);
}

// Follows a campaign start through home, mode list, level list, shop and loading panel. The mode,
// level and weapon keys are checked while the active scene is still the menu, which shows that
// they are written before the scene change.
TEST_F(MenuTest, SelectionKeysAreStoredBeforeTheLevelSceneLoads) {
  PlayerPrefs::SetInt("UnlockIndustrial", 5);
  LoadMenu();
  Click("/Canvas/Home/Buttons/Play");
  Click("/Canvas/Modes/Campaign");
  EXPECT_EQ(PlayerPrefs::GetString("Mode"), "Campaign");
  EXPECT_EQ(ActivePanel(), MenuManager::kCampaignList);
  Click(kGrid + "4");
  EXPECT_EQ(PlayerPrefs::GetInt("LevelIndustrial"), 4);
  EXPECT_EQ(ActivePanel(), MenuManager::kShop);
  Click("/Canvas/Shop/NormalList/Equip");
  EXPECT_EQ(PlayerPrefs::GetInt("Weapon"), 0);
  // Weapon 0 is a real choice, and GetInt also gives 0 for a key that was never written, so HasKey
  // is needed to tell the two apart.
  EXPECT_TRUE(PlayerPrefs::HasKey("Weapon"));
  EXPECT_EQ(ActivePanel(), MenuManager::kLoading);
  EXPECT_EQ(Scene(), "Menu");
  // Together with the frame that Click ran, 1.4 s stays short of the 1.5 s limit; the further 0.2
  // s goes past it.
  tw.advance(1.4);
  EXPECT_EQ(Scene(), "Menu");  // the loading panel shows for 1.5 s of real time
  tw.advance(0.2);
  EXPECT_EQ(Scene(), "Campaign");
  EXPECT_EQ(ApplicationController::modeTypes, GameTypes::Campaign);
}

TEST_F(MenuTest, ALockedEntryCannotBePressed) {
  LoadMenu();
  menu->EnablePanel(MenuManager::kCampaignList);
  // Calls the engine's click directly, since the fixture's Click treats a refused press as a test
  // failure.
  EXPECT_FALSE(engine::UI::Click(Obj(kGrid + "2")).ok);
  EXPECT_FALSE(PlayerPrefs::HasKey("LevelIndustrial"));
}

// The menu takes the way back from the stored Mode key, not from modeTypes, which SetUp left at
// Campaign. Campaign and Sniper return to their level lists; TeamDeath and Zombie return to the
// mode list.
TEST_F(MenuTest, BackFromTheShopDependsOnTheMode) {
  struct Case {
    const char* mode;
    int panel;
  } cases[] = {{"Campaign", MenuManager::kCampaignList}, {"TeamDeath", MenuManager::kModes},
               {"Sniper", MenuManager::kSniperList}, {"Zombie", MenuManager::kModes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PlayerPrefs::SetString("Mode", c.mode);
    LoadMenu();
    menu->EnablePanel(MenuManager::kShop);
    Click("/Canvas/Shop/Back");
    EXPECT_EQ(ActivePanel(), c.panel);
  }
}

TEST_F(MenuTest, ZombieModeGoesStraightToTheZombieListOfTheShop) {
  // 0 stands for no stored level, where choosing the mode must write level 1. A stored 7 must
  // survive the same press.
  for (int stored : {0, 7}) {
    SCOPED_TRACE(stored);
    PlayerPrefs::DeleteAll();
    if (stored) PlayerPrefs::SetInt("LevelZombie", stored);
    LoadMenu();
    menu->EnablePanel(MenuManager::kModes);
    Click("/Canvas/Modes/Zombie");
    EXPECT_EQ(ActivePanel(), MenuManager::kShop);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelZombie"), stored ? stored : 1);
    EXPECT_TRUE(Active("/Canvas/Shop/ZombieList"));
    EXPECT_FALSE(Active("/Canvas/Shop/NormalList"));
    EXPECT_EQ(shop->currentWeapon, 5);
    Click("/Canvas/Shop/ZombieList/Play");
    // Long enough to pass the 1.5 s of the loading panel.
    tw.advance(1.6);
    EXPECT_EQ(Scene(), "Zombie");
  }
}

// Unlike the campaign, a sniper level skips the shop: the press on the entry stores the level and
// starts the loading, with no weapon chosen in between.
TEST_F(MenuTest, SniperEntryLoadsTheMissionDirectly) {
  PlayerPrefs::SetInt("UnlockSniperLevel", 3);
  LoadMenu();
  menu->EnablePanel(MenuManager::kModes);
  Click("/Canvas/Modes/Sniper");
  EXPECT_EQ(ActivePanel(), MenuManager::kSniperList);
  Click("/Canvas/SniperLevels/Grid/Level3");
  EXPECT_EQ(PlayerPrefs::GetInt("LevelSniper"), 3);
  tw.advance(1.6);
  EXPECT_EQ(Scene(), "Sniper");
}

// A level's pause stops game time and "Home" loads the menu without starting it again: the
// deathmatch waiting panel counts game time and must still hand over.
TEST_F(MenuTest, TheMenuRunsOnGameTimeAfterAPausedLevelAndTheDeathmatchHandsOver) {
  // Set after SetUp, which had put the scale back to 1, to stand in for the paused level.
  engine::Time::timeScale = 0;
  LoadMenu();
  EXPECT_EQ(engine::Time::timeScale, 1.f);
  menu->EnablePanel(MenuManager::kModes);
  Click("/Canvas/Modes/TeamDeath");
  EXPECT_EQ(ApplicationController::modeTypes, GameTypes::Multiplayer);
  EXPECT_EQ(ActivePanel(), MenuManager::kShop);
  Click("/Canvas/Shop/NormalList/Equip");
  EXPECT_EQ(ActivePanel(), MenuManager::kWaiting);
  // The waiting panel must hand over between 4.8 s and 5.2 s. If the scale had stayed at 0, no
  // game time would pass and the scene would remain the menu.
  tw.advance(4.8);
  EXPECT_EQ(Scene(), "Menu");
  tw.advance(0.4);
  // The deathmatch runs in the same scene as the campaign, so the scene name alone does not tell
  // them apart; modeTypes, checked above as Multiplayer, does.
  EXPECT_EQ(Scene(), "Campaign");
}

// The two bars use different sources. Zombie progress comes from the unlock count, 5 of 50 levels,
// which gives 10% and a fill of 0.1. Sniper progress comes from the numbered won keys, so raising
// the plain UnlockSniperLevel key to 49 leaves it at 10%.
TEST_F(MenuTest, ProgressBarsCountWhatWasWon) {
  PlayerPrefs::SetInt("UnlockZombieLevel", 5);
  for (int i : {0, 1, 2, 3, 4}) PlayerPrefs::SetInt("UnlockSniperLevel" + std::to_string(i), 1);
  PlayerPrefs::SetInt("UnlockSniperLevel", 5);
  LoadMenu();
  EXPECT_EQ(TextOf("/Canvas/Modes/Zombie/ProgressText"), "10%");
  EXPECT_FLOAT_EQ(menu->zombieProgressImg->fillAmount, 0.1f);
  EXPECT_EQ(TextOf("/Canvas/Modes/Sniper/ProgressText"), "10%");
  // Opening every mission does not count as winning them.
  menu->BuyAllSniperLevels();
  EXPECT_EQ(TextOf("/Canvas/Modes/Sniper/ProgressText"), "10%");
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockSniperLevel"), 49);
  for (auto& e : menu->levelsSniper) EXPECT_TRUE(Interactable(e.get()));
}

TEST_F(MenuTest, FreshInstallShowsZeroCashAndEmptyZombieProgress) {
  LoadMenu();
  EXPECT_EQ(TextOf("/Canvas/Home/Header/Cash"), "0");
  EXPECT_EQ(TextOf("/Canvas/Modes/Zombie/ProgressText"), "00%");
  EXPECT_TRUE(Active("/MenuCharacter"));
  menu->EnablePanel(MenuManager::kModes);
  // EnablePanel, called directly, runs no frame as Click does, and the character follows the panel
  // only when the menu gets its next frame.
  tw.frames(1);
  EXPECT_FALSE(Active("/MenuCharacter"));  // the character belongs to the home panel only
  menu->EnablePanel(MenuManager::kHome);
  tw.frames(1);
  EXPECT_TRUE(Active("/MenuCharacter"));
}

// Besides the count, each purchase leaves a marker with the value "Done", and the marker names
// follow no common pattern. The campaign buttons must open in the scene that is already loaded,
// without a new LoadMenu.
TEST_F(MenuTest, OpeningWholeSetsWritesTheirKeys) {
  LoadMenu();
  menu->BuyAllIndustrialLevels();
  menu->BuyAllZombieLevels();
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockIndustrial"), 60);
  EXPECT_EQ(PlayerPrefs::GetString("BuyAllIndustrialLevel"), "Done");
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockZombieLevel"), 50);
  EXPECT_EQ(PlayerPrefs::GetString("UnlockAllZombieLevels"), "Done");
  for (auto& e : menu->industrialButton) EXPECT_TRUE(Interactable(e.get()));
}

// The mode lives in a static variable and in the store. A real restart loses the static one, so
// the test resets it by hand and loads the menu again; Sniper can then only come back from the
// store.
TEST_F(MenuTest, TheChosenModeSurvivesARestart) {
  LoadMenu();
  menu->EnablePanel(MenuManager::kModes);
  Click("/Canvas/Modes/Sniper");
  ApplicationController::modeTypes = GameTypes::Campaign;  // a new process
  LoadMenu();
  EXPECT_EQ(ApplicationController::modeTypes, GameTypes::Sniper);
  EXPECT_TRUE(menu->modeClicked[3]->activeSelf());
  EXPECT_FALSE(menu->modeClicked[0]->activeSelf());
}

}  // namespace
}  // namespace fetest

namespace fetest {
namespace {

// Opening the level grid and leaving it by Back must not write LevelZombie, so 4 is still there.
// Picking an entry writes it: level 6 is the highest one open with an unlock count of 6. Both ways
// lead back to the shop.
TEST_F(MenuTest, TheZombieGridPicksALevelAndBackKeepsTheStoredOne) {
  PlayerPrefs::SetInt("LevelZombie", 4);
  PlayerPrefs::SetInt("UnlockZombieLevel", 6);
  LoadMenu();
  menu->EnablePanel(MenuManager::kModes);
  Click("/Canvas/Modes/Zombie");
  Click("/Canvas/Shop/ZombieList/Levels");
  EXPECT_TRUE(Active("/Canvas/ZombieLevels"));
  Click("/Canvas/ZombieLevels/Back");
  EXPECT_EQ(ActivePanel(), MenuManager::kShop);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelZombie"), 4);
  Click("/Canvas/Shop/ZombieList/Levels");
  Click("/Canvas/ZombieLevels/Grid/Level6");
  EXPECT_EQ(PlayerPrefs::GetInt("LevelZombie"), 6);
  EXPECT_EQ(ActivePanel(), MenuManager::kShop);
  EXPECT_TRUE(Active("/Canvas/Shop/ZombieList"));
}

}  // namespace
}  // namespace fetest
