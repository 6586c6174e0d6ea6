// The zombie yard as it ships: it loads, every zombie, waypoint, food source and link end stands on
// the navigation mesh, reachable from the player's start and clear of geometry; and the zombies do
// what the yard is for (idle, patrol, climb and jump over the links, eat, notice, chase, strike, die).
#include <gtest/gtest.h>

#include <string>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "enemies/vorkazombiestatemanager.h"
#include "enemies/zombielinks.h"
#include "enemies/zombieprops.h"
#include "level/ingameproperties.h"
#include "packages/camerashake/camerashake.h"
#include "player/playercontroller.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

// Each test gets its own world with the yard scene loaded into it, so damage, deaths and moved
// zombies in one test do not reach the next.
class ZombieYardScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // These settings are static, so values left by an earlier test in the same process would
    // otherwise carry into this load.
    Physics::ResetCollisionMatrix();
    ApplicationController::modeTypes = GameTypes::Campaign;
    Time::timeScale = 1;
    zombielinks::Links::Reset();
    tw->LoadBuildTable(Assets::ContentRoot() / "build.json");
    tw->service<NavigationService>();
    int index = -1;
    for (auto& s : tw->buildTable())
      if (s.name == "zombie_yard") index = s.buildIndex;
    // The index is still -1 when no entry matched. A fatal failure in SetUp also skips the test
    // body, so the bodies can rely on a loaded scene and a player.
    ASSERT_GE(index, 0) << "zombie_yard is in the build table";
    // Drains the log first, so the errors checked below come from the load and its first two
    // frames.
    Debug::TakeBuffered();
    tw->LoadSceneNow(index);
    tw.frames(2);
    for (auto& l : Debug::TakeBuffered()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    pc = FindObjectOfType<playercontroller>();
    ASSERT_TRUE(pc);
  }
  // Null when the object or its component is missing; callers assert the result before using it.
  VorkaZombieStateManager* zombie(const std::string& name) {
    GameObject* go = GameObject::Find("/YardZombies/" + name);
    return go ? go->GetComponent<VorkaZombieStateManager>() : nullptr;
  }
  lstest::TestWorld tw;
  playercontroller* pc = nullptr;
};

// The box is centred 1 unit above the feet and its bottom stays above them, so the ground being
// stood on does not count as an obstacle.
bool StandsClear(const Vector3& feet, const Transform& self) {
  for (Collider* c : Physics::OverlapBox(feet + Vector3(0, 1.0f, 0), {0.3f, 0.7f, 0.3f})) {
    // Comparing roots skips the object's own colliders, and with them those of anything else under
    // the same root.
    if (c->isTrigger || c->transform().root() == self.root()) continue;
    return false;
  }
  return true;
}

TEST_F(ZombieYardScene, EveryPostIsOnTheMeshReachableAndClear) {
  NavMesh* mesh = tw->service<NavigationService>().navMesh();
  ASSERT_TRUE(mesh);
  NavMeshHit start;
  ASSERT_TRUE(mesh->SamplePosition(pc->transform().position(), start, 0.6f)) << "player spawn off the mesh";
  EXPECT_TRUE(StandsClear(pc->transform().position(), pc->transform()));
  // Pairs a readable name with each transform, so a failure in the shared loop below says which
  // post it was.
  std::vector<std::pair<std::string, Transform*>> posts;
  auto managers = FindObjectsOfType<VorkaZombieStateManager>();
  EXPECT_EQ(managers.size(), 7u);
  for (auto* z : managers) posts.push_back({z->gameObject().name, &z->transform()});
  for (auto* path : FindObjectsOfType<WaypointsPath>())
    for (auto& wp : path->waypoints) posts.push_back({path->gameObject().name + "/" + wp->gameObject().name, wp.get()});
  for (auto* food : FindObjectsOfType<VorkaZombieFood>()) posts.push_back({food->gameObject().name, &food->transform()});
  for (auto* link : FindObjectsOfType<OffMeshLink>()) {
    posts.push_back({link->gameObject().name + "/start", link->startTransform.get()});
    posts.push_back({link->gameObject().name + "/end", link->endTransform.get()});
  }
  for (auto& [where, t] : posts) {
    SCOPED_TRACE(where);
    // A fatal check ends the whole test at this post, as the lines below dereference it; the
    // EXPECT checks let the loop go on to the other posts.
    ASSERT_TRUE(t);
    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition(t->position(), hit, 0.7f)) << "off the mesh";
    NavMeshPath path;
    // Both ends are the sampled points on the mesh, so a post slightly off the surface, within the
    // 0.7 tolerance, is still judged by its route.
    mesh->CalculatePath(start.position, hit.position, path);
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << "not reachable from the player's start";
    // Food is exempt from the clearance check, but it must still be on the mesh and reachable.
    if (!t->gameObject().GetComponent<VorkaZombieFood>()) {
      EXPECT_TRUE(StandsClear(t->position(), *t)) << "inside geometry";
    }
  }
}

