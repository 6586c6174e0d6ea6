// Frame rate of the level scenes at 1280x720 in a real window (run under xvfb-run for Mesa's
// software rasteriser; skipped without a display), with the sun's shadows on and off measured side by
// side in one run: blocks of frames alternate between the two so the machine's noise hits both alike.
// Reports the median and 95th-percentile frame rate of each, and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/platform/platform_services.h"
#include "engine/render/gl.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

using namespace engine;

namespace {

Window* TheWindow() {
  static std::unique_ptr<Window> w = [] {
    std::unique_ptr<Window> win;
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) return win;
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.resizable = false;
    o.vsync = false;
    try {
      win = Window::Create(o);
    } catch (const std::exception&) {
    }
    return win;
  }();
  return w.get();
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void RunScene(benchmark::State& state, const char* scene, const char* shadows) {
  Window* win = TheWindow();
  if (!win) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  World w;
  w.LoadBuildTable(Assets::ContentRoot() / "build.json");
  InstallPlatformServices(w);
  w.service<Renderer>();
  w.LoadScene(scene);
  w.Step(1.f / 60.f);
  auto frame = [&] {
    win->PumpEvents(nullptr);
    w.Step(1.f / 60.f);
    glFinish();
  };
  for (int i = 0; i < 20; ++i) frame();
  std::vector<double> on, off;
  for (auto _ : state) {
    for (int block = 0; block < 8; ++block) {
      for (bool lit : {true, false}) {
        RenderQuality::SetShadowOverride(lit ? shadows : "off");
        frame();  // the switch frame is not counted
        for (int i = 0; i < 12; ++i) {
          auto t0 = std::chrono::steady_clock::now();
          frame();
          (lit ? on : off).push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
      }
    }
  }
  RenderQuality::SetShadowOverride("auto");
  // Frame rates: the median frame time's, and the 95th-percentile (slow) frame time's.
  state.counters["on_fps_median"] = 1.0 / Percentile(on, 0.5);
  state.counters["on_fps_p95"] = 1.0 / Percentile(on, 0.95);
  state.counters["off_fps_median"] = 1.0 / Percentile(off, 0.5);
  state.counters["off_fps_p95"] = 1.0 / Percentile(off, 0.95);
  state.counters["on_vs_off_time"] = Percentile(on, 0.5) / Percentile(off, 0.5);
  RenderCounts c = Renderer::LastFrameCounts();
  state.counters["draw_calls"] = double(c.drawCalls);
}

}  // namespace

static void BM_ShadowsRange(benchmark::State& s) { RunScene(s, "range", "high"); }
static void BM_ShadowsRangeLow(benchmark::State& s) { RunScene(s, "range", "low"); }
static void BM_ShadowsCampaign(benchmark::State& s) { RunScene(s, "Campaign", "high"); }
static void BM_ShadowsZombie(benchmark::State& s) { RunScene(s, "Zombie", "high"); }
static void BM_ShadowsSniper(benchmark::State& s) { RunScene(s, "Sniper", "high"); }
BENCHMARK(BM_ShadowsRange)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsRangeLow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsCampaign)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsZombie)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsSniper)->Iterations(1)->Unit(benchmark::kMillisecond);
