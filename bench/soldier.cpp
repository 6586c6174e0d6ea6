// One soldier's AI update (senses, path planning, firing) on a small yard: fighting a player in
// plain sight, and hunting one who keeps moving behind a wall. The whole-frame pair runs the same
// world with and without the soldier, for the soldier's share of a frame side by side.
#include <benchmark/benchmark.h>

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "packages/soldier/soldierai.h"
#include "packages/soldier/soldierlinks.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

struct Yard {
  World world;
  GameObject* player = nullptr;
  SoldierAI* soldier = nullptr;
  int hits = 0;

  GameObject* box(const char* name, Vector3 c, Vector3 size) {
    GameObject* go = world.CreateGameObject(name);
    go->isStatic = true;
    go->transform().setPosition(c);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
  }
  explicit Yard(bool hidden, bool withSoldier = true) {
    box("Floor", {0, -0.5f, 0}, {80, 1, 80});
    for (int i = -3; i <= 3; ++i) box("Crate", {i * 6.f, 0.6f, 34}, {1.2f, 1.2f, 1.2f});  // far from the fight
    if (hidden) box("Wall", {0, 1.5f, 16}, {30, 3, 0.4f});
    for (int i = 0; i < 10; ++i) box("Pillar", {-30.f + i * 6, 1.5f, -20}, {1, 3, 1});
    world.service<NavigationService>().Rebake();
    player = world.CreateGameObject("Player");
    player->tag = "Player";
    player->transform().setPosition({0, 0, hidden ? 24.f : 15.f});
    auto* cap = player->AddComponent<CapsuleCollider>();
    cap->center = {0, 1, 0};
    cap->height = 2;
    cap->radius = 0.4f;
    soldier::Links::Clear();
    soldier::Links::damagePlayer = [this](GameObject&, float, Transform&) { ++hits; };
    if (!withSoldier) return;
    auto prefab = Assets::Get<Prefab>("asset:prefabs/soldiers/soldier_a.json");
    GameObject* go = Instantiate(prefab, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
    go->SetActive(true);
    soldier = go->GetComponent<SoldierAI>();
    soldier->alertAfter = 0;
    soldier->corpseSeconds = 0;
    world.Frames(30, kDt);  // settled: target found, path planned
  }
  // The player strafes so sight lines and paths keep changing.
  void movePlayer(int i, bool hidden) {
    float x = 10.f * std::sin(float(i) * 0.01f);
    player->transform().setPosition({x, 0, hidden ? 24.f : 15.f});
  }
};

void Run(benchmark::State& state, bool hidden) {
  Yard y(hidden);
  int i = 0;
  for (auto _ : state) {
    y.movePlayer(++i, hidden);
    Time::deltaTime = kDt;
    Time::time += kDt;
    y.soldier->Update();
    y.soldier->LateUpdate();
    if (y.soldier->dead) state.SkipWithError("the soldier died");
  }
  state.counters["shots"] = benchmark::Counter(double(y.soldier->shotsFired));
  state.counters["hits"] = benchmark::Counter(double(y.hits));
}

void BM_SoldierUpdateFighting(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_SoldierUpdateFighting)->Unit(benchmark::kMicrosecond);

void BM_SoldierUpdateHunting(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_SoldierUpdateHunting)->Unit(benchmark::kMicrosecond);

void Frames(benchmark::State& state, bool withSoldier) {
  Yard y(false, withSoldier);
  int i = 0;
  for (auto _ : state) {
    y.movePlayer(++i, false);
    y.world.Step(kDt);
  }
}
void BM_YardFrameWithSoldier(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_YardFrameWithSoldier)->Unit(benchmark::kMicrosecond);
void BM_YardFrameWithoutSoldier(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_YardFrameWithoutSoldier)->Unit(benchmark::kMicrosecond);

}  // namespace
