/*
 * Counts down a prop's health and, once it is used up, swaps the prop for its blast and tells the
 * game through a hook. Damage leads to Explode, which can also be called directly; both share the
 * exploded flag, so the blast happens once.
 */
#include "packages/explosiveprop.h"

#include "engine/core/world.h"
#include "engine/util/debug.h"
#include "packages/combatlinks.h"

void ExplosiveProp::Damage(float amount) {
  if (exploded) return;
  health -= amount;
  if (health <= 0) Explode();
}

void ExplosiveProp::Explode() {
  if (exploded) return;
  // Set before the blast is spawned, so damage that comes back to this prop meanwhile returns
  // early.
  exploded = true;
  health = 0;
  engine::Vector3 at = transform().position() + explosionOffset;
  if (explosion) engine::Instantiate(explosion, at, engine::Quaternion(1, 0, 0, 0));
  else engine::Debug::LogError("ExplosiveProp " + gameObject().name + ": no explosion template");
  engine::Destroy(&gameObject());
  if (combat::Links::explosiveBlown) combat::Links::explosiveBlown();
}

void ExplosiveProp::Describe(engine::TypeInfo<ExplosiveProp>& t) {
  t.inherit<engine::Behaviour>()
      .field("health", &ExplosiveProp::health).range(0, 1e9)
      .field("explosion", &ExplosiveProp::explosion)
      .field("explosionOffset", &ExplosiveProp::explosionOffset)
      .field("exploded", &ExplosiveProp::exploded)
      .method("Damage", &ExplosiveProp::Damage).range(0, 1e9)
      .method("Explode", &ExplosiveProp::Explode);
}

LS_COMPONENT(ExplosiveProp);
