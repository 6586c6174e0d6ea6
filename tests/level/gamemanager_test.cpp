// The level controller: level start per game type, progress keys, reward cards, rank-up, the victory
// and defeat timings (game time before the end panels, real time after them) and scene hand-over.
#include <gtest/gtest.h>

#include <set>

#include "core/applicationcontroller.h"
#include "engine/analytics/analytics.h"
#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/random.h"
#include "level/gamemanager.h"
#include "level/levelscontroller.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"
#include "player/weaponselector.h"
#include "services/analyticsmanager.h"
#include "tests/support/test_world.h"

using engine::AnalyticsEvent;
using engine::AnalyticsKind;
using engine::GameObject;
using engine::PlayerPrefs;
using engine::Ref;

namespace {

// The position in this list is the panel index that the controller and the tests use: 0 is the
// HUD, 3 victory, 4 defeat, 6 the reward cards, 7 rank-up. Reordering it changes what every
// numeric panel check means.
const char* kPanelNames[9] = {"HUD", "Inventory", "Pause", "Victory", "Defeat", "Objectives", "RewardCards", "RankUp",
                              "Loading"};

// A level scene built in code: the panel list, the end-of-level objects and three reward cards.
class LevelTest : public ::testing::Test {
 protected:
  // Analytics events, the time scale, the rate-us counter and the game type are global state that
  // outlives a test, so each test has to begin by putting them back to known values.
  void SetUp() override {
    engine::Analytics::Take();
    engine::Time::timeScale = 1;
    GameManager::_levelCountStored = 0;
    ApplicationController::modeTypes = GameTypes::Campaign;
    tw->CreateGameObject("Analytics")->AddComponent<Analyticsmanager>();
  }
  // A test may end with time stopped or another game type selected; both are restored so that the
  // next suite in the same binary does not inherit them.
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
  }

  GameObject* make(const std::string& name, GameObject* parent = nullptr) {
    return tw->CreateGameObject(name, parent ? &parent->transform() : nullptr);
  }
  engine::Text* label(const std::string& name, GameObject* parent) {
    return make(name, parent)->AddComponent<engine::Text>();
  }

  // Builds the scene; the controller starts on the next frame.
  GameManager* build() {
    canvas = make("Canvas");
    GameObject* holder = make("GameManager");
    gm = holder->AddComponent<GameManager>();
    // The panels are left as created, with none switched off here, so finding exactly one visible
    // after the first frame shows that the controller's start picked it.
    for (const char* n : kPanelNames) {
      panels.push_back(make(n, canvas));
      gm->reference.push_back(panels.back());
    }
    GameObject* victory = panels[3];
    GameObject* cardsPanel = panels[6];
    gm->nextState = make("Next", victory);
    gm->winEffect = make("WinEffect");
    gm->winEffect->SetActive(false);
    gm->defeatEffect = make("DefeatEffect");
    gm->defeatEffect->SetActive(false);
    gm->rateUsPanel = make("RateUs", canvas);
    gm->levelNumber = label("LevelNumber", panels[0]);
    gm->totalKill = label("TotalKill", panels[0]);
    gm->rankUp = label("RankValue", panels[7]);
    gm->cardsLeft = label("CardsLeft", cardsPanel);
    gm->continueButton = make("Continue", cardsPanel);
    gm->continueButton->SetActive(false);
    // The star and card lists are parallel: entry k of each card list belongs to the same card,
    // and k is also the argument the tests pass to CardRemaining.
    for (int k = 0; k < 3; ++k) {
      GameObject* star = make("Star" + std::to_string(k), victory);
      star->SetActive(false);
      gm->stars.push_back(star);
      GameObject* closed = make("Closed" + std::to_string(k), cardsPanel);
      gm->cardsClosed.push_back(closed);
      GameObject* card = make("Card" + std::to_string(k), cardsPanel);
      card->SetActive(false);
      auto* anim = card->AddComponent<engine::Animator>();
      // A single half-second state is enough to give the animator something to play. It starts
      // disabled, so a later enabled() is proof that the card was opened.
      anim->runtimeAnimatorController = engine::AnimatorController::FromJson(
          engine::json::parse(R"({"defaultState": "Open", "states": [{"name": "Open", "length": 0.5}]})"), "card");
      anim->setEnabled(false);
      card->AddComponent<engine::Button>();
      gm->cardsOpened.push_back(card);
      // The video and done signs are children of a card that is itself still inactive. The tests
      // read activeSelf, which reports an object's own flag whatever its parent's state, so they
      // can check a sign before the card has turned up.
      GameObject* sign = make("Video" + std::to_string(k), card);
      sign->SetActive(false);
      gm->rewardedSign.push_back(sign);
      GameObject* done = make("Done" + std::to_string(k), card);
      done->SetActive(false);
      gm->rewardedDone.push_back(done);
      gm->cardOpenedText.push_back(label("Caption" + std::to_string(k), card));
      gm->cardRewardText.push_back(label("Amount" + std::to_string(k), card));
    }
    // SetUp zeroes the stored counter, so an ordinary start brings it to 1, below this period of
    // 3, and the rate-us prompt stays out of tests that do not ask for it.
    gm->rateUsPanelIndex = 3;
    return gm;
  }

