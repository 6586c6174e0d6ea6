// NavMeshAgent and OffMeshLink in a running world.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/mesh.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "tests/engine/nav/nav_geometry.h"

using namespace engine;
using navtest::Soup;

namespace {

// What the test geometry provider hands to scene bakes (the physics module does this for real levels).
Soup g_sceneGeometry;

// The function-local static runs the registration once per process, however many tests call this.
// The lambda reads g_sceneGeometry at the time of a bake, so a test changes the level by assigning
// that global and baking again, with no new registration.
void InstallProvider() {
  static bool installed = [] {
    AddStaticGeometryProvider([](std::vector<Vector3>& v, std::vector<int>& t) {
      // Taken before the insert, because the soup's indices count from its own first vertex. If v
      // already holds 8 vertices, the soup's index 3 has to become 11.
      const int base = int(v.size());
      v.insert(v.end(), g_sceneGeometry.verts.begin(), g_sceneGeometry.verts.end());
      for (int i : g_sceneGeometry.tris) t.push_back(base + i);
    });
    return true;
  }();
  (void)installed;
}

// GoogleTest builds a new fixture for each test, so no agent or mesh carries over from one to the
// next. nav is bound from world and therefore has to be declared after it.
class NavAgentTest : public ::testing::Test {
 protected:
  World world;
  NavigationService& nav = world.service<NavigationService>();

  // Bakes straight from the soup and hands the result to the service, going round the geometry
  // provider. A failed ASSERT_TRUE here returns from Use alone; the calling test body still goes
  // on.
  void Use(const Soup& s) {
    std::string err;
    auto m = NavMesh::Bake(s.verts, s.tris, {}, {}, &err);
    ASSERT_TRUE(m) << err;
    nav.SetNavMesh(m);
  }
  // The position is set before the component is added, so the agent is created where it is meant
  // to start.
  NavMeshAgent* Spawn(const Vector3& at, const char* name = "agent") {
    GameObject* go = world.CreateGameObject(name);
    go->transform().setPosition(at);
    return go->AddComponent<NavMeshAgent>();
  }
  // Frames until pred holds or the time runs out; true if it held.
  template <class P>
  bool RunUntil(P pred, float seconds) {
    // pred is checked before every step and once more after the last one, so 3 seconds means 180
    // steps and up to 181 calls. Several tests rely on this and use pred to sample the agent's
    // position frame by frame.
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (pred()) return true;
      world.Step(1.f / 60);
    }
    return pred();
  }
};

// Height is left out, so neither the baked surface's small offset from the floor nor an agent's
// baseOffset counts as distance.
float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST_F(NavAgentTest, ArrivesWithinTheStoppingDistanceAndStops) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  Use(s);
  // Both passes share one world and one mesh; only the stopping distance differs.
  for (float stop : {0.f, 1.5f}) {
    NavMeshAgent* a = Spawn({0, 0, -8});
    a->stoppingDistance = stop;
    const Vector3 goal(3, 0, 8);
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_TRUE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
    // The floor is open, so the path is the straight line: 3 across and 16 along, about 16.28.
    EXPECT_NEAR(a->remainingDistance(), Flat({0, 0, -8}, goal), 0.05f);
    world.Step(1.f / 60);
    // desiredVelocity asks for full speed from the first step, while velocity still has to build
    // up to it.
    EXPECT_GT(glm::length(a->desiredVelocity()), a->speed - 0.01f);
    EXPECT_GT(glm::length(a->velocity()), 0.f);
    // Acceleration limits the first frame's speed.
    EXPECT_LE(glm::length(a->velocity()), a->acceleration / 60 + 1e-3f);

    world.Advance(10);
    const Vector3 p = a->transform().position();
    EXPECT_NEAR(Flat(p, goal), stop, 0.05f) << "stoppingDistance " << stop;
    // remainingDistance is measured to the goal, not to the stopping ring, so the bound is 1.55
    // for a stoppingDistance of 1.5.
    EXPECT_LE(a->remainingDistance(), stop + 0.05f);
    EXPECT_NEAR(glm::length(a->velocity()), 0, 1e-4f);
    EXPECT_NEAR(glm::length(a->desiredVelocity()), 0, 1e-4f);
    EXPECT_NEAR(p.y, 0, 0.15f);
    // The next pass spawns at the same place with the same goal, and agents keep apart, so a
    // leftover one would disturb the result.
    world.DestroyImmediate(&a->gameObject());
  }
}

