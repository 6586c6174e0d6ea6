/*
 * Moves rounds along a gravity curve in short straight casts and reports what they strike. Fire
 * only queues a round. Step, driven by Update, advances the queued rounds, collects their hits and
 * then calls each round's handler, followed by the shared listeners. Predict runs the same Advance
 * on a private round, so it foretells a path without launching anything.
 */
#include "packages/sniper/ballistics.h"

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/util/debug.h"

using engine::Vector3;

// The position formula is exact for constant gravity, so a larger dt makes the straight casts
// coarser but does not shift their ends off the curve. At 3000 m/s and a dt of 1/60 a segment is
// 50 m long and gravity bends it down by about 1.4 mm. Age grows by the whole dt even when the hit
// comes early in the segment.
bool SniperBallistics::Advance(BallisticRound& r, float dt, float gravity, int mask, engine::RaycastHit& hit) {
  Vector3 g(0, -gravity, 0);
  Vector3 next = r.position + r.velocity * dt + 0.5f * g * dt * dt;
  Vector3 seg = next - r.position;
  float len = glm::length(seg);
  float left = r.maxDistance - r.travelled;
  // The last segment is cut to the remaining reach: with 100 of 120 m travelled, a 50 m segment is
  // scaled by 0.4 to 20 m. With no reach left len becomes 0, and the test below skips both the
  // cast and the division.
  if (len > left && len > 0) {
    seg *= left / len;
    next = r.position + seg;
    len = left;
  }
  bool struck = len > 0 && engine::Physics::Raycast(r.position, seg / len, hit, len, mask,
                                                     engine::QueryTriggerInteraction::Ignore);
  r.velocity += g * dt;
  r.age += dt;
  if (struck) {
    r.travelled += hit.distance;
    r.position = hit.point;
    return true;
  }
  r.travelled += len;
  r.position = next;
  return false;
}

bool SniperBallistics::Penetrates(const engine::RaycastHit& hit) {
  return hit.collider && hit.collider->gameObject().CompareTag("glass");
}

// Without this nudge the next cast would start on the pane's surface and could strike it again.
// The 0.05 counts as travelled, so panes do not extend the reach.
void SniperBallistics::passThrough(BallisticRound& r) {
  float l = glm::length(r.velocity);
  if (l > 0) r.position += r.velocity / l * 0.05f;
  r.travelled += 0.05f;
}

void SniperBallistics::Fire(const Vector3& origin, const Vector3& direction, float maxDistance,
                            std::function<void(const BallisticHit&)> onImpact) {
  float l = glm::length(direction);
  // A zero direction sends nothing: no round is counted and the handler is not called.
  if (l <= 0) return;
  BallisticRound r;
  r.position = origin;
  r.velocity = direction / l * muzzleVelocity;
  r.maxDistance = maxDistance;
  r.onImpact = std::move(onImpact);
  rounds_.push_back(std::move(r));
  ++roundsFired;
}

bool SniperBallistics::Predict(const Vector3& origin, const Vector3& direction, float maxDistance,
                               BallisticHit& out) const {
  float l = glm::length(direction);
  if (l <= 0) return false;
  BallisticRound r;
  r.position = origin;
  r.velocity = direction / l * muzzleVelocity;
  r.maxDistance = maxDistance;
  // A fixed step makes the forecast independent of the frame rate. At 3000 m/s each step covers 25
  // m, so a range of 100 m takes about four.
  const float dt = 1.f / 120.f;
  BatchedQueries batch;
  while (r.age < maxFlightTime && r.travelled < r.maxDistance) {
    // Taken before Advance, which adds the step's gravity to the velocity.
    Vector3 v = r.velocity;
    // Advance writes panes into out.hit as well, so the caller may read out only after a true
    // result. The panes themselves are passed without a report.
    if (Advance(r, dt, gravity, layerMask, out.hit)) {
      if (Penetrates(out.hit)) {
        passThrough(r);
        continue;
      }
      out.hitTransform = &out.hit.collider->transform();
      out.velocity = v;
      out.flightTime = r.age;
      return true;
    }
  }
  return false;
}

