/*
 * Turns a call to fire into shots and decides what each one does to the object it meets. A shot is
 * either an instant ray or, with a ballistics system set, a round whose handler reports back when
 * it lands. Both ways end in applyHit, which pushes, draws effects and then lets the first
 * matching kind of target take the hit. The target's tag is tested before its components, so a
 * surface tag ends the matter without damage. bulletTime can take over a hit on a hit box, and the
 * ordinary damage is then skipped. MeleeHit goes its own way and shares little more than the layer
 * mask, the push and the effect spawning.
 */
#include "packages/raycastfire.h"

#include <glm/gtx/quaternion.hpp>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "packages/combatlinks.h"
#include "packages/explosiveprop.h"
#include "packages/hitbox.h"
#include "packages/sniper/ballistics.h"

using engine::GameObject;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Vector3;

namespace {

// Impact effects stand on the surface (up along the normal), turned about it by whole degrees.
Quaternion SurfaceRotation(const Vector3& normal) {
  // A zero normal cannot be normalised (the division would give NaN), so it counts as straight up.
  Vector3 n = glm::length(normal) > 0 ? glm::normalize(normal) : engine::vec3::up;
  Quaternion onSurface = glm::rotation(engine::vec3::up, n);
  float turn = float(engine::Random::Range(-90, 90));
  // The right factor acts first: the effect is tilted from up onto the normal and then spun about
  // that normal, so the spin cannot tip it off the surface. On a level floor the tilt is the
  // identity and only the spin remains.
  return engine::AngleAxis(turn, n) * onSurface;
}

// A hit without a rigidbody is left alone. The force acts at the hit point rather than the centre
// of mass, so an off-centre hit also turns the body.
void Push(const RaycastHit& hit, const Vector3& push) {
  if (hit.rigidbody) hit.rigidbody->AddForceAtPosition(push, hit.point);
}

}  // namespace

// Each pass draws its own spread and resolves its own hit, so several pellets can damage the same
// target one after another.
void raycastfire::Fire() {
  for (int i = 0; i < projectilecount; ++i) FireOneShot();
}

// Returns the address of the member to keep two cases apart: nullptr means the tag names no
// surface, a pointer to an empty prefab means a surface with no effect assigned. With impactWood
// unset, a "wood" hit still stops in applyHit at the effect step and merely shows nothing. Hit
// boxes, props, zombies and the snowman therefore need a tag outside this list to be damaged, and
// "Untagged" is in the list.
const std::shared_ptr<engine::Prefab>* raycastfire::surfaceEffect(const std::string& tag) const {
  if (tag == "Untagged") return &impactPlain;
  if (tag == "concrete") return &impactConcrete;
  if (tag == "nodecal") return &impactNoDecal;
  if (tag == "dirt") return &impactNoDecal;  // bare ground: a puff and the dirt sound, no hole
  if (tag == "metal") return &impactMetal;
  if (tag == "wood") return &impactWood;
  if (tag == "water") return &impactWater;
  if (tag == "glass") return &impactGlass;
  if (tag == "flesh") return &impactBlood;
  return nullptr;
}

// An unset prefab is skipped here, so callers pass their fields unchecked. A parented effect takes
// the hit collider's transform as its parent, so the collider must be set.
void raycastfire::impact(const std::shared_ptr<engine::Prefab>& effect, const RaycastHit& hit, bool parented) {
  if (!effect) return;
  if (parented) {
    engine::Instantiate(effect, hit.point, SurfaceRotation(hit.normal), &hit.collider->transform());
  } else {
    // The zombie's blood faces out of the wound and stays where it was spilt.
    Vector3 n = glm::length(hit.normal) > 0 ? hit.normal : engine::vec3::up;
    engine::Instantiate(effect, hit.point, engine::LookRotation(n), nullptr);
  }
}

