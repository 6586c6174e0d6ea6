// Physics queries on a level-sized scene: ray casts (the weapons and AI sight checks), one character
// controller move (the player, every frame), and a sphere overlap (explosions).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

// A 100 x 100 m floor with 499 static boxes on it (crates, walls, pillars): 500 colliders.
struct Level {
  World world;
  std::vector<Vector3> origins, dirs;
  GameObject* player = nullptr;
  CharacterController* cc = nullptr;

  Level() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-48, 48), size(0.5f, 4), height(0.5f, 6), angle(0, 360);
    auto box = [&](Vector3 p, Vector3 s, float yaw) {
      GameObject* go = world.CreateGameObject("Box");
      go->isStatic = true;
      go->transform().setPosition(p);
      go->transform().setRotation(AngleAxis(yaw, vec3::up));
      go->AddComponent<BoxCollider>()->size = s;
    };
    box({0, -0.5f, 0}, {100, 1, 100}, 0);
    for (int i = 0; i < 499; ++i) {
      float h = height(rng);
      Vector3 p(pos(rng), h / 2, pos(rng));
      if (std::fabs(p.x) < 4 && std::fabs(p.z) < 4) p.x += 8;  // keep the player's start clear
      box(p, {size(rng), h, size(rng)}, angle(rng));
    }
    std::uniform_real_distribution<float> pitch(-20, 10);
    for (int i = 0; i < 1000; ++i) {
      origins.emplace_back(pos(rng), 1.6f, pos(rng));
      float yaw = glm::radians(angle(rng)), p = glm::radians(pitch(rng));
      dirs.emplace_back(std::cos(p) * std::sin(yaw), std::sin(p), std::cos(p) * std::cos(yaw));
    }
    player = world.CreateGameObject("Player");
    player->transform().setPosition({0, 0.1f, 0});
    cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    world.Step(0.02f);  // one fixed step: the level is settled, as in play
    for (int i = 0; i < 10; ++i) cc->Move({0, -0.1f, 0});
  }
};

void BM_Raycast1000(benchmark::State& state) {
  Level level;
  int hits = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < level.origins.size(); ++i) {
      RaycastHit hit;
      hits += Physics::Raycast(level.origins[i], level.dirs[i], hit, 100);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["hit_ratio"] = double(hits) / double(state.iterations() * level.origins.size());
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMillisecond);

// 1,000 sphere colliders scattered over the level (marked static unless they are to move).
std::vector<Transform*> AddMovers(World& w, bool moving) {
  std::vector<Transform*> movers;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-48, 48);
  for (int i = 0; i < 1000; ++i) {
    GameObject* go = w.CreateGameObject("Mover");
    go->isStatic = !moving;
    go->transform().setPosition({pos(rng), 1, pos(rng)});
    go->AddComponent<SphereCollider>()->radius = 0.4f;
    movers.push_back(&go->transform());
  }
  return movers;
}

