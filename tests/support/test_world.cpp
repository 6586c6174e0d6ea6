/*
 * Sets up and tears down the per-test state that lives outside the world object: the preference
 * store, the random seed and a uniquely named temporary folder.
 */
#include "tests/support/test_world.h"

#include <fstream>
#include <random>

#include "engine/prefs/player_prefs.h"
#include "engine/util/random.h"

namespace lstest {

namespace {
std::filesystem::path MakeDir() {
  std::random_device rd;
  auto p = std::filesystem::temp_directory_path() / ("lastsquad-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(p);
  return p;
}
}  // namespace

TestWorld::TestWorld() : dir_(MakeDir()) {
  // Every test starts from a fresh install: an empty in-memory store and the default seed.
  engine::PlayerPrefs::Close();
  engine::Random::InitState(engine::Random::kDefaultSeed);
}

TestWorld::~TestWorld() {
  // Close the store before deleting the folder, since openPrefs may have opened it there.
  engine::PlayerPrefs::Close();
  std::error_code ec;
  // With ec, a failed delete is ignored instead of throwing from the destructor.
  std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path TestWorld::write(const std::string& name, const std::string& text) {
  auto p = dir_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
  return p;
}

}  // namespace lstest

void lstest::TestWorld::openPrefs() { engine::PlayerPrefs::Open(dir_); }
