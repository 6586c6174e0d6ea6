// The deathmatch controller and its clock: the three ends at their boundaries, the time-out tie,
// a victory paying once, the player's respawn, the bot refills, the mode set-up in and out of a
// match, and real soldier bots sorted into their sides and reported through the death contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/applicationcontroller.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/core/assets.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/killfeed.h"
#include "level/teamdeathmanager.h"
#include "packages/soldier/soldierai.h"
#include "player/playercontroller.h"
#include "services/adscontroller.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

// A bare template with a name and no components, so bots made from it stand where they are put and
// do nothing by themselves. It is marked inactive, so a bot that turns out active was switched on
// by the manager.
std::shared_ptr<engine::Prefab> StandInBot(const std::string& name) {
  auto p = std::make_shared<engine::Prefab>();
  p->ref = "asset:tests/" + name + ".json";
  p->data = {{"name", name}, {"active", false}};
  return p;
}

class TeamDeathTest : public ::testing::Test {
 protected:
  // Mode, time scale, the manager's instance, the last bullet source and the stored cash live
  // outside the test world, so a new world does not reset them. Each test gets them back to a
  // known state here, before build().
  void SetUp() override {
    ApplicationController::modeTypes = GameTypes::Multiplayer;
    engine::Time::timeScale = 1;
    TeamDeathManager::localinstance = nullptr;
    playercontroller::lastBulletSource = nullptr;
    PlayerPrefs::SetInt("Cash", 0);
  }
  // Runs while the world still exists, so the static instance is cleared before its object is
  // destroyed. The time scale needs restoring because a decided match leaves it at 0.
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
    TeamDeathManager::localinstance = nullptr;
  }

  // The object belongs to the current world and the returned reference only points at it, so a
  // point must not be kept across fresh().
  engine::Ref<engine::Transform> Point(const std::string& name, engine::Vector3 at, float yaw = 0) {
    GameObject* go = tw()->CreateGameObject(name);
    go->transform().setPosition(at);
    go->transform().setEulerAngles({0, yaw, 0});
    return engine::Ref<engine::Transform>(&go->transform());
  }
  engine::Ref<engine::Text> Label(const std::string& name) {
    return engine::Ref<engine::Text>(tw()->CreateGameObject(name)->AddComponent<engine::Text>());
  }

  // A match object with its clock, a level controller and HUD that do not run, and a player body
  // whose object stays inactive (only its fields and transform are used).
  TeamDeathManager* build(std::shared_ptr<engine::Prefab> enemy = StandInBot("EnemyBot"),
                          std::shared_ptr<engine::Prefab> friendly = StandInBot("FriendBot")) {
    GameObject* hudGo = tw()->CreateGameObject("HUD");
    hud = hudGo->AddComponent<InGameProperties>();
    hud->setEnabled(false);
    GameObject* playerGo = tw()->CreateGameObject("Player");
    // The object goes inactive before the component is added, so the player component is not added
    // to an active object.
    playerGo->SetActive(false);
    body = playerGo->AddComponent<playercontroller>();
    // 1000 is chosen to differ from the match's own 20, so a test can tell whether the match
    // set-up touched the player's health.
    body->hitpoints = body->maxhitpoints = 1000;
    GameObject* gmGo = tw()->CreateGameObject("GameManager");
    gm = gmGo->AddComponent<GameManager>();
    gm->setEnabled(false);
    gm->playerController = engine::Ref<playercontroller>(body);
    for (int i = 0; i < 3; ++i) gm->reference.emplace_back(tw()->CreateGameObject("Panel" + std::to_string(i)));

    GameObject* go = tw()->CreateGameObject("TeamDeath");
    tdm = go->AddComponent<TeamDeathManager>();
    timer = go->AddComponent<Timer>();
    // Left off on purpose: switching the clock on belongs to the match set-up, and tests check for
    // that after the first frames.
    timer->setEnabled(false);
    tdm->enemyTeam = std::move(enemy);
    tdm->playerTeam = std::move(friendly);
    tdm->player = engine::Ref<engine::Transform>(&playerGo->transform());
    // Both player points share z = -20, so a respawn can be checked by z alone whichever of the
    // two is picked.
    tdm->playerSpawnPoints = {Point("P0", {0, 0, -20}, 90), Point("P1", {4, 0, -20}, 90)};
    // Six points for four enemies, and five for three friends below, leave room for a replacement
    // on a free point. Neighbours are 2 apart, which is more than the 1.5 that ExpectSpreadOut
    // asks for.
    for (int i = 0; i < 6; ++i) tdm->enemyTeamSpawnPoints.push_back(Point("E" + std::to_string(i), {float(i) * 2, 0, 20}, 180));
    for (int i = 0; i < 5; ++i) tdm->playerTeamSpawnPoints.push_back(Point("F" + std::to_string(i), {float(i) * 2, 0, -18}));
    // The order matters: index 0 is the victory panel and index 1 the defeat panel, so a result of
    // 1 or 2 maps to its panel by subtracting one.
    for (const char* n : {"Victory", "Defeat"}) tdm->reference.emplace_back(tw()->CreateGameObject(n));
    for (auto& r : tdm->reference) r->SetActive(false);
    for (int i = 0; i < 3; ++i) {
      tdm->playerStats.push_back(Label("Ours" + std::to_string(i)));
      tdm->enemyStats.push_back(Label("Theirs" + std::to_string(i)));
    }
    // Two labels in each list, one per end panel, in the same victory then defeat order as the
    // panels.
    for (auto* list : {&tdm->matchReward, &tdm->matchBonus, &tdm->totalMatchReward, &tdm->matchDoubleReward})
      for (int i = 0; i < 2; ++i) list->push_back(Label("Figure"));
    tdm->playerMulti = engine::Ref<GameObject>(tw()->CreateGameObject("Dead"));
    tdm->playerMulti->SetActive(false);
    tdm->respawnCountdown = Label("Count");
    GameObject* feedGo = tw()->CreateGameObject("Feed");
    tdm->killFeed = feedGo->AddComponent<KillFeed>();
    for (int i = 0; i < 3; ++i) tdm->killFeed->lines.push_back(Label("FeedLine" + std::to_string(i)));
    // The x values come out as -9, -3, 3 and 9 at z = 0, a row between the enemy points at z = 20
    // and the friendly ones at z = -18.
    for (int i = 0; i < 4; ++i) tdm->contestedPoints.push_back(Point("C" + std::to_string(i), {float(i) * 6 - 9, 0, 0}));
    tdm->controller.emplace_back(tw()->CreateGameObject("CampaignOnly"));
    tdm->tDmEnable.emplace_back(tw()->CreateGameObject("Arena"));
    return tdm;
  }
  // Reports deaths straight to the manager without hurting a bot. The manager takes the reported
  // bot off its list, so the front is a different one next time. When the list is empty a null is
  // reported instead, which lets a run of 30 or more go through with four bots on the field.
  void killEnemies(int n) {
    for (int i = 0; i < n; ++i) tdm->EnemyTeamDead(tdm->enemyTeamList.empty() ? nullptr : tdm->enemyTeamList.front().get());
  }
  // The same for the player's side. These reports raise the count that the player's own death also
  // raises.
  void killFriends(int n) {
    for (int i = 0; i < n; ++i) tdm->PlayerTeamDead(tdm->playerTeamList.empty() ? nullptr : tdm->playerTeamList.front().get());
  }

  // A new world for the next case of a table.
  void fresh() {
    // The old world is destroyed before the new one is made, so the two never exist side by side.
    // The raw pointers below dangle from here until build() fills them again.
    world_.reset();
    world_ = std::make_unique<lstest::TestWorld>();
  }
  // Tests go through this call rather than keep a reference, because fresh() replaces the world
  // behind it.
  lstest::TestWorld& tw() { return *world_; }

  std::unique_ptr<lstest::TestWorld> world_ = std::make_unique<lstest::TestWorld>();
  // These pointers do not own anything: the objects belong to the world and are valid from build()
  // until that world goes.
  TeamDeathManager* tdm = nullptr;
  Timer* timer = nullptr;
  InGameProperties* hud = nullptr;
  GameManager* gm = nullptr;
  playercontroller* body = nullptr;
};

