// Baking and queries on the navmesh itself (no world needed).
#include "engine/nav/navmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/nav/nav_geometry.h"

using namespace engine;
using navtest::Soup;

namespace {

std::shared_ptr<NavMesh> BakeOrFail(const Soup& s, const std::vector<NavMeshLinkDesc>& links = {}) {
  std::string err;
  auto m = NavMesh::Bake(s.verts, s.tris, {}, links, &err);
  EXPECT_TRUE(m) << err;
  return m;
}

}  // namespace

TEST(NavMeshBake, FloorIsWalkableAndErodedByTheAgentRadius) {
  Soup s;
  s.floor(-10, -10, 10, 10);
  auto m = BakeOrFail(s);
  ASSERT_TRUE(m);
  NavMeshHit hit;
  ASSERT_TRUE(m->SamplePosition({3, 1, 2}, hit, 2));
  EXPECT_NEAR(hit.position.x, 3, 0.01f);
  EXPECT_NEAR(hit.position.z, 2, 0.01f);
  EXPECT_NEAR(hit.position.y, 0, 0.15f);
  EXPECT_NEAR(hit.distance, 1, 0.15f);

  // A point over the edge snaps inwards past the eroded margin (radius 0.5 plus a cell at most).
  ASSERT_TRUE(m->SamplePosition({9.9f, 0, 0}, hit, 2));
  EXPECT_LT(hit.position.x, 9.5f);
  EXPECT_GT(hit.position.x, 9.1f);

  EXPECT_FALSE(m->SamplePosition({30, 0, 0}, hit, 2));
  EXPECT_FALSE(hit.hit);
}

TEST(NavMeshBake, SteepFacesAndTheUndersideOfLowCeilingsAreNotWalkable) {
  Soup s;
  s.floor(-10, -10, 10, 10);
  // A 3 m block: its top is walkable only if reachable, its sides never.
  s.wall(-1, -1, 1, 1);
  // A slab 1.2 m above the floor: too low to stand under.
  s.box({4, 1.2f, -2}, {8, 1.4f, 2});
  auto m = BakeOrFail(s);
  ASSERT_TRUE(m);
  NavMeshHit hit;
  // Inside the block's footprint at floor level nothing is within 0.3 m.
  EXPECT_FALSE(m->SamplePosition({0, 0, 0}, hit, 0.3f));
  // Under the slab: no floor (clearance), though the slab's top is a surface.
  EXPECT_FALSE(m->SamplePosition({6, 0.1f, 0}, hit, 0.5f));
  ASSERT_TRUE(m->SamplePosition({6, 1.5f, 0}, hit, 0.5f));
  EXPECT_NEAR(hit.position.y, 1.4f, 0.15f);
}

TEST(NavMeshBake, RejectsBrokenInputWithAReason) {
  struct Case {
    const char* name;
    std::vector<Vector3> verts;
    std::vector<int> tris;
    const char* reason;
  };
  const std::vector<Vector3> tri = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  const std::vector<Case> cases = {
      {"empty", {}, {}, "no static geometry"},
      {"ragged", tri, {0, 1}, "not a multiple of 3"},
      {"index out of range", tri, {0, 1, 3}, "outside the 3 vertices"},
      {"negative index", tri, {0, -1, 2}, "outside the 3 vertices"},
      {"nan vertex", {{0, 0, 0}, {0, NAN, 1}, {1, 0, 0}}, {0, 1, 2}, "vertex 1 is not a finite number"},
      {"nothing walkable", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2}, "no walkable surface"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(NavMesh::Bake(c.verts, c.tris, {}, {}, &err)) << c.name;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
  }
  NavMeshBuildSettings bad;
  bad.agentSlope = 95;
  std::string err;
  Soup s;
  s.floor(-1, -1, 1, 1);
  EXPECT_FALSE(NavMesh::Bake(s.verts, s.tris, bad, {}, &err));
  EXPECT_NE(err.find("settings"), std::string::npos) << err;
}