void raycastfire::FireOneShot() {
  engine::Transform& me = transform();
  float u1 = engine::Random::Range(-inaccuracy, inaccuracy);
  float u2 = engine::Random::Range(-inaccuracy, inaccuracy);
  // The offsets are fractions of the unit forward vector: with inaccuracy 0.02 each axis strays by
  // at most about 1.1 degrees, and both together by about 1.6. Normalising brings the sum back to
  // length 1.
  Vector3 dir = glm::normalize(me.forward() + me.up() * u1 + me.right() * u2);
  // Kept by value because a ballistic round lands later, when this object may have turned. It
  // leaves out the spread, so the push follows the aim and not the stray of the single shot.
  Vector3 forward = me.forward();
  ++shotsFired;
  if (SniperBallistics* b = ballistics.get()) {
    // The kill shot is decided where the round would land now; a plain round flies on its own.
    bool actionCam = useTracer && combat::Links::actionCamActive && combat::Links::actionCamActive();
    BallisticHit predicted;
    // Only a predicted hit box is settled at once, and then no round is sent. Everything else goes
    // on to Fire below. Both calls use the ballistics system's own layer mask, not the one of this
    // component.
    if (actionCam && b->Predict(me.position(), dir, range, predicted) &&
        predicted.hit.collider->gameObject().GetComponent<HitBox>()) {
      ++raysHit;
      applyHit(predicted.hit, forward, true);
      return;
    }
    // The weapon may be destroyed while the round is in the air, and the landing then does
    // nothing. The handler also runs for each pane of glass on the way, so one shot through a pane
    // into a wall adds 1 to shotsFired and 2 to raysHit. It passes false because a round that has
    // already landed can no longer become a bullet-time shot.
    engine::Ref<raycastfire> self = this;
    b->Fire(me.position(), dir, range, [self, forward](const BallisticHit& h) {
      if (!self) return;
      ++self->raysHit;
      self->applyHit(h.hit, forward, false);
    });
    return;
  }
  RaycastHit hit;
  if (!engine::Physics::Raycast(me.position(), dir, hit, range, layerMask)) return;
  ++raysHit;
  applyHit(hit, forward, true);
}

// Runs at once for rays and predicted hits, or frames later from a round's handler, so the action
// camera state is asked for again here. The target checks are ordered and the first match returns:
// surface tag, hit box, explosive prop, zombie, snowman. Push, blast and tracer come before them
// and do not depend on the kind of target.
void raycastfire::applyHit(const RaycastHit& hit, const Vector3& forward, bool mayBulletTime) {
  engine::Transform& me = transform();
  Push(hit, forward * force);
  if (explosion) engine::Instantiate(explosion, hit.point, Quaternion(1, 0, 0, 0), nullptr);

  bool actionCam = combat::Links::actionCamActive && combat::Links::actionCamActive();
  if (useTracer && actionCam && tracer) {
    GameObject* line = engine::Instantiate(tracer, me.position(), Quaternion(1, 0, 0, 0), nullptr);
    if (auto* lr = line ? line->GetComponent<engine::LineRenderer>() : nullptr) {
      Vector3 from = currentMuzzle ? currentMuzzle->position() : me.position();
      // The positions below are world coordinates, so the line must not be read relative to its
      // own object.
      lr->useWorldSpace = true;
      lr->SetPositions({from, hit.point});
    }
  }

  GameObject& target = hit.collider->gameObject();
  if (const auto* effect = surfaceEffect(target.tag)) {
    impact(*effect, hit, true);
    return;
  }

  if (HitBox* box = target.GetComponent<HitBox>()) {
    impact(impactBlood, hit, true);
    if (combat::Links::setBodyShot) combat::Links::setBodyShot(target.name != "mixamorig:Head");
    // The head or body report is made before this line, so it stands for both outcomes. True means
    // the visible round has taken over and no damage is dealt here. False, for example at too
    // short a distance, falls through to the ordinary damage.
    if (mayBulletTime && useTracer && actionCam && bulletTime(hit)) return;
    // The "Damage" handlers may destroy the hit box, so it is held by handle and tested before the
    // second call.
    engine::Ref<HitBox> keep = box;
    target.SendMessageUpwards("Damage", damage);
    if (keep) keep->PlayerDamage(damage);
    return;
  }
  if (target.GetComponent<ExplosiveProp>()) {
    // The prop's damage entry is its "Damage" handler, so the message is the call.
    target.SendMessageUpwards("Damage", damage);
    return;
  }
  // Only the zombie's own object counts: its ragdoll bones carry no state manager, so a dead
  // zombie's body takes no further damage.
  if (auto* zombie = combat::FindOn<combat::ZombieTarget>(target)) {
    zombie->onDamage(damage, hit.point);
    impact(impactZombieBlood, hit, false);
    return;
  }
  // A snowman with less than 1 health is ignored: no effect and no attack.
  if (auto* snowman = combat::FindOn<combat::SnowmanTarget>(target); snowman && snowman->snowmanHealth() >= 1) {
    impact(impactZombieBlood, hit, true);
    snowman->Attack();
  }
}

