/*
 * Drives virtual cameras, a brain, smooth paths and dolly carts in a test world with a fixed step,
 * and checks where things stand after a known number of frames. In a frame the carts move along
 * their paths, virtual cameras take up their follow and aim targets, and the brain copies or
 * blends the winning camera's pose onto its own object. Tests thus set up the scene, call step,
 * and then read the brain's transform. Paths can be queried directly, with no frame run. The last
 * test builds the same kind of rig from JSON.
 */
#include <gtest/gtest.h>

#include "engine/camerarig/dolly.h"
#include "engine/camerarig/virtual_camera.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// An eighth of a second is exact in binary floating point, so eight steps add up to exactly 1 s
// and blends end on the expected frame.
constexpr float kDt = 0.125f;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraRigTest : public ::testing::Test {
 protected:
  // The camera is already enabled when its priority is assigned, so the order of these calls is
  // also the order of enabling, which decides ties.
  VirtualCamera* vcam(const std::string& name, Vector3 pos, int priority) {
    GameObject* g = tw->CreateGameObject(name);
    g->transform().setPosition(pos);
    auto* v = g->AddComponent<VirtualCamera>();
    v->Priority = priority;
    return v;
  }
  // Defaults to a cut, so one step is enough for the brain to stand exactly at the live camera.
  CameraBrain* brain(CameraBlendStyle style = CameraBlendStyle::Cut, float time = 0) {
    GameObject* g = tw->CreateGameObject("Main Camera");
    auto* b = g->AddComponent<CameraBrain>();
    b->defaultBlendStyle = style;
    b->defaultBlendTime = time;
    return b;
  }
  void step(int n = 1) { tw->Frames(n, kDt); }
  lstest::TestWorld tw;
};

TEST_F(CameraRigTest, BrainShowsTheHighestPriorityCamera) {
  CameraBrain* b = brain();
  Vector3 start = b->transform().position();
  step();
  ExpectNear(b->transform().position(), start);  // no virtual camera: left alone
  VirtualCamera* low = vcam("Low", {1, 0, 0}, 5);
  VirtualCamera* high = vcam("High", {2, 0, 0}, 20);
  step();
  EXPECT_EQ(b->ActiveVirtualCamera(), high);
  EXPECT_TRUE(high->IsLive());
  EXPECT_FALSE(low->IsLive());
  ExpectNear(b->transform().position(), {2, 0, 0});
  // The priority is changed on a running camera, with no re-enabling: the choice is made anew in
  // each frame, so one step is enough to switch.
  low->Priority = 30;
  step();
  ExpectNear(b->transform().position(), {1, 0, 0});
  low->gameObject().SetActive(false);
  step();
  ExpectNear(b->transform().position(), {2, 0, 0});
  high->setEnabled(false);
  step();
  // With Low inactive and High disabled no camera is left, and the brain holds its last pose; it
  // doesn't return to where it started.
  EXPECT_EQ(b->ActiveVirtualCamera(), nullptr);
  ExpectNear(b->transform().position(), {2, 0, 0});
}

TEST_F(CameraRigTest, EqualPrioritiesGoToTheLastEnabled) {
  CameraBrain* b = brain();
  VirtualCamera* first = vcam("A", {1, 0, 0}, 10);
  VirtualCamera* second = vcam("B", {2, 0, 0}, 10);
  step();
  EXPECT_EQ(b->ActiveVirtualCamera(), second);
  // Disabling and enabling moves A behind B in the order of enabling, so at equal priority A now
  // wins although it was created first.
  first->setEnabled(false);
  first->setEnabled(true);
  step();
  EXPECT_EQ(b->ActiveVirtualCamera(), first);
}

TEST_F(CameraRigTest, DisabledBrainLeavesTheCamera) {
  CameraBrain* b = brain();
  vcam("A", {5, 0, 0}, 10);
  // Camera A is live and would pull the brain to x = 5. Staying at the origin shows that a
  // disabled brain doesn't write to its transform.
  b->setEnabled(false);
  step();
  ExpectNear(b->transform().position(), {0, 0, 0});
  b->setEnabled(true);
  step();
  ExpectNear(b->transform().position(), {5, 0, 0});
}

TEST_F(CameraRigTest, BlendMovesOverTheBlendTime) {
  CameraBrain* b = brain(CameraBlendStyle::Linear, 1.f);
  vcam("A", {0, 0, 0}, 10);
  // This step has to come before B exists. Otherwise B would be the first camera seen and the
  // brain would cut to it, leaving nothing to blend from.
  step();  // the first camera is a cut
  EXPECT_FALSE(b->IsBlending());
  vcam("B", {8, 0, 0}, 20);
  // Four steps are 0.5 s of a 1 s blend, so a linear blend from x = 0 to 8 stands at 4; four more
  // reach 8 and end it.
  step(4);  // half way
  EXPECT_TRUE(b->IsBlending());
  ExpectNear(b->transform().position(), {4, 0, 0});
  step(4);
  ExpectNear(b->transform().position(), {8, 0, 0});
  EXPECT_FALSE(b->IsBlending());
}

