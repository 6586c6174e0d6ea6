/*
 * Throws a grenade in two stages and then runs its fuse. throwstuff takes the grenade and starts
 * the clip, and the release coroutine spawns the body after a delay. The spawned Grenade then
 * times its own explosion from Start.
 */
#include "packages/grenadethrower.h"

#include "engine/anim/animation.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/util/debug.h"
#include "packages/combatlinks.h"

void GrenadeThrower::throwstuff() {
  // The grenade is paid for here, before the clip; a refusal means no animation and no throw. With
  // no hook installed the throw goes ahead.
  if (combat::Links::takeGrenade && !combat::Links::takeGrenade()) return;
  if (auto* anim = GetComponent<engine::Animation>()) {
    anim->Stop();
    // Falls back to the default clip when "throwAnim" cannot be played.
    if (!anim->Play("throwAnim")) anim->Play();
  }
  StartCoroutine(release());
}

engine::Routine GrenadeThrower::release() {
  co_await engine::WaitForSeconds{releaseDelay};
  if (!grenade) {
    engine::Debug::LogError("GrenadeThrower " + gameObject().name + ": no grenade template");
    co_return;
  }
  // Read after the wait, so the grenade leaves from where the hand is at release.
  engine::Transform& from = throwPoint ? *throwPoint : transform();
  engine::GameObject* g = engine::Instantiate(grenade, from.position(), from.rotation());
  if (!g) co_return;
  ++thrown;
  // The lift is along world up: with a level hand, 12 forward and 3 up give about 12.4 metres per
  // second.
  if (auto* rb = g->GetComponent<engine::Rigidbody>())
    rb->setVelocity(from.forward() * throwForce + engine::vec3::up * throwLift);
}

void GrenadeThrower::Describe(engine::TypeInfo<GrenadeThrower>& t) {
  t.inherit<engine::Behaviour>()
      .field("grenade", &GrenadeThrower::grenade)
      .field("throwPoint", &GrenadeThrower::throwPoint)
      .field("throwForce", &GrenadeThrower::throwForce).range(0, 1e4)
      .field("throwLift", &GrenadeThrower::throwLift).range(0, 1e4)
      .field("releaseDelay", &GrenadeThrower::releaseDelay).range(0, 60)
      .field("thrown", &GrenadeThrower::thrown)
      .method("throwstuff", &GrenadeThrower::throwstuff);
}

void Grenade::Start() { Invoke("Explode", fuseTime); }

void Grenade::Explode() {
  // Explode can also be called by name before the fuse ends; the flag makes the later call do
  // nothing.
  if (exploded_) return;
  exploded_ = true;
  if (explosion) engine::Instantiate(explosion, transform().position(), engine::Quaternion(1, 0, 0, 0));
  engine::Destroy(&gameObject());
}

void Grenade::Describe(engine::TypeInfo<Grenade>& t) {
  t.inherit<engine::Behaviour>()
      .field("fuseTime", &Grenade::fuseTime).range(0, 600)
      .field("explosion", &Grenade::explosion)
      .method("Explode", &Grenade::Explode);
}

LS_COMPONENT(GrenadeThrower);
LS_COMPONENT(Grenade);
