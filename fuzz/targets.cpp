/*
 * Supplies the three input runners of the fuzzer as records of a name, mutator tokens and set-up,
 * run and tear-down functions. Set-up builds one world and a scratch folder, and the runs reuse
 * them, so each runner clears what an earlier input left behind. The content runner catches
 * ContentError as the expected answer to bad input; another exception type leaves it and reaches
 * the driver as a finding. The order is set-up once, then runs, then tear-down.
 */
#include "fuzz/targets.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "engine/anim/animator_controller.h"
#include "engine/console/console.h"
#include "engine/core/assets.h"
#include "engine/core/json_limits.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "enemies/wavespawner.h"
#include "level/levelrecords.h"
#include "player/weaponcontroller.h"

namespace fs = std::filesystem;
using namespace engine;

namespace lsfuzz {
namespace {

// One world and one scratch folder per process.
std::unique_ptr<World> gWorld;
fs::path gDir;

void CommonSetUp() {
  Debug::SetLevel("off");
  std::random_device rd;
  // The process id and a random number keep the scratch folders of fuzzers running side by side
  // apart.
  gDir = fs::temp_directory_path() / ("ls_fuzz_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
  fs::create_directories(gDir);
  Assets::SetContentRoot(fs::path(LS_SOURCE_DIR) / "content");
  PlayerPrefs::Close();  // in memory
  gWorld = std::make_unique<World>();
}

// The error_code overload keeps a folder that cannot be removed from throwing at the end of a run.
void CommonTearDown() {
  gWorld.reset();
  PlayerPrefs::Close();
  std::error_code ec;
  fs::remove_all(gDir, ec);
}

// Works from a local list of the roots, because destroying them changes the world's own. Buffered
// debug output is taken and dropped, so it does not carry over to the next input.
void ClearWorld() {
  const auto roots = gWorld->roots();
  for (GameObject* g : roots) gWorld->DestroyImmediate(g);
  (void)Debug::TakeBuffered();
}

template <class T>
void DecodeAs(const json& j) {
  // Decodes into a fresh value that is thrown away; only the way the decoder fails matters.
  // ContentError is the one type swallowed here.
  T value{};
  try {
    codecOf<T>().fromJson(&value, j, nullptr);
  } catch (const ContentError&) {
  }
}

// ---- content: scene files, prefabs (objects, with instances of the shipped prefabs) and data assets ----
void RunContent(const std::string& text) {
  json j;
  try {
    j = ParseJson(std::string_view(text), "fuzz.json");
  } catch (const ContentError&) {
    // Nothing has touched the world yet, so leaving without ClearWorld is fine.
    return;
  }
  // An object with an "objects" key is loaded as a scene file, another object is built as a
  // prefab, and an array or plain value goes to the decoders alone.
  if (j.is_object() && j.contains("objects")) {
    const fs::path file = gDir / "scene.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadSceneFile opens it.
    std::ofstream(file, std::ios::binary) << text;
    try {
      gWorld->LoadSceneFile(file);
    } catch (const ContentError&) {
    }
  } else if (j.is_object()) {
    try {
      // The cycle check comes first: when it throws, the instantiation is skipped.
      CheckPrefabCycles("asset:fuzz.json", j, "fuzz.json");
      InstantiateJson(*gWorld, j, "fuzz.json", nullptr);
    } catch (const ContentError&) {
    }
  }
  // The same value as each kind of data asset the game loads.
  DecodeAs<Weapons>(j);
  DecodeAs<AnimatorController>(j);
  DecodeAs<Enemy>(j);
  DecodeAs<Wave>(j);
  // Also removes objects that a load left half built when it threw.
  ClearWorld();
}

// ---- console: any lines, against a small scene of real components ----
const char* kConsoleScene = R"({"name": "Stage", "components": [
  {"type": "AudioSource", "fields": {"volume": 0.5}},
  {"type": "Rigidbody", "fields": {"mass": 2}},
  {"type": "ParticleSystem", "fields": {"maxParticles": 50}},
  {"type": "raycastfire"},
  {"type": "BoxCollider"}],
  "children": [{"name": "Label", "components": [{"type": "Text", "fields": {"text": "hi"}}]}]})";

// The console is built on these streams and the world, so they are created before it.
std::unique_ptr<std::ostringstream> gOut, gErr;
std::unique_ptr<Console> gConsole;

