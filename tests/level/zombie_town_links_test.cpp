// The zombie town's links as the zombies use them: every fence vault and roof climb is on the
// navigation mesh at both ends, reachable from the player's starts, and the only short way over;
// a zombie chasing the player over a back-yard fence vaults it, and one chasing him onto a roof
// climbs up the house's link, and both arrive at him.
#include <gtest/gtest.h>

#include <string>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "enemies/vorkazombiestatemanager.h"
#include "enemies/wavespawner.h"
#include "enemies/zombielinks.h"
#include "enemies/zombieprops.h"
#include "level/levelmanager.h"
#include "player/playercontroller.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

// Loads the zombie town into a fresh test world for each test and checks its off-mesh links in two
// ways. One test works on the navigation mesh alone: it samples the link ends, plans paths and
// measures them. The other releases a real zombie near a placed player and steps frames until it
// has crossed the expected link and stands close to him. SetUp has to set the game mode, the
// preferences and the link hooks before the scene loads, then stops the scene's own waves and
// takes the mesh that both tests read.
constexpr int kZombieScene = 3;

class ZombieTownLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetCollisionMatrix();
    ApplicationController::modeTypes = GameTypes::Zombie;
    Time::timeScale = 1;
    zombielinks::Links::Reset();
    PlayerPrefs::SetString("Mode", "Zombie");
    PlayerPrefs::SetInt("LevelZombie", 2);
    tw->LoadBuildTable(Assets::ContentRoot() / "build.json");
    tw->service<NavigationService>();
    // Empties the log buffer, so that the error check after loading sees only what the scene load
    // itself wrote.
    Debug::TakeBuffered();
    tw->LoadSceneNow(kZombieScene);
    tw.frames(2);
    for (auto& l : Debug::TakeBuffered()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    lm = LevelManager::Instance();
    ASSERT_TRUE(lm);
    // The level's own waves are held back: each case brings its one zombie.
    for (WaveSpawner* ws : FindObjectsOfType<WaveSpawner>()) {
      ws->StopAllCoroutines();
      ws->setEnabled(false);
    }
    pc = FindObjectOfType<playercontroller>();
    ASSERT_TRUE(pc);
    pc->respondstoInput = false;
    // The chase can last many seconds, so the player gets enough health to outlive the zombie's
    // blows.
    pc->hitpoints = pc->maxhitpoints = 1e9f;
    mesh = tw->service<NavigationService>().navMesh();
    ASSERT_TRUE(mesh) << tw->service<NavigationService>().lastBakeError();
  }
  void TearDown() override {
    // Time scale and game mode are static and outlive the world, so they are put back for the
    // tests that follow.
    Time::timeScale = 1;
    ApplicationController::modeTypes = GameTypes::Campaign;
  }
  // Gives null both for a path that finds no object and for an object without a link, so callers
  // must check the result.
  OffMeshLink* link(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<OffMeshLink>() : nullptr;
  }
  lstest::TestWorld tw;
  LevelManager* lm = nullptr;
  playercontroller* pc = nullptr;
  NavMesh* mesh = nullptr;
};

TEST_F(ZombieTownLinks, EveryVaultAndClimbIsOnTheMeshReachableAndTheWayOver) {
  auto links = FindObjectsOfType<OffMeshLink>();
  int vaults = 0, climbs = 0;
  for (OffMeshLink* l : links) {
    // Names the link by its parent as well, for example "Fence1/Vault", because the links' own
    // names repeat from fence to fence.
    const std::string where = l->transform().parent()->gameObject().name + "/" + l->gameObject().name;
    SCOPED_TRACE(where);
    auto* names = l->gameObject().GetComponent<OffMeshLinkIdentifier>();
    ASSERT_TRUE(names && l->startTransform && l->endTransform);
    if (names->startBoolName == "Vault") {
      EXPECT_EQ(names->endBoolName, "Vault");
      ++vaults;
    } else {
      EXPECT_EQ(names->startBoolName, "Climb") << "up from the ground";
      EXPECT_EQ(names->endBoolName, "Jump") << "down from the roof";
      EXPECT_GT(l->endTransform->position().y - l->startTransform->position().y, 3.f) << "ends on the roof";
      ++climbs;
    }
    NavMeshHit a, b;
    // Both ends are snapped to the mesh within half a metre, and the path checks below start from
    // the snapped points, not from the transforms.
    ASSERT_TRUE(mesh->SamplePosition(l->startTransform->position(), a, 0.5f)) << "start off the mesh";
    ASSERT_TRUE(mesh->SamplePosition(l->endTransform->position(), b, 0.5f)) << "end off the mesh";
    for (auto& s : lm->playerSpwanPosition) {
      NavMeshHit from;
      ASSERT_TRUE(mesh->SamplePosition(s->position(), from, 0.6f));
      NavMeshPath path;
      mesh->CalculatePath(from.position, b.position, path);
      EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << "far end not reachable from " << s->gameObject().name;
    }
    // From one end to the other the way runs over the link, not round the fence or up a wall.
    NavMeshPath over;
    mesh->CalculatePath(a.position, b.position, over);
    ASSERT_EQ(over.status, NavMeshPathStatus::PathComplete);
    // Adds up the path's legs and allows one metre more than the straight line. With ends 3 m
    // apart, a 3.5 m path passes, while a walk of 10 m round the fence fails.
    float length = 0;
    for (size_t i = 1; i < over.corners.size(); ++i) length += glm::distance(over.corners[i - 1], over.corners[i]);
    EXPECT_LT(length, glm::distance(a.position, b.position) + 1.f) << "a detour of " << length << " m";
  }
  // The loop passes without a single check if the scene holds no links, so the totals are what
  // catches a missing one.
  EXPECT_EQ(vaults, 4) << "one over each back-yard fence";
  EXPECT_EQ(climbs, 8) << "one up each house";
}

