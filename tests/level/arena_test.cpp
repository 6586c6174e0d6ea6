// The deathmatch arena in the campaign scene: a match shows it, sets both sides up and puts the
// player in its base; every respawn point of either side stands on the navigation mesh, clear of
// geometry, and reaches every other; a campaign level keeps the arena hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "level/teamdeathmanager.h"
#include "packages/soldier/soldierai.h"
#include "player/playercontroller.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kCampaignScene = 2;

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
  for (auto* list : {&tdm->playerSpawnPoints, &tdm->playerTeamSpawnPoints, &tdm->enemyTeamSpawnPoints})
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

}  // namespace
