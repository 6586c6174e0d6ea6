// A team deathmatch in the arena simulated headless at 60 frames per second of game time: the whole
// frame with eight bots fighting and being replaced (the "x_realtime" counter is game seconds per
// wall second; the target is 20 or more), and the same frame with the bots' AI switched off, for
// one bot's AI cost per frame side by side (target 20 µs or less). The player stands still and cannot die, so the match only ever refills.
#include <benchmark/benchmark.h>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "level/teamdeathmanager.h"
#include "packages/soldier/soldierai.h"
#include "player/playercontroller.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Match {
  World world;
  Match() {
    Debug::SetLevel("off");
    Physics::ResetCollisionMatrix();
    Time::timeScale = 1;
    TeamDeathManager::localinstance = nullptr;
    ApplicationController::modeTypes = GameTypes::Multiplayer;
    PlayerPrefs::SetString("Mode", "TeamDeath");
    PlayerPrefs::SetInt("AutoShoot", 0);
    world.LoadBuildTable(Assets::ContentRoot() / "build.json");
    world.service<NavigationService>();
    world.LoadSceneNow(2);
    if (auto* t = world.FindObjectOfType<Timer>()) t->totalTime = 1e9f;  // the clock never ends it
    world.Frames(2, kFrame);
    immortal();
    world.Frames(60 * 20, kFrame);  // the sides have met
  }
  void immortal() {
    if (auto* pc = world.FindObjectOfType<playercontroller>()) pc->hitpoints = pc->maxhitpoints = 1e9f;
  }
  int bots() {
    int n = 0;
    for (SoldierAI* s : world.FindObjectsOfType<SoldierAI>()) n += s->dead ? 0 : 1;
    return n;
  }
};

void BM_DeathmatchEightBots(benchmark::State& state) {
  Match m;
  int frame = 0;
  for (auto _ : state) {
    m.world.Step(kFrame);
    if (++frame % 600 == 0) m.immortal();
  }
  state.counters["bots"] = m.bots();
  state.counters["losses"] = TeamDeathManager::enemyDeathCount + TeamDeathManager::playerDeathCount;
  state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}

// The same match with every bot's AI switched off (bodies, animation and physics stay): run side
// by side with the one above, (full - frozen) / bots is one bot's AI cost per frame.
void BM_DeathmatchBotsFrozen(benchmark::State& state) {
  Match m;
  int bots = 0;
  for (SoldierAI* s : m.world.FindObjectsOfType<SoldierAI>()) {
    bots += s->dead ? 0 : 1;
    s->setEnabled(false);
  }
  for (auto _ : state) m.world.Step(kFrame);
  state.counters["bots"] = bots;
  state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_DeathmatchEightBots)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DeathmatchBotsFrozen)->Unit(benchmark::kMillisecond)->MinTime(3);