  // Builds and runs the first frame.
  GameManager* start(GameTypes mode) {
    // The game type must be set before the first frame because the controller chooses its level
    // key from it when it starts. Saved keys that a test wants to be read at start have to be
    // written before this call for the same reason.
    ApplicationController::modeTypes = mode;
    build();
    tw.frames(1);
    return gm;
  }

  bool shown(int panel) const { return panels[size_t(panel)]->activeSelf(); }
  // Returns the index of the one active panel, or -1 when none is up. Comparing the result with a
  // panel number therefore checks two things at once: that this panel is shown and that the other
  // eight are hidden.
  int visiblePanel() const {
    int found = -1;
    for (int k = 0; k < 9; ++k)
      if (panels[size_t(k)]->activeSelf()) {
        if (found >= 0) return -2;  // more than one
        found = k;
      }
    return found;
  }
  std::string text(const Ref<engine::Text>& t) const { return t->text; }
  // The level controller's own events (the weapon carrier reports its weapon too).
  std::vector<AnalyticsEvent> events() {
    // Take() also empties the queue, so each call returns what was sent since the previous one.
    // Tests call this without using the result to drop the level-start event before the step they
    // care about. The rfind with position 0 is a "starts with" check.
    std::vector<AnalyticsEvent> out;
    for (auto& e : engine::Analytics::Take())
      if (e.kind != AnalyticsKind::Custom || e.name.rfind("GW", 0) != 0) out.push_back(e);
    return out;
  }

  lstest::TestWorld tw;
  GameObject* canvas = nullptr;
  GameManager* gm = nullptr;
  std::vector<GameObject*> panels;
};

// ---- level start ----------------------------------------------------------------------------------

TEST_F(LevelTest, ZombieLevelKeyAboveFiftyPlaysFiftyAndIsWrittenBack) {
  struct Case {
    int stored, level, keyAfter;
  };
  // Stored 51 and 75 both come back as 50, while 50 and 12 pass through untouched, which fixes the
  // limit as inclusive. A stored 51 does occur in play: winning zombie level 50 writes it, as the
  // scene-flow test further down shows.
  for (Case c : {Case{51, 50, 50}, Case{75, 50, 50}, Case{50, 50, 50}, Case{12, 12, 12}}) {
    lstest::TestWorld world;
    PlayerPrefs::SetInt("LevelZombie", c.stored);
    ApplicationController::modeTypes = GameTypes::Zombie;
    // Only the level label is wired here, so this also requires the start to cope with an empty
    // panel list and no player.
    auto* g = world->CreateGameObject("GameManager")->AddComponent<GameManager>();
    auto* lbl = world->CreateGameObject("LevelNumber")->AddComponent<engine::Text>();
    g->levelNumber = lbl;
    world.frames(1);
    EXPECT_EQ(g->currentLevel, c.level) << c.stored;
    EXPECT_EQ(PlayerPrefs::GetInt("LevelZombie"), c.keyAfter) << c.stored;
    EXPECT_EQ(lbl->text, std::to_string(c.keyAfter));
  }
}

TEST_F(LevelTest, NextLevelButtonHiddenOnTheLastLevelOfEachSet) {
  struct Case {
    GameTypes mode;
    const char* key;
    int level;
    bool hidden;
  };
  // Each set has a row on its hiding level and one just below it. For zombies the match is exact:
  // 40 hides the button, while 39 and 50 both leave it visible.
  const std::vector<Case> cases = {
      {GameTypes::Campaign, "LevelIndustrial", 60, true}, {GameTypes::Campaign, "LevelIndustrial", 59, false},
      {GameTypes::Sniper, "LevelSniper", 50, true},       {GameTypes::Sniper, "LevelSniper", 49, false},
      {GameTypes::Zombie, "LevelZombie", 40, true},       {GameTypes::Zombie, "LevelZombie", 50, false},
      {GameTypes::Zombie, "LevelZombie", 39, false},
  };
  for (const Case& c : cases) {
    lstest::TestWorld world;
    PlayerPrefs::SetInt(c.key, c.level);
    ApplicationController::modeTypes = c.mode;
    auto* g = world->CreateGameObject("GameManager")->AddComponent<GameManager>();
    GameObject* next = world->CreateGameObject("Next");
    g->nextState = next;
    world.frames(1);
    EXPECT_EQ(g->currentLevel, c.level);
    EXPECT_EQ(next->activeSelf(), !c.hidden) << c.key << " " << c.level;
  }
}

TEST_F(LevelTest, StartSetsTimeStarsHudAndKeys) {
  // Time scale 0 and three stars are deliberately the wrong values for a new level. Without them
  // the checks below could pass even if the start wrote nothing.
  engine::Time::timeScale = 0;
  PlayerPrefs::SetInt("Star", 3);
  PlayerPrefs::SetInt("LevelSniper", 7);
  start(GameTypes::Sniper);
  EXPECT_EQ(engine::Time::timeScale, 1.f);
  EXPECT_EQ(PlayerPrefs::GetInt("Star"), 1);
  EXPECT_EQ(PlayerPrefs::GetString("DisplayUTMs"), "Display");
  EXPECT_EQ(visiblePanel(), 0);
  EXPECT_EQ(text(gm->levelNumber), "7");
  // The event name is a prefix that depends on the game type followed by the level number, here
  // the 7 stored in LevelSniper.
  EXPECT_EQ(events(), (std::vector<AnalyticsEvent>{{AnalyticsKind::LevelStart, "VSML7"}}));
}