TEST_F(ZombieYardScene, TheZombiesIdlePatrolCrossLinksAndEat) {
  VorkaZombieStateManager* idler = zombie("Idler");
  VorkaZombieStateManager* patroller = zombie("Patroller");
  VorkaZombieStateManager* climber = zombie("Climber");
  VorkaZombieStateManager* eater = zombie("Eater");
  ASSERT_TRUE(idler && patroller && climber && eater);
  EXPECT_EQ(idler->gameObject().tag, "VorkaZombie");
  // These moments are brief and come at different times, so each flag is gathered with |= over
  // 1200 single frames instead of being read at the end.
  bool ate = false, bled = false, climbed = false, jumped = false, patrolled = false;
  for (int i = 0; i < 20 * 60; ++i) {
    tw.frames(1);
    ate |= eater->eatingBehaviour.isEating;
    bled |= eater->eatingBehaviour.Pfx && eater->eatingBehaviour.Pfx->isPlaying();
    // The bool's name counts only during a traversal, so a name left over from an earlier link
    // cannot satisfy the check.
    climbed |= climber->offmeshBehaviour.isTraversing && climber->offmeshBehaviour.currentAnimatorBool == "Climb";
    jumped |= climber->offmeshBehaviour.isTraversing && climber->offmeshBehaviour.currentAnimatorBool == "Jump";
    patrolled |= patroller->patrolBehaviour.currentWaypoint >= 1;
  }
  EXPECT_TRUE(ate);
  EXPECT_TRUE(bled) << "the blood effect at its head while it bites";
  EXPECT_TRUE(climbed);
  EXPECT_TRUE(jumped);
  EXPECT_TRUE(patrolled);
  EXPECT_GT(climber->transform().position().y, 1.4f) << "on the dock";
  // Far from the player, nobody has noticed him.
  EXPECT_EQ(pc->hitpoints, pc->maxhitpoints);
}

TEST_F(ZombieYardScene, APlayerWalkingInIsNoticedChasedStruckAndKillsAZombie) {
  PlayerPrefs::SetInt("sfxvolume", 1);
  VorkaZombieStateManager* fighter = zombie("FighterA");
  ASSERT_TRUE(fighter);
  // The player steps up to within sight of the fighters, facing them.
  pc->transform().setPosition({-2, 0.05f, -3});
  // Watches frame by frame and stops at the first frame of chasing, because the state may have
  // moved on by the end of a fixed wait.
  ASSERT_TRUE([&] {
    for (int i = 0; i < 120; ++i) {
      tw.frames(1);
      if (fighter->currentZombieState == ZombieStates::Chasing) return true;
    }
    return false;
  }()) << "noticed";
  // Returns on the very frame the hitpoints drop, so the camera shake is still running when it is
  // checked below.
  ASSERT_TRUE([&] {
    for (int i = 0; i < 8 * 60; ++i) {
      tw.frames(1);
      if (pc->hitpoints < pc->maxhitpoints) return true;
    }
    return false;
  }()) << "struck";
  // The blow shakes the player's camera.
  auto* shake = CameraShake::Instance();
  ASSERT_TRUE(shake);
  EXPECT_TRUE(shake->shaking());
  auto* hud = InGameProperties::Instance();
  ASSERT_TRUE(hud);
  int before = hud->bodyShotIndex;
  // The Ref tells whether the object still exists; the plain fighter pointer must not be used once
  // the body has been removed.
  Ref<GameObject> body = &fighter->gameObject();
  fighter->onDamage(200, fighter->transform().position() + Vector3(0, 1.7f, 0));
  // The second hit lands on a zombie that is already dead and must not raise the index again.
  fighter->onDamage(200, fighter->transform().position() + Vector3(0, 1.7f, 0));
  EXPECT_EQ(hud->bodyShotIndex, before + 1) << "the kill reaches the HUD once";
  tw.advance(6);
  EXPECT_FALSE(body) << "faded and removed";
}

}  // namespace