// A wall across the middle of a room: the path must go round its end, never through it.
TEST(NavMeshPathQuery, GoesAroundAnObstacle) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  s.wall(-8, -0.5f, 6, 0.5f);
  auto m = BakeOrFail(s);
  ASSERT_TRUE(m);
  NavMeshPath p;
  ASSERT_TRUE(m->CalculatePath({0, 0, -5}, {0, 0, 5}, p));
  EXPECT_EQ(p.status, NavMeshPathStatus::PathComplete);
  ASSERT_GE(p.corners.size(), 3u);
  EXPECT_NEAR(p.corners.front().x, 0, 0.01f);
  EXPECT_NEAR(p.corners.front().z, -5, 0.01f);
  EXPECT_NEAR(p.corners.back().z, 5, 0.01f);
  for (size_t i = 1; i < p.corners.size(); ++i)
    EXPECT_GT(navtest::SegmentDistToRect(p.corners[i - 1], p.corners[i], -8, -0.5f, 6, 0.5f), 0.4f) << "segment " << i;
  // Round the nearer (+x) end, past the eroded corners (6.6, ±1.1): about 17.5; the far end is over 21.
  const float len = navtest::PathLength(p.corners);
  EXPECT_GT(len, 15.5f);
  EXPECT_LT(len, 19.f);
  EXPECT_GT(p.corners[1].x, 6.f);
}

TEST(NavMeshPathQuery, UnreachableGoalGivesAPartialPathToTheNearestReachablePoint) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  // A closed pen around (8, 8): its inside is walkable but cut off.
  s.wall(5, 5, 11, 5.6f).wall(5, 10.4f, 11, 11).wall(5, 5, 5.6f, 11).wall(10.4f, 5, 11, 11);
  auto m = BakeOrFail(s);
  ASSERT_TRUE(m);
  NavMeshHit hit;
  ASSERT_TRUE(m->SamplePosition({8, 0, 8}, hit, 0.5f)) << "the pen's floor is on the mesh";
  NavMeshPath p;
  ASSERT_TRUE(m->CalculatePath({-10, 0, -10}, {8, 0, 8}, p));
  EXPECT_EQ(p.status, NavMeshPathStatus::PathPartial);
  ASSERT_FALSE(p.corners.empty());
  const Vector3 end = p.corners.back();
  // Ends outside the pen, against its wall.
  EXPECT_GT(navtest::DistToRect(end, 5, 5, 11, 11), 0.3f);
  EXPECT_LT(navtest::DistToRect(end, 5, 5, 11, 11), 1.5f);

  // A goal nowhere near the mesh gives no path at all.
  EXPECT_FALSE(m->CalculatePath({-10, 0, -10}, {80, 0, 80}, p));
  EXPECT_EQ(p.status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(p.corners.empty());
}

TEST(NavMeshRaycast, StopsAtTheObstacleEdgeAndPassesInTheOpen) {
  Soup s;
  s.floor(-15, -15, 15, 15);
  s.wall(-2, -0.5f, 2, 0.5f);
  auto m = BakeOrFail(s);
  ASSERT_TRUE(m);
  NavMeshHit hit;
  ASSERT_TRUE(m->Raycast({0, 0, -5}, {0, 0, 5}, hit));
  EXPECT_TRUE(hit.hit);
  EXPECT_LT(hit.position.z, -0.9f);  // stops at the eroded edge before the wall
  EXPECT_GT(hit.position.z, -1.4f);
  EXPECT_NEAR(hit.normal.z, -1, 0.1f);

  EXPECT_FALSE(m->Raycast({5, 0, -5}, {5, 0, 5}, hit));
  EXPECT_FALSE(hit.hit);
  EXPECT_NEAR(hit.position.z, 5, 0.01f);
}

TEST(NavMeshBake, LargeLevelIsTiledAndPathsCrossIt) {
  Soup s;
  s.floor(-60, -60, 60, 60);
  for (int x = -50; x <= 50; x += 10)
    for (int z = -50; z <= 50; z += 10) s.wall(x - 1.f, z - 1.f, x + 1.f, z + 1.f);
  auto m = BakeOrFail(s);
  ASSERT_TRUE(m);
  EXPECT_GT(m->tileCount(), 50);
  NavMeshPath p;
  ASSERT_TRUE(m->CalculatePath({-55, 0, -55}, {55, 0, 55}, p));
  EXPECT_EQ(p.status, NavMeshPathStatus::PathComplete);
  EXPECT_NEAR(p.corners.back().x, 55, 0.05f);
  EXPECT_NEAR(p.corners.back().z, 55, 0.05f);
  const float len = navtest::PathLength(p.corners);
  EXPECT_GE(len, std::sqrt(2.f) * 110 - 0.1f);
  EXPECT_LT(len, std::sqrt(2.f) * 110 * 1.1f);
  // Each corner stands clear of every pillar.
  for (const Vector3& c : p.corners)
    for (int x = -50; x <= 50; x += 10)
      for (int z = -50; z <= 50; z += 10) EXPECT_GT(navtest::DistToRect(c, x - 1.f, z - 1.f, x + 1.f, z + 1.f), 0.4f);
}

