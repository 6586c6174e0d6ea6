// Ray casts, shape casts and overlaps: masks, triggers, starting inside, moved objects.
#include "tests/engine/physics/physics_test_util.h"

namespace {

using namespace engine;
using namespace physics_test;

// Along +Z from the origin: trigger T (z 2.5..3.5, layer 10), A (4.5..5.5, layer 8), B (9.5..10.5, layer 9).
class QueryTest : public PhysicsTest {
 protected:
  // The base SetUp runs first so the layer matrix and queriesHitTriggers are at their defaults.
  // Each box is 1 m deep, so a ray from the origin meets a near face 0.5 before the centre: 2.5,
  // 4.5 and 9.5.
  void SetUp() override {
    PhysicsTest::SetUp();
    T = Box(w, "T", {0, 0, 3}, {1, 1, 1}, 10, true, true);
    A = Box(w, "A", {0, 0, 5}, {1, 1, 1}, 8);
    B = Box(w, "B", {0, 0, 10}, {1, 1, 1}, 9);
  }
  GameObject *T, *A, *B;
};

// One row of the ray cast table. The distance is not checked when no hit is expected.
struct RayCase {
  const char* what;
  int mask;
  QueryTriggerInteraction q;
  bool globalTriggers;
  const char* expect;  // object name, or "" for no hit
  float distance;
};

TEST_F(QueryTest, RaycastRespectsMasksAndTriggerRules) {
  using Q = QueryTriggerInteraction;
  const RayCase cases[] = {
      {"default hits the trigger first", Physics::AllLayers, Q::UseGlobal, true, "T", 2.5f},
      {"Ignore skips triggers", Physics::AllLayers, Q::Ignore, true, "A", 4.5f},
      {"global setting off", Physics::AllLayers, Q::UseGlobal, false, "A", 4.5f},
      {"Collide overrides the global setting", Physics::AllLayers, Q::Collide, false, "T", 2.5f},
      {"mask of B only", 1 << 9, Q::UseGlobal, true, "B", 9.5f},
      {"mask of A and B", (1 << 8) | (1 << 9), Q::UseGlobal, true, "A", 4.5f},
      {"mask of an empty layer", 1 << 3, Q::UseGlobal, true, "", 0},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Written for each row, so no row inherits the setting of the one before; TearDown puts the
    // default back.
    Physics::queriesHitTriggers = c.globalTriggers;
    RaycastHit hit;
    bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::Infinity, c.mask, c.q);
    // Has to be an ASSERT: if a hit is missing, the lines below would read a collider that was
    // never found.
    ASSERT_EQ(got, std::string(c.expect) != "");
    if (!got) continue;
    EXPECT_EQ(hit.collider->name(), c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    // These boxes have no rigidbody, so the hit's transform is the collider's own. With a body it
    // is the body's, as HitsOnABodyNameTheChildColliderAndTheBody checks.
    EXPECT_EQ(hit.transform(), &hit.collider->transform());
  }
}

// 2.4 and 2.6 lie on either side of T's near face at 2.5. A zero direction is a miss even with no
// distance limit given.
TEST_F(QueryTest, RaycastStopsAtMaxDistanceAndIgnoresZeroDirection) {
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 2.4f));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 2.6f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
  // The direction need not be normalised.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 7}, hit, 100, 1 << 8));
  // The distance is in world units, not multiples of the direction passed in, which would give 4.5
  // / 7, about 0.64.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "B");
  // z 5.2 is still inside A (4.5..5.5), so going backwards leaves T as the one hit.
  auto all = Physics::RaycastAll({0, 0, 5.2f}, {0, 0, -1});
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].collider->name(), "T");
}

// Cast from beyond B, so the order is the reverse of the one the boxes were created in. The far
// faces count here: 20 - 10.5 = 9.5 for B and 20 - 3.5 = 16.5 for T.
TEST_F(QueryTest, RaycastAllIsSortedByDistance) {
  auto all = Physics::RaycastAll({0, 0, 20}, {0, 0, -1});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->name(), "B");
  EXPECT_EQ(all[1].collider->name(), "A");
  EXPECT_EQ(all[2].collider->name(), "T");
  EXPECT_NEAR(all[0].distance, 9.5f, 1e-3f);
  EXPECT_NEAR(all[2].distance, 16.5f, 1e-3f);
  EXPECT_EQ(Physics::RaycastAll({0, 0, 20}, {0, 0, -1}, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore).size(),
            2u);
}

