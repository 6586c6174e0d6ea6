// Zombie mode as it ships, in the town of the zombie scene:
// - the largest of the 50 levels (most zombies) with its biggest wave released and chasing the
//   player, simulated headless in frames of one fixed step each: fixed steps per second of wall time;
// - building every zombie of a level at its start (the wave spawner's inactive copies);
// - a frame in the window at 1280x720 with 30 zombies coming up the street in view (and none) (run under
//   xvfb-run for Mesa's software rasteriser; skipped without a display), with the median and 95th
//   percentile frame times as counters, and the practice range drawn the same way for scale;
// - the town with 50 / 100 / 200 real zombies chasing the player (boned colliders, senses' ray
//   casts, agents, animators): one 60 Hz frame headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"
#include "bench/bench_window.h"
#include "enemies/vorkazombiestatemanager.h"
#include "enemies/wavespawner.h"
#include "enemies/zombieprops.h"
#include "level/levelmanager.h"
#include "player/playercontroller.h"

using namespace engine;

namespace {

constexpr int kZombieScene = 3;

// The zombie scene loaded at `level` (headless unless the world has a renderer), the player made
// unkillable so that a run never ends in a defeat.
struct Town {
  World world;
  playercontroller* player = nullptr;
  LevelManager* director = nullptr;
  explicit Town(int level, bool window = false) {
    Debug::SetLevel("off");
    Physics::ResetCollisionMatrix();
    Time::timeScale = 1;
    ApplicationController::modeTypes = GameTypes::Zombie;
    PlayerPrefs::SetString("Mode", "Zombie");
    PlayerPrefs::SetInt("LevelZombie", level);
    world.LoadBuildTable(Assets::ContentRoot() / "build.json");
    if (window) {
      InstallPlatformServices(world);
      world.service<Renderer>();
    }
    world.service<NavigationService>();
    world.LoadSceneNow(kZombieScene);
    world.Frames(2, 1.f / 60.f);
    player = world.FindObjectOfType<playercontroller>();
    if (player) {
      player->respondstoInput = false;
      player->hitpoints = player->maxhitpoints = 1e9f;
    }
    director = LevelManager::Instance();
  }
  WaveSpawner* spawner(int level) const {
    if (!director || level < 1 || level > int(director->levelsList.size())) return nullptr;
    auto v = director->levelsList[size_t(level - 1)]->GetComponentsInChildren<WaveSpawner>(true);
    return v.size() == 1 ? v[0] : nullptr;
  }
  int zombiesOut() {
    int n = 0;
    for (auto* z : world.FindObjectsOfType<VorkaZombieStateManager>())
      n += z->gameObject().activeInHierarchy() && z->ZombieHealthStats.CurrentHealth > 0 ? 1 : 0;
    return n;
  }
};

// The level with the most zombies to kill (the first of equals).
int LargestLevel() {
  Town t(2);
  if (!t.director) return 50;
  auto& tz = t.director->totalZombie;
  return int(std::max_element(tz.begin(), tz.end()) - tz.begin()) + 1;
}

// The player walks a 4 m circle round the crossing, so the zombies keep chasing.
void WalkThePlayer(playercontroller* p, float t) {
  if (p) p->transform().setPosition({std::cos(t * 0.5f) * 4.f, 0.05f, std::sin(t * 0.5f) * 4.f});
}

void BM_LargestZombieLevelBiggestWaveFixedSteps(benchmark::State& state) {
  const int level = LargestLevel();
  Town town(level);
  WaveSpawner* ws = town.spawner(level);
  if (!ws || !town.player) {
    state.SkipWithError("the zombie scene did not set up its largest level");
    return;
  }
  // Play up to the biggest wave: the waves before it are skipped (their zombies removed), its own
  // come out quickly through the spawner's usual release at free points near the player.
  int biggest = 0;
  for (int w = 0; w < int(ws->_Waves.size()); ++w)
    if (ws->_Waves[size_t(w)]._myZombies.size() > ws->_Waves[size_t(biggest)]._myZombies.size()) biggest = w;
  for (int w = 0; w < biggest; ++w) {
    for (auto& z : ws->_Waves[size_t(w)]._myZombies)
      if (z) town.world.DestroyImmediate(z.get());
    ws->_Waves[size_t(w)]._myZombies.clear();
  }
  const int waveSize = int(ws->_Waves[size_t(biggest)]._myZombies.size());
  ws->releaseInterval = 0.05f;
  ws->WaveStartDelay = 0;
  for (auto& p : ws->_SpawnPoints) p.maxAllowed = std::max(p.maxAllowed, waveSize);
  const float step = Time::fixedDeltaTime;
  float t = 0;
  for (int i = 0; i < 600 && town.zombiesOut() < waveSize; ++i) {
    WalkThePlayer(town.player, t += step);
    town.world.Step(step);
  }
  for (int i = 0; i < 60; ++i) {  // under way
    WalkThePlayer(town.player, t += step);
    town.world.Step(step);
  }
  const int out = town.zombiesOut();
  auto* physics = CurrentPhysics();
  const int steps0 = physics ? physics->stepCount() : 0;
  for (auto _ : state) {
    WalkThePlayer(town.player, t += step);
    town.world.Step(step);
  }
  const int steps = (physics ? physics->stepCount() : 0) - steps0;
  int chasing = 0;
  for (auto* z : town.world.FindObjectsOfType<VorkaZombieStateManager>())
    chasing += z->currentZombieState == ZombieStates::Chasing || z->currentZombieState == ZombieStates::Attacking;
  state.counters["level"] = level;
  state.counters["level_zombies"] = town.director->totalZombie[size_t(level - 1)];
  state.counters["wave_alive"] = out;
  state.counters["chasing_at_end"] = chasing;
  state.counters["fixed_steps_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LargestZombieLevelBiggestWaveFixedSteps)->Unit(benchmark::kMillisecond)->MinTime(3);

// Building every zombie of the level's waves, inactive, as its spawner does when the level starts
// (a fresh spawner with the level's table each time; the zombies are removed between runs).
void BM_BuildEveryZombieOfALevel(benchmark::State& state) {
  const int level = state.range(0) > 0 ? int(state.range(0)) : LargestLevel();
  Town town(level == 1 ? 2 : 1);
  WaveSpawner* table = town.spawner(level);
  if (!table) {
    state.SkipWithError("no spawner for the level");
    return;
  }
  int built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GameObject* go = town.world.CreateGameObject("Spawner");
    go->SetActive(false);
    auto* ws = go->AddComponent<WaveSpawner>();
    ws->Target = table->Target;
    ws->_SpawnPoints = table->_SpawnPoints;
    for (const Wave& w : table->_Waves) {
      Wave copy;
      copy.NoOfZombies = w.NoOfZombies;
      copy._ZombieTypes = w._ZombieTypes;
      ws->_Waves.push_back(copy);
    }
    state.ResumeTiming();
    ws->InitializeWaves();
    ws->SpawnAllWaves();
    state.PauseTiming();
    built = ws->_totalZombiesSpawned;
    town.world.DestroyImmediate(go);
    town.world.Step(1.f / 60.f);
    state.ResumeTiming();
  }
  state.counters["level"] = level;
  state.counters["zombies_built"] = built;
}
BENCHMARK(BM_BuildEveryZombieOfALevel)->Arg(10)->Arg(30)->Arg(0)->Unit(benchmark::kMillisecond);

// ---- in the window ----

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = size_t(std::min<double>(double(v.size() - 1), std::ceil(q * double(v.size())) - 1));
  return v[i];
}

// Level 10 with N zombies released at once (shadows as the quality level says, or off) 18 to 40 m up the street in front of the player, coming
// at him (N = 0: the same street, empty, for the scene's own cost in the same run). Each iteration
// is a full frame (events, logic, drawing, present, glFinish).
void BM_ZombieLevelWindowZombiesInView(benchmark::State& state) {
  Window* win = TheWindow();
  if (!win) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  constexpr int kLevel = 10;
  const int kZombies = int(state.range(0));
  const bool shadows = state.range(1) != 0;
  RenderQuality::SetShadowOverride(shadows ? "auto" : "off");
  Town town(kLevel, true);
  WaveSpawner* ws = town.spawner(kLevel);
  Camera* cam = Camera::main();
  if (!ws || !town.player || !cam) {
    state.SkipWithError("the zombie scene did not set up level 10 with a camera");
    return;
  }
  ws->StopAllCoroutines();  // this run's zombies are placed by hand
  ws->setEnabled(false);
  auto frame = [&] {
    win->PumpEvents(nullptr);
    town.world.Step(1.f / 60.f);
    glFinish();
  };
  for (int i = 0; i < 5; ++i) frame();
  Vector3 eye = cam->transform().position();
  Vector3 f = cam->transform().forward();
  f.y = 0;
  f = glm::normalize(f);
  const Vector3 right(f.z, 0, -f.x);
  NavMesh* mesh = town.world.service<NavigationService>().navMesh();
  auto look = [](int i) {
    static const char* k[] = {"a", "b", "c", "d", "e"};
    return Assets::Get<Prefab>(std::string("asset:prefabs/zombies/zombie_") + k[i % 5] + ".json");
  };
  GameObject* pool = town.world.CreateGameObject("Waiting");  // switched off: built zombies wait here
  for (int i = 0; i < kZombies; ++i) {
    Vector3 at = eye + f * (18.f + float(i / 6) * 5.5f) + right * (float(i % 6) - 2.5f) * 1.4f;
    at.y = 0;
    NavMeshHit hit;
    if (mesh && mesh->SamplePosition(at, hit, 3.f)) at = hit.position;
    GameObject* point = town.world.CreateGameObject("BenchPoint");
    point->transform().setPosition(at);
    point->transform().setRotation(LookRotation(-f));
    GameObject* z = zombiewaves::BuildInactive(*look(i), &pool->transform());
    zombiewaves::Release(z, &point->transform(), &town.player->transform(), 0, nullptr);
  }
  for (int i = 0; i < 10; ++i) frame();
  auto inView = [&] {
    int n = 0;
    for (auto* z : town.world.FindObjectsOfType<VorkaZombieStateManager>()) {
      if (!z->gameObject().activeInHierarchy()) continue;
      Vector3 v = cam->WorldToViewportPoint(z->transform().position() + Vector3(0, 1, 0));
      n += v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
    }
    return n;
  };
  const int before = inView();
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  RenderCounts c = Renderer::LastFrameCounts();
  state.counters["zombies_in_view_first"] = before;
  state.counters["zombies_in_view_last"] = inView();
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
  state.counters["median_fps"] = 1000.0 / std::max(1e-6, Percentile(ms, 0.5));
  state.counters["p95_fps"] = 1000.0 / std::max(1e-6, Percentile(ms, 0.95));
  state.counters["draw_calls"] = double(c.drawCalls);
  state.counters["triangles"] = double(c.triangles);
  state.counters["shadows"] = shadows;
  RenderQuality::SetShadowOverride("auto");
}
// Arguments: zombies, the sun's shadows as the quality level says (1) or off (0).
BENCHMARK(BM_ZombieLevelWindowZombiesInView)
    ->Args({0, 1})
    ->Args({30, 1})
    ->Args({30, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240);

// For scale in the same run: the practice range drawn the same way (the renderer's own yardstick).
void BM_RangeWindowReference(benchmark::State& state) {
  Window* win = TheWindow();
  if (!win) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  Debug::SetLevel("off");
  World w;
  w.LoadBuildTable(Assets::ContentRoot() / "build.json");
  InstallPlatformServices(w);
  w.service<Renderer>();
  int range = -1;
  for (auto& sc : w.buildTable())
    if (sc.name == "range") range = sc.buildIndex;
  if (range < 0) {
    state.SkipWithError("no range scene in the build table");
    return;
  }
  w.LoadSceneNow(range);
  auto frame = [&] {
    win->PumpEvents(nullptr);
    w.Step(1.f / 60.f);
    glFinish();
  };
  for (int i = 0; i < 15; ++i) frame();
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
}
BENCHMARK(BM_RangeWindowReference)->Unit(benchmark::kMillisecond)->Iterations(240);

// ---- the town at scale ----

// N real zombies in the town (level 2's director, its own waves switched off), spread over the
// streets round the crossing and chasing the player: one 60 Hz frame of the whole world.
void BM_ZombieTownFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  Town town(2);
  if (WaveSpawner* ws = town.spawner(2)) {
    ws->StopAllCoroutines();
    ws->setEnabled(false);
  }
  NavMesh* mesh = town.world.service<NavigationService>().navMesh();
  if (!town.player || !mesh) {
    state.SkipWithError("the zombie scene did not set up");
    return;
  }
  const char* looks[] = {"a", "b", "c", "d", "e"};
  int colliders = 0;
  GameObject* pool = town.world.CreateGameObject("Waiting");  // switched off: built zombies wait here
  for (int i = 0; i < n; ++i) {
    float a = float(i) * 2.39996f;  // golden angle: an even spread
    float r = 10.f + 30.f * std::sqrt(float(i) / float(n));
    Vector3 at(std::cos(a) * r, 0, std::sin(a) * r);
    NavMeshHit hit;
    if (mesh->SamplePosition(at, hit, 6.f)) at = hit.position;
    GameObject* point = town.world.CreateGameObject("BenchPoint");
    point->transform().setPosition(at);
    auto prefab = Assets::Get<Prefab>(std::string("asset:prefabs/zombies/zombie_") + looks[i % 5] + ".json");
    GameObject* z = zombiewaves::BuildInactive(*prefab, &pool->transform());
    zombiewaves::Release(z, &point->transform(), &town.player->transform(), 0, nullptr);
    colliders += int(z->GetComponentsInChildren<Collider>(true).size());
  }
  float t = 0;
  for (int i = 0; i < 60; ++i) {
    WalkThePlayer(town.player, t += 1.f / 60);
    town.world.Step(1.f / 60.f);
  }
  for (auto _ : state) {
    WalkThePlayer(town.player, t += 1.f / 60);
    town.world.Step(1.f / 60.f);
  }
  int chasing = 0;
  for (auto* z : town.world.FindObjectsOfType<VorkaZombieStateManager>())
    chasing += z->currentZombieState == ZombieStates::Chasing || z->currentZombieState == ZombieStates::Attacking;
  state.counters["zombies"] = n;
  state.counters["chasing_at_end"] = chasing;
  state.counters["colliders_each"] = n ? double(colliders) / n : 0;
}
BENCHMARK(BM_ZombieTownFrame)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
