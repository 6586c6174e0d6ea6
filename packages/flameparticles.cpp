#include "packages/flameparticles.h"

#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "packages/combatlinks.h"
#include "packages/hitbox.h"

using engine::Vector3;

void FlameParticles::Awake() { system_ = GetComponent<engine::ParticleSystem>(); }

// The jet's look is what the editor gave the emitter, read once it is set.
void FlameParticles::Start() {
  if (!system_) system_ = GetComponent<engine::ParticleSystem>();
  if (engine::ParticleSystem* ps = system_.get()) {
    started_ = true;
    jetSpeed_ = ps->startSpeed;
    jetLifetime_ = ps->startLifetime;
    jetSize_ = ps->startSize;
  }
}

bool FlameParticles::pilot() const {
  const engine::ParticleSystem* ps = system_.get();
  return ps && ps->emissionRate <= pilotRate;
}

void FlameParticles::shape(engine::ParticleSystem& ps) const {
  bool small = ps.emissionRate <= pilotRate;
  ps.startSpeed = small ? pilotSpeed : jetSpeed_;
  ps.startLifetime = small ? pilotLifetime : jetLifetime_;
  ps.startSize = small ? pilotSize : jetSize_;
}

void FlameParticles::LateUpdate() {
  engine::ParticleSystem* ps = system_.get();
  if (!ps) return;
  if (started_) shape(*ps);
  // The system moves its particles after LateUpdate by the same frame time; sweep that step now.
  const float dt = engine::Time::deltaTime;
  if (dt <= 0 || ps->isPaused()) return;
  // What the particles touch is gathered first: a hit may switch the emitter off (and clear its
  // particles) or destroy what it touched.
  std::vector<engine::Ref<engine::GameObject>> hits;
  for (engine::Particle& p : ps->particles()) {
    if (p.age >= p.lifetime) continue;
    if (p.age == 0) {
      // Born inside something (a zombie pressed against the nozzle): a ray from inside a collider
      // does not see it, so a new particle first checks where it starts.
      std::vector<engine::Collider*> inside =
          engine::Physics::OverlapSphere(p.position, 0.01f, layerMask, engine::QueryTriggerInteraction::Ignore);
      if (!inside.empty() && inside[0]) {
        p.velocity = Vector3(0);
        p.age = p.lifetime;
        ++collisions;
        hits.emplace_back(&inside[0]->gameObject());
        continue;
      }
    }
    Vector3 step = p.velocity * dt;
    float len = glm::length(step);
    if (len <= 1e-6f) continue;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(p.position, step / len, hit, len, layerMask, engine::QueryTriggerInteraction::Ignore))
      continue;
    p.position = hit.point;
    p.velocity = Vector3(0);
    p.age = p.lifetime;  // spent: the system drops it in this frame's step
    ++collisions;
    if (hit.collider) hits.emplace_back(&hit.collider->gameObject());
  }
  for (auto& go : hits)
    if (go) touched(*go);
}

void FlameParticles::touched(engine::GameObject& go) {
  if (damage <= 0) return;
  bool reached = false;
  if (go.layer == HitBox::kLayer) {
    go.SendMessageUpwards("Damage", damage);
    reached = true;
  }
  // Only the zombie's own object counts, as for bullets: a dead zombie's ragdoll bones carry none.
  if (auto* zombie = combat::FindOn<combat::ZombieTarget>(go)) {
    zombie->onDamage(damage, Vector3(0));
    reached = true;
  }
  if (reached) ++damageNotices;
}

void FlameParticles::Describe(engine::TypeInfo<FlameParticles>& t) {
  t.inherit<engine::Behaviour>()
      .field("damage", &FlameParticles::damage)
      .field("layerMask", &FlameParticles::layerMask)
      .field("pilotRate", &FlameParticles::pilotRate)
      .field("pilotSpeed", &FlameParticles::pilotSpeed)
      .field("pilotLifetime", &FlameParticles::pilotLifetime)
      .field("pilotSize", &FlameParticles::pilotSize)
      .field("collisions", &FlameParticles::collisions)
      .field("damageNotices", &FlameParticles::damageNotices);
}

LS_COMPONENT(FlameParticles);