TEST_F(NavAgentTest, WalksRoundAnObstacleAndKeepsOffTheWall) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  // Seen from x = 0 the wall ends 6 m away on the +x side and 8 m away on the other, so the
  // shorter way round is past x = 6.
  s.wall(-8, -0.5f, 6, 0.5f);
  Use(s);
  NavMeshAgent* a = Spawn({0, 0, -5});
  a->speed = 6;
  ASSERT_TRUE(a->SetDestination({0, 0, 5}));
  const NavMeshPath path = a->path();
  // Start, at least one bend and the goal; a straight path through the wall would have just two
  // corners.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_GT(path.corners[1].x, 6);
  float closest = 1e9f;
  bool arrived = RunUntil(
      [&] {
        // Sampled before the arrival check, so the final frame counts towards the closest approach
        // too.
        closest = std::min(closest, navtest::DistToRect(a->transform().position(), -8, -0.5f, 6, 0.5f));
        return Flat(a->transform().position(), {0, 0, 5}) < 0.05f;
      },
      15);
  EXPECT_TRUE(arrived);
  EXPECT_GT(closest, a->radius - 0.05f);
}

TEST_F(NavAgentTest, PushedIntoAWallItSlidesAlongItsFace) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  s.wall(-10, 2, 10, 3);
  Use(s);
  NavMeshAgent* a = Spawn({0, 0, 0});
  // A goal on the far side of a long wall, straight ahead, and a manual shove into it.
  a->Move({0, 0, 5});
  // The shove asks for z = 5, but the wall's near face is at z = 2 and the agent's centre has to
  // stay a radius short of it. With a radius of 0.5 the limit is 1.55.
  EXPECT_LT(a->transform().position().z, 2 - a->radius + 0.05f);
  ASSERT_TRUE(a->SetDestination({0, 0, 6}));
  float closest = 1e9f;
  // The predicate returns false every time, so this runs the full 3 seconds just to sample the
  // clearance; the result is ignored on purpose.
  RunUntil(
      [&] {
        closest = std::min(closest, navtest::DistToRect(a->transform().position(), -10, 2, 10, 3));
        return false;
      },
      3);
  EXPECT_GT(closest, a->radius - 0.05f);
}

TEST_F(NavAgentTest, UnreachableGoalEndsAtTheNearestReachablePoint) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  // Four overlapping walls form a closed ring from 5 to 11 on both axes. The floor inside is
  // walkable but cut off, which is why the goal is accepted and yet gives a partial path.
  s.wall(5, 5, 11, 5.6f).wall(5, 10.4f, 11, 11).wall(5, 5, 5.6f, 11).wall(10.4f, 5, 11, 11);
  Use(s);
  NavMeshAgent* a = Spawn({-5, 0, -5});
  ASSERT_TRUE(a->SetDestination({8, 0, 8}));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
  world.Advance(12);
  const Vector3 p = a->transform().position();
  // DistToRect is 0 inside the rectangle, so the lower bound proves the agent is outside the pen
  // and the upper one that it came up close to it.
  EXPECT_GT(navtest::DistToRect(p, 5, 5, 11, 11), 0.3f);
  EXPECT_LT(navtest::DistToRect(p, 5, 5, 11, 11), 1.5f);
  // On a partial path the distance counts to the path's own end, not to the requested goal. Zero
  // here does not mean the goal was reached; pathStatus tells the two apart.
  EXPECT_LT(a->remainingDistance(), 0.05f);
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);

  // Nowhere near the mesh: refused, the old path stays.
  EXPECT_FALSE(a->SetDestination({200, 0, 200}));
  EXPECT_TRUE(a->hasPath());
  EXPECT_EQ(a->destination(), Vector3(8, 0, 8));
}

