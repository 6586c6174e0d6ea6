/*
 * Runs a soldier of either team, from sensing to death. Update calls think() once per
 * thinkInterval to choose a target and a place to go; every frame it then feeds the animator and
 * turns, reloads and fires through aimAndFire(). The two halves meet in target, targetVisible,
 * seenSince_, moving_ and atCover_. Wounds end in TakeDamage(), and plain "Damage" messages wait
 * in a queue until LateUpdate. Soldiers find each other through the world's roster, which they
 * join when enabled and leave when disabled or dead, while the level hears of events through the
 * callbacks in soldier::Links.
 */
#include "packages/soldier/soldierai.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref_list.h"
#include "engine/core/time.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/random.h"
#include "packages/hitbox.h"
#include "packages/soldier/soldierlinks.h"

using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::Transform;
using engine::Vector3;

namespace {

// The lambda runs once while the program's statics are set up; the constant exists only to make
// that call.
const bool kEnums = [] {
  engine::RegisterEnum<SoldierState>({{"Guard", SoldierState::Guard},
                                      {"Engage", SoldierState::Engage},
                                      {"Cover", SoldierState::Cover},
                                      {"Dead", SoldierState::Dead}});
  return true;
}();

Vector3 Flat(Vector3 v) {
  v.y = 0;
  return v;
}

// The soldier that owns a collider (through its parents), or null.
SoldierAI* SoldierOf(engine::GameObject& go) {
  for (Transform* t = &go.transform(); t; t = t->parent())
    if (auto* s = t->gameObject().GetComponent<SoldierAI>()) return s;
  return nullptr;
}

// Rays hit colliders on child objects, so the "Player" tag is sought on the object itself and then
// up its parents. Null means the object is not part of a player.
engine::GameObject* PlayerOf(engine::GameObject& go) {
  for (Transform* t = &go.transform(); t; t = t->parent())
    if (t->gameObject().CompareTag("Player")) return &t->gameObject();
  return nullptr;
}

}  // namespace

// ---- difficulty -------------------------------------------------------------------------------

SoldierDifficulty SoldierDifficulty::For(std::string_view d) {
  // The figures multiply a soldier's own reaction time, spread and burst pause, so values below 1
  // make a harder enemy and "Medium" leaves the soldier as configured.
  if (d == "Hard") return {0.55f, 0.6f, 0.75f};
  if (d == "Medium") return {1.f, 1.f, 1.f};
  return {1.6f, 1.5f, 1.3f};  // easy, and whatever else is stored
}

// ---- roster -----------------------------------------------------------------------------------

void SoldierRoster::add(SoldierAI* s) { engine::AddOnce(soldiers, s); }
void SoldierRoster::remove(SoldierAI* s) { engine::RemoveOne(soldiers, s); }

// ---- lifecycle --------------------------------------------------------------------------------

void SoldierAI::Awake() {
  // Animator, agent and muzzle bone may each be missing, and the code below tests them before use.
  // Without a muzzle, shots start at the eye.
  animator_ = GetComponent<engine::Animator>();
  agent_ = GetComponent<engine::NavMeshAgent>();
  muzzle_ = engine::FindBone(transform(), "Muzzle");
  if (!muzzleFlash)
    if (Transform* f = engine::FindBone(transform(), "MuzzleFlash")) muzzleFlash = &f->gameObject();
  ammo = magazine;
}

void SoldierAI::OnEnable() {
  // A dead soldier that is enabled again stays out of the roster, so nobody picks it as a target.
  if (!dead) engine::World::current().service<SoldierRoster>().add(this);
  auto d = SoldierDifficulty::For(engine::PlayerPrefs::GetString("Difficulty", ""));
  // Scaled from the base fields each time, so enabling a soldier again does not pile one scale on
  // another. A changed difficulty reaches a soldier only at its next enable.
  currentReaction = reactionTime * d.reaction;
  currentSpread = spread * d.spread;
  burstPauseScale_ = d.pause;
  // Restarts the alertAfter clock that chooseTarget() checks before going after an unseen enemy.
  fieldSince_ = engine::Time::time;
  // Soldiers brought in together do not all think in the same frame.
  nextThink_ = engine::Time::time + engine::Random::Range(0.f, thinkInterval);
  if (agent_) agent_->speed = runSpeed;
}

