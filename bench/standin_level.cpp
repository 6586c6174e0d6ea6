// A zombie level stand-in (plain walkers on the character rig, no zombie code), headless: 50 / 100 / 200 walkers built from the shared character rig (a
// box collider on each of its bones, an animator playing its clips), each walking round the player,
// turning towards it, and casting its senses' rays every frame (sight to the player's head, a
// ground probe, a probe ahead). One iteration is one 60 Hz frame of the whole world.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

class StandInWalker : public Behaviour {
 public:
  Transform* player = nullptr;
  float angle = 0;
  float radius = 10;
  int sightHits = 0;
  Animator* animator = nullptr;

  void Start() override { animator = GetComponent<Animator>(); }
  void Update() override {
    angle += 0.4f * Time::deltaTime;
    Vector3 target = player->position() + Vector3(std::sin(angle) * radius, 0, std::cos(angle) * radius);
    Vector3 pos = transform().position();
    Vector3 to = target - pos;
    to.y = 0;
    if (glm::length(to) > 1e-3f) {
      transform().setPosition(pos + glm::normalize(to) * std::min(glm::length(to), 2.f * Time::deltaTime));
      transform().setRotation(LookRotation(player->position() - pos));
    }
    // Senses: a line of sight to the player's head, the ground below, what is just ahead.
    RaycastHit hit;
    Vector3 eye = pos + Vector3(0, 1.6f, 0);
    Vector3 head = player->position() + Vector3(0, 1.6f, 0);
    if (Physics::Raycast(eye, glm::normalize(head - eye), hit, 60)) ++sightHits;
    Physics::Raycast(pos + Vector3(0, 0.5f, 0), vec3::down, hit, 2);
    Physics::Raycast(eye, transform().forward(), hit, 3);
    if (animator) animator->SetFloat("Speed", 1.f);
  }
  static void Describe(TypeInfo<StandInWalker>& t) { t.inherit<Behaviour>(); }
};

}  // namespace

LS_COMPONENT(StandInWalker);

static void BM_ZombieLevel(benchmark::State& state) {
  const int n = int(state.range(0));
  World w;
  GameObject* floor = w.CreateGameObject("Floor");
  floor->isStatic = true;
  floor->transform().setPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
  GameObject* player = w.CreateGameObject("Player");
  player->tag = "Player";
  auto* cap = player->AddComponent<CapsuleCollider>();
  cap->center = {0, 1, 0};
  auto rig = Assets::Get<Prefab>("asset:characters/soldier_a.json");
  int colliders = 0;
  for (int i = 0; i < n; ++i) {
    float a = float(i) / float(n) * 6.2831853f;
    float r = 8.f + float(i % 5) * 3.f;
    GameObject* z = Instantiate(rig, Vector3(std::sin(a) * r, 0, std::cos(a) * r), Quaternion(1, 0, 0, 0));
    auto* walker = z->AddComponent<StandInWalker>();
    walker->player = &player->transform();
    walker->angle = a;
    walker->radius = r;
    colliders += int(z->GetComponentsInChildren<Collider>().size());
  }
  for (int i = 0; i < 30; ++i) w.Step(1.f / 60.f);
  for (auto _ : state) w.Step(1.f / 60.f);
  state.counters["walkers"] = n;
  state.counters["colliders_each"] = n ? double(colliders) / n : 0;
  state.counters["rays_per_frame"] = 3.0 * n;
}
BENCHMARK(BM_ZombieLevel)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