TEST_F(NavAgentTest, StopBrakesButKeepsThePathAndResumeGoesOn) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  Use(s);
  NavMeshAgent* a = Spawn({-10, 0, 0});
  ASSERT_TRUE(a->SetDestination({10, 0, 0}));
  world.Advance(1);
  a->isStopped = true;
  // Leaves time to brake before the held position is taken; otherwise the check that it stands
  // still would also measure the braking distance.
  world.Advance(1.5);
  const Vector3 held = a->transform().position();
  EXPECT_NEAR(glm::length(a->velocity()), 0, 1e-4f);
  world.Advance(1);
  EXPECT_NEAR(Flat(a->transform().position(), held), 0, 1e-4f);
  EXPECT_TRUE(a->hasPath());
  EXPECT_GT(a->remainingDistance(), 5);
  // Clearing the flag is enough to go on along the kept path; no new SetDestination is needed.
  a->isStopped = false;
  world.Advance(8);
  EXPECT_NEAR(Flat(a->transform().position(), {10, 0, 0}), 0, 0.05f);

  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  // Without a path the distance reads 0 as well, so code that tests for arrival has to look at
  // hasPath too.
  EXPECT_EQ(a->remainingDistance(), 0);
}

TEST_F(NavAgentTest, WarpBaseOffsetAndRotation) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  Use(s);
  NavMeshAgent* a = Spawn({0, 0, 0});
  a->baseOffset = 1;
  EXPECT_FALSE(a->Warp({100, 0, 100}));
  // The height given is not kept: the point is snapped to the surface near y = 0 and baseOffset is
  // added, which gives about 1 and not 1.5.
  ASSERT_TRUE(a->Warp({4, 0.5f, 4}));
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(a->transform().position().x, 4, 1e-3f);
  EXPECT_NEAR(a->transform().position().y, 1, 0.15f);

  // Walking towards -x turns the transform's forward that way (not instantly: angularSpeed).
  a->angularSpeed = 90;
  ASSERT_TRUE(a->SetDestination({-10, 0, 4}));
  world.Step(1.f / 60);
  world.Step(1.f / 60);
  // At 90 degrees per second two steps turn the agent by 3 degrees, inside the limit of 4; an
  // instant turn would show 90.
  EXPECT_LT(Angle(a->transform().forward(), vec3::forward), 4.f);
  world.Advance(3);
  EXPECT_LT(Angle(a->transform().forward(), vec3::left), 2.f);
  EXPECT_NEAR(a->transform().position().y, 1, 0.15f);

  // updatePosition off: the simulated position moves, the transform does not.
  a->updatePosition = false;
  const Vector3 t0 = a->transform().position();
  world.Advance(1);
  EXPECT_EQ(a->transform().position(), t0);
  EXPECT_GT(Flat(a->nextPosition(), t0), 1.f);
}

TEST_F(NavAgentTest, AgentsKeepApart) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  Use(s);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 4; ++i) {
    // The starts are at x = -6, -2, 2 and 6, all with the same goal, so the agents are bound to
    // crowd together there.
    agents.push_back(Spawn({-6.f + 4 * i, 0, -8}));
    ASSERT_TRUE(agents.back()->SetDestination({0, 0, 5}));
  }
  world.Advance(10);
  // Visits each pair once. Arrival is not checked, since four agents that keep apart cannot all
  // stand on one point.
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = i + 1; j < agents.size(); ++j)
      EXPECT_GT(Flat(agents[i]->transform().position(), agents[j]->transform().position()), 0.9f) << i << "," << j;
}

TEST_F(NavAgentTest, DisabledAgentIsNotSteppedAndReplacedWhenEnabled) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  Use(s);
  NavMeshAgent* a = Spawn({-10, 0, 0});
  ASSERT_TRUE(a->SetDestination({10, 0, 0}));
  world.Advance(0.5);
  a->setEnabled(false);
  const Vector3 p = a->transform().position();
  world.Advance(1);
  EXPECT_EQ(a->transform().position(), p);
  // Disabling takes the agent off the mesh, so SetDestination is refused until it is enabled again
  // and put back at its transform.
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination({10, 0, 0}));
  a->setEnabled(true);
  EXPECT_TRUE(a->SetDestination({10, 0, 0}));
  world.Advance(8);
  EXPECT_NEAR(Flat(a->transform().position(), {10, 0, 0}), 0, 0.05f);
}