void SoldierAI::OnDisable() {
  // The world or its roster may already be gone here, in which case there is nothing to leave.
  if (engine::World* w = engine::World::currentOrNull())
    if (auto* r = w->findService<SoldierRoster>()) r->remove(this);
}

// ---- damage and death -------------------------------------------------------------------------

void SoldierAI::Damage(float amount) { pendingMessages_.push_back(amount); }

void SoldierAI::ApplyHitBoxDamage(float amount, bool) {
  // The shot's own "Damage" message arrived just before this; the hit box's figure is the one that counts.
  if (!pendingMessages_.empty()) pendingMessages_.erase(pendingMessages_.begin());
  // The queued message was dropped first, so returning here also keeps that shot from landing
  // later in LateUpdate. If the message queued 40 and the hit box passes 80, an enemy loses 80 and
  // not 120.
  if (team == kPlayerTeam) return;  // no friendly fire: the player's shots pass over his own side
  TakeDamage(amount, nullptr);
}

void SoldierAI::LateUpdate() {
  // Messages no hit box claimed this frame: a blast or a punch.
  if (pendingMessages_.empty()) return;
  std::vector<float> left;
  // The queue is emptied before any damage is dealt, because TakeDamage() can reach Die() and the
  // level's callbacks. A "Damage" message sent from there waits for the next LateUpdate and does
  // not change the list being walked.
  left.swap(pendingMessages_);
  for (float a : left) TakeDamage(a, nullptr);
}

// A null attacker stands for the player: lastHitByPlayer is set from it, and an enemy soldier
// without a target then turns on the player. A soldier that already has a target keeps it, whoever
// hits it.
void SoldierAI::TakeDamage(float amount, Transform* attacker) {
  // Zero and negative amounts are ignored, so this cannot be used to heal.
  if (dead || amount <= 0) return;
  lastAttacker = attacker;
  lastHitByPlayer = attacker == nullptr;
  health -= amount;
  if (health <= 0) {
    health = 0;
    Die();
    return;
  }
  if (animator_) animator_->SetTrigger("Hit");
  // The stagger holds fire for a quarter of a second; walking and turning go on.
  staggerUntil_ = engine::Time::time + 0.25;
  // A hit tells it where the fight is.
  if (!target) {
    Transform* from = attacker ? attacker : (team != kPlayerTeam ? player() : nullptr);
    if (from && IsEnemy(from->gameObject())) {
      target = from;
      state = SoldierState::Engage;
      // -1 means not seen yet. aimAndFire() holds fire until chooseTarget() really sees the enemy
      // and starts the reaction time.
      seenSince_ = -1;
    }
  }
}

void SoldierAI::Die() {
  if (dead) return;
  // Set before anything else, so damage or a second Die() call made from the callbacks below
  // returns at once.
  dead = true;
  health = 0;
  state = SoldierState::Dead;
  target.reset();
  targetVisible = false;
  // Leaves the roster before the level is told, so a handler that walks the roster no longer finds
  // this soldier in it.
  if (auto* r = engine::World::current().findService<SoldierRoster>()) r->remove(this);
  // Must come before the agent is disabled, because stopMoving() only acts on an active agent.
  stopMoving();
  if (agent_) agent_->setEnabled(false);
  // The body takes no more shots: its hit boxes stop catching rays.
  for (HitBox* box : gameObject().GetComponentsInChildren<HitBox>())
    if (auto* c = box->GetComponent<engine::Collider>()) c->setEnabled(false);
  if (muzzleFlash) muzzleFlash->SetActive(false);
  gameObject().SendMessage("HideIndicator");  // the off-screen arrow goes with it

  // The level hears of it first, then the body falls and drops.
  engine::Ref<SoldierAI> self(this);
  if (isCompanion) {
    if (soldier::Links::companionDied) soldier::Links::companionDied(*this);
  } else if (soldier::Links::soldierDied) {
    soldier::Links::soldierDied(*this);
  }
  // The level's handler may destroy this soldier. The reference is then empty and no member may be
  // touched any more.
  if (!self) return;
  if (animator_) {
    animator_->SetInteger("DeathID", engine::Random::Range(1, 3));
    animator_->SetBool("Dead", true);
    animator_->SetBool("Aim", false);
    animator_->SetFloat("Speed", 0);
  }
  // At most one kind of drop is made, with weapons before health before grenades when several
  // flags are set.
  if (isWeapons) {
    if (soldier::Links::dropWeapon) soldier::Links::dropWeapon(transform());
  } else if (isHealth) {
    if (soldier::Links::dropHealth) soldier::Links::dropHealth(transform());
  } else if (isGrenade) {
    if (soldier::Links::dropGrenades) soldier::Links::dropGrenades(transform());
  }
  // With corpseSeconds at 0 the body is left lying.
  if (corpseSeconds > 0) engine::Destroy(&gameObject(), corpseSeconds);
}

