// navbake: bakes the navigation mesh of every scene of the build table (or of the scenes named) and
// stores it next to the scene file (scenes/x.json -> scenes/x.navmesh under --out, default the
// content folder). A scene loads its stored mesh instead of baking while its static geometry and
// links still hash to what the file was baked from; tests check the stored files are current.
//
//   navbake [--out DIR] [SCENE_NAME...]
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/platform/platform_services.h"
#include "engine/util/debug.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path out = engine::Assets::ContentRoot();
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::cout << "usage: navbake [--out DIR] [SCENE_NAME...]\n"
                   "Bakes each scene's navigation mesh and writes DIR/<scene path>.navmesh (DIR: the content folder).\n";
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "navbake: unknown option " << a << " (see --help)\n";
      return 2;
    } else {
      only.push_back(a);
    }
  }
  engine::Debug::SetLevel("warn");
  engine::World world;
  try {
    world.LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
  } catch (const std::exception& e) {
    std::cerr << "navbake: " << e.what() << "\n";
    return 1;
  }
  engine::InstallPlatformServices(world);
  auto& nav = world.service<engine::NavigationService>();
  nav.useStoredMeshes = false;
  for (const std::string& n : only) {
    bool found = false;
    for (const auto& s : world.buildTable()) found = found || s.name == n;
    if (!found) {
      std::cerr << "navbake: no scene \"" << n << "\" in the build table\n";
      return 2;
    }
  }
  int failures = 0;
  const auto table = world.buildTable();
  for (size_t i = 0; i < table.size(); ++i) {
    const engine::SceneInfo& s = table[i];
    if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end()) continue;
    const fs::path target = out / engine::NavigationService::StoredMeshFile(s.path);
    try {
      world.LoadSceneNow(int(i));
    } catch (const std::exception& e) {
      std::cerr << "navbake: " << s.name << ": " << e.what() << "\n";
      ++failures;
      continue;
    }
    if (!nav.navMesh()) {
      // Nothing walkable (the menu): no file, and none left over from an older layout.
      std::error_code ec;
      fs::remove(target, ec);
      std::cout << s.name << ": no static geometry, no navmesh\n";
      continue;
    }
    std::string err;
    if (!nav.SaveNavMesh(target, &err)) {
      std::cerr << "navbake: " << s.name << ": " << err << "\n";
      ++failures;
      continue;
    }
    std::cout << s.name << ": " << nav.navMesh()->tileCount() << " tiles, " << nav.navMesh()->polyCount()
              << " polygons -> " << target.string() << "\n";
  }
  return failures ? 1 : 0;
}