TEST_F(LevelTest, CampaignStartPlacesThePlayerFromTheLevelRecord) {
  PlayerPrefs::SetInt("LevelIndustrial", 2);
  GameObject* player = make("Player");
  auto* pc = player->AddComponent<playercontroller>();
  auto* look = player->AddComponent<playerrotate>();
  auto* weapons = player->AddComponent<weaponselector>();
  auto* roster = make("Levels")->AddComponent<LevelsController>();
  GameObject* spawn = make("Spawn2");
  spawn->transform().setPosition({4, 0, -9});
  spawn->transform().setEulerAngles({0, 135, 0});
  // Levels count from 1 and records from 0, so level 2 must read levelData[1]. Record 0 keeps its
  // defaults, which makes an off-by-one show up as a wrong position, grenade count and kill total.
  roster->levelData.resize(2);
  roster->levelData[1].playerSpwanPosition = &spawn->transform();
  roster->levelData[1].grenades = 4;
  // The kill target on the HUD is the number of entries in this list, so three enemies must give
  // the label "3".
  roster->levelData[1].enemiesType = {EnemyType::A, EnemyType::B, EnemyType::Boss};
  build();
  // The player has to be assigned between build() and the first frame, since the placement happens
  // during the controller's start.
  gm->playerController = pc;
  tw.frames(1);
  EXPECT_EQ(gm->currentLevel, 2);
  EXPECT_NEAR(glm::distance(player->transform().position(), glm::vec3(4, 0, -9)), 0.f, 1e-4f);
  // The spawn point's yaw has to end up in the look component's own angle, not just in the
  // transform, so it is read from there.
  EXPECT_NEAR(look->rotationX, 135.f, 1e-3f);
  EXPECT_EQ(weapons->grenade, 4);
  EXPECT_EQ(text(gm->totalKill), "3");
  EXPECT_EQ(text(gm->levelNumber), "2");
  EXPECT_EQ(events(), (std::vector<AnalyticsEvent>{{AnalyticsKind::LevelStart, "VIML2"}}));
}

// ---- progress keys ----------------------------------------------------------------------------------

TEST_F(LevelTest, SelectionKeysWrittenOnlyWithinTheirBounds) {
  struct Case {
    GameTypes mode;
    int level;
    const char* selectKey;
    bool selected;
  };
  // The highest level that still writes the selection key is 60 for campaign, 49 for sniper and 39
  // for zombie. The rows at 50 and 40 check the first level past the sniper and zombie bounds.
  const std::vector<Case> cases = {
      {GameTypes::Campaign, 60, "SelectedLevelIndustrial", true}, {GameTypes::Campaign, 5, "SelectedLevelIndustrial", true},
      {GameTypes::Sniper, 49, "SelectedLevelSniper", true},       {GameTypes::Sniper, 50, "SelectedLevelSniper", false},
      {GameTypes::Zombie, 39, "SelectedLevelZombie", true},       {GameTypes::Zombie, 40, "SelectedLevelZombie", false},
      {GameTypes::Zombie, 50, "SelectedLevelZombie", false},
  };
  for (const Case& c : cases) {
    lstest::TestWorld world;
    ApplicationController::modeTypes = c.mode;
    auto* g = world->CreateGameObject("GameManager")->AddComponent<GameManager>();
    world.frames(1);
    // Set after the first frame because the start assigns currentLevel itself and would overwrite
    // an earlier value.
    g->currentLevel = c.level;
    // No level is ever -7, so finding it afterwards proves the key was not written, which a
    // leftover 0 could not show as clearly.
    PlayerPrefs::SetInt(c.selectKey, -7);
    const char* unlockKey = c.mode == GameTypes::Campaign ? "UnlockIndustrial"
                            : c.mode == GameTypes::Sniper ? "UnlockSniperLevel"
                                                          : "UnlockZombieLevel";
    // The unlock count starts exactly one behind the level, so one completion must raise it to the
    // level: 59 becomes 60 in the first row. It is raised even in the rows where the selection key
    // stays untouched.
    PlayerPrefs::SetInt(unlockKey, c.level - 1);
    if (c.mode == GameTypes::Campaign) g->IndustrialLevelsStats();
    else if (c.mode == GameTypes::Sniper) g->SniperStats();
    else g->ZombieStats();
    EXPECT_EQ(PlayerPrefs::GetInt(unlockKey), c.level) << unlockKey << " " << c.level;
    // The field in memory follows the level in every row, including those where the saved key is
    // left alone.
    EXPECT_EQ(g->selectedLevel, c.level);
    EXPECT_EQ(PlayerPrefs::GetInt(c.selectKey), c.selected ? c.level : -7) << c.selectKey << " " << c.level;
  }
}