// ---- senses -----------------------------------------------------------------------------------

Transform* SoldierAI::player() const {
  // Looked up by tag only while the cached reference is empty, so a player who appears late or is
  // replaced is still found.
  if (!player_) {
    if (engine::GameObject* p = engine::GameObject::FindWithTag("Player")) player_ = &p->transform();
  }
  return player_.get();
}

bool SoldierAI::IsEnemy(const engine::GameObject& other) const {
  if (!other.activeInHierarchy()) return false;
  // A SoldierAI on the object decides before its tag does, so a soldier tagged "Player" is still
  // judged by its team.
  if (auto* s = other.GetComponent<SoldierAI>()) return !s->dead && s->team != team;
  if (other.CompareTag("Player")) {
    if (team == kPlayerTeam) return false;
    // With no playerAlive handler set, the player counts as alive.
    return !soldier::Links::playerAlive || soldier::Links::playerAlive(other);
  }
  return false;
}

Vector3 SoldierAI::eyePosition() const { return transform().position() + Vector3(0, eyeHeight * transform().lossyScale().y, 0); }

Vector3 SoldierAI::aimPoint() const {
  // Four fifths of the eye height, about the chest: an eye height of 1.6 at scale 1 gives 1.28
  // above the feet.
  return transform().position() + Vector3(0, eyeHeight * 0.8f * transform().lossyScale().y, 0);
}

Vector3 SoldierAI::targetPoint(Transform& t) const {
  if (auto* s = t.gameObject().GetComponent<SoldierAI>()) return s->aimPoint();
  return t.position() + Vector3(0, 1.3f, 0);  // the player's chest above his feet
}

bool SoldierAI::ownCollider(const engine::Collider& c) const { return c.transform().IsChildOf(&transform()); }

// Tells whether a line reaches its end or first meets something under `allowed`; with a null
// `allowed`, whatever it meets blocks it, apart from the soldier's own colliders. Since the first
// foreign hit decides, the hits must come nearest first.
bool SoldierAI::lineClear(const Vector3& from, const Vector3& to, const Transform* allowed) const {
  Vector3 d = to - from;
  float len = glm::length(d);
  if (len < 1e-4f) return true;
  auto hits = Physics::RaycastAll(from, d / len, len, sightMask, QueryTriggerInteraction::Ignore);
  for (const engine::RaycastHit& h : hits) {
    if (ownCollider(*h.collider)) continue;
    if (allowed && h.collider->transform().IsChildOf(allowed)) return true;
    return false;
  }
  // Nothing foreign on the way counts as clear, so a target whose colliders are not in sightMask
  // can still be seen.
  return true;
}

bool SoldierAI::CanSee(Transform& other, bool needCone) const {
  Vector3 eye = eyePosition();
  Vector3 at = targetPoint(other);
  Vector3 d = at - eye;
  float dist = glm::length(d);
  // The cheap distance and angle tests come first, so the ray is cast only for those that pass
  // both.
  if (dist > viewDistance) return false;
  if (needCone && dist > 1e-3f) {
    // The cone is measured on the ground plane, so height does not count against a target.
    // viewAngle is the full width: 120 allows 60 degrees to either side.
    Vector3 f = Flat(transform().forward());
    Vector3 fd = Flat(d);
    if (glm::length(fd) > 1e-3f && glm::length(f) > 1e-3f && engine::Angle(f, fd) > viewAngle * 0.5f) return false;
  }
  return lineClear(eye, at, &other);
}