TEST_F(CameraRigTest, EaseInOutBlendIsSymmetricAndIgnoresTimeScaleWhenAsked) {
  CameraBrain* b = brain(CameraBlendStyle::EaseInOut, 1.f);
  b->ignoreTimeScale = true;
  vcam("A", {0, 0, 0}, 10);
  step();
  vcam("B", {0, 0, 10}, 20);
  // A brain that used scaled time would stay at z = 0 here, so any movement must come from
  // unscaled time.
  Time::timeScale = 0;  // the cut-scene pause
  step(2);
  float quarter = b->transform().position().z;
  EXPECT_LT(quarter, 2.5f);  // eased: slower than linear at the start
  EXPECT_GT(quarter, 0.f);
  step(2);
  // After 0.5 s of 1 s a symmetric curve is at its midpoint, 5 of 10, just like a linear one. That
  // makes this value exact, while the quarter is only bounded.
  EXPECT_NEAR(b->transform().position().z, 5.f, 1e-4);
}

TEST_F(CameraRigTest, FollowAndLookAt) {
  CameraBrain* b = brain();
  GameObject* target = tw->CreateGameObject("Target");
  target->transform().setPosition({10, 0, 10});
  GameObject* rider = tw->CreateGameObject("Rider");
  rider->transform().setPosition({0, 0, 10});
  VirtualCamera* v = vcam("Cam", {0, 0, 0}, 10);
  v->Follow = &rider->transform();
  v->followOffset = {0, 2, 0};
  v->LookAt = &target->transform();
  step();
  ExpectNear(v->transform().position(), {0, 2, 10});
  Vector3 f = b->transform().forward();
  // The aim is taken from the followed position: (10, 0, 10) minus (0, 2, 10) is (10, -2, 0).
  // Aiming before following would use the camera's old place and give another direction.
  ExpectNear(f, glm::normalize(Vector3(10, -2, 0)));
  // Re-aiming at another target (the cut scene's SetTarget).
  GameObject* other = tw->CreateGameObject("Other");
  // Set at the camera's height of 2 and straight ahead of it, so the expected direction is plain
  // +z.
  other->transform().setPosition({0, 2, 20});
  v->LookAt = &other->transform();
  step();
  ExpectNear(b->transform().forward(), {0, 0, 1});
  tw->Destroy(other);
  step(2);  // a destroyed target reads as none: the camera keeps its last aim
  // LookAt doesn't keep its target alive and turns false when the target is gone, so the camera
  // never reads a dead transform.
  EXPECT_FALSE(v->LookAt);
  ExpectNear(b->transform().forward(), {0, 0, 1});
}

TEST_F(CameraRigTest, FieldOfViewGoesToTheCameraComponent) {
  CameraBrain* b = brain();
  // Added by its registered name, so this test builds without the render module. A null result
  // means the type isn't there, and the test is skipped.
  Component* cam = b->gameObject().AddComponent("Camera");
  if (!cam) GTEST_SKIP() << "the render module is not in this build";
  VirtualCamera* v = vcam("A", {0, 0, 0}, 10);
  v->fieldOfView = 35;
  step();
  // With no static type at hand the field is read through reflection, which needs the object's own
  // address from self().
  const FieldInfo* f = cam->type()->findField("fieldOfView");
  ASSERT_NE(f, nullptr);
  EXPECT_FLOAT_EQ(f->at(cam->self()).read().get<float>(), 35.f);
}

SmoothPath* Path(lstest::TestWorld& tw, std::vector<Vector3> points, bool looped) {
  GameObject* g = tw->CreateGameObject("Track");
  auto* p = g->AddComponent<SmoothPath>();
  for (auto& pt : points) p->waypoints.push_back({pt, 0});
  p->looped = looped;
  return p;
}

TEST_F(CameraRigTest, StraightPathMeasuresByDistance) {
  SmoothPath* p = Path(tw, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, false);
  EXPECT_NEAR(p->PathLength(), 20.f, 1e-3);
  ExpectNear(p->EvaluatePosition(5), {0, 0, 5}, 1e-3f);
  ExpectNear(p->EvaluatePosition(15), {0, 0, 15}, 1e-3f);
  ExpectNear(p->EvaluatePosition(-3), {0, 0, 0});  // an open path clamps
  ExpectNear(p->EvaluatePosition(99), {0, 0, 20});
  ExpectNear(p->EvaluateTangent(7), {0, 0, 1});
  // Path units count waypoints: 1.5 lies half-way between the second (z = 10) and the third (z =
  // 20). Normalized units run from 0 to 1 over the length, so 0.25 * 20 = 5.
  ExpectNear(p->EvaluatePositionAtUnit(1.5f, PathPositionUnits::PathUnits), {0, 0, 15}, 1e-3f);
  ExpectNear(p->EvaluatePositionAtUnit(0.25f, PathPositionUnits::Normalized), {0, 0, 5}, 1e-3f);
  // The path's own transform places it in the world.
  p->transform().setPosition({3, 0, 0});
  ExpectNear(p->EvaluatePosition(5), {3, 0, 5}, 1e-3f);
}

