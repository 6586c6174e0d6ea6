// The flamethrower's cost: a frame of the shipped flamethrower prefab burning its full jet into a
// crowd of 30 zombie-sized capsules (every living particle of its three emitters swept by a ray)
// beside the same frame on its pilot light, and beside a frame with the weapon switched off.
#include <benchmark/benchmark.h>

#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"
#include "engine/util/debug.h"
#include "packages/flameparticles.h"
#include "player/flamethrower.h"

using namespace engine;

namespace {

enum class Mode { Off, Pilot, Jet };

struct Range {
  World world;
  flamethrower* ft = nullptr;
  explicit Range(Mode mode) {
    Physics::ResetCollisionMatrix();
    Time::timeScale = 1;
    TouchInput::service()->ClearScripted();
    GameObject* floor = world.CreateGameObject("Floor");
    floor->isStatic = true;
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {60, 1, 60};
    // Thirty standing zombies, three rows from 3 m to 7 m ahead, across the jet's line.
    for (int i = 0; i < 30; ++i) {
      GameObject* z = world.CreateGameObject("Zombie");
      z->tag = "VorkaZombie";
      z->layer = 13;
      z->transform().setPosition({float(i % 10) * 0.7f - 3.1f, 1, 3.f + float(i / 10) * 2.f});
      z->AddComponent<CapsuleCollider>();
    }
    // The weapon poses itself in its parent's space: it hangs under an eye, as on the player.
    GameObject* eye = world.CreateGameObject("Eye");
    eye->transform().setPosition({0, 1.6f, 0});
    GameObject* w = Instantiate(*Assets::Get<Prefab>("asset:prefabs/weapons/flamethrower.json"), Vector3(0.25f, 1.35f, 0.5f),
                                Quaternion(1, 0, 0, 0), &eye->transform());
    ft = w->GetComponent<flamethrower>();
    if (mode == Mode::Off) w->SetActive(false);
    world.Frames(30);  // drawn (the ready clip)
    TouchInput::SetScriptedButton("Fire2", mode == Mode::Jet);
    for (int i = 0; i < 60; ++i) frame();  // the flame under way
  }
  ~Range() { TouchInput::service()->ClearScripted(); }
  void frame() {
    if (ft) ft->currentammo = 40;  // an endless tank, so the jet never stops for a refill
    world.Step(1.f / 60.f);
  }
  int particles() const {
    int n = 0;
    if (ft && ft->flames)
      for (auto* ps : ft->flames->gameObject().GetComponentsInChildren<ParticleSystem>()) n += ps->particleCount();
    return n;
  }
};

void Frame(benchmark::State& state, Mode mode) {
  Debug::SetLevel("off");
  Range range(mode);
  for (auto _ : state) range.frame();
  state.counters["particles"] = range.particles();
  int spent = 0;
  if (range.ft && range.ft->flames)
    for (auto* fp : range.ft->flames->gameObject().GetComponentsInChildren<FlameParticles>()) spent += fp->collisions;
  state.counters["spent_per_frame"] = double(spent) / double(state.iterations() + 60);
}

void BM_FlameJetFrame(benchmark::State& s) { Frame(s, Mode::Jet); }
void BM_FlamePilotFrame(benchmark::State& s) { Frame(s, Mode::Pilot); }
void BM_FlameOffFrame(benchmark::State& s) { Frame(s, Mode::Off); }

}  // namespace

BENCHMARK(BM_FlameJetFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlamePilotFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlameOffFrame)->Unit(benchmark::kMicrosecond);
