// Engine core costs: message dispatch against a direct call, routine resume, scene loading.
#include <benchmark/benchmark.h>

#include <fstream>

#include "engine/core/scene.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Receives the same call by name and directly, and its registration lets the generated scene file
// name it as a component type.
class Target : public Behaviour {
 public:
  float total = 0;
  void Damage(float v) { total += v; }
  static void Describe(TypeInfo<Target>& t) { t.inherit<Behaviour>().method("Damage", &Target::Damage).field("total", &Target::total); }
};

class Spinner : public Behaviour {
 public:
  long long resumes = 0;
  Routine Spin() {
    for (;;) {
      ++resumes;
      // Suspends until the next frame, so each Step adds one resume; the loop itself has no exit.
      co_await NextFrame{};
    }
  }
  static void Describe(TypeInfo<Spinner>& t) { t.inherit<Behaviour>(); }
};

}  // namespace

LS_COMPONENT(Target);
LS_COMPONENT(Spinner);

static void BM_SendMessage(benchmark::State& state) {
  World w;
  GameObject* go = w.CreateGameObject("T");
  auto* t = go->AddComponent<Target>();
  for (auto _ : state) go->SendMessage("Damage", 1.0f);
  benchmark::DoNotOptimize(t->total);
  state.SetLabel("one receiver");
}
BENCHMARK(BM_SendMessage);

static void BM_DirectCall(benchmark::State& state) {
  World w;
  auto* t = w.CreateGameObject("T")->AddComponent<Target>();
  for (auto _ : state) {
    t->Damage(1.0f);
    // Makes the compiler write total back on each pass; otherwise it could merge the additions and
    // leave little to measure.
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(t->total);
}
BENCHMARK(BM_DirectCall);

static void BM_RoutineResume(benchmark::State& state) {
  // 1,000 routines each resumed once per frame: time per frame / 1,000 is the cost of one resume.
  World w;
  std::vector<Spinner*> s;
  for (int i = 0; i < 1000; ++i) {
    auto* sp = w.CreateGameObject("S")->AddComponent<Spinner>();
    sp->StartCoroutine(sp->Spin());
    s.push_back(sp);
  }
  for (auto _ : state) w.Step(1.f / 60.f);
  // Counts resumes rather than frames: a step of 50 microseconds works out at 50 nanoseconds per
  // item.
  state.SetItemsProcessed(state.iterations() * 1000);
  state.SetLabel("items = routine resumes (includes the rest of an empty frame)");
}
BENCHMARK(BM_RoutineResume);

static void BM_FrameWithoutRoutines(benchmark::State& state) {
  // The same 1,000 objects with nothing to resume: subtract from the above for the resume cost.
  World w;
  // Spin is not started here, so these objects differ from the ones above in that alone.
  for (int i = 0; i < 1000; ++i) w.CreateGameObject("S")->AddComponent<Spinner>();
  for (auto _ : state) w.Step(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWithoutRoutines);

// The file is written before the timed loop, so only loading is measured. It describes 2,000
// objects, counting the children.
static void BM_LoadScene1000(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "lastsquad-bench";
  std::filesystem::create_directories(dir);
  auto file = dir / "scene1000.json";
  {
    json objects = json::array();
    for (int i = 0; i < 1000; ++i) {
      // Values vary with i: object 370 stands at x = 370, turned by 370 % 360 = 10 about y.
      objects.push_back({{"name", "Obj" + std::to_string(i)},
                         {"transform", {{"position", {i, 0, 0}}, {"rotation", {0, i % 360, 0}}}},
                         {"components", json::array({{{"type", "Target"}, {"fields", {{"total", i}}}}})},
                         {"children", json::array({{{"name", "Child"}}})}});
    }
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(file) << json{{"name", "Big"}, {"objects", objects}}.dump();
  }
  World w;
  for (auto _ : state) w.LoadSceneFile(file);
  state.SetLabel("1,000 objects with a component and a child each");
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

namespace {
class Lonely : public Behaviour {
 public:
  static void Describe(TypeInfo<Lonely>& t) { t.inherit<Behaviour>(); }
};
}  // namespace
LS_COMPONENT(Lonely);

// N objects with a Target each; the looked-up type is on the last object created (`found`) or on
// none (`absent`, the HUD lookup in a scene without a HUD).
static void FindAmong(benchmark::State& state, bool present) {
  World w;
  for (int i = 0; i < state.range(0); ++i) w.CreateGameObject("T")->AddComponent<Target>();
  if (present) w.CreateGameObject("L")->AddComponent<Lonely>();
  w.Step(1.f / 60.f);
  for (auto _ : state) benchmark::DoNotOptimize(w.FindObjectOfType<Lonely>());
}
static void BM_FindObjectOfTypeAbsent(benchmark::State& state) { FindAmong(state, false); }
BENCHMARK(BM_FindObjectOfTypeAbsent)->Arg(1000)->Arg(5000);
static void BM_FindObjectOfTypeLast(benchmark::State& state) { FindAmong(state, true); }
BENCHMARK(BM_FindObjectOfTypeLast)->Arg(1000)->Arg(5000);

// Creating and destroying objects while one type is indexed: the index's upkeep.
static void BM_CreateDestroyWithIndex(benchmark::State& state) {
  World w;
  benchmark::DoNotOptimize(w.FindObjectOfType<Target>());
  for (auto _ : state) {
    GameObject* g = w.CreateGameObject("T");
    g->AddComponent<Target>();
    w.DestroyImmediate(g);
  }
}
BENCHMARK(BM_CreateDestroyWithIndex);
