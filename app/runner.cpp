#include "app/runner.h"

#include <chrono>
#include <fstream>
#include <iostream>

#include "engine/console/console.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/device/device.h"
#include "engine/platform/platform_services.h"
#include "engine/audio/audio_service.h"
#include "engine/input/window_input.h"
#include "engine/render/renderer.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"

namespace {

int SceneIndex(engine::World& w, const std::string& s) {
  if (s.empty()) return 0;
  if (std::all_of(s.begin(), s.end(), ::isdigit)) return std::stoi(s);
  for (auto& info : w.buildTable())
    if (info.name == s || (info.name.size() == s.size() &&
                           std::equal(s.begin(), s.end(), info.name.begin(),
                                      [](char a, char b) { return std::tolower(a) == std::tolower(b); })))
      return info.buildIndex;
  return -1;
}

// Window events go to the input layer; a resize also tells the device layer the new screen size.
class AppSink : public engine::InputWindowSink {
 public:
  using engine::InputWindowSink::InputWindowSink;
  void onResize(int w, int h) override { engine::Device::SetScreenSize(w, h); }
};

int RunWindowed(engine::World& world, const RunOptions& opt, int sceneIndex) {
  engine::WindowOptions wo;
  wo.width = opt.width;
  wo.height = opt.height;
  wo.fullscreen = opt.fullscreen;
  wo.targetFrameRate = opt.fps;
  std::unique_ptr<engine::Window> win;
  auto started = std::chrono::steady_clock::now();
  try {
    win = engine::Window::Create(wo);
  } catch (const engine::WindowError& e) {
    std::cerr << "lastsquad: " << e.what() << "\n";
    return 1;
  }
  engine::Device::SetScreenSize(win->width(), win->height());
  engine::AudioService::UseDevice(true);
  world.service<engine::AudioService>();
  world.service<engine::Renderer>();
  AppSink sink(world.service<engine::InputService>());
  try {
    if (sceneIndex >= 0) world.LoadSceneNow(sceneIndex);
  } catch (const std::exception& e) {
    std::cerr << "lastsquad: " << e.what() << "\n";
    return 1;
  }
  if (!opt.script.empty()) {
    // A script in a window: simulated frame times as headless, but every frame is drawn and shown.
    engine::Console console(world, std::cout, std::cerr);
    console.frameTime = 1.f / float(opt.fps);
    console.stepFrame = [&](float dt) {
      if (!win->PumpEvents(&sink)) console.RunLine("quit", 0);
      world.Step(dt);
    };
    if (opt.script == "-") return console.RunScript(std::cin);
    std::ifstream in(opt.script);
    return console.RunScript(in);
  }
  bool firstFrame = true;
  auto last = std::chrono::steady_clock::now();
  long long frames = 0;
  while (!engine::Device::QuitRequested() && (opt.frames < 0 || frames < opt.frames)) {
    if (!win->PumpEvents(&sink)) break;
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    world.Step(std::max(dt, 1e-4f));
    ++frames;
    if (firstFrame) {
      firstFrame = false;
      engine::Debug::Log("first frame after " +
                         std::to_string(std::chrono::duration<double>(now - started).count()) + " s");
    }
    if (!opt.screenshot.empty() &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= opt.screenshotAfter) {
      bool ok = engine::Renderer::Screenshot(opt.screenshot);
      if (!ok) std::cerr << "lastsquad: --screenshot: could not write " << opt.screenshot << "\n";
      return ok ? 0 : 1;
    }
  }
  return 0;
}

}  // namespace

int Run(const RunOptions& opt) {
  engine::World world;
  try {
    world.LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
  } catch (const std::exception& e) {
    std::cerr << "lastsquad: " << e.what() << "\n";
    return 1;
  }
  engine::InstallPlatformServices(world);
  if (opt.offline) engine::Device::SetReachable(false);
  if (opt.memoryMb > 0) engine::Device::SetSystemMemoryMB(opt.memoryMb);
  const float dt = 1.f / float(opt.fps);
  bool startScene = opt.script.empty() || !opt.scene.empty();
  int index = SceneIndex(world, opt.scene);
  if ((startScene || !opt.headless) && (index < 0 || index >= int(world.buildTable().size()))) {
    std::cerr << "lastsquad: --scene: no scene \"" << opt.scene << "\" in the build table\n";
    return 2;
  }
  if (!opt.headless) return RunWindowed(world, opt, startScene ? index : -1);
  if (!opt.screenshot.empty()) {
    std::cerr << "lastsquad: --screenshot needs a window (leave out --headless)\n";
    return 2;
  }
  if (startScene) {
    try {
      world.LoadSceneNow(index);
    } catch (const std::exception& e) {
      std::cerr << "lastsquad: " << e.what() << "\n";
      return 1;
    }
  }
  if (!opt.script.empty()) {
    engine::Console console(world, std::cout, std::cerr);
    console.frameTime = dt;
    if (opt.script == "-") return console.RunScript(std::cin);
    std::ifstream in(opt.script);
    if (!in) {
      std::cerr << "lastsquad: cannot read the script " << opt.script << "\n";
      return 2;
    }
    return console.RunScript(in);
  }
  for (long long i = 0; (opt.frames < 0 || i < opt.frames) && !engine::Device::QuitRequested(); ++i) world.Step(dt);
  return 0;
}
