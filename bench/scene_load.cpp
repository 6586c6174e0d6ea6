// Scene building, headless: loading each scene of the build table (the first load of a scene in
// the run, then loads of it replacing itself) with its navigation mesh read from the stored file or
// baked at load, and instancing a 1,000-object template held in memory.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/render/renderer.h"
#include "engine/platform/platform_services.h"
#include "engine/util/debug.h"

using namespace engine;

namespace {

class Payload : public Behaviour {
 public:
  int total = 0;
  static void Describe(TypeInfo<Payload>& t) { t.inherit<Behaviour>().field("total", &Payload::total); }
};

std::vector<SceneInfo> Scenes() {
  World w;
  w.LoadBuildTable(Assets::ContentRoot() / "build.json");
  return w.buildTable();
}

}  // namespace

LS_COMPONENT(Payload);

// Each iteration builds a copy of the template; the copy is destroyed outside the timed part.
static void InstantiateEachIteration(benchmark::State& state, const Prefab& tpl) {
  World w;
  for (auto _ : state) {
    GameObject* go = Instantiate(tpl);
    state.PauseTiming();
    w.DestroyImmediate(go);
    w.Step(1.f / 60.f);
    state.ResumeTiming();
  }
}

// Args: build index; 1 to read the stored navigation mesh, 0 to bake it at load (as before meshes
// were stored). The navigation service is there from the start, so the mesh is part of the load
// (in the game it comes at load, or with the first agent). Each iteration loads the scene anew over
// the previous copy of itself.
static void BM_LoadSceneOfBuildTable(benchmark::State& state) {
  const int index = int(state.range(0));
  World w;
  w.LoadBuildTable(Assets::ContentRoot() / "build.json");
  InstallPlatformServices(w);
  NavigationService& nav = w.service<NavigationService>();
  nav.useStoredMeshes = state.range(1) != 0;
  if (index >= int(w.buildTable().size())) {
    state.SkipWithError("no such scene");
    return;
  }
  auto t0 = std::chrono::steady_clock::now();
  w.LoadSceneNow(index);
  w.Step(1.f / 60.f);
  state.counters["first_load_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  state.SetLabel(w.buildTable()[size_t(index)].name +
                 (!nav.navMesh() ? " (no navmesh)" : nav.meshFromStore() ? " (stored navmesh)" : " (navmesh baked)"));
  for (auto _ : state) {
    w.LoadSceneNow(index);
    w.Step(1.f / 60.f);  // the first frame after a load (Start hooks) belongs to it
  }
}
BENCHMARK(BM_LoadSceneOfBuildTable)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(Scenes().size()) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A template of 1,000 objects (a component and a child each) parsed once and kept; each iteration
// builds a copy of it in the world (the copy is destroyed outside the timed part).
static void BM_InstantiateTemplate1000(benchmark::State& state) {
  json objects = json::array();
  for (int i = 0; i < 1000; ++i) {
    objects.push_back({{"name", "Obj" + std::to_string(i)},
                       {"transform", {{"position", {i, 0, 0}}, {"rotation", {0, i % 360, 0}}}},
                       {"components", json::array({{{"type", "Payload"}, {"fields", {{"total", i}}}}})},
                       {"children", json::array({{{"name", "Child"}}})}});
  }
  Prefab tpl;
  tpl.ref = "bench:template1000";
  tpl.data = {{"name", "Template"}, {"children", objects}};
  InstantiateEachIteration(state, tpl);
  state.SetLabel("1,000 objects with a component and a child each");
}
BENCHMARK(BM_InstantiateTemplate1000)->Unit(benchmark::kMillisecond);

// A scene of 1,000 prefab instances with their own names and positions (barrels: a collider, a mesh
// and a game component each), kept in memory; each iteration builds a copy of it.
static void BM_InstantiatePrefabInstances1000(benchmark::State& state) {
  json objects = json::array();
  for (int i = 0; i < 1000; ++i)
    objects.push_back({{"prefab", "prefabs/barrel.json"},
                       {"name", "Barrel" + std::to_string(i)},
                       {"transform", {{"position", {i % 40, 0, i / 40}}}}});
  Prefab tpl;
  tpl.ref = "bench:barrels1000";
  tpl.data = {{"name", "Barrels"}, {"children", objects}};
  InstantiateEachIteration(state, tpl);
  state.SetLabel("1,000 barrel prefab instances");
}
BENCHMARK(BM_InstantiatePrefabInstances1000)->Unit(benchmark::kMillisecond);

// Tearing down a world of N crates, each with a mesh renderer and a box collider (headless, the
// renderer and physics services present): the time per crate should not grow with N.
static void BM_TearDownCrates(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    w->service<Renderer>();
    for (int i = 0; i < n; ++i) {
      GameObject* go = w->CreateGameObject("Crate");
      go->transform().setPosition({float(i % 100), 0, float(i / 100)});
      go->AddComponent<MeshRenderer>()->mesh = "cube";
      go->AddComponent<BoxCollider>();
    }
    w->Step(1.f / 60.f);
    state.ResumeTiming();
    w.reset();
  }
  state.counters["us_per_crate"] =
      benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TearDownCrates)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
