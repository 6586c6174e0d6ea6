// The deathmatch arena in the campaign scene: a match shows it, sets both sides up and puts the
// player in its base; every respawn point of either side and every contested point stands on the
// navigation mesh, clear of geometry, and reaches every other; a campaign level keeps the arena
// hidden; a whole match with the player standing still is fought out by the bots and ended by
// its rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/applicationcontroller.h"
#include "engine/analytics/analytics.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "level/gamemanager.h"
#include "level/killfeed.h"
#include "level/teamdeathmanager.h"
#include "packages/indicator/offscreenindicator.h"
#include "packages/soldier/soldierai.h"
#include "player/playercontroller.h"
#include "services/analyticsmanager.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kCampaignScene = 2;
// The campaign's pieces of the HUD a match hides: level number, enemy count, the kill counters.
const char* const kCampaignOnly[] = {"/Canvas/HUD/LevelNumber", "/Canvas/HUD/TotalKill", "/LevelHud/Play/Kills",
                                     "/LevelHud/Play/HeadShots", "/LevelHud/Play/BodyShots", "/LevelHud/Play/Cash"};

class Arena : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::timeScale = 1;
    TeamDeathManager::localinstance = nullptr;
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    tw->service<engine::NavigationService>();
  }
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
    TeamDeathManager::localinstance = nullptr;
  }
  void load(GameTypes mode) {
    ApplicationController::modeTypes = mode;
    engine::PlayerPrefs::SetInt("LevelIndustrial", 1);
    tw->LoadSceneNow(kCampaignScene);
    tw.frames(2);
  }
  bool active(const char* path) {
    engine::GameObject* go = engine::FindByPath(tw.world(), path);
    return go && go->activeInHierarchy();
  }
  lstest::TestWorld tw;
};

bool StandsClear(const engine::Vector3& feet) {
  for (engine::Collider* c : engine::Physics::OverlapBox(feet + engine::Vector3(0, 1.0f, 0), {0.35f, 0.75f, 0.35f})) {
    if (c->isTrigger || c->transform().root()->gameObject().CompareTag("Player")) continue;
    // A bot standing on its own spawn is not geometry.
    if (c->transform().root()->gameObject().GetComponent<SoldierAI>()) continue;
    return false;
  }
  return true;
}

TEST_F(Arena, ACampaignLevelKeepsItHidden) {
  load(GameTypes::Campaign);
  TeamDeathManager* tdm = TeamDeathManager::Instance();
  ASSERT_NE(tdm, nullptr);
  EXPECT_FALSE(active("/Arena/Map"));
  EXPECT_FALSE(active("/Arena/MatchHud"));
  for (const char* campaignOnly : kCampaignOnly) EXPECT_TRUE(active(campaignOnly)) << campaignOnly;
  EXPECT_TRUE(tdm->enemyTeamList.empty());
  EXPECT_TRUE(tdm->playerTeamList.empty());
  ASSERT_NE(engine::FindByPath(tw.world(), "/Arena"), nullptr);
  EXPECT_FALSE(engine::FindByPath(tw.world(), "/Arena")->GetComponent<Timer>()->enabled());
}