TEST_F(QueryTest, ShapeCastsFindTheFirstSurfaceAndSkipWhatTheyStartIn) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, 1 << 8));
  EXPECT_EQ(hit.collider->name(), "A");
  // A cast's distance is how far the centre travels, 4.5 - 0.5 = 4.0, while the point lies on the
  // surface that was touched, at 4.5.
  EXPECT_NEAR(hit.distance, 4.0f, 0.05f);
  EXPECT_NEAR(hit.point.z, 4.5f, 0.05f);

  // The box is given by half extents: its front starts at z 0.5 and meets T at 2.5 after 2.0. The
  // quaternion is the identity, with w first.
  ASSERT_TRUE(Physics::BoxCast({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, hit, Quaternion(1, 0, 0, 0), 100));
  EXPECT_EQ(hit.collider->name(), "T");
  EXPECT_NEAR(hit.distance, 2.0f, 0.05f);

  // A sweep that misses to the side.
  EXPECT_FALSE(Physics::SphereCast({3, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
  // Starting inside A: A is not reported, B is.
  ASSERT_TRUE(Physics::SphereCast({0, 0, 5}, 0.3f, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider->name(), "B");
}

TEST_F(QueryTest, OverlapsHonourMasksAndTriggers) {
  // Keeps the order of the results, so the comparisons below check order as well as content.
  auto names = [](const std::vector<Collider*>& v) {
    std::vector<std::string> n;
    for (auto* c : v) n.push_back(c->name());
    return n;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 5}, 0.1f)), V{"A"});
  // Spans z 2.8..5.2, which reaches into both T (up to 3.5) and A (from 4.5).
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 4}, 1.2f)), (V{"T", "A"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 4}, 1.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
            V{"A"});
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 4}, 1.2f, 1 << 10)), V{"T"});
  // Spans 5.6..9.4 and so fits in the gap between A and B (5.5..9.5). The box on the next line
  // spans 5.3..9.7 and reaches both.
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 7.5f}, 1.9f).empty());
  EXPECT_EQ(names(Physics::OverlapBox({0, 0, 7.5f}, {0.5f, 0.5f, 2.2f})), (V{"A", "B"}));
  // Turned a quarter round Y, the long box lies across the line and touches nothing.
  EXPECT_TRUE(Physics::OverlapBox({0, 0, 7.5f}, {0.5f, 0.5f, 2.2f}, AngleAxis(90, vec3::up)).empty());
  // The sphere's near side is at 10.4, just inside B, which ends at 10.5; from 11.1 it is at 10.6
  // and misses.
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 10.9f}, 0.5f));
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 11.1f}, 0.5f));
}

// No step runs between an edit and the query after it. The mask of layer 8 leaves out T and B, so
// a miss means that A itself was not seen.
TEST_F(QueryTest, QueriesSeeMovedDisabledAndResizedColliders) {
  RaycastHit hit;
  A->transform().setPosition({0, 0, 7});  // moved by game code, no step in between
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  // Growing to 3 m deep about z 7 brings the near face to 7 - 1.5 = 5.5.
  A->GetComponent<BoxCollider>()->size = {1, 1, 3};
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  A->GetComponent<BoxCollider>()->setEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8));
  A->GetComponent<BoxCollider>()->setEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8));
  A->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8));
  // Layer changes take effect on the next query.
  A->SetActive(true);
  A->layer = 4;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 4));
}

TEST_F(PhysicsTest, ScaledAndRotatedCollidersAndOtherShapes) {
  GameObject* s = w.CreateGameObject("S");
  s->transform().setPosition({0, 0, 10});
  s->transform().setLocalScale({2, 2, 2});
  s->AddComponent<SphereCollider>()->radius = 0.5f;  // world radius 1
  GameObject* c = w.CreateGameObject("C");
  c->transform().setPosition({5, 0, 0});
  auto* cap = c->AddComponent<CapsuleCollider>();
  cap->direction = 0;  // lying along X: 1..9 wide from its centre at 5
  // The height includes the round caps: 5 - 4 = 1 is the near tip that the ray along +X meets.
  cap->height = 8;
  cap->radius = 0.5f;
  GameObject* r = Box(w, "R", {-5, 0, 0}, {1, 1, 1});
  r->transform().setRotation(AngleAxis(45, vec3::up));

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "S");
  EXPECT_NEAR(hit.distance, 9.f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "C");
  EXPECT_NEAR(hit.distance, 1.f, 1e-3f);
  // x 8.5 is where the straight part ends (9 - 0.5), so the top is still a full radius above the
  // axis.
  ASSERT_TRUE(Physics::Raycast({8.5f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-2f);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "R");
  EXPECT_NEAR(hit.distance, 5.f - std::sqrt(0.5f), 1e-3f);  // the corner points at us
  // Bounds are in world space: the extent is the scaled radius 1, not the 0.5 set on the
  // component.
  Bounds b = s->GetComponent<Collider>()->bounds();
  EXPECT_NEAR(b.extents.x, 1.f, 1e-3f);
  EXPECT_NEAR(b.center.z, 10.f, 1e-3f);
}

