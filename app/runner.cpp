/*
 * Turns the command-line options into a running world and an exit status. Run loads the build
 * table, installs the services, applies the device and quality overrides and settles the scene
 * index; only then does it branch to the window or stay headless, so both start from the same
 * set-up. Each branch either hands control to a console script or steps the world in its own loop:
 * measured time at a window, a fixed step when headless. Status 1 means that the build table,
 * window, scene or screenshot failed, 2 that an option cannot be used; a script's status comes
 * from the console.
 */
#include "app/runner.h"

#include <chrono>
#include <fstream>
#include <iostream>

#include "engine/console/console.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/platform/ad_overlay.h"
#include "engine/platform/desktop_share.h"
#include "engine/platform/frame_stats.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/pointer_lock.h"
#include "engine/audio/audio_service.h"
#include "engine/input/window_input.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"
#include "level/range/range_hud.h"

namespace {

// Digits alone are taken as a build index and returned without a range check, which Run makes
// afterwards; a scene whose name is all digits therefore cannot be picked by name. Other text is
// compared with the table's names, ignoring case, and -1 means no match.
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
// The pointer lock gate sees the clicks, Escape and focus first (see pointer_lock.h).
class AppSink : public engine::InputWindowSink {
 public:
  AppSink(engine::InputService& in, engine::PointerLockGate& gate)
      : engine::InputWindowSink(in), input_(in), gate_(gate) {}
  void onResize(int w, int h) override { engine::Device::SetScreenSize(w, h); }
  void onMouseButton(const engine::MouseButtonEvent& e) override {
    if (e.button == 1) {
      const bool wanted = input_.cursorLockMode() == engine::CursorLockMode::Locked;
      // When the gate answers true, it has used up the event, and the input layer never sees it.
      // Other buttons skip the gate.
      if (e.down ? gate_.onMousePress(wanted) : gate_.onMouseRelease()) return;
    }
    engine::InputWindowSink::onMouseButton(e);
  }
  void onKey(const engine::KeyEvent& e) override {
    // Key repeats are filtered out, so holding Escape reaches the gate once. The key still goes on
    // to the input layer below.
    if (e.down && !e.repeat && e.name == "Escape") gate_.onEscape();
    engine::InputWindowSink::onKey(e);
  }
  void onFocus(bool gained) override {
    gate_.onFocus(gained);
    engine::InputWindowSink::onFocus(gained);
  }

 private:
  engine::InputService& input_;
  engine::PointerLockGate& gate_;
};

// A sceneIndex of -1 loads nothing and leaves that to the script. The screen size is set and the
// services are requested before the scene loads, so that its objects find them in place.
int RunWindowed(engine::World& world, const RunOptions& opt, int sceneIndex) {
  engine::WindowOptions wo;
  wo.width = opt.width;
  wo.height = opt.height;
  wo.fullscreen = opt.fullscreen;
  wo.targetFrameRate = opt.fps;
  std::unique_ptr<engine::Window> win;
  // Taken before the window is made, so the "first frame after" figure covers window creation and
  // scene loading too.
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
  world.service<engine::AdOverlay>();
  if (opt.frameStats) engine::FrameStats::Install(world);
  engine::PointerLockGate gate;
  engine::InputService& input = world.service<engine::InputService>();
  AppSink sink(input, gate);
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
      // Closing the window becomes a console "quit", so the script ends by the same route as one
      // that quits itself.
      if (!win->PumpEvents(&sink)) console.RunLine("quit", 0);
      world.Step(dt);
    };
    if (opt.script == "-") return console.RunScript(std::cin);
    std::ifstream in(opt.script);
    return console.RunScript(in);
  }
  // A player at the window: links open in the desktop's browser and a share goes to the clipboard.
  engine::UseDesktopOpeners();
  // Nothing reads frames back but --screenshot: the others go straight into the window.
  engine::Renderer::SetKeepFrames(!opt.screenshot.empty());
  bool firstFrame = true;
  // Started after the scene has loaded; otherwise the first step would be handed the whole loading
  // time.
  auto last = std::chrono::steady_clock::now();
  auto report = [&] {
    if (opt.frameStats) engine::Debug::Log(engine::FrameStats::Summary().ToString());
  };
  long long frames = 0;
  // --after counts the scene's own seconds from its first frame: each frame adds its time as the
  // game sees it (capped like the frame clock), so a slow start-up or a loaded machine delays the
  // picture instead of catching the scene before it has played those seconds.
  double played = 0;
  // A negative frame limit means no limit, while 0 leaves the loop before the first step.
  while (!engine::Device::QuitRequested() && (opt.frames < 0 || frames < opt.frames)) {
    if (opt.frameStats) engine::FrameStats::BeginFrame();
    if (!win->PumpEvents(&sink)) break;
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // The floor of 0.0001 s keeps the step above zero even when two clock readings are equal.
    world.Step(std::max(dt, 1e-4f));
    played += std::min(std::max(dt, 1e-4f), engine::Time::maximumDeltaTime);
    // Asked after the step, so an ad that opened or closed during this frame already counts when
    // the gate is applied to the window.
    gate.setBlocked(engine::AdNetwork::Showing().has_value());
    gate.Apply(*win, input);
    if (opt.frameStats) engine::FrameStats::EndFrame();
    ++frames;
    if (firstFrame) {
      firstFrame = false;
      engine::Debug::Log("first frame after " +
                         std::to_string(std::chrono::duration<double>(now - started).count()) + " s");
    }
    if (!opt.screenshot.empty() && played >= opt.screenshotAfter) {
      bool ok = engine::Renderer::Screenshot(opt.screenshot);
      if (!ok) std::cerr << "lastsquad: --screenshot: could not write " << opt.screenshot << "\n";
      report();
      return ok ? 0 : 1;
    }
  }
  report();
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
  TouchControlsVisibility::SetRequested(opt.touchControls);
  if (opt.offline) engine::Device::SetReachable(false);
  if (opt.memoryMb > 0) engine::Device::SetSystemMemoryMB(opt.memoryMb);
  engine::RenderQuality::SetShadowOverride(opt.shadows);
  // Recording starts before any scene is loaded, so the file also catches sounds played at scene
  // start.
  if (!opt.recordAudio.empty() && !world.service<engine::AudioService>().StartRecording(opt.recordAudio)) {
    std::cerr << "lastsquad: --record-audio: cannot write " << opt.recordAudio.string() << "\n";
    return 2;
  }
  const float dt = 1.f / float(opt.fps);
  // A script without --scene starts with no scene loaded; naming one loads it before the script's
  // first line.
  bool startScene = opt.script.empty() || !opt.scene.empty();
  int index = SceneIndex(world, opt.scene);
  // A window run is checked even when no scene will be loaded; the index is then 0, so the check
  // fails only for an empty build table.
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
  // Steps follow each other without waiting for real time: at 60 fps, 600 frames are 10 simulated
  // seconds, however long they take to compute.
  for (long long i = 0; (opt.frames < 0 || i < opt.frames) && !engine::Device::QuitRequested(); ++i) world.Step(dt);
  return 0;
}