// Starts the slow-motion shot and returns true, or returns false with the target untouched so that
// the caller can deal the damage. That is why freezing the animation and disabling the health wait
// until the template has proved to carry a BulletTimeRound. With the default minimum of 10, a hit
// 9.9 from the spawn point is refused and one at exactly 10 goes on.
bool raycastfire::bulletTime(const RaycastHit& hit) {
  if (!bulletTemplate || !bulletSpawnPoint) return false;
  if (engine::Distance(hit.point, bulletSpawnPoint->position()) < bulletTimeMinDistance) return false;
  GameObject* round = engine::Instantiate(bulletTemplate, bulletSpawnPoint->position(), bulletSpawnPoint->rotation());
  auto* shot = round ? combat::FindOn<combat::BulletTimeRound>(*round) : nullptr;
  if (!shot) {
    // No sequence on this template: the shot lands as an ordinary hit.
    if (round) engine::Destroy(round);
    return false;
  }
  GameObject& target = hit.collider->gameObject();
  shot->Launch(&hit.collider->transform(), hit.point);
  shot->StartSequence(hit.point, bulletTimeController.get());
  // The soldier freezes for the slow-motion shot and its health stops taking hits meanwhile.
  for (engine::Transform* t = &target.transform(); t; t = t->parent()) {
    if (auto* anim = t->gameObject().GetComponent<engine::Animator>()) { anim->setEnabled(false); break; }
    if (auto* anim = t->gameObject().GetComponent<engine::Animation>()) { anim->Stop(); break; }
  }
  // The search yields an interface, and dynamic_cast crosses from it to the component that can be
  // disabled. A null result stays null through the cast.
  if (auto* health = dynamic_cast<engine::Component*>(combat::FindInParents<combat::HealthTarget>(target)))
    health->setEnabled(false);
  if (currentMuzzle) currentMuzzle->gameObject().SetActive(false);
  if (combat::Links::indicatorDisable) combat::Links::indicatorDisable();
  engine::Debug::Log("Action Cam");
  return true;
}

// Unlike a shot, the punch sends "Damage" to whatever it meets without sorting by surface or
// target, and it changes neither counter. The spread of 0.1 per axis is about 5.7 degrees, while
// the push uses the unspread forward.
void raycastfire::MeleeHit() {
  engine::Transform& me = transform();
  Vector3 dir = me.forward() + me.up() * engine::Random::Range(-0.1f, 0.1f) +
                me.right() * engine::Random::Range(-0.1f, 0.1f);
  RaycastHit hit;
  if (!engine::Physics::Raycast(me.position(), glm::normalize(dir), hit, 3.f, layerMask)) return;
  Push(hit, me.forward() * 500.f);
  GameObject& target = hit.collider->gameObject();
  target.SendMessageUpwards("Damage", 50.f);
  impact(target.CompareTag("flesh") ? impactBlood : impactMelee, hit, true);
}

// The ranges follow from the code: projectilecount starts at 1 because Fire does nothing at 0, and
// range lies above 0 because a ray needs some length to reach anything.
void raycastfire::Describe(engine::TypeInfo<raycastfire>& t) {
  t.inherit<engine::Behaviour>()
      .field("force", &raycastfire::force).range(0, 1e6)
      .field("damage", &raycastfire::damage).range(0, 1e6)
      .field("range", &raycastfire::range).above(0, 1e5)
      .field("projectilecount", &raycastfire::projectilecount).range(1, 100)
      .field("inaccuracy", &raycastfire::inaccuracy).range(0, 10)
      .field("currentMuzzle", &raycastfire::currentMuzzle)
      .field("explosion", &raycastfire::explosion)
      .field("layerMask", &raycastfire::layerMask)
      .field("tracer", &raycastfire::tracer)
      .field("impactPlain", &raycastfire::impactPlain)
      .field("impactConcrete", &raycastfire::impactConcrete)
      .field("impactWood", &raycastfire::impactWood)
      .field("impactBlood", &raycastfire::impactBlood)
      .field("impactWater", &raycastfire::impactWater)
      .field("impactMetal", &raycastfire::impactMetal)
      .field("impactGlass", &raycastfire::impactGlass)
      .field("impactMelee", &raycastfire::impactMelee)
      .field("impactZombieBlood", &raycastfire::impactZombieBlood)
      .field("impactNoDecal", &raycastfire::impactNoDecal)
      .field("useTracer", &raycastfire::useTracer)
      .field("bulletTimeMinDistance", &raycastfire::bulletTimeMinDistance).range(0, 1e5)
      .field("bulletSpawnPoint", &raycastfire::bulletSpawnPoint)
      .field("bulletTemplate", &raycastfire::bulletTemplate)
      .field("bulletTimeController", &raycastfire::bulletTimeController)
      .field("ballistics", &raycastfire::ballistics)
      .field("shotsFired", &raycastfire::shotsFired)
      .field("raysHit", &raycastfire::raysHit)
      .method("Fire", &raycastfire::Fire)
      .method("FireOneShot", &raycastfire::FireOneShot)
      .method("MeleeHit", &raycastfire::MeleeHit);
}

LS_COMPONENT(raycastfire);
