// Drawing in a real window (run under xvfb-run for Mesa's software rasteriser; skipped without a
// display): the practice range at 1280x720, the range with extra crates behind the camera or in view,
// and a bare scene of N crates in view. Each iteration is one full frame (logic, drawing, present),
// finished with glFinish so the rasteriser's work is inside the measured time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/platform/platform_services.h"
#include "engine/render/camera.h"
#include "engine/render/components.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "bench/bench_window.h"

using namespace engine;

namespace {

std::shared_ptr<Material> CrateMaterial() {
  static auto m = [] {
    auto mat = std::make_shared<Material>();
    mat->color = {0.55f, 0.38f, 0.2f, 1};
    return mat;
  }();
  return m;
}

// Crates on a grid at height y, from `ahead` metres along the camera's forward (negative: behind it).
void AddCrates(World& w, int n, const Vector3& eye, const Vector3& forward, float ahead, float y) {
  Vector3 f = glm::normalize(Vector3(forward.x, 0, forward.z));
  Vector3 right(f.z, 0, -f.x);
  int side = int(std::ceil(std::sqrt(float(n))));
  for (int i = 0; i < n; ++i) {
    int gx = i % side, gz = i / side;
    GameObject* go = w.CreateGameObject("Crate");
    float dist = ahead >= 0 ? ahead + float(gz) * 1.5f : ahead - float(gz) * 1.5f;
    go->transform().setPosition(eye + f * dist + right * (float(gx - side / 2) * 1.5f));
    Vector3 lp = go->transform().localPosition();
    lp.y = y;
    go->transform().setLocalPosition(lp);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = "cube";
    r->sharedMaterial = CrateMaterial();
  }
}

void Frame(World& w, Window& win) {
  win.PumpEvents(nullptr);
  w.Step(1.f / 60.f);
  glFinish();
}

void Report(benchmark::State& state) {
  RenderCounts c = Renderer::LastFrameCounts();
  state.counters["draw_calls"] = double(c.drawCalls);
  state.counters["culled"] = double(c.culled);
  state.counters["triangles"] = double(c.triangles);
  state.counters["shadow_casters"] = double(c.shadowCasters);
  state.counters["shadow_culled"] = double(c.shadowCulled);
}

// The range with `extra` crates: 0 none, > 0 behind the camera, < 0 in front of it.
void RunRange(benchmark::State& state, int extra) {
  Window* win = TheWindow();
  if (!win) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  World w;
  w.LoadBuildTable(Assets::ContentRoot() / "build.json");
  InstallPlatformServices(w);
  w.service<Renderer>();
  w.LoadScene("range");
  w.Step(1.f / 60.f);  // the pending load happens at the end of this frame
  for (int i = 0; i < 10; ++i) Frame(w, *win);
  Camera* cam = Camera::main();
  if (!cam) {
    state.SkipWithError("the range has no main camera");
    return;
  }
  if (extra != 0)
    AddCrates(w, std::abs(extra), cam->transform().position(), cam->transform().forward(), extra > 0 ? -3.f : 6.f,
             cam->transform().position().y - 1.f);
  for (int i = 0; i < 5; ++i) Frame(w, *win);
  for (auto _ : state) Frame(w, *win);
  Report(state);
}

}  // namespace

static void BM_RangeFrame(benchmark::State& state) { RunRange(state, 0); }
BENCHMARK(BM_RangeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_RangeCratesBehind(benchmark::State& state) { RunRange(state, int(state.range(0))); }
BENCHMARK(BM_RangeCratesBehind)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_RangeCratesInView(benchmark::State& state) { RunRange(state, -int(state.range(0))); }
BENCHMARK(BM_RangeCratesInView)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// N crates in view of a bare camera, lit by one sun, solid-colour background.
static void BM_CratesScene(benchmark::State& state) {
  Window* win = TheWindow();
  if (!win) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  World w;
  w.service<Renderer>();
  RenderSettings::Reset();
  GameObject* camGo = w.CreateGameObject("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform().setPosition({0, 12, -10});
  camGo->transform().setEulerAngles({35, 0, 0});
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->farClipPlane = 400;
  GameObject* sun = w.CreateGameObject("Sun");
  sun->transform().setEulerAngles({50, 30, 0});
  sun->AddComponent<Light>();
  AddCrates(w, int(state.range(0)), camGo->transform().position(), camGo->transform().forward(), 8.f, 0.f);
  for (int i = 0; i < 5; ++i) Frame(w, *win);
  for (auto _ : state) Frame(w, *win);
  Report(state);
}
BENCHMARK(BM_CratesScene)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