void SoldierAI::chooseTarget() {
  // The nearest visible enemy; the one already fought need not be inside the cone.
  Transform* best = nullptr;
  float bestDist = 1e30f;
  auto consider = [&](Transform& t) {
    if (!IsEnemy(t.gameObject())) return;
    float d = glm::length(t.position() - transform().position());
    // Anyone no nearer than the best so far is dropped before the sight test, which saves its ray
    // cast.
    if (d >= bestDist) return;
    if (!CanSee(t, &t != target.get())) return;
    best = &t;
    bestDist = d;
  };
  if (team != kPlayerTeam)
    if (Transform* p = player()) consider(*p);
  if (auto* roster = engine::World::current().findService<SoldierRoster>())
    for (auto& s : roster->soldiers)
      if (s && s.get() != this && s->team != team) consider(s->transform());

  if (best) {
    // The reaction time starts afresh for a new target and for one that comes back into view. A
    // target that stays visible keeps its first time, so fire is not held up at each think.
    if (best != target.get()) seenSince_ = engine::Time::time;
    else if (!targetVisible) seenSince_ = engine::Time::time;
    target = best;
    targetVisible = true;
    if (state == SoldierState::Guard) state = SoldierState::Engage;
    return;
  }
  targetVisible = false;
  // A living enemy out of sight is kept, and think() goes on closing in on it. One that has died
  // or become inactive is let go.
  if (target && !IsEnemy(target->gameObject())) target.reset();
  if (!target && roamPoints.empty() && engine::Time::time - fieldSince_ >= alertAfter) {
    // Long enough in the field: it comes for the nearest enemy it knows of, seen or not (a roaming
    // soldier goes on roaming instead).
    float nd = 1e30f;
    Transform* nearest = nullptr;
    auto any = [&](Transform& t) {
      if (!IsEnemy(t.gameObject())) return;
      float d = glm::length(t.position() - transform().position());
      if (d < nd) nd = d, nearest = &t;
    };
    if (team != kPlayerTeam)
      if (Transform* p = player()) any(*p);
    if (auto* roster = engine::World::current().findService<SoldierRoster>())
      for (auto& s : roster->soldiers)
        if (s && s.get() != this && s->team != team) any(s->transform());
    // targetVisible stays false here, so the soldier walks towards this enemy but cannot fire
    // until a later think sees it.
    if (nearest) {
      target = nearest;
      state = SoldierState::Engage;
    }
  }
  if (!target && state != SoldierState::Dead) state = SoldierState::Guard;
}

// Tries the static colliders around the soldier and keeps the spot nearest to it. `out` is written
// only when a spot passes every test, so use it only after a true result.
bool SoldierAI::FindCover(const Vector3& threat, Vector3& out) const {
  Vector3 me = transform().position();
  auto near = Physics::OverlapSphere(me + Vector3(0, 0.5f, 0), coverRadius, sightMask, QueryTriggerInteraction::Ignore);
  auto* nav = engine::World::current().findService<engine::NavigationService>();
  engine::NavMesh* mesh = nav ? nav->navMesh() : nullptr;
  float best = 1e30f;
  bool found = false;
  for (engine::Collider* c : near) {
    if (!c->gameObject().isStatic || ownCollider(*c)) continue;
    engine::Bounds b = c->bounds();
    Vector3 size = b.size();
    if (size.y < 0.9f) continue;  // too low to hide a crouching soldier
    Vector3 centre = b.center;
    Vector3 away = Flat(centre - threat);
    if (glm::length(away) < 1e-3f) continue;
    away = glm::normalize(away);
    // Just past the far face along the line from the threat.
    float reach = std::abs(away.x) * size.x * 0.5f + std::abs(away.z) * size.z * 0.5f + 0.7f;
    // For a box 2 wide in x and a threat straight along x, reach is 2 * 0.5 + 0.7 = 1.7 from the
    // centre. The spot thus lies 0.7 behind the far face, level with the foot of the box.
    Vector3 spot = Vector3(centre.x, b.min().y, centre.z) + away * reach;
    if (mesh) {
      engine::NavMeshHit hit;
      // A spot with no walkable ground within 1 unit is given up; otherwise it moves onto the
      // mesh. With no mesh the raw spot is used.
      if (!mesh->SamplePosition(spot, hit, 1.0f)) continue;
      spot = hit.position;
    }
    // It must really hide a crouching soldier from the threat.
    Vector3 low = spot + Vector3(0, 0.9f, 0);
    engine::RaycastHit h;
    Vector3 d = threat - low;
    if (!Physics::Raycast(low, glm::normalize(d), h, glm::length(d), sightMask, QueryTriggerInteraction::Ignore)) continue;
    // The first thing in the way must be this very collider. A spot hidden by some other object is
    // judged when that object has its turn.
    if (h.collider != c) continue;
    // ...and let it fire over the top standing: full-height cover would only hide it from its fight.
    Vector3 standing = spot + Vector3(0, eyeHeight * transform().lossyScale().y, 0);
    Vector3 chest = threat + Vector3(0, 1.3f, 0);
    Vector3 toChest = chest - standing;
    // The line to the chest is cut 0.8 short: at 8 units away, 7.2 are tested. At 1 unit or less
    // the test is skipped.
    float reachChest = glm::length(toChest);
    // Stop short of the threat's own body (the player's capsule would block the line).
    if (reachChest > 1.f && !lineClear(standing, standing + toChest * ((reachChest - 0.8f) / reachChest), nullptr)) continue;
    float cost = glm::length(spot - me);
    if (cost < best) best = cost, out = spot, found = true;
  }
  return found;
}

