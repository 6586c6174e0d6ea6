// Frame rate of the level scenes at 1280x720 in a real window (run under xvfb-run for Mesa's
// software rasteriser; skipped without a display), with the sun's shadows on and off measured side by
// side in one run: blocks of frames alternate between the two so the machine's noise hits both alike.
// Reports the median and 95th-percentile frame rate of each, their ratio and the peak resident memory.
// The same for the surface detail (normal maps and ambient occlusion) on against off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/platform/platform_services.h"
#include "engine/render/gl.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "bench/bench_window.h"

using namespace engine;

namespace {

// The process's peak resident memory so far, in MB (Linux; 0 elsewhere).
double PeakResidentMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(f);
  return kb / 1024.0;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Frames of `scene` in blocks that alternate between set(true) and set(false); reports the median
// and 95th-percentile frame rate of each side and the ratio of their median frame times.
void RunAB(benchmark::State& state, const char* scene, const std::function<void(bool)>& set) {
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
        set(lit);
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
  RenderQuality::SetDetailOverride(-1, -1);
  // Frame rates: the median frame time's, and the 95th-percentile (slow) frame time's.
  state.counters["on_fps_median"] = 1.0 / Percentile(on, 0.5);
  state.counters["on_fps_p95"] = 1.0 / Percentile(on, 0.95);
  state.counters["off_fps_median"] = 1.0 / Percentile(off, 0.5);
  state.counters["off_fps_p95"] = 1.0 / Percentile(off, 0.95);
  state.counters["on_vs_off_time"] = Percentile(on, 0.5) / Percentile(off, 0.5);
  RenderCounts c = Renderer::LastFrameCounts();
  state.counters["draw_calls"] = double(c.drawCalls);
  state.counters["peak_rss_mb"] = PeakResidentMb();
}

// Shadows at `level` against shadows off.
void RunScene(benchmark::State& state, const char* scene, const char* level) {
  RunAB(state, scene, [level](bool on) { RenderQuality::SetShadowOverride(on ? level : "off"); });
}

// Normal maps and ambient occlusion on against both off, shadows as the quality level says.
void RunDetail(benchmark::State& state, const char* scene) {
  RunAB(state, scene, [](bool on) { RenderQuality::SetDetailOverride(on, on); });
}

}  // namespace

static void BM_ShadowsRange(benchmark::State& s) { RunScene(s, "range", "high"); }
static void BM_ShadowsRangeLow(benchmark::State& s) { RunScene(s, "range", "low"); }
static void BM_ShadowsCampaign(benchmark::State& s) { RunScene(s, "Campaign", "high"); }
static void BM_ShadowsZombie(benchmark::State& s) { RunScene(s, "Zombie", "high"); }
static void BM_ShadowsSniper(benchmark::State& s) { RunScene(s, "Sniper", "high"); }
static void BM_DetailRange(benchmark::State& s) { RunDetail(s, "range"); }
static void BM_DetailCampaign(benchmark::State& s) { RunDetail(s, "Campaign"); }
static void BM_DetailSniper(benchmark::State& s) { RunDetail(s, "Sniper"); }
BENCHMARK(BM_ShadowsRange)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsRangeLow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsCampaign)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsZombie)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsSniper)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailRange)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailCampaign)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSniper)->Iterations(1)->Unit(benchmark::kMillisecond);