// A zombie released beside the player's hiding place chases him over the link and reaches him.
TEST_F(ZombieTownLinks, AChasingZombieVaultsTheFenceAndClimbsToTheRoofToReachThePlayer) {
  struct Case {
    const char* what;
    const char* link;
    Vector3 zombieAt;
    Vector3 playerAt;
    const char* animatorBool;
  };
  const Case cases[] = {
      {"over the fence", "/ZombieTown/Fences/Fence1/Vault", {-22, 0, 23.5f}, {-22, 0.05f, 31}, "Vault"},
      {"up to the roof", "/ZombieTown/Houses/HouseNW1/Climb", {-22, 0, 8}, {-12, 4.85f, 14}, "Climb"},
  };
  auto walker = Assets::Get<Prefab>("asset:prefabs/zombies/zombie_a.json");
  ASSERT_TRUE(walker);
  GameObject* pool = tw->CreateGameObject("Waiting");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OffMeshLink* way = link(c.link);
    ASSERT_TRUE(way);
    pc->transform().setPosition(c.playerAt);
    tw.frames(10);
    // Ten frames let the player settle. On the roof case he must still be above 4.55 m, or the
    // zombie would have no need to climb.
    ASSERT_NEAR(pc->transform().position().y, c.playerAt.y, 0.3f) << "the player stands where he hides";
    GameObject* point = tw->CreateGameObject("Release");
    point->transform().setPosition(c.zombieAt);
    GameObject* z = zombiewaves::BuildInactive(*walker, &pool->transform());
    ASSERT_TRUE(z);
    zombiewaves::Release(z, &point->transform(), &pc->transform(), 0, nullptr);
    auto* m = z->GetComponent<VorkaZombieStateManager>();
    auto* agent = z->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(m && agent);
    bool onThisLink = false, animated = false, arrived = false;
    // Gives up after 2400 frames, which is 40 seconds at 60 frames a second.
    for (int i = 0; i < 40 * 60 && !arrived; ++i) {
      tw.frames(1);
      // The crossing is brief, so each sighting is latched in a flag rather than read after the
      // loop.
      if (agent->isOnOffMeshLink() && agent->currentOffMeshLinkData().offMeshLink.get() == way) onThisLink = true;
      if (m->offmeshBehaviour.isTraversing && m->offmeshBehaviour.currentAnimatorBool == c.animatorBool &&
          m->_animator->GetBool(c.animatorBool))
        animated = true;
      Vector3 d = z->transform().position() - pc->transform().position();
      // Arrival counts only after this link was used and the crossing has ended. Height is tested
      // apart from flat distance, so a zombie on the ground right below the roof, over 4 m lower,
      // has not arrived.
      arrived = onThisLink && !m->offmeshBehaviour.isTraversing && std::abs(d.y) < 0.8f && glm::length(Vector3(d.x, 0, d.z)) < 2.2f;
    }
    EXPECT_TRUE(onThisLink) << "crossed on " << c.link;
    EXPECT_TRUE(animated) << "played " << c.animatorBool;
    EXPECT_TRUE(arrived) << "reached the player; it stands at (" << z->transform().position().x << ", "
                         << z->transform().position().y << ", " << z->transform().position().z << ")";
    tw->DestroyImmediate(point);
    tw.frames(1);
  }
}

}  // namespace