// ---- the brain --------------------------------------------------------------------------------

void SoldierAI::setDestination(const Vector3& p) {
  if (!agent_ || !agent_->isActiveAndEnabled()) return;
  agent_->isStopped = false;
  moving_ = true;
  // A goal within 1 unit of the last one asked for keeps the current path, which spares a new
  // search at each think. lastDestination_ is not updated here, so small steps of a moving target
  // add up until they pass 1 unit and a new path is made.
  if (glm::length(p - lastDestination_) < 1.0f && agent_->hasPath()) return;
  lastDestination_ = p;
  agent_->SetDestination(p);
}

void SoldierAI::stopMoving() {
  moving_ = false;
  if (agent_ && agent_->isActiveAndEnabled()) agent_->isStopped = true;
}

void SoldierAI::think() {
  chooseTarget();
  // Touching the level's fail zone ends the mission.
  if (!touchedEnemyCollider_) {
    // A sphere at body height, with triggers included, since the zone may be a trigger volume.
    for (engine::Collider* c : Physics::OverlapSphere(transform().position() + Vector3(0, 0.9f, 0), 0.5f,
                                                     Physics::AllLayers, QueryTriggerInteraction::Collide)) {
      if (!c->gameObject().CompareTag("EnemyCollider")) continue;
      // Set before the callback, so each soldier reports the zone once at most.
      touchedEnemyCollider_ = true;
      engine::Ref<SoldierAI> self(this);
      if (soldier::Links::enemyColliderTouched) soldier::Links::enemyColliderTouched(*this);
      // The handler may have destroyed or killed this soldier, and then the rest of the think must
      // not run.
      if (!self || dead) return;
      break;
    }
  }

  Vector3 me = transform().position();
  if (!target) {
    hasCover_ = atCover_ = false;
    if (isCompanion) {
      Transform* p = player();
      if (p && glm::length(Flat(p->position() - me)) > followDistance) setDestination(p->position());
      else stopMoving();
    } else if (!roamPoints.empty()) {
      state = SoldierState::Guard;
      // An index out of range or an emptied point is replaced first. The list is not empty here,
      // so the index is valid afterwards, but the new point may be empty too, hence the check on
      // goal.
      if (roamIndex < 0 || roamIndex >= int(roamPoints.size()) || !roamPoints[size_t(roamIndex)]) PickNextRoamPoint();
      const auto& goal = roamPoints[size_t(roamIndex)];
      if (!goal) {
        stopMoving();
      } else if (glm::length(Flat(goal->position() - me)) <= roamArrive) {
        ++roamVisits;
        PickNextRoamPoint();
        if (roamPoints[size_t(roamIndex)]) setDestination(roamPoints[size_t(roamIndex)]->position());
      } else {
        setDestination(goal->position());
      }
    } else {
      stopMoving();
    }
    return;
  }

  Vector3 threat = target->position();
  float dist = glm::length(Flat(threat - me));
  if (targetVisible && dist <= fireRange) {
    // In a firing position; hide nearby when there is something to hide behind.
    if (!hasCover_ && engine::Time::time >= coverRetry_) {
      hasCover_ = FindCover(threat, cover_);
      coverRetry_ = engine::Time::time + 3.0;
    }
    // Within 0.6 on the ground counts as arrived. Until then atCover_ stays false, so the soldier
    // does not crouch on the run.
    if (hasCover_ && glm::length(Flat(cover_ - me)) > 0.6f) {
      atCover_ = false;
      state = SoldierState::Cover;
      setDestination(cover_);
    } else {
      atCover_ = hasCover_;
      state = atCover_ ? SoldierState::Cover : SoldierState::Engage;
      stopMoving();
    }
    return;
  }
  // Out of sight or out of range: leave the cover and close in.
  if (atCover_ || hasCover_) {
    hasCover_ = atCover_ = false;
    // Having left its cover, the soldier waits 3 seconds before looking for another, so it does
    // not turn back the moment the target shows itself.
    coverRetry_ = engine::Time::time + 3.0;
  }
  state = SoldierState::Engage;
  // Uses the target's present position even when it is out of sight.
  setDestination(threat);
}