TEST_F(TeamDeathTest, EndsExactlyAtTheirLimits) {
  struct Case {
    int enemyLosses, ownLosses;
    int result;  // 0 running, 1 victory, 2 defeat
  };
  // The two limits differ by one. The 30th enemy loss wins, while 30 own losses still leave the
  // match running and the 31st loses it. The last case puts both sides one short of their limits,
  // and nothing may end.
  const Case cases[] = {{29, 0, 0}, {30, 0, 1}, {0, 30, 0}, {0, 31, 2}, {29, 30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.enemyLosses) + " vs " + std::to_string(c.ownLosses));
    fresh();
    // SetUp runs once per test and not per table row, so the row before would leave its 500 in the
    // cash and its time scale of 0 behind. The static instance must also be cleared before build()
    // makes the next manager.
    PlayerPrefs::SetInt("Cash", 0);
    engine::Time::timeScale = 1;
    TeamDeathManager::localinstance = nullptr;
    build();
    tw().frames(1);
    killEnemies(c.enemyLosses);
    killFriends(c.ownLosses);
    // The result is not read right after the last death, since the end of a match comes after a
    // wait. Four seconds cover it, and in the undecided rows they show that nothing ends late.
    tw().advance(4);
    EXPECT_EQ(tdm->matchResult, c.result);
    EXPECT_EQ(tdm->reference[0]->activeSelf(), c.result == 1);
    EXPECT_EQ(tdm->reference[1]->activeSelf(), c.result == 2);
    // A defeat pays nothing, although its panel is filled with the same 300, 500 and 1000 as the
    // victory panel further down.
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), c.result == 1 ? 500 : 0);
    EXPECT_EQ(engine::Time::timeScale, c.result ? 0.f : 1.f);
    // The enemy side's score never shows more than 30.
    EXPECT_EQ(tdm->enemyStats[0]->text, std::to_string(std::min(c.ownLosses, 30)));
    EXPECT_EQ(tdm->playerStats[2]->text, std::to_string(c.enemyLosses));
    if (c.result) {
      // Result 1 gives panel 0 and result 2 gives panel 1. Result 0 is kept out by the condition
      // above, as it would wrap to a huge index.
      const size_t panel = size_t(c.result - 1);
      EXPECT_EQ(tdm->matchReward[panel]->text, "300");
      EXPECT_EQ(tdm->totalMatchReward[panel]->text, "500");
      EXPECT_EQ(tdm->matchDoubleReward[panel]->text, "1000");
    }
  }
}

