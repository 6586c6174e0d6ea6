// Navigation costs on a 120 m level: baking, one path query corner to corner, and 100 agents stepped
// for one frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"

using namespace engine;

namespace {

// A 120 x 120 m yard with a grid of 2 m pillars every 10 m and a few long walls.
struct Level {
  std::vector<Vector3> verts;
  std::vector<int> tris;
  void box(Vector3 mn, Vector3 mx) {
    const int b = int(verts.size());
    for (int i = 0; i < 8; ++i) verts.emplace_back(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
    const int f[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& q : f) tris.insert(tris.end(), {b + q[0], b + q[1], b + q[2], b + q[0], b + q[2], b + q[3]});
  }
  Level() {
    box({-60, -0.2f, -60}, {60, 0, 60});
    for (int x = -50; x <= 50; x += 10)
      for (int z = -50; z <= 50; z += 10) box({x - 1.f, 0, z - 1.f}, {x + 1.f, 3, z + 1.f});
    for (int z = -35; z <= 35; z += 35) box({-45, 0, z - 0.3f}, {35, 3, z + 0.3f});
  }
};

const Level& TheLevel() {
  static Level l;
  return l;
}

std::shared_ptr<NavMesh> TheMesh() {
  static std::shared_ptr<NavMesh> m = NavMesh::Bake(TheLevel().verts, TheLevel().tris);
  return m;
}

void BM_NavBake120m(benchmark::State& state) {
  for (auto _ : state) {
    auto m = NavMesh::Bake(TheLevel().verts, TheLevel().tris);
    if (!m) state.SkipWithError("bake failed");
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_NavBake120m)->Unit(benchmark::kMillisecond);

void BM_NavPathAcrossLevel(benchmark::State& state) {
  auto m = TheMesh();
  if (!m) return state.SkipWithError("bake failed");
  NavMeshPath p;
  size_t corners = 0;
  for (auto _ : state) {
    m->CalculatePath({-55, 0, -55}, {55, 0, 55}, p);
    corners = p.corners.size();
    benchmark::DoNotOptimize(p.corners.data());
  }
  if (p.status != NavMeshPathStatus::PathComplete) state.SkipWithError("path not complete");
  state.counters["corners"] = double(corners);
}
BENCHMARK(BM_NavPathAcrossLevel)->Unit(benchmark::kMicrosecond);

// 100 agents spread over the level, each walking to a far random point (given a new one on arrival,
// outside the timed part). One iteration is one frame of agent stepping.
void BM_NavStep100Agents(benchmark::State& state) {
  auto m = TheMesh();
  if (!m) return state.SkipWithError("bake failed");
  World world;
  auto& nav = world.service<NavigationService>();
  nav.SetNavMesh(m);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-55, 55);
  auto pick = [&] {
    NavMeshHit hit;
    for (;;)
      if (m->SamplePosition({coord(rng), 0, coord(rng)}, hit, 1)) return hit.position;
  };
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 100; ++i) {
    GameObject* go = world.CreateGameObject("agent");
    go->transform().setPosition(pick());
    auto* a = go->AddComponent<NavMeshAgent>();
    a->SetDestination(pick());
    agents.push_back(a);
  }
  int frame = 0;
  for (auto _ : state) {
    nav.StepAgents(1.f / 60);
    if (++frame % 30 == 0) {
      state.PauseTiming();
      for (auto* a : agents)
        if (a->remainingDistance() < 1) a->SetDestination(pick());
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_NavStep100Agents)->Unit(benchmark::kMicrosecond);

}  // namespace
