#pragma once
// The one window the window benchmarks of a program draw into: 1280x720, no vsync, made at the
// first call; null without a display (the benchmarks then skip).
#include <cstdlib>
#include <exception>
#include <memory>

#include "engine/window/window.h"

inline engine::Window* TheWindow() {
  static std::unique_ptr<engine::Window> w = [] {
    std::unique_ptr<engine::Window> win;
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) return win;
    engine::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.resizable = false;
    o.vsync = false;
    try {
      win = engine::Window::Create(o);
    } catch (const std::exception&) {
    }
    return win;
  }();
  return w.get();
}