TEST_F(TeamDeathTest, TimeOutGoesToTheSideWithMoreKillsAndTiesToThePlayer) {
  struct Case {
    int enemyLosses, ownLosses;
    int result;
  };
  // Every score here stays below the limits of 30 and 31, so the clock is the one thing that can
  // end these matches. A level score, even 0 to 0, counts as a victory and pays 500, and a single
  // kill fewer turns it into a defeat.
  const Case cases[] = {{10, 10, 1}, {9, 10, 2}, {11, 10, 1}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.enemyLosses) + " vs " + std::to_string(c.ownLosses));
    fresh();
    PlayerPrefs::SetInt("Cash", 0);
    engine::Time::timeScale = 1;
    TeamDeathManager::localinstance = nullptr;
    build();
    // Set between build() and the first frame, so the clock starts from 3 seconds.
    timer->totalTime = 3;
    tw().frames(1);
    // build() left the clock disabled, so finding it enabled shows that the manager started it.
    EXPECT_TRUE(timer->enabled());
    killEnemies(c.enemyLosses);
    killFriends(c.ownLosses);
    tw().advance(1.5);
    // Half of the time has gone and both sides have their final score, yet no side may be declared
    // the winner.
    EXPECT_EQ(tdm->matchResult, 0);
    tw().advance(1);
    // At about 2.5 of 3 seconds the clock must still be going. The next four seconds take in both
    // its end and the wait before the result.
    EXPECT_TRUE(timer->timerIsRunning);
    tw().advance(4);
    EXPECT_EQ(tdm->matchResult, c.result);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), c.result == 1 ? 500 : 0);
  }
}

TEST_F(TeamDeathTest, VictoryPaysOnceAndTheVideoPaysItsOwn) {
  build();
  timer->totalTime = 3;
  tw().frames(1);
  // Thirty would do to win. The five extra reports arrive after the match is decided and must
  // neither start a second victory nor raise the score on the label above 30.
  killEnemies(35);      // kills after the 30th keep counting
  tw().advance(2.5);      // the clock runs out during the victory's wait
  killFriends(31);      // and a defeat's count is reached later still
  tw().advance(4);
  EXPECT_EQ(tdm->matchResult, 1);
  // Counts the payments themselves, so a second payment would show even if the cash were
  // overwritten with the same sum.
  EXPECT_EQ(tdm->cashPaid, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
  EXPECT_FALSE(tdm->reference[1]->activeSelf());
  EXPECT_EQ(tdm->playerStats[0]->text, "30");
  // The video's 1000 is added to the 500 already paid, giving 1500, while the panel's total is
  // replaced and reads 1000.
  tdm->DoubleTDM_Reward();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1500);
  EXPECT_EQ(tdm->totalMatchReward[0]->text, "1000");
}

