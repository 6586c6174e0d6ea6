// Which renderers are drawn into the sun's shadow map, drawn into a real window (under Xvfb in CI): a
// caster whose shadow can fall inside a camera's view is drawn (and its shadow darkens the floor where
// it should, also when the caster itself is out of view); one whose shadow falls only outside every
// view is left out and counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/support/window_test.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/components.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

using namespace engine;

namespace {

class ShadowCasters : public lstest::SceneWindowTest {
 protected:

  void SetUp() override {
    if (!window) GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run to draw";
    RenderSettings::Reset();
    RenderSettings::ambientLight = {0.3f, 0.3f, 0.3f, 1};
    ASSERT_TRUE(RenderQuality::SetShadowOverride("high"));
    // The camera over a green floor one metre below it that casts nothing.
    addCamera();
    auto green = std::make_shared<Material>();
    green->color = {0.2f, 0.8f, 0.2f, 1};
    for (int x = -10; x <= 10; x += 10)
      for (int z = -5; z <= 25; z += 10) {  // tiles of 10 x 10 m: x -15..15, z -10..30
        GameObject* tile = world.CreateGameObject("Floor");
        tile->transform().setPosition({float(x), -1, float(z)});
        auto* fr = tile->AddComponent<MeshRenderer>();
        fr->mesh = "plane";
        fr->castShadows = false;
        fr->sharedMaterial = green;
      }
    sun = world.CreateGameObject("Sun");
    auto* light = sun->AddComponent<Light>();
    light->color = {1, 1, 1, 1};
    light->intensity = 0.7f;
  }
  void TearDown() override {
    RenderQuality::SetShadowOverride("auto");
    RenderSettings::Reset();
  }

  // The green of the floor's pixel at a world point on it.
  int greenAt(const Vector3& p) {
    const uint8_t* q = pixelAt(p);
    return q ? q[1] : -1;
  }

  GameObject* sun = nullptr;
};

// Where the ray from p along the light's direction d meets the floor (y = -1).
Vector3 OnFloor(const Vector3& p, const Vector3& d) { return p + d * ((-1.f - p.y) / d.y); }

TEST_F(ShadowCasters, OnlyCastersWhoseShadowCanBeSeenAreDrawn) {
  struct Case {
    const char* name;
    Vector3 at;                  // the caster, a cube of 1 m
    Vector3 sunDir;              // the way the light travels
    bool drawn;                  // into the shadow map
    // When set, the shadow falls in view: the floor below the caster's centre along the light is
    // shaded and the floor this far from there is lit.
    std::optional<Vector3> openFloor = std::nullopt;
    bool secondCameraBack = false;  // a second camera at the origin looks along -Z
  };
  const Vector3 further{0, 0, 4}, left{-5, 0, 0};
  const Case cases[] = {
      {"behind the camera, sun behind it: the shadow falls ahead", {0, 2, -2}, {0, -1, 2}, true, further},
      {"behind the camera, sun ahead: the shadow falls further behind", {0, 2, -2}, {0, -1, -2}, false},
      {"behind the camera, sun ahead, a second camera looks back", {0, 2, -2}, {0, -1, -2}, true, std::nullopt, true},
      {"in view", {2, 0.5f, 8}, {0, -1, 2}, true, left},
      {"left of the view, sun from the left: the shadow falls in view", {-8, 1, 6}, {2, -1, 0}, true, further},
      {"left of the view, sun from the right", {-8, 1, 6}, {-2, -1, 0}, false},
      {"above and behind the camera, sun straight down", {0, 3, -3}, {0, -1, 0}, false},
      {"high above the view, sun straight down", {0, 12, 8}, {0, -1, 0}, true, further},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 d = glm::normalize(c.sunDir);
    sun->transform().setRotation(LookRotation(d, std::abs(d.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0)));
    GameObject* caster = world.CreateGameObject("Caster");
    caster->transform().setPosition(c.at);
    auto* r = caster->AddComponent<MeshRenderer>();
    r->sharedMaterial = std::make_shared<Material>();
    r->sharedMaterial->color = {0.9f, 0.1f, 0.1f, 1};
    GameObject* back = nullptr;
    if (c.secondCameraBack) {
      back = world.CreateGameObject("Back Camera");
      back->transform().setEulerAngles({0, 180, 0});
      auto* bc = back->AddComponent<Camera>();
      bc->depth = 1;
      bc->clearFlags = CameraClearFlags::Depth;
      bc->rect = {0, 0, 0.25f, 0.25f};
    }
    frame();
    RenderCounts n = Renderer::LastFrameCounts();
    EXPECT_EQ(n.shadowCasters, c.drawn ? 1 : 0);
    EXPECT_EQ(n.shadowCulled, c.drawn ? 0 : 1);
    if (c.openFloor) {
      // Shaded floor: ambient only (0.8 x 0.3 of 255 = 61); lit: ambient and sun (above 100 here).
      const Vector3 spot = OnFloor(c.at, d);
      const int shaded = greenAt(spot), lit = greenAt(spot + *c.openFloor);
      EXPECT_NEAR(shaded, 61, 8) << "floor in the caster's shadow";
      EXPECT_GT(lit, 100) << "open floor beside it";
    }
    world.DestroyImmediate(caster);
    if (back) world.DestroyImmediate(back);
  }
}

TEST_F(ShadowCasters, TheChoiceFollowsTheCameraAndTheCaster) {
  // Sun straight down: a caster above the floor behind the camera is left out; drawn while the camera
  // looks back at where its shadow falls, and after it moves ahead of the camera; left out again once
  // it moves back.
  sun->transform().setRotation(LookRotation({0, -1, 0}, {0, 0, 1}));
  GameObject* caster = world.CreateGameObject("Caster");
  caster->AddComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>();
  struct Step {
    const char* name;
    float cameraYaw;
    Vector3 casterAt;
    bool drawn;
  };
  const Step steps[] = {
      {"behind the camera", 0, {0, 3, -3}, false},
      {"the camera turned round", 180, {0, 3, -3}, true},
      {"the camera turned back", 0, {0, 3, -3}, false},
      {"moved ahead of the camera", 0, {0, 3, 8}, true},
      {"moved behind again", 0, {0, 3, -3}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    camera->transform().setEulerAngles({0, s.cameraYaw, 0});
    caster->transform().setPosition(s.casterAt);
    frame();
    EXPECT_EQ(Renderer::LastFrameCounts().shadowCasters, s.drawn ? 1 : 0);
    EXPECT_EQ(Renderer::LastFrameCounts().shadowCulled, s.drawn ? 0 : 1);
    if (s.drawn) {
      EXPECT_NEAR(greenAt({s.casterAt.x, -1, s.casterAt.z}), 61, 8) << "the floor below it is shaded";
    }
  }
}

}  // namespace
