// Graphics quality levels change what the renderer does: particle emission and caps (headless), and
// in a window the 3D pass size and the fog reach. The window cases skip without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/window_test.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/render/camera.h"
#include "engine/render/components.h"
#include "engine/render/particles.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

using namespace engine;

namespace {

struct QualityGuard {
  ~QualityGuard() {
    Device::SetQualityLevel(2);
    RenderQuality::SetDeviceScale(1);
  }
};

TEST(RenderQuality, LevelsScaleDownFromHigh) {
  QualityGuard g;
  RenderQuality lo = RenderQuality::ForLevel(0), mid = RenderQuality::ForLevel(1), hi = RenderQuality::ForLevel(2);
  EXPECT_LT(lo.resolutionScale, mid.resolutionScale);
  EXPECT_LT(mid.resolutionScale, hi.resolutionScale);
  EXPECT_LT(lo.fogDistance, mid.fogDistance);
  EXPECT_LT(lo.particles, mid.particles);
  EXPECT_EQ(hi.resolutionScale, 1.f);
  EXPECT_EQ(hi.particles, 1.f);
  EXPECT_EQ(RenderQuality::ForLevel(7).resolutionScale, 1.f);  // out of range: clamped
  Device::SetQualityLevel(2);
  RenderQuality::SetDeviceScale(0.5f);  // a 1 GB device
  EXPECT_FLOAT_EQ(RenderQuality::Current().resolutionScale, 0.5f);
}

TEST(RenderQuality, LowerLevelsEmitFewerParticles) {
  QualityGuard g;
  int counts[3] = {};
  for (int level = 0; level < 3; ++level) {
    Device::SetQualityLevel(level);
    World world;
    auto* ps = world.CreateGameObject("Smoke")->AddComponent<ParticleSystem>();
    ps->emissionRate = 100;
    ps->startLifetime = 10;
    ps->maxParticles = 1000;
    ps->Play();
    world.Frames(60, 1.f / 60.f);
    counts[level] = ps->particleCount();
  }
  EXPECT_NEAR(counts[2], 100, 3);
  EXPECT_LT(counts[0], counts[1]);
  EXPECT_LT(counts[1], counts[2]);
  EXPECT_NEAR(float(counts[0]), 100 * RenderQuality::ForLevel(0).particles, 3);
}

class QualityWindow : public lstest::SmallWindowTest {
 protected:
  void SetUp() override {
    if (!window) GTEST_SKIP() << "no display: run under xvfb-run to draw";
    RenderSettings::Reset();
  }
  void TearDown() override { RenderSettings::Reset(); }
};

TEST_F(QualityWindow, LowQualityDrawsTheWorldSmallerAndTheFogCloser) {
  QualityGuard g;
  World world;
  GameObject* cam = world.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({0, 2, -6});
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClearFlags::SolidColor;
  c->backgroundColor = {0, 0, 0, 1};
  GameObject* wall = world.CreateGameObject("Wall");
  wall->transform().setPosition({0, 2, 4});  // 10 m from the eye
  wall->transform().setLocalScale({30, 30, 1});
  auto* r = wall->AddComponent<MeshRenderer>();
  r->mesh = "cube";
  r->sharedMaterial = std::make_shared<Material>("Unlit");
  r->sharedMaterial->color = {0, 0, 1, 1};
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::fogStartDistance = 0;
  RenderSettings::fogEndDistance = 14;  // the wall is 10 m away: part fogged at high, fully at low
  RenderSettings::fogColor = {1, 0, 0, 1};

  int fogRed[3] = {}, sceneW[3] = {};
  for (int level : {2, 0}) {
    Device::SetQualityLevel(level);
    window->PumpEvents(nullptr);
    world.Frames(1);
    int w = 0, h = 0, sh = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(Renderer::ReadFrame(w, h, px));
    world.service<Renderer>().lastSceneSize(sceneW[level], sh);
    const uint8_t* mid = &px[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
    fogRed[level] = mid[0];
    EXPECT_EQ(w, 320);  // the frame itself stays at the window's size
  }
  EXPECT_EQ(sceneW[2], 320);
  EXPECT_EQ(sceneW[0], int(320 * RenderQuality::ForLevel(0).resolutionScale));
  EXPECT_GT(fogRed[0], fogRed[2] + 30);  // the fog closes in at low quality
}

}  // namespace
