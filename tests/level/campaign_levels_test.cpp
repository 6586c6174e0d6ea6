// The shipped campaign: every one of the 60 levels loads headless, its table entry is sound (types,
// waves, a boss every tenth level, both objectives), and every post and spawn stands on the
// navigation mesh, is reachable from the player's start and is not inside geometry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/levelscontroller.h"
#include "packages/hitbox.h"
#include "packages/soldier/soldierai.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kCampaignScene = 2;

class CampaignLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    tw->service<engine::NavigationService>();  // bakes when the scene has loaded
  }
  void TearDown() override { engine::Time::timeScale = 1; }
  void load(int level) {
    engine::PlayerPrefs::SetInt("LevelIndustrial", level);
    engine::Debug::TakeBuffered();
    tw->LoadSceneNow(kCampaignScene);
    tw.frames(2);
  }
  std::string errors() {
    std::string s;
    for (auto& l : engine::Debug::TakeBuffered())
      if (l.level == engine::LogLevel::Error) s += l.text + "\n";
    return s;
  }
  lstest::TestWorld tw;
};

// Free of solid geometry where a soldier of 1.8 m stands (triggers such as ladders, and the player
// standing on its own spawn, do not count).
bool StandsClear(const engine::Vector3& feet) {
  for (engine::Collider* c : engine::Physics::OverlapBox(feet + engine::Vector3(0, 1.0f, 0), {0.35f, 0.75f, 0.35f})) {
    if (c->isTrigger || c->transform().root()->gameObject().CompareTag("Player")) continue;
    return false;
  }
  return true;
}

TEST_F(CampaignLevels, TheTableHoldsSixtySoundLevels) {
  load(1);
  LevelsController* lc = LevelsController::Instance();
  ASSERT_NE(lc, nullptr);
  ASSERT_EQ(lc->levelData.size(), 60u);
  ASSERT_EQ(lc->enemyPrefab.size(), 5u);
  for (auto& p : lc->enemyPrefab) EXPECT_TRUE(p);
  int previous = 0;
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const Enemy& r = lc->levelData[size_t(n - 1)];
    const int count = int(r.enemiesType.size());
    EXPECT_GE(count, previous) << "the soldier count never drops";
    previous = count;
    EXPECT_EQ(int(r.enemiesPosition.size()), count);
    EXPECT_GE(r.enemiesWave, 1);
    EXPECT_LE(r.enemiesWave, count);
    EXPECT_TRUE(r.playerSpwanPosition);
    EXPECT_GE(r.grenades, 0);
    EXPECT_TRUE(r.objectives1 == ObjectiveType::Health || r.objectives1 == ObjectiveType::Accuracy);
    EXPECT_TRUE(r.objectives2 == ObjectiveType::HeadShot || r.objectives2 == ObjectiveType::BodyShot);
    EXPECT_GE(r.obj2, 1);
    if (r.objectives2 == ObjectiveType::BodyShot) {
      EXPECT_LE(r.obj2, count) << "a star nobody can earn";
    }
    EXPECT_GT(r.obj1, 0);
    EXPECT_LE(r.obj1, 100);
    const bool boss = n % 10 == 0;
    EXPECT_EQ(r.isBoss, boss);
    for (int i = 0; i < count; ++i) {
      const bool isBossType = r.enemiesType[size_t(i)] == EnemyType::Boss;
      EXPECT_EQ(isBossType, boss && i == count - 1) << "soldier " << i;
    }
    if (boss) {
      EXPECT_LT(r.enemiesWave, count) << "the boss comes after its warning";
    }
    std::set<engine::Transform*> posts;
    for (auto& p : r.enemiesPosition) posts.insert(p.get());
    EXPECT_EQ(int(posts.size()), count) << "two soldiers share a post";
  }
  EXPECT_LE(lc->levelData[0].enemiesType.size(), 2u);
  EXPECT_EQ(lc->levelData[59].enemiesType.size(), 12u);
}

TEST_F(CampaignLevels, EveryPostIsOnTheMeshReachableAndClear) {
  load(1);
  LevelsController* lc = LevelsController::Instance();
  ASSERT_NE(lc, nullptr);
  engine::NavMesh* mesh = tw->service<engine::NavigationService>().navMesh();
  ASSERT_NE(mesh, nullptr) << "the yard bakes a navigation mesh: "
                           << tw->service<engine::NavigationService>().lastBakeError();
  int checked = 0;
  for (int n = 1; n <= int(lc->levelData.size()); ++n) {
    const Enemy& r = lc->levelData[size_t(n - 1)];
    ASSERT_TRUE(r.playerSpwanPosition) << "level " << n;
    const engine::Vector3 start = r.playerSpwanPosition->position();
    engine::NavMeshHit from;
    ASSERT_TRUE(mesh->SamplePosition(start, from, 0.6f)) << "level " << n << ": spawn off the mesh";
    EXPECT_TRUE(StandsClear(start)) << "level " << n << ": spawn inside geometry";
    for (size_t i = 0; i < r.enemiesPosition.size(); ++i) {
      const engine::Transform* post = r.enemiesPosition[i].get();
      ASSERT_NE(post, nullptr) << "level " << n << " soldier " << i;
      const std::string where = "level " + std::to_string(n) + " post " + post->gameObject().name;
      const engine::Vector3 at = post->position();
      engine::NavMeshHit hit;
      ASSERT_TRUE(mesh->SamplePosition(at, hit, 0.6f)) << where << ": off the mesh";
      EXPECT_LT(glm::distance(glm::vec2(hit.position.x, hit.position.z), glm::vec2(at.x, at.z)), 0.3f) << where;
      EXPECT_LT(std::abs(hit.position.y - at.y), 0.5f) << where;
      engine::NavMeshPath path;
      mesh->CalculatePath(from.position, hit.position, path);
      EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete) << where << ": not reachable from the start";
      EXPECT_TRUE(StandsClear(at)) << where << ": inside geometry";
      ++checked;
    }
  }
  EXPECT_GT(checked, 300);
}