// ---- links, baked from the scene through the service -------------------------------------------------

class NavLinkTest : public NavAgentTest {
 protected:
  OffMeshLink* link = nullptr;
  // The link and its end transforms have to exist before Rebake, which gathers them from the
  // scene. The two slabs leave a gap from x = -1 to x = 1 that the link alone bridges. A failed
  // assertion here makes GoogleTest skip the test body.
  void SetUp() override {
    InstallProvider();
    g_sceneGeometry = Soup{};
    g_sceneGeometry.floor(-10, -5, -1, 5).floor(1, -5, 10, 5);
    GameObject* go = world.CreateGameObject("Gap Link");
    GameObject* a = world.CreateGameObject("Start", &go->transform());
    GameObject* b = world.CreateGameObject("End", &go->transform());
    a->transform().setPosition({-1, 0, 0});
    b->transform().setPosition({1, 0, 0});
    link = go->AddComponent<OffMeshLink>();
    link->startTransform = &a->transform();
    link->endTransform = &b->transform();
    ASSERT_TRUE(nav.Rebake()) << nav.lastBakeError();
    ASSERT_EQ(nav.navMesh()->linkCount(), 1);
  }
  // The geometry is a global that outlives the fixture's world, so it is emptied lest a later test
  // bake this level.
  void TearDown() override { g_sceneGeometry = Soup{}; }
};

TEST_F(NavLinkTest, AgentStopsOnTheLinkUntilTheGameCompletesIt) {
  NavMeshAgent* a = Spawn({-6, 0, 0});
  // With this off the agent waits on the link until CompleteOffMeshLink is called, and the game
  // moves it across.
  a->autoTraverseOffMeshLink = false;
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_GT(a->remainingDistance(), 11.5f);
  ASSERT_TRUE(RunUntil([&] { return a->isOnOffMeshLink(); }, 5));
  const OffMeshLinkData d = a->currentOffMeshLinkData();
  EXPECT_TRUE(d.valid);
  EXPECT_EQ(d.offMeshLink.get(), link);
  EXPECT_TRUE(link->occupied());
  // The end transforms sit on the slab edges at -1 and 1, but the bake snaps them onto the mesh,
  // which is eroded by the agent radius.
  EXPECT_LT(d.startPos.x, -1.4f);
  EXPECT_GT(d.endPos.x, 1.4f);
  EXPECT_LT(Flat(a->transform().position(), d.startPos), 0.5f);

  // The game carries it over; the agent neither moves it nor walks on.
  for (int i = 1; i <= 30; ++i) {
    // A straight blend from start to end with a sine arch on top: at i = 15 the agent is halfway
    // and about 1 m up, at i = 30 it is back at floor level.
    a->transform().setPosition(glm::mix(d.startPos, d.endPos, i / 30.f) + Vector3(0, std::sin(i / 30.f * 3.14f), 0));
    world.Step(1.f / 60);
    ASSERT_TRUE(a->isOnOffMeshLink());
  }
  EXPECT_NEAR(Flat(a->transform().position(), d.endPos), 0, 1e-3f);
  // Releases the link and lets the agent carry on along its existing path; the destination is not
  // set again.
  a->CompleteOffMeshLink();
  EXPECT_FALSE(a->isOnOffMeshLink());
  EXPECT_FALSE(a->currentOffMeshLinkData().valid);
  EXPECT_FALSE(link->occupied());
  world.Advance(6);
  EXPECT_NEAR(Flat(a->transform().position(), {6, 0, 0}), 0, 0.05f);
  EXPECT_LT(a->remainingDistance(), 0.05f);
}

TEST_F(NavLinkTest, AutoTraverseCrossesByItselfBothWays) {
  NavMeshAgent* a = Spawn({-6, 0, 0});
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  bool sawLink = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        // Collected over all frames, because by the time the agent arrives it has left the link
        // again.
        sawLink |= a->isOnOffMeshLink();
        return Flat(a->transform().position(), {6, 0, 0}) < 0.05f;
      },
      10));
  EXPECT_TRUE(sawLink);
  // Back again: a two-way link is entered at its end, so startPos is the end transform's side.
  ASSERT_TRUE(a->SetDestination({-6, 0, 0}));
  ASSERT_TRUE(RunUntil([&] { return a->isOnOffMeshLink(); }, 5));
  EXPECT_GT(a->currentOffMeshLinkData().startPos.x, 1.4f);
  EXPECT_LT(a->currentOffMeshLinkData().endPos.x, -1.4f);
  ASSERT_TRUE(RunUntil([&] { return Flat(a->transform().position(), {-6, 0, 0}) < 0.05f; }, 10));
}