TEST_F(PhysicsTest, MeshCollidersAreOneSided) {
  GameObject* g = w.CreateGameObject("Ground");
  g->AddComponent<MeshCollider>()->mesh = "plane";  // 10 x 10 facing up
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 3, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "Ground");
  EXPECT_NEAR(hit.distance, 3.f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
  // From below, the ray meets the back of the triangles and passes through.
  EXPECT_FALSE(Physics::Raycast({1, -3, 1}, {0, 1, 0}, hit));
  EXPECT_FALSE(Physics::Raycast({6, 3, 1}, {0, -1, 0}, hit));  // beyond its edge
  GameObject* bad = w.CreateGameObject("Bad");
  bad->AddComponent<MeshCollider>()->mesh = "no-such-mesh";  // logged, collides with nothing
  // A collider whose mesh cannot be found must not stop queries from finding the others.
  EXPECT_TRUE(Physics::Raycast({1, 3, 1}, {0, -1, 0}, hit));
}

TEST_F(PhysicsTest, HitsOnABodyNameTheChildColliderAndTheBody) {
  GameObject* body = w.CreateGameObject("Body");
  body->transform().setPosition({0, 0, 5});
  auto* rb = body->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  GameObject* left = Box(w, "Left", {-2, 0, 5}, {1, 1, 1}, 0, false);
  GameObject* right = Box(w, "Right", {2, 0, 5}, {1, 1, 1}, 0, false);
  // Parenting here keeps the world position: the boxes stay at z 5, level with the body. That is
  // why moving the body to z 8 later puts their near faces at 7.5.
  left->transform().SetParent(&body->transform());
  right->transform().SetParent(&body->transform());
  // Colliders parented after they were added join the body once it is re-enabled.
  rb->setEnabled(false);
  rb->setEnabled(true);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({2, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Right");
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform(), &body->transform());
  EXPECT_EQ(hit.collider->attachedRigidbody(), rb);
  ASSERT_TRUE(Physics::Raycast({-2, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Left");
  // The body has no collider of its own, so the ray passes between the children, whose inner faces
  // are at x -1.5 and 1.5.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  auto over = Physics::OverlapSphere({2, 0, 5}, 0.2f);
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0]->name(), "Right");

  // Moving the body moves its colliders for queries at once.
  body->transform().setPosition({0, 0, 8});
  ASSERT_TRUE(Physics::Raycast({2, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST_F(PhysicsTest, LayerCollisionMatrixIsSymmetricAndChecked) {
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
  Physics::IgnoreLayerCollision(3, 7);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 7));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 3));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
  // Undone with the layers swapped, so clearing a pair has to be symmetric too.
  Physics::IgnoreLayerCollision(7, 3, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
  Physics::IgnoreLayerCollision(40, 3);  // refused and logged
  // Clamping 40 to the top layer would have changed the pair 31 and 3, so that pair must still
  // collide.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(31, 3));
}

TEST_F(PhysicsTest, StaticSolidCollidersFeedNavigationBaking) {
  std::vector<Vector3> v0;
  std::vector<int> t0;
  // A baseline taken before the boxes exist, so that only what they add is counted. The loop below
  // relies on the baseline vertices coming first in the second collection.
  CollectStaticGeometry(v0, t0);
  Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
  Box(w, "Zone", {0, 1, 0}, {2, 2, 2}, 0, true, true);   // trigger: not walkable geometry
  Box(w, "Crate", {3, 0.5f, 0}, {1, 1, 1}, 0, false);     // not static
  std::vector<Vector3> v;
  std::vector<int> t;
  CollectStaticGeometry(v, t);
  // Three indices for each triangle, 12 * 3 = 36; a second box getting in would double it.
  ASSERT_EQ(t.size() - t0.size(), 36u);  // one box: 12 triangles
  float top = -1e9f;
  for (size_t i = v0.size(); i < v.size(); ++i) {
    EXPECT_LE(std::fabs(v[i].x), 5.f + 1e-4f);
    top = std::max(top, v[i].y);
  }
  // The floor's top is -0.5 + 0.5 = 0. The zone would raise this to 2 and the crate to 1.
  EXPECT_NEAR(top, 0.f, 1e-4f);
}

}  // namespace
