#pragma once
// A fixture for tests that draw: one small window (320x240, no vsync) for the whole suite, made
// when a display is there. Derived fixtures start their SetUp with
//   if (!window) GTEST_SKIP() << "...";
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace lstest {

class SmallWindowTest : public ::testing::Test {
 protected:
  static inline std::unique_ptr<engine::Window> window;
  static void SetUpTestSuite() {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d || engine::Window::current()) return;
    engine::WindowOptions o;
    o.width = 320;
    o.height = 240;
    o.resizable = false;
    o.vsync = false;
    window = engine::Window::Create(o);
  }
  static void TearDownTestSuite() { window.reset(); }
};

// The same with a world whose frames are drawn and read back, seen through `camera`.
class SceneWindowTest : public SmallWindowTest {
 protected:
  // The main camera at the origin looking along +Z, 60 degrees high, clearing to black.
  void addCamera() {
    engine::GameObject* camGo = world.CreateGameObject("Main Camera");
    camGo->tag = "MainCamera";
    camera = camGo->AddComponent<engine::Camera>();
    camera->fieldOfView = 60;
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = {0, 0, 0, 1};
  }
  void frame() {
    window->PumpEvents(nullptr);
    world.Frames(1);
    ASSERT_TRUE(engine::Renderer::ReadFrame(w, h, px));
  }
  // The RGBA pixel at the screen point of a world point; null (and a failure) off the frame.
  const uint8_t* pixelAt(const engine::Vector3& p) {
    engine::Vector3 s = camera->WorldToScreenPoint(p);
    int x = int(s.x), y = h - 1 - int(s.y);
    EXPECT_TRUE(s.z > 0 && x >= 0 && y >= 0 && x < w && y < h) << "probe off the frame: " << s.x << "," << s.y;
    if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
    return &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
  }
  engine::World world;
  engine::Camera* camera = nullptr;
  int w = 0, h = 0;
  std::vector<uint8_t> px;
};

}  // namespace lstest