TEST_F(Arena, AMatchShowsItAndEverySpawnIsOnTheMeshClearAndReachable) {
  load(GameTypes::Multiplayer);
  TeamDeathManager* tdm = TeamDeathManager::Instance();
  ASSERT_NE(tdm, nullptr);
  EXPECT_TRUE(active("/Arena/Map"));
  EXPECT_TRUE(active("/Arena/MatchHud"));
  EXPECT_FALSE(active("/Canvas/Objectives"));
  for (const char* campaignOnly : kCampaignOnly) EXPECT_FALSE(active(campaignOnly)) << campaignOnly;
  EXPECT_EQ(tdm->enemyTeamList.size(), 4u);
  EXPECT_EQ(tdm->playerTeamList.size(), 3u);
  for (auto& t : tdm->enemyTeamList) EXPECT_EQ(t->gameObject().GetComponent<SoldierAI>()->team, 0);
  for (auto& t : tdm->playerTeamList) EXPECT_EQ(t->gameObject().GetComponent<SoldierAI>()->team, 1);
  ASSERT_TRUE(tdm->player);
  EXPECT_EQ(tdm->player->gameObject().GetComponent<playercontroller>()->hitpoints, 20.f);
  bool atSpawn = false;
  for (auto& p : tdm->playerSpawnPoints)
    atSpawn |= glm::distance(p->position(), tdm->player->position()) < 0.5f;
  EXPECT_TRUE(atSpawn) << "the player starts at one of its base's spawn points";

  engine::NavMesh* mesh = tw->service<engine::NavigationService>().navMesh();
  ASSERT_NE(mesh, nullptr);
  std::vector<std::pair<std::string, engine::Vector3>> points;
  ASSERT_GE(tdm->contestedPoints.size(), 3u);
  for (auto* list : {&tdm->playerSpawnPoints, &tdm->playerTeamSpawnPoints, &tdm->enemyTeamSpawnPoints,
                     &tdm->contestedPoints})
    for (auto& p : *list) {
      ASSERT_TRUE(p);
      points.emplace_back(p->gameObject().name, p->position());
    }
  ASSERT_GE(tdm->enemyTeamSpawnPoints.size(), 4u);
  ASSERT_GE(tdm->playerTeamSpawnPoints.size(), 3u);
  ASSERT_GE(tdm->playerSpawnPoints.size(), 1u);
  engine::NavMeshHit from;
  ASSERT_TRUE(mesh->SamplePosition(points.front().second, from, 0.6f));
  for (const auto& [name, at] : points) {
    engine::NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition(at, hit, 0.6f)) << name << ": off the mesh";
    EXPECT_LT(glm::distance(glm::vec2(hit.position.x, hit.position.z), glm::vec2(at.x, at.z)), 0.3f) << name;
    engine::NavMeshPath path;
    mesh->CalculatePath(from.position, hit.position, path);
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete) << name << ": not reachable from the player's base";
    EXPECT_TRUE(StandsClear(at)) << name << ": inside geometry";
  }
}

// Which of the three lanes a point of the arena lies in (0 west, 1 middle, 2 east).
int Lane(const engine::Vector3& at, float centreX) {
  const float x = at.x - centreX;
  return x < -10 ? 0 : x > 10 ? 2 : 1;
}