TEST_F(LevelTest, CompletionRaisesTheUnlockCountOnlyWhenBehindAndFlagsTheLevel) {
  start(GameTypes::Campaign);
  events();
  // Level 5 is finished while 9 are already unlocked. The count stays 9, the per-level flag uses
  // the zero-based number 4, and the selection takes the unlock count, 9, and not the level just
  // played.
  gm->currentLevel = 5;
  PlayerPrefs::SetInt("UnlockIndustrial", 9);
  gm->IndustrialLevelsStats();
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockIndustrial"), 9);  // a replay of an old level opens nothing new
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockIndustrial4"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("SelectedLevelIndustrial"), 9);
  EXPECT_EQ(events(), (std::vector<AnalyticsEvent>{{AnalyticsKind::LevelComplete, "VIML5"}}));

  // The stats methods do not depend on the current game type, so the sniper one can be called in a
  // scene started as campaign. Level 3 with one unlocked gives a count of 2 and sets the flag
  // numbered 3 - 1 = 2.
  gm->currentLevel = 3;
  PlayerPrefs::SetInt("UnlockSniperLevel", 1);
  gm->SniperStats();
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockSniperLevel"), 2);  // one step, not up to the level
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockSniperLevel2"), 1);
}

TEST_F(LevelTest, SkipKeysStopTheirSetEntirely) {
  start(GameTypes::Zombie);
  events();
  gm->currentLevel = 7;
  // With the skip key in place the method must return before it writes a key or sends an event,
  // hence the checks for absent keys and the empty event list.
  PlayerPrefs::SetString("UnlockAllZombieLevels", "Done");
  gm->ZombieStats();
  EXPECT_FALSE(PlayerPrefs::HasKey("UnlockZombieLevel"));
  EXPECT_FALSE(PlayerPrefs::HasKey("SelectedLevelZombie"));
  // For the forest set the presence of the key is what counts; an arbitrary text blocks it just as
  // well.
  PlayerPrefs::SetString("BuyAllForestLevel", "anything");
  gm->ForestLevelsStats();
  EXPECT_FALSE(PlayerPrefs::HasKey("UnlockForest"));
  EXPECT_FALSE(PlayerPrefs::HasKey("SelectedLevelForest"));
  EXPECT_TRUE(events().empty());

  // Removing the key lets the same call through, which shows that the key alone was holding it
  // back. The absent unlock count rises by one step to 1 although the level is 7, and the event
  // carries the level.
  PlayerPrefs::DeleteKey("BuyAllForestLevel");
  gm->ForestLevelsStats();
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockForest"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("SelectedLevelForest"), 1);
  EXPECT_EQ(events(), (std::vector<AnalyticsEvent>{{AnalyticsKind::LevelComplete, "VCML7"}}));
}

// ---- reward cards -------------------------------------------------------------------------------------

class CardTest : public LevelTest {
 protected:
  // Deals the cards with `stars` free ones; returns the shown value of each opened free card.
  void deal(int stars, unsigned seed) {
    // Seeding before the start makes the drawn card values the same in every run, so a failure can
    // be repeated.
    engine::Random::InitState(seed);
    start(GameTypes::Campaign);
    // Must follow start(), which resets the star count to 1; written earlier, the value would be
    // lost and every deal would have one free card.
    PlayerPrefs::SetInt("Star", stars);
    PlayerPrefs::SetInt("Cash", 1000);
    gm->OpenCrates();
  }
  // Earnings relative to the 1000 that deal() puts in the purse. Tests that deal again write 1000
  // back, so that this reads as the pay of one round.
  int cash() const { return PlayerPrefs::GetInt("Cash") - 1000; }
  std::string amount(int k) const { return gm->cardRewardText[size_t(k)]->text; }
};

TEST_F(CardTest, OneStarPaysOneOfTheFirstCardValues) {
  deal(1, 1);
  gm->CardRemaining(1);
  EXPECT_EQ(text(gm->cardsLeft), "0");
  // The free card is spent: every card shows its video sign and the continue button appears.
  EXPECT_TRUE(gm->continueButton->activeSelf());
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(gm->rewardedSign[size_t(k)]->activeSelf());
    EXPECT_FALSE(gm->cardOpenedText[size_t(k)]->gameObject().activeSelf());
  }
  std::set<int> seen;
  // Repeated deals serve to reach all four possible values. The seed is fixed in deal(), so the
  // set collected over the 40 rounds does not vary from run to run.
  for (int round = 0; round < 40; ++round) {
    if (round > 0) {  // deal again on the same panel
      gm->i = 0;
      gm->OpenCrates();
      gm->CardRemaining(1);
    }
    const int paid = cash();
    EXPECT_TRUE(paid == 50 || paid == 100 || paid == 150 || paid == 200) << paid;
    EXPECT_EQ(amount(1), std::to_string(paid));
    // The controller's total covers the current deal only. If it were carried over between deals
    // it would exceed the round's pay from the second round on.
    EXPECT_EQ(gm->totalCash, paid);
    seen.insert(paid);
    // Back to the baseline, or cash() would add this round's pay to the next one's and miss the
    // four allowed values.
    PlayerPrefs::SetInt("Cash", 1000);
  }
  EXPECT_EQ(seen.size(), 4u) << "every first-card value must be reachable";
}