// Every level starts: the soldiers are spawned at their posts, inactive, and the first wave comes.
TEST_F(CampaignLevels, EveryLevelLoadsAndBringsInItsFirstWave) {
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    load(n);
    EXPECT_EQ(errors(), "");
    LevelsController* lc = LevelsController::Instance();
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->currentLevel, n - 1);
    Enemy& r = lc->levelData[size_t(n - 1)];
    ASSERT_EQ(r.totalEnemies.size(), r.enemiesType.size());
    for (auto& t : r.totalEnemies) EXPECT_FALSE(t->gameObject().activeSelf());
    tw.advance(2.1);
    int active = 0;
    for (auto& t : r.totalEnemies) active += t->gameObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(active, r.enemiesWave);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->playerController);
    EXPECT_LT(glm::distance(gm->playerController->transform().position(), r.playerSpwanPosition->position()), 0.5f);
  }
}

}  // namespace

namespace {

// Level 1 end to end with the real soldier: a head shot that kills it counts the head hit and the
// kill, pays both, empties the roster and wins the level three seconds later.
TEST_F(CampaignLevels, LevelOneWonByAHeadShotOnItsSoldier) {
  engine::PlayerPrefs::SetInt("UnlockIndustrial", 0);
  load(1);
  LevelsController* lc = LevelsController::Instance();
  ASSERT_NE(lc, nullptr);
  tw.advance(2.1);
  ASSERT_EQ(lc->levelData[0].totalEnemies.size(), 1u);
  engine::GameObject& soldier = lc->levelData[0].totalEnemies[0]->gameObject();
  ASSERT_TRUE(soldier.activeSelf());
  engine::Transform* head = nullptr;
  for (HitBox* box : soldier.GetComponentsInChildren<HitBox>())
    if (box->isHead) head = &box->transform();
  ASSERT_NE(head, nullptr);
  head->gameObject().GetComponent<HitBox>()->PlayerDamage(1000);
  InGameProperties* hud = InGameProperties::Instance();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->totalHeadShot, 1);
  EXPECT_EQ(hud->bodyShotIndex, 1);
  EXPECT_TRUE(lc->levelData[0].totalEnemies.empty());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Cash"), 1000);
  tw.advance(3.2);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UnlockIndustrial"), 1);
}

}  // namespace

namespace {

// A shot that lands on a soldier flashes the level HUD's hit marker.
TEST_F(CampaignLevels, AHitOnASoldierFlashesTheHitMarker) {
  engine::PlayerPrefs::SetInt("AutoShoot", 0);  // no aim-on-enemy marker from the auto-shoot probe
  load(1);
  tw.advance(2.1);
  LevelsController* lc = LevelsController::Instance();
  InGameProperties* hud = InGameProperties::Instance();
  ASSERT_TRUE(lc && hud && hud->hitMarker);
  EXPECT_FALSE(hud->hitMarker->activeSelf());
  engine::GameObject& soldier = lc->levelData[0].totalEnemies[0]->gameObject();
  std::vector<HitBox*> boxes = soldier.GetComponentsInChildren<HitBox>();
  ASSERT_FALSE(boxes.empty());
  boxes[0]->PlayerDamage(1);
  EXPECT_TRUE(hud->hitMarker->activeSelf());
  tw.advance(0.3);
  EXPECT_FALSE(hud->hitMarker->activeSelf());
}

}  // namespace

namespace {

// The companion comes in with the first wave, six metres behind the player, fights on the player's
// side; its death raises the companion-down alert for four seconds and is neither a kill nor a
// change to the roster.
TEST_F(CampaignLevels, TheCompanionComesInBehindThePlayerAndItsDeathRaisesTheAlert) {
  load(1);
  LevelsController* lc = LevelsController::Instance();
  InGameProperties* hud = InGameProperties::Instance();
  ASSERT_TRUE(lc && hud && lc->companionAlert);
  EXPECT_FALSE(lc->companionInstantiate);
  const engine::Vector3 start = GameManager::Instance()->playerController->transform().position();
  tw.advance(2.05);
  ASSERT_TRUE(lc->companionInstantiate);
  engine::GameObject& ally = lc->companionInstantiate->gameObject();
  SoldierAI* ai = ally.GetComponent<SoldierAI>();
  ASSERT_NE(ai, nullptr);
  EXPECT_TRUE(ally.activeInHierarchy());
  EXPECT_TRUE(ai->isCompanion);
  EXPECT_EQ(ai->team, 1);
  EXPECT_LT(glm::distance(ally.transform().position(), start + engine::Vector3(0, 0, -6)), 1.0f);
  ASSERT_EQ(lc->levelData[0].totalEnemies.size(), 1u);

  EXPECT_FALSE(lc->companionAlert->activeSelf());
  ai->Damage(1e6f);  // a blast: taken at the end of the frame
  tw.frames(1);
  EXPECT_TRUE(ai->dead);
  EXPECT_TRUE(lc->companionAlert->activeSelf());
  EXPECT_EQ(hud->bodyShotIndex, 0);
  EXPECT_EQ(lc->levelData[0].totalEnemies.size(), 1u);
  tw.advance(3.8);
  EXPECT_TRUE(lc->companionAlert->activeSelf());
  tw.advance(0.4);
  EXPECT_FALSE(lc->companionAlert->activeSelf());
}

}  // namespace
