#pragma once
// A fresh engine per test: its own world, a temporary data folder, a fixed seed, the simulated clock.
#include <filesystem>
#include <string>

#include "engine/core/world.h"

namespace lstest {

class TestWorld {
 public:
  TestWorld();
  ~TestWorld();
  engine::World& world() { return world_; }
  engine::World* operator->() { return &world_; }
  void frames(int n) { world_.Frames(n, dt); }
  void advance(double seconds) { world_.Advance(seconds, dt); }
  const std::filesystem::path& dataDir() const { return dir_; }
  // Opens the save store on disk in the data folder (it starts in memory).
  void openPrefs();
  // Writes a file under the data folder and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& text);
  float dt = 1.f / 60.f;

 private:
  std::filesystem::path dir_;
  engine::World world_;
};

}  // namespace lstest