TEST_F(CardTest, TwoStarsPayBothShownValuesOnTheSecondCard) {
  deal(2, 7);
  // Card 2 is opened before card 0 on purpose: the first value table belongs to the first card
  // opened and the second table to the next one, wherever the cards lie on the panel.
  gm->CardRemaining(2);
  EXPECT_EQ(cash(), 0) << "the first of two free cards pays nothing yet";
  EXPECT_FALSE(gm->continueButton->activeSelf());
  EXPECT_EQ(text(gm->cardsLeft), "1");
  gm->CardRemaining(0);
  const int a = std::stoi(amount(2)), b = std::stoi(amount(0));
  EXPECT_EQ(a, gm->integers01[size_t(gm->x)]);
  EXPECT_EQ(b, gm->integers02[size_t(gm->y)]);
  // The whole sum arrives with the last free card. Paying at each card as well would count the
  // first value twice.
  EXPECT_EQ(cash(), a + b);
  EXPECT_TRUE(gm->continueButton->activeSelf());
}

TEST_F(CardTest, ThreeStarsAlwaysPayFiveHundredAndTheThirdShowsTheRest) {
  deal(3, 3);
  for (int round = 0; round < 10; ++round) {
    if (round > 0) {
      gm->i = 0;
      // The purse is reset before the new deal so that the zero check after two cards and the 500
      // after the third both refer to this round.
      PlayerPrefs::SetInt("Cash", 1000);
      gm->OpenCrates();
    }
    gm->CardRemaining(0);
    gm->CardRemaining(1);
    EXPECT_EQ(cash(), 0);
    gm->CardRemaining(2);
    EXPECT_EQ(cash(), 500);
    const int a = std::stoi(amount(0)), b = std::stoi(amount(1)), c = std::stoi(amount(2));
    EXPECT_EQ(a, gm->integers01[size_t(gm->x)]);
    EXPECT_EQ(b, gm->integers02[size_t(gm->y)]);
    // The third value is not drawn but is what remains of 500 after the first two: if those came
    // to 300, the last card would show 200.
    EXPECT_EQ(a + b + c, 500);
    EXPECT_EQ(gm->totalCashLastCard, c);
  }
}

TEST_F(CardTest, OpeningACardPlaysItsAnimatorAndLocksItsButton) {
  deal(1, 5);
  auto* card = gm->cardsOpened[0].get();
  gm->CardRemaining(0);
  EXPECT_TRUE(card->GetComponent<engine::Animator>()->enabled());
  EXPECT_FALSE(card->GetComponent<engine::Button>()->interactable);
  EXPECT_TRUE(gm->rewardedDone[0]->activeSelf());
  // Opening one card must leave its neighbours alone, so the animator of card 1 is still in the
  // disabled state that build() gave it.
  EXPECT_FALSE(gm->cardsOpened[1]->GetComponent<engine::Animator>()->enabled());
}

TEST_F(CardTest, CardsAfterTheFreeOnesCostAVideoThatPaysFromTheVideoTable) {
  std::set<int> seen;
  deal(1, 9);
  // One star means one free card, and it is used up here, so every tap in the loop below falls
  // into the video branch.
  gm->CardRemaining(0);
  const int afterFree = cash();
  int total = afterFree;
  for (int round = 0; round < 30; ++round) {
    // Cleared before each tap so that a true value afterwards can only come from this round's
    // request.
    gm->cardReward = false;
    // Alternates between cards 1 and 2, so a payout written to the previously chosen card would be
    // noticed.
    gm->CardRemaining(round % 2 + 1);
    EXPECT_TRUE(gm->cardReward) << "a tap past the free cards asks for a video";
    EXPECT_EQ(cash(), total) << "asking pays nothing";
    // Stands for the video having been watched. It takes no argument, so the controller has to
    // remember which card asked; the amount check below confirms that it is written on that card.
    gm->CardRewarded();
    const int paid = cash() - total;
    total = cash();
    EXPECT_TRUE(paid == 250 || paid == 350 || paid == 400 || paid == 450 || paid == 500) << paid;
    EXPECT_EQ(amount(round % 2 + 1), std::to_string(paid));
    seen.insert(paid);
  }
  EXPECT_EQ(seen.size(), 5u);
  // This entry point makes the same video request for a given card without going through the
  // free-card count.
  gm->OpenForFree(2);
  EXPECT_EQ(gm->_indexrewarded, 2);
  EXPECT_TRUE(gm->cardReward);
}