// The end panel's video goes through the ad controller: a watched video pays 1000 once and clears
// the request; a second completion without a new request pays nothing.
TEST_F(TeamDeathTest, TheEndPanelVideoPaysThroughTheAdController) {
  build();
  tw().frames(1);
  // Added after the match has had its first frame, then set as the shared instance by hand so that
  // the reward has a controller to go through.
  AdsController* ads = tw()->CreateGameObject("Ads")->AddComponent<AdsController>();
  AdsController::_instance = engine::Ref<AdsController>(ads);
  ads->gameplay = true;
  tdm->RewardedVideo();
  EXPECT_TRUE(tdm->tdmReward);
  ads->OncompleteRewarded();
  ads->OncompleteRewarded();
  EXPECT_FALSE(tdm->tdmReward);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1000);
  // The match has not ended here, yet the total on the defeat panel reads 1000. Together with the
  // check on index 0 in the test before, this shows that the doubled figure goes to both panels.
  EXPECT_EQ(tdm->totalMatchReward[1]->text, "1000");
  // The world with this object is destroyed after the test, so the static reference is dropped
  // first and the next test does not find it.
  AdsController::_instance = nullptr;
}

TEST_F(TeamDeathTest, PlayerRespawnsTwoSecondsLaterWithDeathmatchHealth) {
  PlayerPrefs::SetInt("Weapon", 2);
  build();
  tw().frames(1);
  // The first frame of a match replaces the 1000 given in build() with 20, for the current and the
  // maximum health alike.
  EXPECT_EQ(body->hitpoints, 20.f);
  EXPECT_EQ(body->maxhitpoints, 20.f);
  body->hitpoints = -3;
  // Moved well away from both spawn points, so that standing at z = -20 later can only come from
  // the respawn.
  tdm->player->setPosition({50, 0, 50});

  hud->isReloadTime = true;  // a death during the reload wait is taken later
  tdm->PlayerDead();
  EXPECT_FALSE(tdm->_isplayerDead);
  // The refused death must leave no trace: if it were counted, the same death would count twice
  // once the reload is over.
  EXPECT_EQ(TeamDeathManager::playerDeathCount, 0);
  hud->isReloadTime = false;

  for (int i = 0; i < 5; ++i) {  // called every frame while down: one death
    tdm->PlayerDead();
    tw().frames(1);
  }
  EXPECT_EQ(TeamDeathManager::playerDeathCount, 1);
  EXPECT_TRUE(tdm->_isplayerDead);
  EXPECT_TRUE(tdm->playerMulti->activeSelf());
  // The player component is off while he is down and has to come back with the respawn.
  EXPECT_FALSE(body->enabled());
  // The count-down on the HUD, and the death in the kill feed (no soldier shot him).
  EXPECT_EQ(tdm->respawnCountdown->text, "RESPAWN IN 2");
  // Five frames have passed since the death, so a little of the two seconds is used up.
  EXPECT_GT(tdm->respawnLeft, 1.8f);
  EXPECT_EQ(tdm->killFeed->lines[0]->text, "YOU down");
  EXPECT_EQ(tdm->killFeed->entries, 1);
  // The label rounds the time left upwards. After 0.9 s plus the five frames just over one second
  // is left and it still reads 2; 0.2 s later less than one is left and it reads 1. It stays at 1
  // until the respawn and does not show 0.
  tw().advance(0.9);
  EXPECT_EQ(tdm->respawnCountdown->text, "RESPAWN IN 2");
  tw().advance(0.2);
  EXPECT_EQ(tdm->respawnCountdown->text, "RESPAWN IN 1");
  tw().advance(0.7);
  EXPECT_TRUE(tdm->_isplayerDead);
  EXPECT_EQ(tdm->respawnCountdown->text, "RESPAWN IN 1");
  // Brings the sum to 2.0 s plus the five frames, just past the wait, where 1.8 s plus the frames
  // was still short of it.
  tw().advance(0.2);
  EXPECT_FALSE(tdm->_isplayerDead);
  EXPECT_EQ(tdm->respawnLeft, 0.f);
  EXPECT_FALSE(tdm->playerMulti->activeSelf());
  EXPECT_TRUE(body->enabled());
  EXPECT_EQ(body->hitpoints, 20.f);
  EXPECT_EQ(tdm->player->position().z, -20.f);  // at a player spawn point
  EXPECT_TRUE(gm->reference[0]->activeSelf());
}