TEST_F(NavLinkTest, SwitchedOffLinkIsNotUsed) {
  link->activated = false;
  NavMeshAgent* a = Spawn({-6, 0, 0});
  world.Step(1.f / 60);  // the service applies the switch at the next step
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
  world.Advance(5);
  // The partial path ends on the near slab, short of the gap.
  EXPECT_LT(a->transform().position().x, -1.4f);
  EXPECT_FALSE(a->isOnOffMeshLink());

  // Back on: the agent re-plans through it.
  link->activated = true;
  world.Step(1.f / 60);
  ASSERT_TRUE(a->SetDestination({6, 0, 1}));
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
  ASSERT_TRUE(RunUntil([&] { return Flat(a->transform().position(), {6, 0, 1}) < 0.05f; }, 10));
}

TEST_F(NavLinkTest, LinkDeactivatedMidWayMakesTheAgentReplan) {
  NavMeshAgent* a = Spawn({-8, 0, 0});
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  world.Advance(0.5);
  // Switches off the whole GameObject instead of the activated flag. No new destination follows,
  // so the change to a partial path has to come from the agent re-planning by itself.
  link->gameObject().SetActive(false);
  world.Advance(0.2);
  EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
  world.Advance(5);
  EXPECT_LT(a->transform().position().x, -1.4f);
}

TEST_F(NavLinkTest, LinkAddedAfterTheBakeIsBakedAtTheEndOfTheFrame) {
  GameObject* go = world.CreateGameObject("Second Link");
  GameObject* s = world.CreateGameObject("S", &go->transform());
  GameObject* e = world.CreateGameObject("E", &go->transform());
  s->transform().setPosition({-1, 0, 3});
  e->transform().setPosition({1, 0, 3});
  auto* l2 = go->AddComponent<OffMeshLink>();
  l2->startTransform = &s->transform();
  l2->endTransform = &e->transform();
  // There is no Rebake call: a single step is enough for the new link to join the fixture's own,
  // which makes two.
  world.Step(1.f / 60);
  EXPECT_EQ(nav.navMesh()->linkCount(), 2);
}

TEST(NavigationService, FailedRebakeKeepsThePreviousMesh) {
  InstallProvider();
  World world;
  auto& nav = world.service<NavigationService>();
  g_sceneGeometry = Soup{};
  g_sceneGeometry.floor(-5, -5, 5, 5);
  ASSERT_TRUE(nav.Rebake());
  NavMesh* first = nav.navMesh();
  ASSERT_TRUE(first);
  // A provider handing over a broken triangle: the bake fails and names the fault.
  g_sceneGeometry.tris.back() = 999;
  // A failed bake reports false and leaves the old mesh in place, so agents still have something
  // to walk on.
  EXPECT_FALSE(nav.Rebake());
  EXPECT_NE(nav.lastBakeError().find("triangle index 999"), std::string::npos) << nav.lastBakeError();
  EXPECT_EQ(nav.navMesh(), first);

  // A scene with no static geometry at all (the menu) simply has no navmesh.
  g_sceneGeometry = Soup{};
  // Also returns false, but unlike the broken triangle this drops the old mesh. The return value
  // alone does not tell whether a mesh is left; navMesh() does.
  EXPECT_FALSE(nav.Rebake());
  EXPECT_EQ(nav.navMesh(), nullptr);
}