void SoldierAI::PickNextRoamPoint() {
  const int n = int(roamPoints.size());
  if (n == 0) {
    roamIndex = -1;
    return;
  }
  if (n == 1) {
    roamIndex = 0;
    return;
  }
  if (roamIndex < 0 || roamIndex >= n) {
    roamIndex = engine::Random::Range(0, n);
    return;
  }
  // Any point but the one it stands at, each as likely.
  int next = engine::Random::Range(0, n - 1);
  // The draw covers one value fewer than there are points, and this step jumps over the current
  // one. With 4 points and index 1, draws of 0, 1 and 2 become 0, 2 and 3.
  if (next >= roamIndex) ++next;
  roamIndex = next;
}

void SoldierAI::move(float) {
  if (!animator_) return;
  float speed = agent_ && agent_->isActiveAndEnabled() ? glm::length(Flat(agent_->velocity())) : 0.f;
  animator_->SetFloat("Speed", speed);
}

void SoldierAI::startReload() {
  reloading = true;
  reloadDone_ = engine::Time::time + reloadTime;
  // Ends the burst, so a new length is drawn once the reload is over.
  burstLeft_ = 0;
  if (animator_) animator_->SetTrigger("Reload");
}

void SoldierAI::flash() {
  if (muzzleFlash) {
    muzzleFlash->SetActive(true);
    // aimAndFire() puts the flash out after this time, so it needs Update to keep running.
    flashOff_ = engine::Time::time + 0.05;
  }
  if (fireAudio) fireAudio->PlayOneShot(fireAudio->clip);
}

void SoldierAI::aimAndFire(float dt) {
  double now = engine::Time::time;
  // The flash and the reload are finished before the target is checked, so both also end when
  // nobody is left to fight.
  if (muzzleFlash && flashOff_ > 0 && now >= flashOff_) {
    muzzleFlash->SetActive(false);
    flashOff_ = 0;
  }
  if (reloading && now >= reloadDone_) {
    reloading = false;
    ammo = magazine;
  }
  bool engaged = target && targetVisible;
  // Crouch ends 0.15 s before nextShot_, so the soldier is already rising when its next shot is
  // due.
  if (animator_) {
    animator_->SetBool("Aim", engaged || reloading);
    // Behind cover it ducks between bursts and while reloading.
    animator_->SetBool("Crouch", atCover_ && (reloading || burstLeft_ == 0) && now < nextShot_ - 0.15);
  }
  if (!target) return;

  // Face the target while not walking (the agent turns it while it walks).
  bool walking = moving_ && agent_ && glm::length(Flat(agent_->velocity())) > 0.3f;
  // While the soldier stands, the agent must not turn it, or it would work against the turn made
  // below.
  if (agent_) agent_->updateRotation = walking;
  Vector3 to = Flat(target->position() - transform().position());
  // Stays at 180 when the target is straight above or below, and the 12 degree test then holds
  // fire.
  float off = 180;
  if (glm::length(to) > 1e-3f) {
    engine::Quaternion want = engine::LookRotation(glm::normalize(to));
    if (!walking) {
      float angle = engine::Angle(transform().forward(), want * engine::vec3::forward);
      float stepDeg = turnSpeed * dt;
      // The share of the remaining angle that turnSpeed allows this frame. At 360 degrees per
      // second and 0.02 s the step is 7.2 degrees, so with 72 to go u is 0.1. The cap of 1 stops
      // it from turning too far.
      float u = angle > 1e-3f ? std::min(1.f, stepDeg / angle) : 1.f;
      transform().setRotation(glm::slerp(transform().rotation(), want, u));
    }
    off = engine::Angle(Flat(transform().forward()), to);
  }

  // Turning has been done by now, so a staggered or reloading soldier still faces its target; only
  // the shot is held back.
  if (!engaged || walking || reloading || now < staggerUntil_) return;
  if (off > 12) return;
  if (seenSince_ < 0 || now - seenSince_ < currentReaction) return;
  if (now < nextShot_) return;
  if (ammo <= 0) {
    startReload();
    return;
  }
  // Drawn only when no burst is under way. Both burstMin and burstMax can come up, as Range leaves
  // out its upper end.
  if (burstLeft_ <= 0) burstLeft_ = engine::Random::Range(burstMin, burstMax + 1);
  if (!FireShot()) {
    // The line closed: look again before the next try.
    targetVisible = false;
    // With targetVisible cleared, the next sighting resets seenSince_, so the reaction time must
    // pass again before another try.
    nextShot_ = now + 0.2;
    return;
  }
  --burstLeft_;
  nextShot_ = now + fireInterval;
  // The last shot of a burst replaces the short interval with the long pause. With burstPause 2
  // and a scale of 1 it lasts between 1.4 and 2.6 seconds.
  if (burstLeft_ <= 0) nextShot_ = now + burstPause * burstPauseScale_ * engine::Random::Range(0.7f, 1.3f);
  if (ammo <= 0) startReload();
}

