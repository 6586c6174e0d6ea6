// Sniper missions: one ballistic round step (a 1/60 s segment cast through the city, drop included)
// and the two camera-track clearance tests, measured in the shipped sniper scene with its full map.
// Budgets: a round step at most 5 us, a clearance test at most 100 us.
//
// The game steps rounds inside a frame, where physics queries push moved colliders once per run of
// queries; outside a frame every query pushes them. So the round step is measured both ways side by
// side (`...OutsideFrame` pays the push on every segment cast, `...InFrame` as the game runs it), and
// the push itself is measured alone (`MovedColliderPush`).
#include <benchmark/benchmark.h>

#include <functional>

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "enemies/bullettime.h"
#include "level/levelscontrollersniper.h"
#include "engine/util/debug.h"
#include "packages/sniper/ballistics.h"

using namespace engine;

// Runs a benchmark body from inside a frame's Update, where the game's components run.
class SniperBenchHook : public Behaviour {
 public:
  std::function<void()> body;
  void Update() override {
    if (!body) return;
    auto b = std::move(body);
    body = nullptr;
    b();
  }
  static void Describe(TypeInfo<SniperBenchHook>& t) { t.inherit<Behaviour>(); }
};
LS_COMPONENT(SniperBenchHook);

namespace {

struct SniperScene {
  World world;
  LevelsControllerSniper* lc = nullptr;
  SniperScene() {
    Debug::SetLevel("off");  // the clearance tests name what blocks them; not the cost measured here
    PlayerPrefs::SetString("Mode", "Sniper");
    PlayerPrefs::SetInt("LevelSniper", 1);
    world.LoadBuildTable(Assets::ContentRoot() / "build.json");
    world.LoadSceneNow(4);
    world.Frames(2);
    lc = LevelsControllerSniper::Instance();
    if (lc) lc->SkipCutScene();
    world.Frames(2);
    hook = world.CreateGameObject("BenchHook")->AddComponent<SniperBenchHook>();
    world.Frames(1);
  }
  // One frame whose Update runs `body` (the soldiers animate in the same frame, as in play).
  void inFrame(std::function<void()> body) {
    hook->body = std::move(body);
    world.Step(1.f / 60.f);
  }
  SniperBenchHook* hook = nullptr;
};

SniperScene& Scene() {
  static SniperScene s;
  return s;
}

// One round stepped 1/60 s at a time from the nest down into the streets (refired as it lands).
void RoundSteps(benchmark::State& state) {
  SniperScene& s = Scene();
  SniperBallistics* b = SniperBallistics::Instance();
  Vector3 from = s.lc->playerSpwanPosition[0]->position() + Vector3(0, 1.6f, 0);
  Vector3 dir = glm::normalize(Vector3(0.1f, -0.35f, 1));
  BallisticRound r;
  auto reset = [&] {
    r = BallisticRound{};
    r.position = from;
    r.velocity = dir * b->muzzleVelocity;
    r.maxDistance = 1000;
  };
  reset();
  RaycastHit hit;
  long steps = 0, impacts = 0;
  for (auto _ : state) {
    if (SniperBallistics::Advance(r, 1.f / 60.f, b->gravity, b->layerMask, hit)) {
      ++impacts;
      reset();
    } else if (r.travelled >= r.maxDistance) {
      reset();
    }
    ++steps;
    benchmark::DoNotOptimize(r.position);
  }
  state.counters["impacts_per_step"] = double(impacts) / double(std::max(1L, steps));
}

void BallisticRoundStepOutsideFrame(benchmark::State& state) { RoundSteps(state); }
void BallisticRoundStepInFrame(benchmark::State& state) {
  Scene().inFrame([&] { RoundSteps(state); });
}

// What a query pays after something moved: every moving collider (the mission's soldiers' bone hit
// boxes) pushed into the physics world. In play this comes once per hook that queries.
void MovedColliderPush(benchmark::State& state) {
  Scene().inFrame([&] {
    RaycastHit none;
    for (auto _ : state) {
      Transform::MarkChanged();
      benchmark::DoNotOptimize(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), none, 0.f));
    }
  });
}