TEST(NavigationService, AgentsFollowARebake) {
  InstallProvider();
  World world;
  auto& nav = world.service<NavigationService>();
  g_sceneGeometry = Soup{};
  g_sceneGeometry.floor(-10, -10, 10, 10);
  ASSERT_TRUE(nav.Rebake());
  GameObject* go = world.CreateGameObject("a");
  go->transform().setPosition({-8, 0, 0});
  auto* a = go->AddComponent<NavMeshAgent>();
  ASSERT_TRUE(a->SetDestination({8, 0, 0}));
  world.Advance(0.5);
  // A wall appears across the way; after the re-bake the agent goes round it.
  g_sceneGeometry.wall(-1, -6, 1, 6);
  // The old path ran straight through the new wall. The destination is not set again, so arriving
  // at x = 8 shows that the agent kept its goal and planned a new path on the new mesh.
  ASSERT_TRUE(nav.Rebake());
  float closest = 1e9f;
  for (int i = 0; i < 60 * 10; ++i) {
    world.Step(1.f / 60);
    closest = std::min(closest, navtest::DistToRect(go->transform().position(), -1, -6, 1, 6));
  }
  EXPECT_NEAR(Flat(go->transform().position(), {8, 0, 0}), 0, 0.05f);
  EXPECT_GT(closest, 0.4f);
  g_sceneGeometry = Soup{};
}

TEST(NavigationService, BakesOnTheFirstFrameAgentsNeedAMeshAndAtSceneLoad) {
  InstallProvider();
  World world;
  g_sceneGeometry = Soup{};
  g_sceneGeometry.floor(-10, -10, 10, 10);
  GameObject* go = world.CreateGameObject("a");
  go->transform().setPosition({-5, 0, 0});
  auto* a = go->AddComponent<NavMeshAgent>();
  auto& nav = world.service<NavigationService>();
  // Creating the service and an agent does not bake anything yet; that happens in the first step.
  EXPECT_EQ(nav.navMesh(), nullptr);
  world.Step(1.f / 60);
  ASSERT_NE(nav.navMesh(), nullptr);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination({5, 0, 0}));

  // A new scene's geometry replaces the mesh; the agent is put back on the new one.
  NavMesh* before = nav.navMesh();
  g_sceneGeometry = Soup{};
  g_sceneGeometry.floor(-20, -10, 10, 10);
  // Called directly in place of a real scene load. The agent's destination was set on the old
  // mesh, and reaching it below shows that it survives the swap.
  nav.sceneLoaded();
  EXPECT_NE(nav.navMesh(), before);
  world.Advance(5);
  EXPECT_NEAR(Flat(go->transform().position(), {5, 0, 0}), 0, 0.05f);
  g_sceneGeometry = Soup{};
}

// What scene files and the console reach by name.
TEST_F(NavAgentTest, RegisteredFieldsReadAndWriteThroughTheAgent) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  Use(s);
  NavMeshAgent* a = Spawn({0, 0, 0});
  const TypeInfoBase* t = Registry::get().find("NavMeshAgent");
  ASSERT_TRUE(t);
  ASSERT_TRUE(Registry::get().find("OffMeshLink"));
  // Binds a registered field name to this agent, so the reads and writes below go through the type
  // registry and not through the C++ members.
  auto field = [&](const char* n) {
    const FieldInfo* f = t->findField(n);
    EXPECT_TRUE(f) << n;
    return f->at(a->self());
  };
  // Writing this field acts like SetDestination: the agent has a path straight away, without a
  // step of the world.
  field("destination").write(json::array({4, 0, 3}));
  EXPECT_TRUE(a->hasPath());
  EXPECT_EQ(a->destination(), Vector3(4, 0, 3));
  EXPECT_EQ(field("pathStatus").read(), "PathComplete");
  // From the origin to (4, 0, 3) is a 3-4-5 triangle, hence 5.
  EXPECT_NEAR(field("remainingDistance").read().get<float>(), 5, 0.05f);
  // The field is read-only, and writing it throws instead of being silently ignored.
  EXPECT_THROW(field("remainingDistance").write(1.0), ContentError);
  field("speed").write(7.0);
  EXPECT_EQ(a->speed, 7);
  EXPECT_EQ(field("isOnOffMeshLink").show(), "false");
  ASSERT_TRUE(t->findMethod("CompleteOffMeshLink"));
  ASSERT_TRUE(t->findMethod("ResetPath"));
  // Calls the method by name with no arguments; the lost path shows that it reached this agent.
  t->findMethod("ResetPath")->invoke(a->self(), nullptr);
  EXPECT_FALSE(a->hasPath());
}