TEST_F(CardTest, CardsTurnFaceUpAfterTheirDelayInRealTime) {
  deal(1, 1);
  engine::Time::timeScale = 0;  // the victory panel has stopped game time
  // The two steps bracket the delay: still face down at 1.3 s, face up by 1.6 s. The opened and
  // closed objects of each card must swap together, or both faces would show.
  tw.advance(1.3);
  EXPECT_FALSE(gm->cardsOpened[0]->activeSelf());
  tw.advance(0.3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(gm->cardsOpened[size_t(k)]->activeSelf());
    EXPECT_FALSE(gm->cardsClosed[size_t(k)]->activeSelf());
  }
  EXPECT_EQ(visiblePanel(), 6);
}

TEST_F(CardTest, ABadCardIndexChangesNothing) {
  deal(1, 1);
  // The valid indexes are 0 to 2, so these are the nearest bad values on either side. Neither may
  // pay anything.
  gm->CardRemaining(3);
  gm->CardRemaining(-1);
  EXPECT_EQ(gm->i, 0);
  EXPECT_EQ(cash(), 0);
}

// ---- campaign victory timeline --------------------------------------------------------------------------

TEST_F(LevelTest, OddKillCountGoesStraightToTheVictoryPanel) {
  PlayerPrefs::SetInt("LevelIndustrial", 4);
  // Whether a win raises the rank depends on the parity of the total kill count: 7 is odd, so no
  // rank panel comes in between.
  PlayerPrefs::SetInt("totalKill", 7);
  start(GameTypes::Campaign);
  gm->GameComplete();
  tw.advance(2.05);
  EXPECT_TRUE(gm->winEffect->activeSelf());
  EXPECT_FALSE(shown(0));
  // Time adds up across the calls: 2.05 + 2.5 = 4.55 s, just past the moment the stars light and
  // well before the victory panel.
  tw.advance(2.5);  // stars from 4.3 s
  EXPECT_TRUE(gm->stars[0]->activeSelf());
  EXPECT_FALSE(gm->stars[1]->activeSelf()) << "one star: only the first lights";
  tw.advance(1.5);  // 6 s from GameComplete
  EXPECT_EQ(visiblePanel(), 3);
  EXPECT_FALSE(gm->winEffect->activeSelf());
  // Time stops only when the victory panel opens. The waits before it run on game time, so an
  // earlier stop would freeze the sequence.
  EXPECT_EQ(engine::Time::timeScale, 0.f);
  EXPECT_EQ(PlayerPrefs::GetInt("Rankup"), 0);
}

TEST_F(LevelTest, EvenKillCountRanksUpAndShowsTheRankPanelFirst) {
  PlayerPrefs::SetInt("LevelIndustrial", 4);
  PlayerPrefs::SetInt("totalKill", 8);
  PlayerPrefs::SetInt("Rankup", 5);
  start(GameTypes::Campaign);
  gm->GameComplete();
  // At this point the rank has already gone from 5 to 6 in the saved keys and on the label, about
  // four seconds before its panel appears, so the panel never shows the old number.
  tw.advance(2.05);
  EXPECT_EQ(PlayerPrefs::GetInt("Rankup"), 6);
  EXPECT_EQ(text(gm->rankUp), "6");
  // The rank panel takes the place of the victory panel at the same moment, 6.05 s in, but game
  // time keeps running behind it.
  tw.advance(4.0);
  EXPECT_EQ(visiblePanel(), 7);
  EXPECT_EQ(engine::Time::timeScale, 1.f);
  tw.advance(2.0);
  EXPECT_EQ(visiblePanel(), 7);
  // The rank panel is still up at 8.05 s and gone by 8.65 s, so it holds for somewhat over two
  // seconds before the victory panel opens and stops time.
  tw.advance(0.6);
  EXPECT_EQ(visiblePanel(), 3);
  EXPECT_EQ(engine::Time::timeScale, 0.f);
}

TEST_F(LevelTest, HealthAndAccuracyObjectivesEarnAStarFromHitPoints) {
  struct Case {
    ObjectiveType objective;
    float hitpoints;
    int obj1;
    int stars;
  };
  // The limit is inclusive: 800 hit points meet a target of 800 and give a second star, 799 do
  // not. Accuracy is judged by hit points as well, so 900 against 50 earns the star. The two shot
  // objectives stay at one star even with a target of 0.
  const std::vector<Case> cases = {
      {ObjectiveType::Health, 800, 800, 2},   {ObjectiveType::Health, 799, 800, 1},
      {ObjectiveType::Accuracy, 900, 50, 2},  {ObjectiveType::BodyShot, 1000, 0, 1},
      {ObjectiveType::HeadShot, 1000, 0, 1},
  };
  for (const Case& c : cases) {
    lstest::TestWorld world;
    PlayerPrefs::SetInt("LevelIndustrial", 1);
    ApplicationController::modeTypes = GameTypes::Campaign;
    auto* roster = world->CreateGameObject("Levels")->AddComponent<LevelsController>();
    roster->levelData.resize(1);
    roster->levelData[0].objectives1 = c.objective;
    roster->levelData[0].obj1 = c.obj1;
    auto* pc = world->CreateGameObject("Player")->AddComponent<playercontroller>();
    pc->hitpoints = c.hitpoints;
    auto* g = world->CreateGameObject("GameManager")->AddComponent<GameManager>();
    g->playerController = pc;
    // The start has to run first because it sets the star count to 1, the base to which
    // StarVisuals adds the objective's star.
    world.frames(1);
    g->StarVisuals();
    EXPECT_EQ(PlayerPrefs::GetInt("Star"), c.stars) << int(c.objective) << " " << c.hitpoints;
  }
}

