// Campaign level 60 (the largest: twelve soldiers, a boss) simulated headless at 60 frames per
// second of game time: the level as it plays (its first wave of five fighting, the rest at their
// posts) and with all twelve brought in at once. The "x_realtime" counter is game seconds per wall
// second; the target is 20 or more.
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
#include "level/levelscontroller.h"
#include "packages/soldier/soldierai.h"
#include "player/playercontroller.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

void RunLevel60(benchmark::State& state, bool everyone) {
  Debug::SetLevel("off");
  World world;
  Physics::ResetCollisionMatrix();
  Time::timeScale = 1;
  ApplicationController::modeTypes = GameTypes::Campaign;
  PlayerPrefs::SetString("Mode", "Campaign");
  PlayerPrefs::SetInt("LevelIndustrial", 60);
  PlayerPrefs::SetInt("AutoShoot", 0);  // the soldiers keep fighting for the whole run
  world.LoadBuildTable(Assets::ContentRoot() / "build.json");
  world.service<NavigationService>();
  world.LoadSceneNow(2);
  if (auto* pc = world.FindObjectOfType<playercontroller>()) pc->hitpoints = pc->maxhitpoints = 1e9f;
  world.Frames(150, kFrame);  // past the first wave's arrival
  LevelsController* lc = LevelsController::Instance();
  if (everyone && lc)
    for (auto& t : lc->levelData[59].totalEnemies)
      if (t) t->gameObject().SetActive(true);
  int fighting = 0;
  for (SoldierAI* s : world.FindObjectsOfType<SoldierAI>()) fighting += s->isCompanion ? 0 : 1;
  for (auto _ : state) world.Step(kFrame);
  state.counters["soldiers_active"] = fighting;
  state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}

void BM_CampaignLevel60(benchmark::State& state) { RunLevel60(state, false); }
void BM_CampaignLevel60AllTwelveFighting(benchmark::State& state) { RunLevel60(state, true); }

}  // namespace

BENCHMARK(BM_CampaignLevel60)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CampaignLevel60AllTwelveFighting)->Unit(benchmark::kMillisecond)->MinTime(3);