// No two living bots of a side stand on one spawn point.
void ExpectSpreadOut(const std::vector<engine::Ref<engine::Transform>>& side) {
  // Compares each pair once. Bots on neighbouring points are 2 apart and pass; two on the same
  // point are 0 apart and fail. The limit of 1.5 fits the spacing used in build() and has to
  // change with it.
  for (size_t i = 0; i < side.size(); ++i)
    for (size_t j = i + 1; j < side.size(); ++j)
      EXPECT_GT(glm::distance(side[i]->position(), side[j]->position()), 1.5f)
          << side[i]->gameObject().name << " came in on " << side[j]->gameObject().name;
}

TEST_F(TeamDeathTest, BotsAreReplacedOnFreeSpawnPoints) {
  build();
  tw().frames(1);
  // Four enemies face three friends, because the player himself is the fourth on his side.
  ASSERT_EQ(tdm->enemyTeamList.size(), 4u);
  ASSERT_EQ(tdm->playerTeamList.size(), 3u);
  // The template is called EnemyBot, so the manager gives each bot a name of its own: a side
  // colour and a running number starting at 1.
  EXPECT_EQ(tdm->enemyTeamList[0]->gameObject().name, "Red1");
  EXPECT_EQ(tdm->playerTeamList[2]->gameObject().name, "Blue3");
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    killFriends(1);  // 2 left: one arrives at once
    EXPECT_EQ(tdm->playerTeamList.size(), 3u);
    ExpectSpreadOut(tdm->playerTeamList);
    killEnemies(1);
    EXPECT_EQ(tdm->enemyTeamList.size(), 3u);
    // The enemy side, with three left, waits about three seconds for its replacement: nobody yet
    // at 2.9 s, the fourth bot at 3.1 s.
    tw().advance(2.9);
    EXPECT_EQ(tdm->enemyTeamList.size(), 3u);
    tw().advance(0.2);
    EXPECT_EQ(tdm->enemyTeamList.size(), 4u);
    ExpectSpreadOut(tdm->enemyTeamList);
  }
  for (auto& t : tdm->enemyTeamList) EXPECT_TRUE(t->gameObject().activeSelf());
  // Three bots at the start and one replacement in each of 12 rounds make 15, so numbers run on
  // and are not reused after a death.
  EXPECT_EQ(tdm->playerTeamList.back()->gameObject().name, "Blue15");
}

TEST(KillFeedTest, NewestOnTopOldestDropsAndLinesClearAfterTheirTime) {
  lstest::TestWorld tw;
  KillFeed* feed = tw->CreateGameObject("Feed")->AddComponent<KillFeed>();
  std::vector<engine::Text*> lines;
  std::vector<GameObject*> backs;
  for (int i = 0; i < 3; ++i) {
    lines.push_back(tw->CreateGameObject("Line")->AddComponent<engine::Text>());
    feed->lines.emplace_back(lines.back());
    backs.push_back(tw->CreateGameObject("Back"));
    // Backings are matched to lines by index, so both lists have to be filled in the same order.
    feed->backs.emplace_back(backs.back());
  }
  feed->holdSeconds = 5;
  tw.frames(1);
  feed->Push("Blue1", "Red1", KillFeed::Side::Ours);
  tw.advance(2);
  feed->Push("Red2", "YOU", KillFeed::Side::Theirs);
  feed->Push("", "Red3", KillFeed::Side::Nobody);
  feed->Push("YOU", "Red4", KillFeed::Side::Ours);  // the fourth pushes the first out
  EXPECT_EQ(lines[0]->text, "YOU killed Red4");
  EXPECT_EQ(lines[1]->text, "Red3 down");
  EXPECT_EQ(lines[2]->text, "Red2 killed YOU");
  EXPECT_EQ(lines[0]->color, feed->oursColor);
  EXPECT_EQ(lines[1]->color, feed->nobodyColor);
  EXPECT_EQ(lines[2]->color, feed->theirsColor);
  // Counts everything pushed, including the entry that has already dropped off, and not the three
  // lines on show.
  EXPECT_EQ(feed->entries, 4);
  // The three remaining entries were pushed at 2 s and are 4.9 s old now, just under the hold time
  // of 5.
  tw.advance(4.9);
  EXPECT_EQ(lines[2]->text, "Red2 killed YOU");
  feed->Push("Blue2", "Red5", KillFeed::Side::Ours);  // at 6.9 s: the three of 2 s stay up a moment
  // At 7.1 s the older entries are 5.1 s old and go, while the new one is 0.2 s old and stays.
  // Each line therefore has a time of its own, which a new entry does not extend for the others.
  tw.advance(0.2);
  EXPECT_EQ(lines[0]->text, "Blue2 killed Red5");
  EXPECT_EQ(lines[1]->text, "") << "lines older than their time go";
  EXPECT_EQ(lines[2]->text, "");
  EXPECT_TRUE(backs[0]->activeSelf()) << "a shown line has its backing";
  EXPECT_FALSE(backs[1]->activeSelf());
  EXPECT_FALSE(backs[2]->activeSelf());
  tw.advance(5);
  EXPECT_EQ(lines[0]->text, "");
}