// Two floors with a gap no one can walk across; a link bridges it.
TEST(NavMeshLinks, BridgeAGapBothWaysOnlyWhenBidirectionalAndActive) {
  Soup s;
  s.floor(-10, -5, -1, 5).floor(1, -5, 10, 5);
  {
    auto plain = BakeOrFail(s);
    ASSERT_TRUE(plain);
    NavMeshPath p;
    ASSERT_TRUE(plain->CalculatePath({-5, 0, 0}, {5, 0, 0}, p));
    EXPECT_EQ(p.status, NavMeshPathStatus::PathPartial);
  }
  struct Case {
    bool bidir;
    bool backwardsComplete;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    NavMeshLinkDesc link;
    link.start = {-1, 0, 0};  // at the very edge: snapped onto the eroded mesh
    link.end = {1, 0, 0};
    link.biDirectional = c.bidir;
    link.id = 7;
    auto m = BakeOrFail(s, {link});
    ASSERT_TRUE(m);
    ASSERT_EQ(m->linkCount(), 1);
    const NavMeshLinkDesc* baked = m->linkById(7);
    ASSERT_TRUE(baked);
    EXPECT_LT(baked->start.x, -1.4f);
    EXPECT_GT(baked->end.x, 1.4f);
    NavMeshPath p;
    ASSERT_TRUE(m->CalculatePath({-5, 0, 0}, {5, 0, 0}, p));
    EXPECT_EQ(p.status, NavMeshPathStatus::PathComplete);
    ASSERT_TRUE(m->CalculatePath({5, 0, 0}, {-5, 0, 0}, p));
    EXPECT_EQ(p.status == NavMeshPathStatus::PathComplete, c.backwardsComplete) << "bidir " << c.bidir;

    m->SetLinkActive(7, false);
    EXPECT_FALSE(m->IsLinkActive(7));
    ASSERT_TRUE(m->CalculatePath({-5, 0, 0}, {5, 0, 0}, p));
    EXPECT_EQ(p.status, NavMeshPathStatus::PathPartial);
    m->SetLinkActive(7, true);
    ASSERT_TRUE(m->CalculatePath({-5, 0, 0}, {5, 0, 0}, p));
    EXPECT_EQ(p.status, NavMeshPathStatus::PathComplete);
  }
}

TEST(NavMeshLinks, CostOverrideSteersTheChoiceBetweenLinks) {
  // Two links across the same gap, 6 m apart; the path from z = -3 to z = -3 takes the cheaper.
  Soup s;
  s.floor(-10, -8, -1, 8).floor(1, -8, 10, 8);
  auto pathUsesNear = [&](float nearCost, float farCost) {
    NavMeshLinkDesc nearLink{{-1, 0, -3}, {1, 0, -3}, true, nearCost, 1};
    NavMeshLinkDesc farLink{{-1, 0, 3}, {1, 0, 3}, true, farCost, 2};
    auto m = BakeOrFail(s, {nearLink, farLink});
    NavMeshPath p;
    EXPECT_TRUE(m && m->CalculatePath({-5, 0, -3}, {5, 0, -3}, p));
    float minZ = 1e9f;
    for (auto& c : p.corners) minZ = std::min(minZ, std::abs(c.z - 3));
    return minZ > 1.f;  // never came near the far link
  };
  EXPECT_TRUE(pathUsesNear(-1, -1));
  EXPECT_FALSE(pathUsesNear(100, 1));
}

TEST(NavMeshLinks, LinkWithAnEndFarFromAnySurfaceIsLeftOut) {
  Soup s;
  s.floor(-10, -5, 10, 5);
  NavMeshLinkDesc link{{0, 0, 0}, {0, 20, 0}, true, -1, 3};
  auto m = BakeOrFail(s, {link});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->linkCount(), 0);
  EXPECT_EQ(m->linkById(3), nullptr);
}
