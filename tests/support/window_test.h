#pragma once
// A fixture for tests that draw: one small window (320x240, no vsync) for the whole suite, made
// when a display is there. Derived fixtures start their SetUp with
//   if (!window) GTEST_SKIP() << "...";
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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

}  // namespace lstest