TEST_F(TeamDeathTest, OnlyAMatchShowsTheDeathmatchObjects) {
  for (GameTypes mode : {GameTypes::Campaign, GameTypes::Zombie, GameTypes::Sniper, GameTypes::Multiplayer}) {
    SCOPED_TRACE(int(mode));
    fresh();
    TeamDeathManager::localinstance = nullptr;
    // The mode has to be in place before the first frame, when the manager decides between setting
    // up a match and staying out of the way.
    ApplicationController::modeTypes = mode;
    build();
    tw().frames(2);
    const bool match = mode == GameTypes::Multiplayer;
    EXPECT_EQ(tdm->tDmEnable[0]->activeSelf(), match);
    EXPECT_EQ(tdm->controller[0]->activeSelf(), !match);
    EXPECT_EQ(timer->enabled(), match);
    EXPECT_EQ(tdm->enemyTeamList.size(), match ? 4u : 0u);
    EXPECT_EQ(tdm->playerTeamList.size(), match ? 3u : 0u);
    // Outside a match the player keeps the 1000 from build(); the match health must not leak into
    // the other modes.
    EXPECT_EQ(body->hitpoints, match ? 20.f : 1000.f);
  }
}

TEST(TeamDeathTimer, ShowsMinutesAndSeconds) {
  struct Case {
    float t;
    const char* shown;
  };
  // Fractions are cut off and not rounded: 119.99 gives 01:59 rather than 02:00, and 0.5 already
  // shows 00:00 with time still left.
  const Case cases[] = {{125.5f, "02:05"}, {119.99f, "01:59"}, {60, "01:00"}, {59.99f, "00:59"}, {0.5f, "00:00"}};
  for (const Case& c : cases) EXPECT_EQ(Timer::Format(c.t), c.shown) << c.t;
}