void SetUpConsole() {
  CommonSetUp();
  gOut = std::make_unique<std::ostringstream>();
  gErr = std::make_unique<std::ostringstream>();
  gConsole = std::make_unique<Console>(*gWorld, *gOut, *gErr);
  // Commands that take real time, load whole levels, write files or end the run are fenced in: the
  // lines are parsed the same way, they just do not run for long or touch the disk.
  auto refuse = [](const char* what) {
    // Captures only the pointer, which stays valid because the names passed in are string
    // literals.
    return [what](Console&, const Console::Args&) { throw ConsoleError(std::string(what) + " is off while fuzzing"); };
  };
  for (const char* w : {"load", "screenshot", "record", "quit", "wait"}) gConsole->AddCommand(w, "", refuse(w));
  gConsole->AddCommand("frames", "frames N", [](Console& c, const Console::Args& a) {
    if (a.size() != 1) throw ConsoleError("wrong number of arguments");
    const int n = Console::ParseInt(a[0], "a frame count");
    // "frames 1000" steps two frames, and zero or a negative count steps none.
    for (int i = 0; i < std::min(n, 2); ++i) c.stepFrame(c.frameTime);
  });
}

// The stage is rebuilt before the lines run, so edits made by one input do not reach the next.
void RunConsole(const std::string& text) {
  ClearWorld();
  InstantiateJson(*gWorld, ParseJson(std::string_view(kConsoleScene), "stage"), "stage", nullptr);
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) gConsole->RunLine(line, ++n);
  // Emptied after each input, or the captured output would grow for the whole run.
  gOut->str("");
  gErr->str("");
}

// The console refers to the world and therefore goes before CommonTearDown destroys it.
void TearDownConsole() {
  ClearWorld();
  gConsole.reset();
  CommonTearDown();
}

// ---- the save store's open path: any bytes as prefs.db ----
void RunPrefs(const std::string& bytes) {
  const fs::path dir = gDir / "data";
  std::error_code ec;
  // Starting from an empty folder keeps files left by the previous input out of this one.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.db", std::ios::binary) << bytes;
  PlayerPrefs::Open(dir);
  // Each key is read as all three types, whatever kind the store holds for it.
  for (const char* key : {"Cash", "LevelIndustrial", "UserLoading", "Name", "MusicVolume", "a", ""}) {
    (void)PlayerPrefs::GetInt(key);
    (void)PlayerPrefs::GetFloat(key);
    (void)PlayerPrefs::GetString(key);
    PlayerPrefs::Kind kind;
    (void)PlayerPrefs::KindOf(key, kind);
  }
  // Writing after the reads takes a store opened from damaged bytes through its save path too.
  PlayerPrefs::SetInt("Cash", 100);
  PlayerPrefs::SetString("Name", "fuzz");
  PlayerPrefs::Close();
  (void)Debug::TakeBuffered();
}

std::vector<Target> MakeTargets() {
  std::vector<Target> t;
  t.push_back({"content",
               {"[", "]", "{", "}", ",", ":", "\"", "null", "true", "1e300", "-1", "0", "2147483648", "-1e308",
                "\"objects\": [", "\"components\": [", "\"children\": [", "\"fields\": {", "\"type\": \"",
                "\"prefab\": \"prefabs/grenade.json\"", "\"prefab\": \"prefabs/barrel.json\"", "\"asset:",
                "\"asset:prefabs/shell.json\"", "\"/A/B#Rigidbody\"", "\"./\"", "\"transform\": {\"position\": [",
                "\"rotation\": [0, 0, 0, 1]", "\"name\": 5", "\"layer\": 99", "\"projectilecount\": 10000000",
                "\"clipSize\": 1e300", "\"mass\": 0", "\\u0000"},
               CommonSetUp, RunContent, CommonTearDown});
  t.push_back({"console",
               {"set ", "get ", "call ", "find ", "tree ", "active ", "pref set int ", "pref set string ",
                "pref get ", "pref delete ", "clock ", "clock advance ", "input axis ", "input button ", "input key ",
                "input pointer ", "click ", "slide ", "type ", "text ", "frames ", "/Stage", "/Stage/Label", "@Text",
                "@Rigidbody", " Rigidbody mass ", " AudioSource volume ", " ParticleSystem maxParticles ",
                " raycastfire projectilecount ", " Transform position ", " Text text ", "(1, 2, 3)", "[", "{", "\"",
                "\\", "1e308", "-1e308", "nan", "inf", "99999999999999999999", "-0", "\n", "#", "events", "log",
                "net off", "memory 1", "ads ready on", "ads complete", "timescale", "scene"},
               SetUpConsole, RunConsole, TearDownConsole});
  // The explicit lengths keep the zero bytes; built from a plain literal, the strings would end at
  // the first one.
  t.push_back({"prefs",
               {std::string("SQLite format 3\0", 16), std::string(4, '\0'), std::string(4, '\xff'),
                std::string("\x0d\x00\x00\x00", 4), std::string("\x05\x00\x00\x00", 4), "CREATE TABLE", "prefs"},
               CommonSetUp, RunPrefs, CommonTearDown});
  return t;
}

}  // namespace

// The list is built on the first call and lives until the process ends, so the returned pointer
// stays valid. Names must match exactly; an unknown one gives null.
const Target* FindTarget(const std::string& name) {
  static const std::vector<Target> targets = MakeTargets();
  for (const Target& t : targets)
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace lsfuzz