// False means that no bullet left the gun and no ammo was spent, so the caller may try again. Once
// a shot is fired the result is true, whether it hits or not.
bool SoldierAI::FireShot() {
  if (!target || dead) return false;
  Vector3 eye = eyePosition();
  Vector3 aim = targetPoint(*target);
  Vector3 origin = muzzle_ ? muzzle_->position() : eye;
  // No shot through a wall: the eyes must see the target, and the gun must not poke through one.
  if (!lineClear(eye, aim, target.get())) return false;
  if (muzzle_ && !lineClear(aimPoint(), origin, nullptr)) return false;  // from the chest along the gun
  if (muzzle_ && !lineClear(origin, aim, target.get())) return false;

  Vector3 dir = aim - origin;
  float len = glm::length(dir);
  if (len < 1e-4f) return false;
  dir /= len;
  Vector3 right = glm::cross(engine::vec3::up, dir);
  // Straight up or down the cross product vanishes, so a fixed side axis takes its place.
  if (glm::length(right) < 1e-4f) right = engine::vec3::right;
  right = glm::normalize(right);
  Vector3 up = glm::cross(dir, right);
  // The offsets are added across a direction of length 1, so a spread of 0.05 strays by up to
  // about 2.9 degrees along each axis.
  Vector3 shot = glm::normalize(dir + up * engine::Random::Range(-currentSpread, currentSpread) +
                                right * engine::Random::Range(-currentSpread, currentSpread));
  ++shotsFired;
  ammo = std::max(0, ammo - 1);
  if (animator_) animator_->SetTrigger("Fire");
  flash();

  // Longer than either range, so a bullet that misses flies on and can strike what is behind: view
  // 60 and fire range 40 give 90.
  float reach = std::max(viewDistance, fireRange) * 1.5f;
  for (const engine::RaycastHit& h : Physics::RaycastAll(origin, shot, reach, shotMask, QueryTriggerInteraction::Ignore)) {
    // The first collider that is not its own ends the bullet in one of the branches below, so the
    // hits must come nearest first here too.
    if (ownCollider(*h.collider)) continue;
    engine::GameObject& hitObject = h.collider->gameObject();
    if (engine::GameObject* p = PlayerOf(hitObject)) {
      if (team == kPlayerTeam) return true;  // no friendly fire
      ++shotsHit;
      if (soldier::Links::damagePlayer) soldier::Links::damagePlayer(*p, damage, transform());
      else hitObject.SendMessageUpwards("Damage", damage);
      return true;
    }
    if (SoldierAI* other = SoldierOf(hitObject)) {
      // Comrades and bodies stop the bullet without harm, and it does not count in shotsHit.
      if (other->team == team || other->dead) return true;
      HitBox* box = hitObject.GetComponent<HitBox>();
      ++shotsHit;
      // This goes straight to TakeDamage() and not through the message queue, so the victim learns
      // who fired and can turn on the shooter. Damage 10 on a hit box with multiplier 2 takes 20.
      other->TakeDamage(damage * (box ? box->damageMultiplier : 1.f), &transform());
      return true;
    }
    return true;  // a wall, a crate: the bullet stops there
  }
  return true;
}