// The baseline: the engine's bare ray query over the same 50 m segments the round steps through.
void RaycastSegmentBaseline(benchmark::State& state) {
  SniperScene& s = Scene();
  SniperBallistics* b = SniperBallistics::Instance();
  Vector3 from = s.lc->playerSpwanPosition[0]->position() + Vector3(0, 1.6f, 0);
  Vector3 dir = glm::normalize(Vector3(0.1f, -0.35f, 1));
  float len = b->muzzleVelocity / 60.f;
  RaycastHit hit;
  int k = 0;
  for (auto _ : state) {
    Vector3 a = from + dir * (len * float(k++ % 3));
    benchmark::DoNotOptimize(Physics::Raycast(a, dir, hit, len, b->layerMask, QueryTriggerInteraction::Ignore));
  }
}

template <class Track>
void Clearance(benchmark::State& state, const char* trackName) {
  SniperScene& s = Scene();
  Track* track = nullptr;
  for (Track* t : s.world.FindObjectsOfType<Track>(true))
    if (t->gameObject().name == trackName) track = t;
  if (!track) {
    state.SkipWithError("no track");
    return;
  }
  // Beside a round leaving the nest, and around a target in the streets: some tests pass, some hit.
  Transform& at = track->transform();
  Vector3 nest = s.lc->playerSpwanPosition[0]->position() + Vector3(0, 1.6f, 0);
  std::vector<Vector3> spots;
  for (int i = 0; i < 16; ++i) spots.push_back(nest + Vector3(float(i) * 2.f, -float(i) * 2.f, float(i) * 4.f));
  size_t k = 0;
  long clear = 0, n = 0;
  for (auto _ : state) {
    at.setPosition(spots[k++ % spots.size()]);
    clear += track->CheckIfPathISClear(&at, 3, at.rotation());
    ++n;
  }
  state.counters["clear_share"] = double(clear) / double(std::max(1L, n));
}

void BulletTrackClearance(benchmark::State& state) { Clearance<CamrigBulletPathController>(state, "BesideRight"); }
void EnemyTrackClearance(benchmark::State& state) { Clearance<CamrigEnemyPathController>(state, "TargetRight"); }

// Rounds stepped by the system as its Update does, `range(0)` in flight at once (refired as they
// land): a fresh hook each time (the stamp moved), so each step includes one collider push.
void BallisticSystemStep(benchmark::State& state) {
  SniperScene& s = Scene();
  SniperBallistics* b = SniperBallistics::Instance();
  Vector3 from = s.lc->playerSpwanPosition[0]->position() + Vector3(0, 1.6f, 0);
  const int n = int(state.range(0));
  auto refill = [&] {
    for (int i = int(b->inFlight()); i < n; ++i)
      b->Fire(from, Vector3(0.02f * float(i % 7) - 0.06f, -0.3f, 1), 1000, nullptr);
  };
  s.inFrame([&] {
    for (auto _ : state) {
      refill();
      Transform::MarkChanged();
      b->Step(1.f / 60.f);
    }
  });
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BallisticRoundStepOutsideFrame);
BENCHMARK(BallisticRoundStepInFrame);
BENCHMARK(MovedColliderPush);
BENCHMARK(BallisticSystemStep)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(RaycastSegmentBaseline);
// The same with the per-query transform sync switched off: what the ray itself costs.
void RaycastSegmentNoSync(benchmark::State& state) {
  Physics::autoSyncTransforms = false;
  RaycastSegmentBaseline(state);
  Physics::autoSyncTransforms = true;
}
BENCHMARK(RaycastSegmentNoSync);
BENCHMARK(BulletTrackClearance);
BENCHMARK(EnemyTrackClearance);