// Real soldier bots from the shipped soldier template: each side is set by the template slot that
// made it, no bot ever picks its own side as a target, and a bot's death reaches its side's count.
TEST_F(TeamDeathTest, SoldierBotsFightOnlyTheOtherSide) {
  auto tpl = engine::Assets::Get<engine::Prefab>("asset:prefabs/soldiers/soldier_a.json");
  ASSERT_TRUE(tpl);
  GameObject* floor = tw()->CreateGameObject("Floor");
  floor->isStatic = true;
  // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height of the spawn
  // points.
  floor->transform().setPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {80, 1, 80};
  // Both sides get the same template, so a difference in team between the bots cannot come from
  // the template itself.
  build(tpl, tpl);
  // Close quarters so they see each other at once.
  for (size_t i = 0; i < tdm->enemyTeamSpawnPoints.size(); ++i) tdm->enemyTeamSpawnPoints[i]->setPosition({float(i) * 2, 0, 8});
  // Brings the sides from 38 apart to 16. It has to happen before the first frame, because that is
  // when the bots are placed.
  for (size_t i = 0; i < tdm->playerTeamSpawnPoints.size(); ++i) tdm->playerTeamSpawnPoints[i]->setPosition({float(i) * 2, 0, -8});
  tw().frames(1);
  for (auto& t : tdm->enemyTeamList) EXPECT_EQ(t->gameObject().GetComponent<SoldierAI>()->team, 0);
  for (auto& t : tdm->playerTeamList) EXPECT_EQ(t->gameObject().GetComponent<SoldierAI>()->team, 1);
  // They spread out: each bot of a side makes first for a contested point none of its mates has
  // (four points, three or four bots a side), and every bot roams them all.
  for (auto* list : {&tdm->enemyTeamList, &tdm->playerTeamList}) {
    // Started anew for each side: two mates may not share a first point, but a bot and an enemy
    // may.
    std::vector<int> claimed;
    for (auto& t : *list) {
      auto* ai = t->gameObject().GetComponent<SoldierAI>();
      EXPECT_EQ(ai->roamPoints.size(), 4u);
      ASSERT_GE(ai->roamIndex, 0);
      EXPECT_EQ(std::count(claimed.begin(), claimed.end(), ai->roamIndex), 0) << t->gameObject().name;
      claimed.push_back(ai->roamIndex);
    }
  }

  // Counts the targets seen, so the test cannot pass just because no bot ever aimed at anything.
  int targeted = 0;
  for (int frame = 0; frame < 600; ++frame) {
    tw().frames(1);
    for (auto* list : {&tdm->enemyTeamList, &tdm->playerTeamList})
      for (auto& t : *list) {
        // Bots really fight here, so an entry may have died in the frame that was just run.
        if (!t) continue;
        auto* ai = t->gameObject().GetComponent<SoldierAI>();
        if (!ai || !ai->target) continue;
        ++targeted;
        // A target with a soldier component has to be of the other team. One without it is taken
        // to be the player, whom team 0 alone may fight.
        if (auto* other = ai->target->gameObject().GetComponent<SoldierAI>()) {
          ASSERT_NE(other->team, ai->team) << t->gameObject().name << " aims at its own side";
        } else {
          ASSERT_EQ(ai->team, 0) << "only the enemy side fights the player";
        }
      }
  }
  EXPECT_GT(targeted, 0) << "the bots never saw each other";

  // A bot's death goes to its own side's losses through the soldier death contract.
  const int enemyBefore = TeamDeathManager::enemyDeathCount, ownBefore = TeamDeathManager::playerDeathCount;
  // References are copied out first, because a death takes the bot off the list and front() would
  // then give another one. The third bot is kept alive to serve as the killer below.
  engine::Ref<engine::Transform> enemy = tdm->enemyTeamList.front(), friendly = tdm->playerTeamList.front();
  engine::Ref<engine::Transform> otherEnemy = tdm->enemyTeamList.back();
  // With no source given, the kill is credited to the player and shown in his side's colour. The
  // damage is far more than a bot can take, so this one call kills.
  enemy->gameObject().GetComponent<SoldierAI>()->TakeDamage(10000, nullptr);
  EXPECT_EQ(TeamDeathManager::enemyDeathCount, enemyBefore + 1);
  EXPECT_EQ(TeamDeathManager::playerDeathCount, ownBefore);
  EXPECT_EQ(tdm->killFeed->lines[0]->text, "YOU killed " + enemy->gameObject().name);
  EXPECT_EQ(tdm->killFeed->lines[0]->color, tdm->killFeed->oursColor);
  // Here the source is an enemy's transform, so the feed names that bot as the killer and uses the
  // other side's colour.
  friendly->gameObject().GetComponent<SoldierAI>()->TakeDamage(10000, otherEnemy.get());
  EXPECT_EQ(TeamDeathManager::playerDeathCount, ownBefore + 1);
  EXPECT_EQ(tdm->killFeed->lines[0]->text, otherEnemy->gameObject().name + " killed " + friendly->gameObject().name);
  EXPECT_EQ(tdm->killFeed->lines[0]->color, tdm->killFeed->theirsColor);
  // Looks for the dead bot itself rather than at the list's size, since a replacement may already
  // have filled the gap.
  for (auto& t : tdm->enemyTeamList) EXPECT_NE(t.get(), enemy.get()) << "a dead bot stays on its side's list";
  for (auto& t : tdm->playerTeamList) EXPECT_NE(t.get(), friendly.get()) << "a dead bot stays on its side's list";
}

}  // namespace
