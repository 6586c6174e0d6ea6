#pragma once
// The flame emitter's particle collision: every living particle of the ParticleSystem on this object
// is swept along the path it will fly this frame; a particle that touches a collider is spent there
// (it stops and dies) and the touched object gets the flame's damage. Only particles that touch
// something hurt: an object on the hit-box layer receives the "Damage" message (upwards through its
// parents, no receiver required), a zombie gets `onDamage(damage, zero)` on its health.
//
// It also shapes the flame by the emitter's rate, since the flamethrower only turns the rate up and
// down: at or below `pilotRate` particles per second the emitter burns as a small, slow pilot light
// next to the nozzle; above it the particles take the jet's speed, lifetime and size from the editor.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/particles.h"

class FlameParticles : public engine::Behaviour {
 public:
  // ---- editor ----
  float damage = 5;  // per particle that touches a target; 0 makes a harmless emitter (smoke)
  // Layers particles collide with: not Ignore Raycast (2), the player (8), the held weapon (10), or
  // the zombies' waypoint and last-seen markers (11) and sight sensors (12), which shots pass too.
  int layerMask = ~((1 << 2) | (1 << 8) | (1 << 10) | (1 << 11) | (1 << 12));
  float pilotRate = 10;
  float pilotSpeed = 0.4f;
  float pilotLifetime = 0.25f;
  float pilotSize = 0.05f;

  // ---- run time ----
  int collisions = 0;   // particles spent on a collider
  int damageNotices = 0;  // of those, the ones that reached a hit box or a zombie

  // The emitter as a pilot light (its rate at or below pilotRate).
  bool pilot() const;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  static void Describe(engine::TypeInfo<FlameParticles>& t);

 private:
  void shape(engine::ParticleSystem& ps) const;
  void touched(engine::GameObject& go);
  engine::Ref<engine::ParticleSystem> system_;
  bool started_ = false;
  float jetSpeed_ = 0, jetLifetime_ = 0, jetSize_ = 0;
};