// 1,000 ray casts among 1,000 extra sphere colliders (arg 1: moved by game code before every batch
// of casts, as walkers are; arg 0: the same colliders standing still and marked static).
void BM_Raycast1000AmongColliders(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  Level level;
  std::vector<Transform*> movers = AddMovers(level.world, moving);
  level.world.Step(0.02f);
  int hits = 0, frame = 0;
  for (auto _ : state) {
    if (moving) {
      float dx = (frame++ & 1) ? 0.05f : -0.05f;
      for (Transform* t : movers) t->setPosition(t->position() + Vector3(dx, 0, 0));
    }
    for (size_t i = 0; i < level.origins.size(); ++i) {
      RaycastHit hit;
      hits += Physics::Raycast(level.origins[i], level.dirs[i], hit, 100);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetLabel(moving ? "1,000 moving colliders" : "1,000 static colliders");
}
BENCHMARK(BM_Raycast1000AmongColliders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same inside a frame, as the game casts: a behaviour's Update moves the 1,000 colliders (arg 1;
// arg 0 leaves them standing, marked static) and then makes the 1,000 casts. Each iteration is one
// headless frame, so the frame's own work (fixed steps included) is in both.
class RayBatch : public Behaviour {
 public:
  std::vector<Transform*> movers;
  const std::vector<Vector3>* origins = nullptr;
  const std::vector<Vector3>* dirs = nullptr;
  bool moving = false;
  int hits = 0, frame = 0;
  void Update() override {
    if (moving) {
      float dx = (frame++ & 1) ? 0.05f : -0.05f;
      for (Transform* t : movers) t->setPosition(t->position() + Vector3(dx, 0, 0));
    }
    for (size_t i = 0; i < origins->size(); ++i) {
      RaycastHit hit;
      hits += Physics::Raycast((*origins)[i], (*dirs)[i], hit, 100);
    }
  }
  static void Describe(TypeInfo<RayBatch>& t) { t.inherit<Behaviour>(); }
};

void BM_Raycast1000InAFrame(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  Level level;
  RayBatch* batch = level.world.CreateGameObject("Caster")->AddComponent<RayBatch>();
  batch->movers = AddMovers(level.world, moving);
  batch->origins = &level.origins;
  batch->dirs = &level.dirs;
  batch->moving = moving;
  level.world.Step(0.02f);
  for (auto _ : state) level.world.Step(1.f / 60.f);
  benchmark::DoNotOptimize(batch->hits);
  state.SetLabel(moving ? "1,000 moving colliders, in a frame" : "1,000 static colliders, in a frame");
}
BENCHMARK(BM_Raycast1000InAFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ControllerMove(benchmark::State& state) {
  Level level;
  int frame = 0;
  float fall = 0;
  for (auto _ : state) {
    // Walk a wide circle at 5 m/s with gravity, bumping into whatever is in the way.
    float a = float(frame++) * 0.01f;
    Vector3 v(std::sin(a) * 5, 0, std::cos(a) * 5);
    fall = level.cc->isGrounded() ? -1.f : fall - 9.81f / 60;
    level.cc->Move((v + Vector3(0, fall, 0)) / 60.f);
  }
  benchmark::DoNotOptimize(level.player->transform().position());
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
  Level level;
  size_t found = 0, i = 0;
  for (auto _ : state) {
    found += Physics::OverlapSphere(level.origins[i++ % level.origins.size()], 5).size();
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

void BM_SphereCast(benchmark::State& state) {
  Level level;
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    size_t k = i++ % level.origins.size();
    hits += Physics::SphereCast(level.origins[k], 0.3f, level.dirs[k], hit, 50);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_SphereCast)->Unit(benchmark::kMicrosecond);

// A body switched on and off on a rig of 12 bone colliders (a zombie's ragdoll as it dies) in the
// level with 1,000 extra colliders (arg 1) or none (arg 0): picking up the colliders under the body
// should cost what the rig holds, not what the level holds.
void BM_BodyOnARigAmongColliders(benchmark::State& state) {
  Level level;
  if (state.range(0)) AddMovers(level.world, false);
  GameObject* root = level.world.CreateGameObject("Rig");
  root->transform().setPosition({20, 1, 20});
  Transform* parent = &root->transform();
  for (int i = 0; i < 12; ++i) {
    GameObject* bone = level.world.CreateGameObject("Bone");
    bone->transform().SetParent(i % 3 == 0 ? &root->transform() : parent, false);
    bone->transform().setLocalPosition({0, 0.2f, 0});
    bone->AddComponent<CapsuleCollider>()->radius = 0.1f;
    parent = &bone->transform();
  }
  auto* rb = root->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  level.world.Step(0.02f);
  for (auto _ : state) {
    rb->setEnabled(false);
    rb->setEnabled(true);
  }
  state.SetLabel(state.range(0) ? "1,500 colliders in the world" : "500 colliders in the world");
}
BENCHMARK(BM_BodyOnARigAmongColliders)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
LS_COMPONENT(RayBatch);
