// Sniper missions drawn in a real window at 1280x720 (run under xvfb-run, LIBGL_ALWAYS_SOFTWARE=1 for
// Mesa's software rasteriser; skipped without a display): mission 1's scope view on its first guard,
// and the bullet-time kill shot (the cart camera beside the round in slow motion, then around the
// target). Each iteration is one full frame (logic, drawing, present), finished with glFinish so the
// rasteriser's work (on its own threads) is inside the measured wall time. Target: the bullet-time
// frames keep 30 per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/gl.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/ui/selectables.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"
#include "bench/bench_window.h"
#include "level/levelscontrollersniper.h"
#include "packages/sniper/bullettime.h"
#include "packages/sniper/sniperrig.h"
#include "player/sniper.h"

using namespace engine;

namespace {

const char* kHead = "/Armature/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:Neck/mixamorig:Head";

struct Mission {
  World w;
  Window& win;
  int nextTarget = 1;
  explicit Mission(Window& window) : win(window) {
    Debug::SetLevel("off");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("Mode", "Sniper");
    PlayerPrefs::SetInt("LevelSniper", 1);
    PlayerPrefs::SetFloat("TouchSens", 2);
    w.LoadBuildTable(Assets::ContentRoot() / "build.json");
    InstallPlatformServices(w);
    w.service<Renderer>();
    w.LoadScene("Sniper");
    w.Step(1.f / 60.f);  // the pending load happens at the end of this frame
    frames(5);
    if (LevelsControllerSniper* lc = LevelsControllerSniper::Instance()) lc->SkipCutScene();
    frames(5);
    if (sniper* rifle = FindObjectOfType<sniper>(); rifle && rifle->aimSlider) rifle->aimSlider->setValue(20);
    frames(90);  // the scope's field of view eases in
    aim();
    frames(3);
  }
  void frame() {
    win.PumpEvents(nullptr);
    w.Step(1.f / 60.f);
    glFinish();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  bool aim() {
    SniperMouseLook* look = SniperMouseLook::Instance();
    if (!look || nextTarget > 2) return false;
    look->AimAt("/SniperMissions/Mission1/Target" + std::to_string(nextTarget) + kHead);
    return true;
  }
  // Fires at the guard aimed at; true once its bullet-time sequence runs.
  bool killShot() {
    sniper* rifle = FindObjectOfType<sniper>();
    BulletTimeCamera* bt = BulletTimeCamera::Instance();
    if (!rifle || !bt) return false;
    for (int tries = 0; tries < 120 && !bt->isRunning; ++tries) {
      aim();
      rifle->Fire();
      frame();
    }
    ++nextTarget;
    return bt->isRunning;
  }
};

void Report(benchmark::State& state, double frames) {
  RenderCounts c = Renderer::LastFrameCounts();
  state.counters["draw_calls"] = double(c.drawCalls);
  state.counters["triangles"] = double(c.triangles);
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

}  // namespace

// The scope view held on the first guard (the baseline the kill shot is compared with).
static void SniperScopeFrame(benchmark::State& state) {
  Window* win = TheWindow();
  if (!win) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  RenderQuality::SetShadowOverride(state.range(0) ? "off" : "auto");
  Mission m(*win);
  for (auto _ : state) m.frame();
  Report(state, double(state.iterations()));
  RenderQuality::SetShadowOverride("auto");
}
// Arg 0: shadows as the quality level sets them; 1: shadows off.
BENCHMARK(SniperScopeFrame)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->MinTime(2.0)->UseRealTime();

// Frames while the bullet-time sequence runs; when it ends the next guard is shot, and after the
// last one the mission starts again (outside the timing).
static void SniperBulletTimeFrame(benchmark::State& state) {
  Window* win = TheWindow();
  if (!win) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  RenderQuality::SetShadowOverride(state.range(0) ? "off" : "auto");
  auto m = std::make_unique<Mission>(*win);
  if (!m->killShot()) {
    state.SkipWithError("the kill shot did not start bullet time");
    return;
  }
  long sequences = 1;
  for (auto _ : state) {
    if (!BulletTimeCamera::Instance() || !BulletTimeCamera::Instance()->isRunning) {
      state.PauseTiming();
      if (m->nextTarget > 2) {
        m.reset();
        Time::timeScale = 1;
        m = std::make_unique<Mission>(*win);
      }
      if (!m->killShot()) {
        state.SkipWithError("the kill shot did not start bullet time");
        break;
      }
      ++sequences;
      state.ResumeTiming();
    }
    m->frame();
  }
  state.counters["sequences"] = double(sequences);
  Report(state, double(state.iterations()));
  RenderQuality::SetShadowOverride("auto");
}
BENCHMARK(SniperBulletTimeFrame)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->MinTime(4.0)->UseRealTime();