SniperBallistics::BatchedQueries::BatchedQueries() : previous(engine::Physics::autoSyncTransforms) {
  // Every query brings moved colliders up to date first; nothing moves while the rounds are cast,
  // so one update (an empty query does it) serves the whole batch.
  engine::RaycastHit none;
  engine::Physics::Raycast(engine::Vector3(0), engine::Vector3(0), none, 0);
  engine::Physics::autoSyncTransforms = false;
}

// Puts the earlier setting back on every way out, including Predict's return from inside its loop.
SniperBallistics::BatchedQueries::~BatchedQueries() { engine::Physics::autoSyncTransforms = previous; }

void SniperBallistics::Step(float dt) {
  // A dt of zero leaves the rounds hanging where they are.
  if (dt <= 0 || rounds_.empty()) return;
  // Handlers may fire new rounds; those start next step.
  std::vector<BallisticRound> flying;
  flying.swap(rounds_);
  std::vector<std::pair<BallisticHit, std::function<void(const BallisticHit&)>>> struck;
  {
    BatchedQueries batch;
    for (BallisticRound& r : flying) {
      BallisticHit h;
      Vector3 v = r.velocity;
      if (Advance(r, dt, gravity, layerMask, h.hit)) {
        h.hitTransform = &h.hit.collider->transform();
        h.velocity = v;
        h.flightTime = r.age;
        if (Penetrates(h.hit)) {
          // Glass breaks and the round flies on.
          struck.emplace_back(h, r.onImpact);
          // The handler was copied above and not moved, because the round needs it again for its
          // next impact.
          passThrough(r);
          rounds_.push_back(std::move(r));
        } else {
          struck.emplace_back(h, std::move(r.onImpact));
        }
      } else if (r.age < maxFlightTime && r.travelled < r.maxDistance) {
        // A round past its time or reach is not put back and vanishes without a call to its
        // handler.
        rounds_.push_back(std::move(r));
      }
    }
  }
  // Handlers run after the batch: they may move, spawn and destroy things.
  for (auto& [h, handler] : struck) {
    // Panes count as well: one round through a pane into a wall makes 2 impacts.
    ++impacts;
    // A handler may destroy what was hit; listeners see the same record, so the collider is read
    // before anything runs and the transform is checked against a handle.
    engine::Ref<engine::Transform> target = h.hitTransform;
    if (handler) handler(h);
    if (!target) h.hitTransform = nullptr;
    // A copy, because a listener may subscribe or unsubscribe while it is being called. One
    // removed during this loop still hears the current impact.
    auto listeners = listeners_;
    for (auto& [id, f] : listeners) f(h);
  }
}

void SniperBallistics::Update() { Step(engine::Time::deltaTime); }

// Rounds in the air are dropped without calling their handlers. The listeners are static and stay.
void SniperBallistics::OnDestroy() { rounds_.clear(); }

// The list is shared by all instances and outlives them, so an owner must unsubscribe before
// anything its function refers to goes away. Ids count up from 1 and are not handed out again
// after removal.
int SniperBallistics::Subscribe(std::function<void(const BallisticHit&)> f) {
  int id = nextListener_++;
  listeners_.emplace_back(id, std::move(f));
  return id;
}

void SniperBallistics::Unsubscribe(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void SniperBallistics::Describe(engine::TypeInfo<SniperBallistics>& t) {
  t.inherit<engine::Behaviour>()
      .field("muzzleVelocity", &SniperBallistics::muzzleVelocity).above(0, 1e5)
      .field("gravity", &SniperBallistics::gravity).range(0, 1000)
      .field("maxFlightTime", &SniperBallistics::maxFlightTime).above(0, 60)
      .field("layerMask", &SniperBallistics::layerMask)
      .field("isBulletTimeRunning", &SniperBallistics::isBulletTimeRunning)
      .field("roundsFired", &SniperBallistics::roundsFired)
      .field("impacts", &SniperBallistics::impacts);
}


LS_COMPONENT(SniperBallistics);