// ---- defeat, pause, scene hand-over -----------------------------------------------------------------------

TEST_F(LevelTest, DefeatPanelAfterTwoSecondsOfRealTime) {
  PlayerPrefs::SetInt("LevelZombie", 12);
  start(GameTypes::Zombie);
  // Drops the level-start event, leaving the defeat event as the only one the final check may
  // find.
  events();
  engine::Time::timeScale = 0;  // the wait must not depend on game time
  gm->GameFail();
  EXPECT_TRUE(gm->defeatEffect->activeSelf());
  // Nothing at 1.9 s and the panel at 2.1 s place the wait at two seconds. The effect is visible
  // from the call itself and goes away when the panel opens.
  tw.advance(1.9);
  EXPECT_FALSE(shown(4));
  tw.advance(0.2);
  EXPECT_EQ(visiblePanel(), 4);
  EXPECT_FALSE(gm->defeatEffect->activeSelf());
  EXPECT_EQ(engine::Time::timeScale, 0.f);
  EXPECT_EQ(events(), (std::vector<AnalyticsEvent>{{AnalyticsKind::Custom, "FVZML12"}}));
}

TEST_F(LevelTest, DeathmatchSendsNothingFromTheLevelController) {
  // The queue is not emptied after this start, so the single check at the end covers the start,
  // the defeat and the victory together.
  start(GameTypes::Multiplayer);
  gm->GameFail();
  tw.advance(2.1);
  gm->GameComplete();
  tw.advance(5);
  EXPECT_TRUE(events().empty());
}

TEST_F(LevelTest, PauseAndResume) {
  start(GameTypes::Sniper);
  gm->Pause();
  EXPECT_EQ(visiblePanel(), 2);
  EXPECT_EQ(engine::Time::timeScale, 0.f);
  gm->Resume();
  EXPECT_EQ(visiblePanel(), 0);
  EXPECT_EQ(engine::Time::timeScale, 1.f);
  gm->Inventory();
  EXPECT_EQ(visiblePanel(), 1);
}

TEST_F(LevelTest, MissionReportClosesTheObjectivesUnlessTheMissionStartedEarly) {
  start(GameTypes::Campaign);
  // Unlike the other panels, this one does not hide what is already up, which is why two panels
  // are checked singly here and visiblePanel() is not used.
  gm->ObjectiveDisplay();
  EXPECT_TRUE(shown(5));
  EXPECT_TRUE(shown(0)) << "the objectives open over the HUD";
  gm->StartCoroutine(gm->MissionReport());
  // With game time stopped, the report can close the panel only if it waits in real time.
  engine::Time::timeScale = 0;
  tw.advance(2.6);
  EXPECT_FALSE(shown(5));

  gm->ObjectiveDisplay();
  gm->StartCoroutine(gm->MissionReport());
  // Starting the mission must both close the panel and cancel the pending report. The next lines
  // tell the two apart by opening the panel again and waiting longer than the 2.6 s in which a
  // live report would have closed it.
  gm->StartMission();
  EXPECT_FALSE(shown(5));
  gm->ObjectiveDisplay();  // shown again by hand: the stopped report must not close it
  tw.advance(3);
  EXPECT_TRUE(shown(5));
}

TEST_F(LevelTest, RateUsCounterWrapsAtItsPeriod) {
  GameManager::_levelCountStored = 0;
  std::vector<int> seen;
  // The counter is static, so it carries over from one world to the next and counts level starts.
  // With a period of 3 it runs 1, 2, 3 and then 0, so a full cycle takes four starts.
  for (int run = 0; run < 6; ++run) {
    lstest::TestWorld world;
    auto* g = world->CreateGameObject("GameManager")->AddComponent<GameManager>();
    g->rateUsPanelIndex = 3;
    world.frames(1);
    seen.push_back(GameManager::_levelCountStored);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1, 2}));
  {
    lstest::TestWorld world;
    // The loop left the counter at 2. With this key present the start must leave it there;
    // otherwise it would become 3.
    PlayerPrefs::SetString("RateUsDone", "x");
    auto* g = world->CreateGameObject("GameManager")->AddComponent<GameManager>();
    g->rateUsPanelIndex = 3;
    world.frames(1);
    EXPECT_EQ(GameManager::_levelCountStored, 2) << "a rated game stops counting";
  }
}

TEST_F(LevelTest, RateUsPanelClosesAfterTheVictoryPanelInRealTime) {
  GameManager::_levelCountStored = 2;
  start(GameTypes::Sniper);  // this start makes the counter 3 == rateUsPanelIndex
  ASSERT_EQ(GameManager::_levelCountStored, 3);
  // Called directly to skip the timeline that leads up to it. Time is stopped from here on, so the
  // prompt can close only by a real-time wait, which ends between 1.0 and 1.2 s.
  gm->VictoryStats();
  EXPECT_EQ(engine::Time::timeScale, 0.f);
  tw.advance(1.0);
  EXPECT_TRUE(gm->rateUsPanel->activeSelf());
  tw.advance(0.2);
  EXPECT_FALSE(gm->rateUsPanel->activeSelf());
}

