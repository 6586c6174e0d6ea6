// Zombie costs: a frame with 50 zombies chasing the player (senses, agents, animators, physics)
// beside the same frame without them; fixed steps per second of the zombie yard filled up to 50
// zombies; and setting up one ragdoll death.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/util/debug.h"
#include "enemies/vorkazombiestatemanager.h"
#include "enemies/zombieprops.h"
#include "player/playercontroller.h"

using namespace engine;

namespace {

const char* kLooks[] = {"zombie_a", "zombie_b", "zombie_c", "zombie_d", "zombie_e"};

std::shared_ptr<Prefab> Look(int i) { return Assets::Get<Prefab>(std::string("asset:prefabs/zombies/") + kLooks[i % 5] + ".json"); }

// A flat 80 m yard with the player (a body with hit points) in the middle.
struct Arena {
  World world;
  GameObject* player = nullptr;
  explicit Arena(int zombies, bool bonesInWorld = false) {
    Physics::ResetCollisionMatrix();
    Time::timeScale = 1;
    GameObject* floor = world.CreateGameObject("Floor");
    floor->isStatic = true;
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {80, 1, 80};
    world.service<NavigationService>().Rebake();
    player = world.CreateGameObject("Player");
    player->SetActive(false);
    player->tag = "Player";
    player->layer = 8;
    auto* cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    auto* pc = player->AddComponent<playercontroller>();
    pc->respondstoInput = false;
    pc->hitpoints = pc->maxhitpoints = 1e9f;
    player->SetActive(true);
    for (int i = 0; i < zombies; ++i) {
      float a = float(i) / float(zombies) * 6.2832f;
      float r = 14.f + float(i % 5) * 2.f;
      GameObject* z = Instantiate(*Look(i), Vector3(std::cos(a) * r, 0, std::sin(a) * r), Quaternion(1, 0, 0, 0));
      // Wave zombies: they chase their target whatever they see.
      z->SetActive(false);
      z->AddComponent<SpawnHelper>()->Target = &player->transform();
      z->SetActive(true);
      // For comparison: the ragdoll's kinematic bone bodies left in the physics world while alive.
      if (bonesInWorld)
        for (auto& rb : z->GetComponent<VorkaZombieStateManager>()->AllChildRBodies) rb->setEnabled(true);
    }
    world.Frames(2);
  }
  // The player runs round a 25 m circle, so the zombies keep chasing rather than standing to strike.
  void frame(float t) {
    player->transform().setPosition({std::cos(t * 0.16f) * 25.f, 0.05f, std::sin(t * 0.16f) * 25.f});
    world.Step(1.f / 60.f);
  }
};

void ChasingFrame(benchmark::State& state, int zombies, bool bonesInWorld = false) {
  Debug::SetLevel("off");
  Arena arena(zombies, bonesInWorld);
  float t = 0;
  for (int i = 0; i < 120; ++i) arena.frame(t += 1.f / 60);  // under way
  int chasing = 0;
  for (auto* z : arena.world.FindObjectsOfType<VorkaZombieStateManager>())
    chasing += z->currentZombieState == ZombieStates::Chasing || z->currentZombieState == ZombieStates::Attacking;
  for (auto _ : state) arena.frame(t += 1.f / 60);
  state.counters["zombies"] = zombies;
  state.counters["chasing"] = chasing;
}
void BM_FrameWith50ChasingZombies(benchmark::State& s) { ChasingFrame(s, 50); }
void BM_FrameWithoutZombies(benchmark::State& s) { ChasingFrame(s, 0); }
void BM_FrameWith50ChasingZombiesBonesInWorld(benchmark::State& s) { ChasingFrame(s, 50, true); }
BENCHMARK(BM_FrameWith50ChasingZombies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWith50ChasingZombiesBonesInWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutZombies)->Unit(benchmark::kMillisecond);

// The shipped yard with its seven zombies and 43 more: frames of one fixed step each (0.02 s).
void BM_ZombieYardFixedStepsWith50(benchmark::State& state) {
  Debug::SetLevel("off");
  World world;
  Physics::ResetCollisionMatrix();
  Time::timeScale = 1;
  world.LoadBuildTable(Assets::ContentRoot() / "build.json");
  world.service<NavigationService>();
  int index = -1;
  for (auto& s : world.buildTable())
    if (s.name == "zombie_yard") index = s.buildIndex;
  world.LoadSceneNow(index);
  for (int i = 0; i < 43; ++i) {
    Vector3 at(-16.f + float(i % 9) * 4.f, 0, -20.f + float(i / 9) * 4.f);
    Instantiate(*Look(i), at, Quaternion(1, 0, 0, 0));
  }
  world.Frames(30, 0.02f);
  int zombies = int(world.FindObjectsOfType<VorkaZombieStateManager>().size());
  auto* physics = CurrentPhysics();
  int steps0 = physics ? physics->stepCount() : 0;
  for (auto _ : state) world.Step(0.02f);
  int steps = (physics ? physics->stepCount() : 0) - steps0;
  state.counters["zombies"] = zombies;
  state.counters["fixed_steps_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZombieYardFixedStepsWith50)->Unit(benchmark::kMillisecond);

// One ragdoll death: the lethal hit on a woken zombie (its bones made dynamic, pushed and tagged).
void BM_RagdollDeathSetUp(benchmark::State& state) {
  Debug::SetLevel("off");
  Arena arena(0);
  auto look = Look(1);  // a ragdoll look
  for (auto _ : state) {
    state.PauseTiming();
    GameObject* z = Instantiate(*look, Vector3(3, 0, 3), Quaternion(1, 0, 0, 0));
    arena.world.Step(1.f / 60.f);
    auto* m = z->GetComponent<VorkaZombieStateManager>();
    m->ZombieHealthStats._DeathType = DeathType::Ragdoll;
    state.ResumeTiming();
    m->onDamage(1000, Vector3(3, 1.5f, 2.5f));
    state.PauseTiming();
    arena.world.DestroyImmediate(z);
    arena.world.Step(1.f / 60.f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RagdollDeathSetUp)->Unit(benchmark::kMicrosecond);

}  // namespace