void SoldierAI::Update() {
  if (dead) return;
  float dt = engine::Time::deltaTime;
  if (engine::Time::time >= nextThink_) {
    nextThink_ = engine::Time::time + thinkInterval;
    think();
    // think() runs level callbacks that may kill or switch off this soldier, so its state is
    // checked again before it moves or fires.
    if (dead || !isActiveAndEnabled()) return;
  }
  move(dt);
  aimAndFire(dt);
}

void SoldierAI::Describe(engine::TypeInfo<SoldierAI>& t) {
  // Some bounds match what the code above counts on: a magazine of 0 would reload for ever, and
  // aimAndFire() reads a burst of 0 as no burst at all.
  t.inherit<engine::Behaviour>()
      .field("team", &SoldierAI::team).range(0, 1)
      .field("isCompanion", &SoldierAI::isCompanion)
      .field("health", &SoldierAI::health).range(0, 1e9)
      .field("maxHealth", &SoldierAI::maxHealth).above(0, 1e9)
      .field("isWeapons", &SoldierAI::isWeapons)
      .field("isHealth", &SoldierAI::isHealth)
      .field("isGrenade", &SoldierAI::isGrenade)
      .field("corpseSeconds", &SoldierAI::corpseSeconds).range(0, 3600)
      .field("viewDistance", &SoldierAI::viewDistance).range(0, 1e5)
      .field("viewAngle", &SoldierAI::viewAngle).range(0, 360)
      .field("eyeHeight", &SoldierAI::eyeHeight).range(0, 100)
      .field("thinkInterval", &SoldierAI::thinkInterval).range(0, 60)
      .field("alertAfter", &SoldierAI::alertAfter).range(0, 3600)
      .field("sightMask", &SoldierAI::sightMask)
      .field("shotMask", &SoldierAI::shotMask)
      .field("runSpeed", &SoldierAI::runSpeed).range(0, 100)
      .field("turnSpeed", &SoldierAI::turnSpeed).range(0, 1e5)
      .field("fireRange", &SoldierAI::fireRange).range(0, 1e5)
      .field("coverRadius", &SoldierAI::coverRadius).range(0, 1e4)
      .field("followDistance", &SoldierAI::followDistance).range(0, 1e4)
      .field("roamPoints", &SoldierAI::roamPoints)
      .field("roamIndex", &SoldierAI::roamIndex)
      .field("roamArrive", &SoldierAI::roamArrive)
      .field("damage", &SoldierAI::damage).range(0, 1e6)
      .field("fireInterval", &SoldierAI::fireInterval).above(0, 60)
      .field("burstMin", &SoldierAI::burstMin).range(1, 1000)
      .field("burstMax", &SoldierAI::burstMax).range(1, 1000)
      .field("burstPause", &SoldierAI::burstPause).range(0, 60)
      .field("magazine", &SoldierAI::magazine).range(1, 10000)
      .field("reloadTime", &SoldierAI::reloadTime).range(0, 60)
      .field("reactionTime", &SoldierAI::reactionTime).range(0, 60)
      .field("spread", &SoldierAI::spread).range(0, 10)
      .field("muzzleFlash", &SoldierAI::muzzleFlash)
      .field("fireAudio", &SoldierAI::fireAudio)
      .field("state", &SoldierAI::state)
      .field("target", &SoldierAI::target)
      .field("targetVisible", &SoldierAI::targetVisible)
      .field("ammo", &SoldierAI::ammo)
      .field("shotsFired", &SoldierAI::shotsFired)
      .field("shotsHit", &SoldierAI::shotsHit)
      .field("dead", &SoldierAI::dead)
      .field("reloading", &SoldierAI::reloading)
      .field("currentReaction", &SoldierAI::currentReaction)
      .field("currentSpread", &SoldierAI::currentSpread)
      .field("lastAttacker", &SoldierAI::lastAttacker)
      .field("lastHitByPlayer", &SoldierAI::lastHitByPlayer)
      .field("roamVisits", &SoldierAI::roamVisits)
      .method("Damage", &SoldierAI::Damage).range(0, 1e9)
      .method("Die", &SoldierAI::Die);
}

LS_COMPONENT(SoldierAI);