TEST_F(CameraRigTest, LoopedPathPassesEveryWaypointAndWraps) {
  SmoothPath* p = Path(tw, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
  float len = p->PathLength();
  EXPECT_GT(len, 40.f);  // the curve bulges past the square's corners
  EXPECT_LT(len, 48.f);
  for (int i = 0; i < 4; ++i) {
    // On a curve the waypoints aren't at round distances, so each index is first converted to a
    // distance and then evaluated.
    float d = p->FromPathUnits(float(i), PathPositionUnits::Distance);
    ExpectNear(p->EvaluatePosition(d), p->waypoints[size_t(i)].position, 1e-3f);
  }
  ExpectNear(p->EvaluatePosition(len), {0, 0, 0}, 1e-3f);
  ExpectNear(p->EvaluatePosition(len + 1), p->EvaluatePosition(1), 1e-3f);
  // A looped path accepts distances outside its length at both ends: -1 means one unit before the
  // start, which is len - 1. The open path above clamps instead.
  ExpectNear(p->EvaluatePosition(-1), p->EvaluatePosition(len - 1), 1e-3f);
  // Moving a waypoint is seen at once.
  p->waypoints[1].position = {20, 0, 0};
  // The point is edited in place and nothing tells the path, so a stored length would have to
  // notice. The straight sides alone grow from 40 to about 54.1 (20 + 14.1 + 10 + 10).
  EXPECT_GT(p->PathLength(), len + 10);
}

TEST_F(CameraRigTest, DollyCartAdvancesAlongThePath) {
  SmoothPath* p = Path(tw, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, false);
  GameObject* g = tw->CreateGameObject("Cart");
  auto* cart = g->AddComponent<DollyCart>();
  cart->path = p;
  cart->speed = 4;
  step(4);  // 0.5 s
  EXPECT_NEAR(cart->position, 2.f, 1e-5);
  ExpectNear(g->transform().position(), {0, 0, 2}, 1e-3f);
  ExpectNear(g->transform().forward(), {0, 0, 1});
  Time::timeScale = 0;  // game time: a paused cart stays
  step(4);
  EXPECT_NEAR(cart->position, 2.f, 1e-5);
  Time::timeScale = 1;
  // 80 steps at speed 4 would cover 40 units with 18 left. The cart's own position is held at 20
  // too, so it doesn't run on beyond the path.
  step(80);  // runs off the end of an open path: it stops there
  EXPECT_NEAR(cart->position, 20.f, 1e-3);
  ExpectNear(g->transform().position(), {0, 0, 20}, 1e-3f);
}

TEST_F(CameraRigTest, DollyCartWrapsOnALoopAndCarriesItsCamera) {
  SmoothPath* p = Path(tw, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
  GameObject* g = tw->CreateGameObject("Cart");
  auto* cart = g->AddComponent<DollyCart>();
  cart->path = p;
  // At one lap per second ten steps make 1.25 laps, and the cart's position wraps to a quarter of
  // the length.
  cart->speed = p->PathLength();  // one lap per second
  GameObject* camObj = tw->CreateGameObject("CM vcam", &g->transform());
  camObj->AddComponent<VirtualCamera>();
  CameraBrain* b = brain();
  step(10);  // 1.25 laps
  float len = p->PathLength();
  EXPECT_NEAR(cart->position, 0.25f * len, 1e-2);
  // A step is an eighth of a lap, several units long, so a brain that read the camera before the
  // cart had moved would miss this tolerance by far.
  ExpectNear(b->transform().position(), p->EvaluatePosition(0.25f * len), 1e-2f);
}

TEST_F(CameraRigTest, RigBuiltFromASceneFile) {
  // The cart's "./Track" names a sibling, so the path is looked up from the root of the
  // instantiated scene and not from the cart. Enum values are written by name.
  json scene = json::parse(R"({"name": "Rig", "children": [
      {"name": "Track", "components": [{"type": "SmoothPath", "fields": {"looped": false,
          "waypoints": [{"position": [0, 0, 0]}, {"position": [0, 0, 6]}]}}]},
      {"name": "Cart", "components": [{"type": "DollyCart", "fields": {"path": "./Track", "speed": 8}}],
       "children": [{"name": "Cam", "components": [{"type": "VirtualCamera", "fields": {"Priority": 15, "fieldOfView": 40}}]}]},
      {"name": "Main", "components": [{"type": "CameraBrain", "fields": {"defaultBlendStyle": "Cut"}}]}]})");
  GameObject* root = InstantiateJson(tw.world(), scene, "test", nullptr);
  auto* cart = root->transform().Find("Cart")->gameObject().GetComponent<DollyCart>();
  ASSERT_NE(cart, nullptr);
  ASSERT_TRUE(cart->path);
  auto* v = root->transform().Find("Cart/Cam")->gameObject().GetComponent<VirtualCamera>();
  EXPECT_EQ(v->Priority, 15);
  // 0.5 s at speed 8 is 4 units. The brain arriving there shows that the path reference, the
  // parenting and the camera from the file work together.
  step(4);
  EXPECT_NEAR(cart->position, 4.f, 1e-4);
  ExpectNear(root->transform().Find("Main")->position(), {0, 0, 4}, 1e-3f);
}

}  // namespace
