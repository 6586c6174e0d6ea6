/*
 * Passes hits on a body part to the health that owns it, and provides a practice target that
 * records them. PlayerDamage scales the amount, notifies the HUD hooks, then looks up the parents
 * for a HealthTarget such as TargetDummy.
 */
#include "packages/hitbox.h"

#include "engine/core/gameobject.h"
#include "engine/util/debug.h"

// Overwrites whatever tag and layer the editor gave the object.
void HitBox::Awake() {
  gameObject().tag = "HitBox";
  gameObject().layer = kLayer;
}

// A hit of 20 on a box with multiplier 2.5 feeds 50 to the health. The HUD hooks fire even when no
// health is found.
void HitBox::PlayerDamage(float damage) {
  float amount = damage * damageMultiplier;
  // The HUD counts the head hit before the damage lands (a kill that follows still counts once).
  if (isHead && combat::Links::headShotEvent) combat::Links::headShotEvent();
  if (combat::Links::hitMarker) combat::Links::hitMarker();
  if (auto* health = combat::FindInParents<combat::HealthTarget>(gameObject())) {
    // HealthTarget is not itself a component, so the cast reaches the enabled flag. A disabled
    // health takes no damage, while a target that is no component still does.
    auto* asComponent = dynamic_cast<engine::Component*>(health);
    if (!asComponent || asComponent->enabled()) health->ApplyHitBoxDamage(amount, isHead);
  }
}

void HitBox::Describe(engine::TypeInfo<HitBox>& t) {
  t.inherit<engine::Behaviour>()
      .field("damageMultiplier", &HitBox::damageMultiplier).range(0, 1000)
      .field("isHead", &HitBox::isHead)
      .method("PlayerDamage", &HitBox::PlayerDamage).range(0, 1e9);
}

void TargetDummy::ApplyHitBoxDamage(float amount, bool head) {
  if (dead) return;
  ++hits;
  if (head) ++headHits;
  health -= amount;
  if (health <= 0) {
    health = 0;
    dead = true;
    engine::Debug::Log("Target down");
  }
}

// Only tallies the message and leaves health alone, so a shot that sends both kinds of damage is
// not subtracted twice.
void TargetDummy::Damage(float amount) {
  ++damageMessages;
  messageDamage += amount;
}

void TargetDummy::Describe(engine::TypeInfo<TargetDummy>& t) {
  t.inherit<engine::Behaviour>()
      .field("health", &TargetDummy::health).range(0, 1e9)
      .field("hits", &TargetDummy::hits)
      .field("headHits", &TargetDummy::headHits)
      .field("damageMessages", &TargetDummy::damageMessages)
      .field("messageDamage", &TargetDummy::messageDamage)
      .field("dead", &TargetDummy::dead)
      .method("Damage", &TargetDummy::Damage).range(0, 1e9);
}

LS_COMPONENT(HitBox);
LS_COMPONENT(TargetDummy);