// Level flows that load scenes need a build table: tiny scene files with a controller in each level.
class SceneFlowTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // The marker is replaced by the scene name below. Level scenes hold nothing but a controller,
    // so every flow here must work with all editor fields empty.
    const char* level = R"({"name": "%s", "objects": [{"name": "GameManager", "components": [{"type": "GameManager"}]}]})";
    auto file = [&](const std::string& name, bool withController) {
      std::string body = withController ? level : R"({"name": "%s", "objects": [{"name": "Root"}]})";
      body.replace(body.find("%s"), 2, name);
      return tw.write(name + ".json", body).string();
    };
    // The numbers are the build indexes that the controller loads by: 1 is the menu, 2 to 4 the
    // level scenes. Boot and Menu have no controller, so none starts there and touches the level
    // keys.
    tw->SetBuildTable({{0, "Boot", file("Boot", false)},
                       {1, "Menu", file("Menu", false)},
                       {2, "Campaign", file("Campaign", true)},
                       {3, "Zombie", file("Zombie", true)},
                       {4, "Sniper", file("Sniper", true)}});
  }
  // The pointer is fetched again after the first frame because a scene load replaces the
  // controller, and one kept from the previous scene would dangle.
  void load(int index) {
    tw->LoadSceneNow(index);
    tw.frames(1);
    gm = GameManager::Instance();
  }
};

TEST_F(SceneFlowTest, RestartReloadsTheActiveSceneByNameAfterRealTime) {
  ApplicationController::modeTypes = GameTypes::Sniper;
  load(4);
  ASSERT_NE(gm, nullptr);
  // A Ref turns false once its object is destroyed. The scene name is the same before and after a
  // restart, so this is what shows that a reload took place.
  Ref<GameManager> before(gm);
  engine::Time::timeScale = 0;  // restarting from the defeat panel
  gm->Restart();
  tw.advance(1.4);
  EXPECT_TRUE(before);
  tw.advance(0.2);
  EXPECT_FALSE(before) << "the scene must have been loaded again";
  EXPECT_EQ(tw->activeScene().name, "Sniper");
  EXPECT_NE(GameManager::Instance(), nullptr);
}

TEST_F(SceneFlowTest, ZombieVictoryOnTheLastLevelReturnsToTheMenu) {
  ApplicationController::modeTypes = GameTypes::Zombie;
  PlayerPrefs::SetInt("LevelZombie", 50);
  load(3);
  events();
  gm->GameComplete();
  // The next level is saved at once, before any of the waits, so progress does not depend on the
  // end sequence finishing.
  EXPECT_EQ(PlayerPrefs::GetInt("LevelZombie"), 51);
  EXPECT_EQ(events(), (std::vector<AnalyticsEvent>{{AnalyticsKind::LevelComplete, "VZML50"}}));
  // The waits of the end sequence add up to 6 s, and 0.2 s is left over for the load itself.
  tw.advance(1.5 + 3 + 1.5 + 0.2);
  EXPECT_EQ(tw->activeScene().buildIndex, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelZombie"), 51) << "the way back to the menu writes nothing";
}

TEST_F(SceneFlowTest, ZombieVictoryLoadsTheNextZombieLevel) {
  ApplicationController::modeTypes = GameTypes::Zombie;
  PlayerPrefs::SetInt("LevelZombie", 12);
  load(3);
  gm->GameComplete();
  tw.advance(1.5 + 3 + 1.5 + 0.2);
  EXPECT_EQ(tw->activeScene().buildIndex, 3);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelZombie"), 13);
  // The new scene's controller reads the 13 from the saved key; no value is handed over in memory.
  EXPECT_EQ(GameManager::Instance()->currentLevel, 13);
}

TEST_F(SceneFlowTest, NextAndHomeLoadTheirScenes) {
  struct Case {
    GameTypes mode;
    const char* key;
    int scene;
  };
  for (Case c : {Case{GameTypes::Campaign, "LevelIndustrial", 2}, Case{GameTypes::Sniper, "LevelSniper", 4}}) {
    ApplicationController::modeTypes = c.mode;
    PlayerPrefs::SetInt(c.key, 8);
    load(c.scene);
    // Next() raises the key from 8 to 9 immediately, while the scene follows only after a delay
    // that the 1.6 s below covers.
    gm->Next();
    EXPECT_EQ(PlayerPrefs::GetInt(c.key), 9);
    tw.advance(1.6);
    EXPECT_EQ(tw->activeScene().buildIndex, c.scene);
    EXPECT_EQ(GameManager::Instance()->currentLevel, 9);
  }
  // Home() needs no wait, so one frame is enough for the menu to be active. The instance is
  // fetched anew because the loop's last load replaced the controller held in the fixture.
  GameManager::Instance()->Home();
  tw.frames(1);
  EXPECT_EQ(tw->activeScene().buildIndex, 1);
}

}  // namespace
