#include "app/runner.h"

#include <fstream>
#include <iostream>

#include "engine/console/console.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/device/device.h"
#include "engine/platform/platform_services.h"
#include "engine/util/debug.h"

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
  if (!opt.headless) {
    std::cerr << "lastsquad: the window is not available in this build yet; run with --headless\n";
    return 1;
  }
  const float dt = 1.f / float(opt.fps);
  bool startScene = opt.script.empty() || !opt.scene.empty();
  if (startScene) {
    int index = SceneIndex(world, opt.scene);
    if (index < 0 || index >= int(world.buildTable().size())) {
      std::cerr << "lastsquad: --scene: no scene \"" << opt.scene << "\" in the build table\n";
      return 2;
    }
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