// A whole match: the bots fight on their own while the player stands still and never fires. It
// is checked all along (nobody aims at their own side, both sides go down all three lanes, each
// death reaches the kill feed) and at the end, which must be one of the three rules with its
// score, cash key and events.
TEST_F(Arena, AWholeMatchIsFoughtOutByTheBotsAndEndsByItsRules) {
  engine::PlayerPrefs::SetInt("Cash", 0);
  engine::PlayerPrefs::SetInt("AutoShoot", 0);
  tw->CreateGameObject("Analytics")->AddComponent<Analyticsmanager>();
  tw.frames(1);
  engine::Analytics::Take();
  load(GameTypes::Multiplayer);
  TeamDeathManager* tdm = TeamDeathManager::Instance();
  ASSERT_NE(tdm, nullptr);
  ASSERT_TRUE(tdm->killFeed);
  Timer* clock = engine::FindByPath(tw.world(), "/Arena")->GetComponent<Timer>();
  clock->totalTime = 150;
  const float centreX = engine::FindByPath(tw.world(), "/Arena/Map/Ground")->transform().position().x;
  const engine::Vector3 playerAt = tdm->player->position();

  bool lanes[2][3] = {};
  int feedBefore = tdm->killFeed->entries;
  int feedMissing = 0;
  for (int step = 0; step < 60 * 5 * 40 && tdm->matchResult == 0; ++step) {  // at most 200 s
    tw.frames(1);
    if (step % 12) continue;
    for (SoldierAI* s : tw->FindObjectsOfType<SoldierAI>()) {
      if (s->dead) continue;
      lanes[s->team][Lane(s->transform().position(), centreX)] = true;
      if (!s->target) continue;
      if (auto* other = s->target->gameObject().GetComponent<SoldierAI>())
        ASSERT_NE(other->team, s->team) << s->gameObject().name << " aims at its own side";
      else
        ASSERT_EQ(s->team, 0) << s->gameObject().name << ": only the enemy side fights the player";
    }
    const int deaths = TeamDeathManager::enemyDeathCount + TeamDeathManager::playerDeathCount;
    feedMissing = deaths - (tdm->killFeed->entries - feedBefore);
    ASSERT_EQ(feedMissing, 0) << "a death the kill feed did not show";
  }
  ASSERT_NE(tdm->matchResult, 0) << "the clock should have ended it";
  tw.advance(4);  // the end routine's wait

  const int ours = TeamDeathManager::enemyDeathCount, theirs = TeamDeathManager::playerDeathCount;
  SCOPED_TRACE(std::to_string(ours) + " vs " + std::to_string(theirs));
  EXPECT_GT(ours, 0) << "the player's side never scored";
  EXPECT_GT(theirs, 0) << "the enemy side never scored";
  for (int team = 0; team < 2; ++team)
    for (int lane = 0; lane < 3; ++lane) EXPECT_TRUE(lanes[team][lane]) << "team " << team << " never used lane " << lane;
  int expected;
  if (ours >= TeamDeathManager::kVictoryKills) expected = 1;
  else if (theirs >= TeamDeathManager::kDefeatLosses) expected = 2;
  else expected = ours < theirs ? 2 : 1;
  EXPECT_EQ(tdm->matchResult, expected);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Cash"), expected == 1 ? 500 : 0);
  EXPECT_EQ(engine::Time::timeScale, 0.f);
  EXPECT_TRUE(active(expected == 1 ? "/Canvas/Victory" : "/Canvas/Defeat"));
  EXPECT_EQ(engine::FindByPath(tw.world(), "/Arena/MatchHud/Ours")->GetComponent<engine::Text>()->text,
            std::to_string(std::min(ours, 30)));
  std::vector<std::string> custom;
  for (const auto& e : engine::Analytics::Take())
    if (e.kind == engine::AnalyticsKind::Custom && e.name.rfind("T", 0) == 0) custom.push_back(e.name);
  std::vector<std::string> want{"TDMStart"};
  if (clock->timerIsRunning && ours < 30 && theirs < 31) want.push_back(expected == 1 ? "TimerVictory" : "TimerDefeat");
  want.push_back(expected == 1 ? "TDMVictory" : "TDMFail");
  EXPECT_EQ(custom, want);
  // The player never moved of his own accord: he is where he started or at a spawn point.
  bool home = glm::distance(tdm->player->position(), playerAt) < 0.5f;
  for (auto& p : tdm->playerSpawnPoints) home |= glm::distance(p->position(), tdm->player->position()) < 0.5f;
  EXPECT_TRUE(home);
}

// Every bot carries an off-screen arrow in its side's colour; the level controller's pause turns
// every arrow of both sides off and its resume on again, and the end of the match turns them off.
TEST_F(Arena, BotArrowsFollowThePauseAndTheEnd) {
  load(GameTypes::Multiplayer);
  TeamDeathManager* tdm = TeamDeathManager::Instance();
  GameManager* gm = GameManager::Instance();
  ASSERT_TRUE(tdm && gm);
  auto arrows = [&](bool on) {
    int n = 0;
    for (auto* list : {&tdm->enemyTeamList, &tdm->playerTeamList})
      for (auto& t : *list) {
        auto* ind = t->gameObject().GetComponentInChildren<OffScreenIndicator>(true);
        EXPECT_NE(ind, nullptr) << t->gameObject().name;
        if (!ind) continue;
        ++n;
        EXPECT_EQ(ind->enabled(), on) << t->gameObject().name;
      }
    EXPECT_EQ(n, 7);
  };
  arrows(true);
  const engine::Color red = tdm->enemyTeamList[0]->gameObject().GetComponent<OffScreenIndicator>()->color;
  const engine::Color blue = tdm->playerTeamList[0]->gameObject().GetComponent<OffScreenIndicator>()->color;
  EXPECT_GT(red.r, red.b);
  EXPECT_GT(blue.b, blue.r);
  gm->Pause();
  arrows(false);
  gm->Resume();
  arrows(true);
  TeamDeathManager::enemyDeathCount = 29;
  tdm->enemyTeamList[0]->gameObject().GetComponent<SoldierAI>()->Die();
  tw.advance(4);
  ASSERT_EQ(tdm->matchResult, 1);
  arrows(false);
}

}  // namespace
