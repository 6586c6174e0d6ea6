// Frustum culling and the batched mesh pass, drawn into a real window (under Xvfb in CI): an object
// any part of which is in view is drawn, also when its centre is outside the view and when it or a
// parent moved after its bounds were cached; objects fully out of view are left out and counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "tests/support/window_test.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/components.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

using namespace engine;

namespace {

class Culling : public lstest::SceneWindowTest {
 protected:

  void SetUp() override {
    if (!window) GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run to draw";
    RenderSettings::Reset();
    addCamera();
  }
  void TearDown() override { RenderSettings::Reset(); }

  MeshRenderer* Box(GameObject* go, const char* mesh = "cube") {
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = std::make_shared<Material>("Unlit");
    r->sharedMaterial->color = {1, 0, 0, 1};
    return r;
  }
  // Red at the screen point of a world point (the probe must be inside the frame).
  bool redAt(const Vector3& p) {
    const uint8_t* q = pixelAt(p);
    return q && q[0] > 200 && q[1] < 40 && q[2] < 40;
  }

};

struct Case {
  const char* name;
  std::function<void(GameObject& obj, GameObject& parent)> place;
  std::function<void(GameObject& obj, GameObject& parent)> later;  // after one frame (null: none)
  Vector3 probe;                                                   // a world point the object covers on screen
  const char* mesh = "cube";
};

TEST_F(Culling, AnObjectPartlyInViewIsAlwaysDrawn) {
  const Case cases[] = {
      {"in the middle", [](GameObject& o, GameObject&) { o.transform().setLocalPosition({0, 0, 10}); }, nullptr, {0, 0, 9.5f}},
      {"centre beyond the left edge",
       [](GameObject& o, GameObject&) {
         o.transform().setLocalPosition({-8.5f, 0, 10});
         o.transform().setLocalScale({4, 4, 4});
       },
       nullptr, {-6.6f, 0, 11.5f}},
      {"centre above the top edge",
       [](GameObject& o, GameObject&) {
         o.transform().setLocalPosition({0, 7.5f, 10});
         o.transform().setLocalScale({4, 4, 4});
       },
       nullptr, {0, 5.6f, 11.5f}},
      {"floor centred behind the camera",
       [](GameObject& o, GameObject&) {
         o.transform().setLocalPosition({0, -2, -15});
         o.transform().setLocalScale({4, 1, 4});
       },
       nullptr, {0, -2, 4.5f}, "plane"},
      {"long bar turned into view",
       [](GameObject& o, GameObject&) {
         o.transform().setLocalPosition({-14, 0, 3});
         o.transform().setLocalScale({1, 1, 30});
         o.transform().setEulerAngles({0, 60, 0});
       },
       nullptr, {-1.9f, 0, 10}},
      {"moved in front after a frame behind", [](GameObject& o, GameObject&) { o.transform().setLocalPosition({0, 0, -10}); },
       [](GameObject& o, GameObject&) { o.transform().setLocalPosition({0, 0, 10}); }, {0, 0, 9.5f}},
      {"child of a parent moved into view", [](GameObject&, GameObject& p) { p.transform().setLocalPosition({0, 0, -20}); },
       [](GameObject&, GameObject& p) { p.transform().setLocalPosition({0, 0, 10}); }, {0, 0, 9.5f}},
      {"parent turned round", [](GameObject&, GameObject& p) { p.transform().setEulerAngles({0, 180, 0}); },
       [](GameObject&, GameObject& p) { p.transform().setEulerAngles({0, 0, 0}); }, {0, 0, 9.5f}},
      {"grown into view from off the left edge",
       [](GameObject& o, GameObject&) {
         o.transform().setLocalPosition({-9, 0, 10});
         o.transform().setLocalScale({0.5f, 0.5f, 0.5f});
       },
       [](GameObject& o, GameObject&) { o.transform().setLocalScale({6, 6, 6}); }, {-6.5f, 0, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = world.CreateGameObject("Parent");
    GameObject* obj = world.CreateGameObject("Box", &parent->transform());
    if (c.later) obj->transform().setLocalPosition({0, 0, 10});  // in front of an unturned, unmoved parent
    Box(obj, c.mesh);
    c.place(*obj, *parent);
    frame();
    if (c.later) {
      // First out of view: culled and not drawn, so the check below is about the bounds following.
      EXPECT_EQ(Renderer::LastFrameCounts().culled, 1);
      EXPECT_EQ(Renderer::LastFrameCounts().drawn, 0);
      c.later(*obj, *parent);
      frame();
    }
    EXPECT_EQ(Renderer::LastFrameCounts().culled, 0);
    EXPECT_EQ(Renderer::LastFrameCounts().drawn, 1);
    EXPECT_TRUE(redAt(c.probe));
    world.DestroyImmediate(parent);
  }
}

TEST_F(Culling, RepeatedMeshesShareDrawCallsAndEachIsDrawnWhereItStands) {
  // Twelve cubes in two colours, one sphere: one call per mesh, every cube on screen in its colour.
  auto blue = std::make_shared<Material>("Unlit");
  blue->color = {0, 0, 1, 1};
  std::vector<Vector3> spots;
  for (int i = 0; i < 12; ++i) {
    GameObject* go = world.CreateGameObject("Cube");
    Vector3 p(float(i % 4) * 2.5f - 3.75f, float(i / 4) * 2.5f - 2.5f, 14);
    go->transform().setLocalPosition(p);
    auto* r = Box(go);
    if (i % 2) r->sharedMaterial = blue;
    spots.push_back(p);
  }
  GameObject* ball = world.CreateGameObject("Ball");
  ball->transform().setLocalPosition({0, -6, 20});
  Box(ball, "sphere");
  frame();
  RenderCounts c = Renderer::LastFrameCounts();
  EXPECT_EQ(c.drawn, 13);
  EXPECT_EQ(c.drawCalls, 4);  // cubes, sphere, in the depth pass and the shaded one (no sky, no UI)
  for (size_t i = 0; i < spots.size(); ++i) {
    Vector3 s = camera->WorldToScreenPoint(spots[i] - Vector3(0, 0, 0.5f));
    const uint8_t* q = &px[(size_t(h - 1 - int(s.y)) * size_t(w) + size_t(s.x)) * 4];
    if (i % 2) EXPECT_TRUE(q[2] > 200 && q[0] < 40) << "cube " << i << " should be blue";
    else EXPECT_TRUE(q[0] > 200 && q[2] < 40) << "cube " << i << " should be red";
  }
}

TEST_F(Culling, BoundsAreRecomputedOnlyWhenTheTransformChanges) {
  GameObject* parent = world.CreateGameObject("Parent");
  GameObject* go = world.CreateGameObject("Box", &parent->transform());
  go->transform().setLocalPosition({0, 0, 10});
  MeshRenderer* r = Box(go);
  frame();
  long long after = r->drawCacheUpdates();
  EXPECT_GE(after, 1);
  frame();
  frame();
  EXPECT_EQ(r->drawCacheUpdates(), after) << "nothing moved";
  parent->transform().setLocalPosition({0.5f, parent->transform().localPosition().y, parent->transform().localPosition().z});
  frame();
  EXPECT_EQ(r->drawCacheUpdates(), after + 1) << "a parent moved";
  Vector3 mn, mx;
  r->worldBounds(mn, mx);
  EXPECT_NEAR(mn.x, 0.0f, 1e-5f);
  EXPECT_NEAR(mx.x, 1.0f, 1e-5f);
  go->transform().SetParent(nullptr);
  frame();
  EXPECT_EQ(r->drawCacheUpdates(), after + 2) << "re-parented";
}

}  // namespace
