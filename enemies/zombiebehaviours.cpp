/*
 * Holds what a zombie does in each state: idling, patrolling, looking for targets, chasing,
 * attacking, eating and crossing off-mesh links, plus its sounds and debug lines. The behaviours
 * meet through one state manager: its current state, the chase target and tag, the walk blend and
 * _globalDelayTimer. Sight offers what it sees to CanChaseThisTarget, which picks the target that
 * Chase follows; the attack search takes over when a player is within reach, and eating hands back
 * to patrolling. The Initialize methods store the manager, agent and animator, so they have to run
 * before the methods that use them.
 */
#include "enemies/zombiebehaviours.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "enemies/vorkazombiestatemanager.h"
#include "enemies/zombieprops.h"
#include "level/ingameproperties.h"
#include "player/namedcall.h"
#include "player/playercontroller.h"

using engine::Animator;
using engine::NavMeshAgent;
using engine::Time;
using engine::Transform;
using engine::Vector3;

namespace {

// Sends the walk blend to the animator and ties the agent's speed to it, so that animation and
// movement agree. With speedAtFullBlend 3 and a blend of 0.5 the agent moves at 1.5; with 0 its
// own speed is left alone.
void SetVertical(VorkaZombieStateManager& m, Animator* anim) {
  if (anim) anim->SetFloat("Vertical", m.Locomotion.walkAnimation);
  // Our clips carry no root motion: the blend value sets the agent's pace instead.
  if (m.Locomotion.speedAtFullBlend > 0)
    if (NavMeshAgent* a = m.Locomotion.VorkaAgent.get()) a->speed = m.Locomotion.speedAtFullBlend * m.Locomotion.walkAnimation;
}

// Returns the unit direction and writes the length to dist. Points closer than 0.00001 give a zero
// vector, which avoids dividing by almost nothing.
Vector3 Direction(const Vector3& from, const Vector3& to, float& dist) {
  Vector3 d = to - from;
  dist = glm::length(d);
  return dist > 0.00001f ? d / dist : Vector3(0, 0, 0);
}

}  // namespace

// ---- locomotion ----

void ZombieLocomotionBehaviour::Describe(engine::TypeInfo<ZombieLocomotionBehaviour>& t) {
  t.field("VorkaAgent", &ZombieLocomotionBehaviour::VorkaAgent)
      .field("walkAnimation", &ZombieLocomotionBehaviour::walkAnimation)
      .field("mirrorLocomotion", &ZombieLocomotionBehaviour::mirrorLocomotion)
      .field("useTurnOnSpot", &ZombieLocomotionBehaviour::useTurnOnSpot)
      .field("PatrolAngleThreshold", &ZombieLocomotionBehaviour::PatrolAngleThreshold).range(0, 360)
      .field("ChaseAngleThreshold", &ZombieLocomotionBehaviour::ChaseAngleThreshold).range(0, 360)
      .field("speedAtFullBlend", &ZombieLocomotionBehaviour::speedAtFullBlend);
}

// ---- idle ----

void ZombieIdleBehaviour::Initialize(VorkaZombieStateManager* mgr, NavMeshAgent* nav, Animator* anim) {
  _stateManager = mgr;
  _VorkaAgent = nav;
  _animator = anim;
  if (anim) anim->SetFloat("idleAnimation", idleAnimation);
}

void ZombieIdleBehaviour::Idle() {
  VorkaZombieStateManager& m = *_stateManager;
  if (NavMeshAgent* a = _VorkaAgent.get()) a->Stop();
  // Despite its name, idleTransitionDuration multiplies the frame time and so works as a rate: a
  // larger value brings the walk blend to rest sooner.
  m.Locomotion.walkAnimation = zombie::Towards(m.Locomotion.walkAnimation, 0, Time::deltaTime * idleTransitionDuration);
  SetVertical(m, _animator.get());
  // CanChaseThisTarget ignores a target whose tag equals the stored one, so clearing the tag lets
  // the same target be picked up again.
  m.chaseBehaviour.currentChasingTargetTag = "";
  m.chaseBehaviour.targetPosition = nullptr;
  // Idle time counts towards the patrol wait, since Patrol compares this same timer with
  // PatrolDelay.
  if (m._globalDelayTimer < m.patrolBehaviour.PatrolDelay) m._globalDelayTimer += Time::deltaTime;
}

void ZombieIdleBehaviour::Describe(engine::TypeInfo<ZombieIdleBehaviour>& t) {
  t.field("idleTransitionDuration", &ZombieIdleBehaviour::idleTransitionDuration).range(0, 3600)
      .field("idleAnimation", &ZombieIdleBehaviour::idleAnimation);
}

// ---- patrol ----

void ZombiePatrolBehaviour::Initialize(VorkaZombieStateManager* mgr, NavMeshAgent* nav, Animator* anim) {
  _stateManager = mgr;
  _VorkaAgent = nav;
  _animator = anim;
}

// Returns the angle between the vectors with a sign taken from the side of upVector their cross
// product points to. With up (0,1,0), going from (0,0,1) to (1,0,0) gives +90 and to (-1,0,0)
// gives -90. A near-zero toVector, as from an agent that wants no movement, gives 0 and so asks
// for no turn.
float ZombiePatrolBehaviour::GetAngle(const Vector3& fromVector, const Vector3& toVector, const Vector3& upVector) {
  if (glm::dot(toVector, toVector) < 1e-10f) return 0;
  float a = engine::Angle(fromVector, toVector);
  if (glm::dot(upVector, glm::cross(fromVector, toVector)) < 0) a = -a;
  return a;
}

// One step of patrolling in two parts: first steer and animate along the present path, then, on
// arrival, pick the next waypoint. It does nothing outside the Patrolling state or without
// waypoints. resetPath forces a new pick at once, skipping both the arrival test and the delay.
void ZombiePatrolBehaviour::Patrol() {
  VorkaZombieStateManager& m = *_stateManager;
  WaypointsPath* path = PatrolPath.get();
  if (m.currentZombieState != ZombieStates::Patrolling || !path || path->waypoints.empty()) return;
  NavMeshAgent* agent = _VorkaAgent.get();
  if (!agent) return;
  Animator* anim = _animator.get();
  if (agent->hasPath()) {
    agent->Resume();
    if (!(anim && anim->GetBool("ZombieIsTurning"))) {
      Transform& me = m.transform();
      float angle = GetAngle(me.forward(), agent->desiredVelocity(), me.up());
      // Too large an angle starts a turn on the spot, and the walk blend is not raised until the
      // turn is over. The sign of the angle chooses the turn direction.
      if (std::abs(angle) > m.Locomotion.PatrolAngleThreshold && m.Locomotion.useTurnOnSpot) {
        if (anim) anim->SetInteger("ZombieTurn", angle < 0 ? -1 : 1);
      } else {
        m.Locomotion.walkAnimation = zombie::Towards(m.Locomotion.walkAnimation, PatrolAnimation, 5 * Time::deltaTime);
        SetVertical(m, anim);
      }
    }
  }
  // An incomplete or stale path counts as arrival too, so an unreachable waypoint does not hold
  // the patrol up for good.
  bool arrived = agent->remainingDistance() <= agent->stoppingDistance ||
                 agent->pathStatus() != engine::NavMeshPathStatus::PathComplete || agent->isPathStale() || resetPath;
  if (!arrived) return;
  if (!agent->hasPath() || glm::length(agent->velocity()) == 0 || resetPath) {
    if (m._globalDelayTimer >= PatrolDelay || resetPath) {
      currentWaypoint = nextWaypoint;
      int n = int(path->waypoints.size());
      // Guards against an index beyond the list, for example after a shorter path was assigned.
      // With three waypoints the indices run 0, 1, 2, 0. A null waypoint sets no destination, but
      // the index still moves on, so a later pick tries the one after it.
      if (currentWaypoint >= n) currentWaypoint = 0;
      if (Transform* wp = path->waypoints[size_t(currentWaypoint)].get()) agent->SetDestination(wp->position());
      resetPath = false;
      nextWaypoint = currentWaypoint >= n - 1 ? 0 : currentWaypoint + 1;
    } else {
      m._globalDelayTimer += Time::deltaTime;
    }
  }
}

void ZombiePatrolBehaviour::Describe(engine::TypeInfo<ZombiePatrolBehaviour>& t) {
  t.field("PatrolPath", &ZombiePatrolBehaviour::PatrolPath)
      .field("PatrolAnimation", &ZombiePatrolBehaviour::PatrolAnimation)
      .field("PatrolDelay", &ZombiePatrolBehaviour::PatrolDelay).range(0, 3600)
      .field("resetPath", &ZombiePatrolBehaviour::resetPath)
      .field("currentWaypoint", &ZombiePatrolBehaviour::currentWaypoint)
      .field("nextWaypoint", &ZombiePatrolBehaviour::nextWaypoint);
}

// ---- sight ----

void TargetsToDetect::Describe(engine::TypeInfo<TargetsToDetect>& t) {
  t.field("targetTag", &TargetsToDetect::targetTag).field("targetDetectionPriority", &TargetsToDetect::targetDetectionPriority);
}

// The first matching entry wins, and a tag that is not listed ranks as 0, below any positive
// priority.
int ZombieSightBehaviour::PriorityOf(const std::string& tag) const {
  for (const TargetsToDetect& d : targetsToDetect)
    if (d.targetTag == tag) return d.targetDetectionPriority;
  return 0;
}

// Hangs a trigger sphere on the zombie so that it moves along with it. The radius is copied from
// Range here, so a later change to Range does not resize it.
void ZombieSightBehaviour::CreateSensorTrigger() {
  engine::GameObject* go = engine::World::current().CreateGameObject("Sensor Trigger", &_stateManager->transform());
  go->layer = zombie::kSensorLayer;
  go->transform().setLocalPosition(Vector3(0, 0, 0));
  go->transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
  auto* s = go->AddComponent<engine::SphereCollider>();
  s->isTrigger = true;
  s->radius = Range;
}

// Rebuilds visibleTargets from the colliders in range that lie inside the view cone and are not
// hidden. Angle is the full cone, hence the half: 90 allows less than 45 degrees to either side.
// Each visible target is offered to the chase, which decides by tag and priority.
void ZombieSightBehaviour::SearchVisibleTarget() {
  visibleTargets.clear();
  VorkaZombieStateManager& m = *_stateManager;
  Transform& me = m.transform();
  const Vector3 pos = me.position();
  for (engine::Collider* c : engine::Physics::OverlapSphere(pos, Range, targetMask)) {
    if (!c || m.currentZombieState == ZombieStates::Die) continue;
    Transform& target = c->transform();
    float dist;
    Vector3 dir = Direction(pos, target.position(), dist);
    if (engine::Angle(me.forward(), dir) >= Angle / 2) continue;
    // The ray stops at the target's distance, so an obstacle behind it does not count. A hidden
    // target is not chased directly; it goes to SetLastPlayerPositionVector instead.
    if (engine::Physics::Raycast(pos, dir, dist, obstacleMask)) {
      m.SetLastPlayerPositionVector(&target);
    } else {
      visibleTargets.push_back(&target);
      m.chaseBehaviour.CanChaseThisTarget(&target);
    }
  }
}

void ZombieSightBehaviour::Describe(engine::TypeInfo<ZombieSightBehaviour>& t) {
  t.field("targetsToDetect", &ZombieSightBehaviour::targetsToDetect)
      .field("Range", &ZombieSightBehaviour::Range).range(0, 1e5)
      .field("Angle", &ZombieSightBehaviour::Angle).range(0, 360)
      .field("SearchIterationTime", &ZombieSightBehaviour::SearchIterationTime).above(0, 60)
      .field("targetMask", &ZombieSightBehaviour::targetMask)
      .field("obstacleMask", &ZombieSightBehaviour::obstacleMask)
      .field("visibleTargets", &ZombieSightBehaviour::visibleTargets);
}

// ---- chase ----

ZombieChaseTargetBehaviour::ZombieChaseTargetBehaviour() : _aizombieHealth(std::make_shared<VorkaZombieHealth>()) {}

// Besides storing its links, this creates the marker for a target's last known position. The
// marker has no parent, so it stays put when the zombie moves, unlike the sensor sphere, and it
// starts inactive.
void ZombieChaseTargetBehaviour::Initialize(VorkaZombieStateManager* mgr, NavMeshAgent* nav, Animator* anim) {
  _stateManager = mgr;
  _VorkaAgent = nav;
  _animator = anim;
  engine::GameObject* marker = engine::World::current().CreateGameObject("Last Known Position");
  marker->layer = zombie::kMarkerLayer;
  marker->tag = "Destination";
  auto* s = marker->AddComponent<engine::SphereCollider>();
  s->isTrigger = true;
  marker->SetActive(false);
  lastPlayerPosition = &marker->transform();
}

void ZombieChaseTargetBehaviour::accept(Transform* t) {
  VorkaZombieStateManager& m = *_stateManager;
  // Leave the meal first: leaving clears the chase, and the new target is what comes next.
  if (m.eatingBehaviour.isEating) m.eatingBehaviour.ExitEatBehaviour();
  targetPosition = t;
  m.currentZombieState = ZombieStates::Chasing;
  currentChasingTargetTag = t->gameObject().tag;
}

// Decides whether a seen target replaces the current one. The same tag is ignored, a lower
// priority is refused and an equal one is accepted: against a current 2, an incoming 1 loses and
// another 2 wins. Food takes its own branch, needs a free source and a hungry zombie, and never
// reaches accept. A dead zombie takes no target.
void ZombieChaseTargetBehaviour::CanChaseThisTarget(Transform* t) {
  if (!t) return;
  VorkaZombieStateManager& m = *_stateManager;
  if (m.currentZombieState == ZombieStates::Die) return;
  const std::string& tag = t->gameObject().tag;
  if (tag == currentChasingTargetTag) return;
  if (!currentChasingTargetTag.empty()) {
    int current = m.sightBehaviour.PriorityOf(currentChasingTargetTag);
    int incoming = m.sightBehaviour.PriorityOf(tag);
    if (current > incoming) {
      engine::Debug::Log("Can't chase : " + tag + " because of low priority then : " + currentChasingTargetTag);
      return;
    }
  }
  ZombieEatingBehaviour& eat = m.eatingBehaviour;
  if (tag == eat.FoodTag) {
    auto* food = t->gameObject().GetComponent<VorkaZombieFood>();
    if (food && food->_availability == FoodAvailability::Available) {
      if (eat.currentHunger < eat.Hunger) {
        engine::Debug::Log("Started chasing FOOD");
        targetPosition = t;
        m.currentZombieState = ZombieStates::Chasing;
        currentChasingTargetTag = tag;
        eat.currentFoodSource = t;
        // Claims the food, so that another zombie finds it unavailable; ExitEatBehaviour gives it
        // back through currentFoodSource, which therefore has to be set together with the claim.
        food->ToggleFoodAvailability(FoodAvailability::UnAvailable);
      }
    } else if (food) {
      engine::Debug::Log("Food is Un Available");
    }
    return;
  }
  // Objects on the food layer without the food tag are not targets either.
  if (t->gameObject().layer == zombie::kFoodLayer) return;
  accept(t);
}

// Follows the target's present position on each step. The Hit and Attacking states keep the target
// but suspend the movement.
void ZombieChaseTargetBehaviour::Chase() {
  VorkaZombieStateManager& m = *_stateManager;
  NavMeshAgent* agent = _VorkaAgent.get();
  if (!agent || m.currentZombieState == ZombieStates::Hit || m.currentZombieState == ZombieStates::Attacking) return;
  Transform* target = targetPosition.get();
  if (!target) return;
  const Vector3 goal = target->position();
  // Sets the destination only when the goal has moved, which spares a new path request on each
  // step for a target that stands still.
  if (agent->destination() != goal) agent->SetDestination(goal);
  // Heading for the last known position gives up a claimed meal and frees the food for others.
  // ExitEatBehaviour also clears the chase target, but the destination set above remains for the
  // rest of this step.
  if (target == lastPlayerPosition.get() && m.eatingBehaviour.currentFoodSource) m.eatingBehaviour.ExitEatBehaviour();
  agent->Resume();
  Animator* anim = _animator.get();
  // A turn or a link crossing controls the body for now, so neither the turn nor the walk blend is
  // touched.
  if ((anim && anim->GetBool("ZombieIsTurning")) || m.offmeshBehaviour.isTraversing) return;
  Transform& me = m.transform();
  float angle = GetAngle(me.forward(), agent->desiredVelocity(), me.up());
  if (std::abs(angle) > m.Locomotion.ChaseAngleThreshold && m.Locomotion.useTurnOnSpot) {
    if (anim) anim->SetInteger("ZombieTurn", angle < 0 ? -1 : 1);
    return;
  }
  m.Locomotion.walkAnimation = zombie::Towards(m.Locomotion.walkAnimation, chaseAnimation, 5 * Time::deltaTime);
  SetVertical(m, anim);
}

void ZombieChaseTargetBehaviour::Describe(engine::TypeInfo<ZombieChaseTargetBehaviour>& t) {
  t.field("hitZombie", &ZombieChaseTargetBehaviour::hitZombie)
      .field("currentChasingTargetTag", &ZombieChaseTargetBehaviour::currentChasingTargetTag)
      .field("targetPosition", &ZombieChaseTargetBehaviour::targetPosition)
      .field("chaseAnimation", &ZombieChaseTargetBehaviour::chaseAnimation)
      .field("chaseAnimationCustom", &ZombieChaseTargetBehaviour::chaseAnimationCustom)
      .field("useHeadTrack", &ZombieChaseTargetBehaviour::useHeadTrack)
      .field("lastPlayerPosition", &ZombieChaseTargetBehaviour::lastPlayerPosition);
}

// ---- attack ----

void ZombieAttackBehaviour::Initialize(VorkaZombieStateManager* mgr, NavMeshAgent* nav, Animator* anim) {
  _stateManager = mgr;
  _VorkaAgent = nav;
  _animator = anim;
}

// Looks for players within AttackDistance and inside the view cone, with the same half-angle and
// ray tests as SearchVisibleTarget. Only an object with a playercontroller switches the zombie to
// Attacking.
void ZombieAttackBehaviour::SearchAttackTargets() {
  visibleTargets.clear();
  VorkaZombieStateManager& m = *_stateManager;
  Transform& me = m.transform();
  const Vector3 pos = me.position();
  for (engine::Collider* c : engine::Physics::OverlapSphere(pos, AttackDistance, targetMask)) {
    if (!c || m.currentZombieState == ZombieStates::Die) continue;
    engine::GameObject& go = c->gameObject();
    // Barricades and friendly soldiers are not part of this build: only the player is struck.
    if (!go.CompareTag("Player")) continue;
    float dist;
    Vector3 dir = Direction(pos, c->transform().position(), dist);
    if (engine::Angle(me.forward(), dir) >= Angle / 2) continue;
    if (engine::Physics::Raycast(pos, dir, dist, obstacleMask)) {
      // In reach but behind an obstacle: the zombie goes back to chasing to find a way round.
      m.currentZombieState = ZombieStates::Chasing;
      continue;
    }
    visibleTargets.push_back(&c->transform());
    if (auto* pc = go.GetComponent<playercontroller>()) {
      Player = pc;
      m.currentZombieState = ZombieStates::Attacking;
      // Dropping the chase tag here lets sight choose the player again once the attack is over;
      // otherwise the equal tag would be ignored.
      m.chaseBehaviour.currentChasingTargetTag = "";
      m.chaseBehaviour.targetPosition = nullptr;
    }
  }
}

// Runs one step of the attack cycle. While the animator reports no swing, _timer fills up to
// AttackDelay; then the Attack trigger fires, and canAttack and hasAttacked are both cleared. The
// hit needs canAttack, which comes back only on a step where isAttacking is false and the timer is
// running, so it lands once the animator's flag has dropped. hasAttacked then blocks further hits
// until the next trigger, which gives one hit per swing.
void ZombieAttackBehaviour::Attack() {
  VorkaZombieStateManager& m = *_stateManager;
  NavMeshAgent* agent = _VorkaAgent.get();
  if (!agent) return;
  Transform& me = m.transform();
  playercontroller* player = Player.get();
  if (player) {
    // Turn about the vertical only, so a target up a slope does not tip the body over.
    Vector3 p = player->transform().position();
    p.y = me.position().y;
    // Standing on the same spot leaves no direction to look in, so the turn is skipped.
    if (glm::distance(p, me.position()) > 1e-4f) me.LookAt(p);
  }
  agent->Stop();
  m.Locomotion.walkAnimation = zombie::Towards(m.Locomotion.walkAnimation, 0, 5 * Time::deltaTime);
  Animator* anim = _animator.get();
  SetVertical(m, anim);
  isAttacking = anim && anim->GetBool("isAttacking");
  if (!isAttacking) {
    if (_timer < AttackDelay) {
      canAttack = true;
      _timer += Time::deltaTime;
    } else {
      if (anim) anim->SetTrigger("Attack");
      _timer = 0;
      hasAttacked = false;
      canAttack = false;
    }
  }
  if (!canAttack || hasAttacked) return;
  // A player without hitpoints takes no more damage, but the sound below still plays and the swing
  // still counts as used.
  if (player && player->hitpoints > 0) {
    player->Damage(float(engine::Random::Range(minDamage, maxDamage)));
    // The player's camera shake, hand mark and hit sound.
    player->gameObject().SendMessage("attackIndicator");
    if (InGameProperties* hud = InGameProperties::Instance())
      playercalls::Call(hud, "IndicatorArrow", engine::json(engine::PathOf(&me)));
  }
  if (!m.ZombieSFX._attackSFX.empty()) {
    const auto& clips = m.ZombieSFX._attackSFX;
    m.ZombieSFX.PlaySFX(clips[size_t(engine::Random::Range(0, int(clips.size())))]);
  }
  hasAttacked = true;
}

void ZombieAttackBehaviour::Describe(engine::TypeInfo<ZombieAttackBehaviour>& t) {
  t.field("Player", &ZombieAttackBehaviour::Player)
      .field("AttackDistance", &ZombieAttackBehaviour::AttackDistance).range(0, 1e4)
      .field("Angle", &ZombieAttackBehaviour::Angle).range(0, 360)
      .field("SearchIterationTime", &ZombieAttackBehaviour::SearchIterationTime).above(0, 60)
      .field("targetMask", &ZombieAttackBehaviour::targetMask)
      .field("obstacleMask", &ZombieAttackBehaviour::obstacleMask)
      .field("AttackDelay", &ZombieAttackBehaviour::AttackDelay).range(0, 60)
      .field("maxDamage", &ZombieAttackBehaviour::maxDamage).range(0, 1e6)
      .field("minDamage", &ZombieAttackBehaviour::minDamage).range(0, 1e6)
      .field("isAttacking", &ZombieAttackBehaviour::isAttacking)
      .field("hasAttacked", &ZombieAttackBehaviour::hasAttacked)
      .field("canAttack", &ZombieAttackBehaviour::canAttack)
      .field("isAttackingBarricades", &ZombieAttackBehaviour::isAttackingBarricades)
      .field("_timer", &ZombieAttackBehaviour::_timer)
      .field("visibleTargets", &ZombieAttackBehaviour::visibleTargets);
}

// ---- eating ----

engine::ParticleSystem* ZombieEatingBehaviour::makePfx(bool play) {
  if (!EatingPfx || !_animator) return nullptr;
  // Attaches the effect to the head bone, or to the zombie itself when the rig has no such bone.
  Transform* head = _animator->GetBoneTransform(engine::HumanBodyBones::Head);
  engine::GameObject* copy = engine::Instantiate(*EatingPfx, head ? head : &_stateManager->transform());
  if (!copy) return nullptr;
  copy->transform().setLocalPosition(Vector3(0, 0, 0));
  copy->transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
  auto* ps = copy->GetComponent<engine::ParticleSystem>();
  if (ps) {
    if (play) ps->Play();
    else ps->Stop();
  }
  return ps;
}

void ZombieEatingBehaviour::Initialize(VorkaZombieStateManager* mgr, NavMeshAgent* nav, Animator* anim) {
  _stateManager = mgr;
  _VorkaAgent = nav;
  _animator = anim;
  currentHunger = Hunger;
  // Remembers whether head tracking was on, so that a meal switches it off and back on only for
  // zombies that use it. It is read once, so the chase settings must be in place before this call.
  cacheHeadTrack = mgr->chaseBehaviour.useHeadTrack;
  if (EatingPfx) Pfx = makePfx(false);
}

void ZombieEatingBehaviour::Eatingparticle() {
  if (EatingPfx) Pfx = makePfx(true);
}

// Makes the zombie hungry again between meals. The belly timer has to reach bellyFilledDuration
// before hunger starts to drop, and from then on canEat is true. A value of 1 or less snaps to 0:
// with depletionRate 2 and dt 0.5, 1.8 becomes 0.8 and then 0.
void ZombieEatingBehaviour::DepleteStep(float dt) {
  if (!isEating) {
    if (_timer < bellyFilledDuration) {
      _timer += dt;
    } else {
      currentHunger -= depletionRate * dt;
      if (currentHunger <= 1) currentHunger = 0;
      canEat = true;
    }
  }
  currentHunger = std::clamp(currentHunger, 0.f, Hunger);
}

// Feeds for one step and ends the meal within 1 of full: with Hunger 100 it stops at 99, and
// ExitEatBehaviour sets 100. That also clears canEat, so later calls do nothing until DepleteStep
// allows eating again.
void ZombieEatingBehaviour::Eat() {
  if (Hunger > currentHunger && canEat) {
    StartEatBehaviour();
    if (currentHunger >= Hunger - 1) ExitEatBehaviour();
  }
  currentHunger = std::clamp(currentHunger, 0.f, Hunger);
}

void ZombieEatingBehaviour::StartEatBehaviour() {
  currentHunger += replenishRate * Time::deltaTime;
  isEating = true;
  if (Animator* a = _animator.get()) a->SetBool("Eating", true);
  if (NavMeshAgent* a = _VorkaAgent.get()) a->Stop();
  if (cacheHeadTrack) _stateManager->chaseBehaviour.useHeadTrack = false;
  // Runs on each step of the meal, so the effect is started only in the biting animation and only
  // when stopped; otherwise it would be started over and over.
  if (engine::ParticleSystem* p = Pfx.get(); p && _animator &&
      _animator->GetCurrentAnimatorStateInfo(0).IsName("Biting Loop") && p->isStopped())
    p->Play();
}

// Ends a meal, whether finished or interrupted; in both cases hunger is set to full and the belly
// timer starts anew. It also clears the chase target and sets Patrolling, so a caller that wants
// another state has to set it afterwards, as accept does. Clearing currentFoodSource keeps the
// food from being released twice.
void ZombieEatingBehaviour::ExitEatBehaviour() {
  VorkaZombieStateManager& m = *_stateManager;
  if (Animator* a = _animator.get()) a->SetBool("Eating", false);
  currentHunger = Hunger;
  if (NavMeshAgent* a = _VorkaAgent.get()) a->Resume();
  _timer = 0;
  canEat = false;
  m.chaseBehaviour.currentChasingTargetTag = "";
  m.chaseBehaviour.targetPosition = nullptr;
  m.currentZombieState = ZombieStates::Patrolling;
  isEating = false;
  if (Transform* food = currentFoodSource.get()) {
    if (auto* f = food->gameObject().GetComponent<VorkaZombieFood>()) f->ToggleFoodAvailability(FoodAvailability::Available);
    currentFoodSource = nullptr;
  }
  if (cacheHeadTrack) m.chaseBehaviour.useHeadTrack = true;
  if (engine::ParticleSystem* p = Pfx.get()) p->Stop();
  engine::Debug::Log("Belly Full");
}

void ZombieEatingBehaviour::Describe(engine::TypeInfo<ZombieEatingBehaviour>& t) {
  t.field("FoodTag", &ZombieEatingBehaviour::FoodTag)
      .field("EatingPfx", &ZombieEatingBehaviour::EatingPfx)
      .field("currentFoodSource", &ZombieEatingBehaviour::currentFoodSource)
      .field("Hunger", &ZombieEatingBehaviour::Hunger).above(0, 1e6)
      .field("currentHunger", &ZombieEatingBehaviour::currentHunger)
      .field("depletionRate", &ZombieEatingBehaviour::depletionRate).range(0, 1e6)
      .field("replenishRate", &ZombieEatingBehaviour::replenishRate).range(0, 1e6)
      .field("bellyFilledDuration", &ZombieEatingBehaviour::bellyFilledDuration).range(0, 1e5)
      .field("_timer", &ZombieEatingBehaviour::_timer)
      .field("isEating", &ZombieEatingBehaviour::isEating)
      .field("canEat", &ZombieEatingBehaviour::canEat)
      .field("Pfx", &ZombieEatingBehaviour::Pfx)
      .field("cacheHeadTrack", &ZombieEatingBehaviour::cacheHeadTrack)
      .method("Eatingparticle", &ZombieEatingBehaviour::Eatingparticle);
}

// ---- off-mesh links ----

void OffmeshLinksAreas::Describe(engine::TypeInfo<OffmeshLinksAreas>& t) {
  t.field("AnimatorBool", &OffmeshLinksAreas::AnimatorBool)
      .field("offmeshCurve", &OffmeshLinksAreas::offmeshCurve)
      .field("TransitDuration", &OffmeshLinksAreas::TransitDuration);
}

void ZombieOffMeshBehaviour::Initialize(VorkaZombieStateManager* mgr, NavMeshAgent* nav, Animator* anim) {
  _stateManager = mgr;
  _VorkaAgent = nav;
  _animator = anim;
}

void ZombieOffMeshBehaviour::PrepareAIForOffmesh() {
  NavMeshAgent* agent = _VorkaAgent.get();
  _data = agent->currentOffMeshLinkData();
  _startPos = _stateManager->transform().position();
  // The agent's origin sits baseOffset above the mesh, so the end point is raised by the same
  // amount to keep the landing height right.
  _endPos = _data.endPos + Vector3(0, 1, 0) * agent->baseOffset;
  hasTraversed = true;
  IdentifyOffmeshLink();
}

// Chooses the animator bool by the nearer end of the link, then takes curve and duration from the
// first area with that name. A missing end counts as infinitely far. With no link object, equal
// distances or no matching area, the earlier values stay in use.
void ZombieOffMeshBehaviour::IdentifyOffmeshLink() {
  if (engine::OffMeshLink* link = _data.offMeshLink.get()) {
    const Vector3 here = _stateManager->transform().position();
    auto* names = link->gameObject().GetComponent<OffMeshLinkIdentifier>();
    float toStart = link->startTransform ? glm::distance(here, link->startTransform->position()) : INFINITY;
    float toEnd = link->endTransform ? glm::distance(here, link->endTransform->position()) : INFINITY;
    if (names && toStart < toEnd) currentAnimatorBool = names->startBoolName;
    else if (names && toEnd < toStart) currentAnimatorBool = names->endBoolName;
  }
  for (const OffmeshLinksAreas& area : OffMeshAreas) {
    if (area.AnimatorBool != currentAnimatorBool) continue;
    currentOffmeshCurve = area.offmeshCurve;
    currentTransitDuration = area.TransitDuration;
    break;
  }
}

// Moves in a straight line from start to end and adds the curve's height: with a duration of 2, an
// elapsed time of 1 gives the midpoint plus the curve at 0.5. The line is clamped at the end
// point, but the curve gets the unclamped fraction. A duration of 0 gives the end at once.
Vector3 ZombieOffMeshBehaviour::PositionAt(float elapsed) const {
  float f = currentTransitDuration > 0 ? elapsed / currentTransitDuration : 1.f;
  float k = std::clamp(f, 0.f, 1.f);
  return _startPos + (_endPos - _startPos) * k + Vector3(0, 1, 0) * currentOffmeshCurve.Evaluate(f);
}

// Moves the zombie across the link by hand, frame by frame, and then hands it back to the agent.
// isTraversing stays true throughout, which keeps Chase from turning or animating the body.
engine::Routine ZombieOffMeshBehaviour::TraverseOffmesh() {
  while (!_VorkaAgent) co_await engine::NextFrame{};
  isTraversing = true;
  PrepareAIForOffmesh();
  // The bool is switched off below under the same name, so currentAnimatorBool must not change
  // during the crossing.
  if (Animator* a = _animator.get(); a && !currentAnimatorBool.empty()) a->SetBool(currentAnimatorBool, true);
  float elapsed = 0;
  Transform& me = _stateManager->transform();
  while (elapsed <= currentTransitDuration) {
    me.setPosition(PositionAt(elapsed));
    elapsed += Time::deltaTime;
    co_await engine::NextFrame{};
  }
  if (NavMeshAgent* agent = _VorkaAgent.get()) agent->CompleteOffMeshLink();
  hasTraversed = false;
  if (Animator* a = _animator.get(); a && !currentAnimatorBool.empty()) a->SetBool(currentAnimatorBool, false);
  // Holds the zombie at the end point for about 3 more scaled seconds; only the curve can still
  // shift its height. The agent has already completed the link by then.
  while (elapsed <= currentTransitDuration + 3) {
    me.setPosition(PositionAt(elapsed));
    elapsed += Time::deltaTime;
    co_await engine::NextFrame{};
  }
  isTraversing = false;
}

void ZombieOffMeshBehaviour::Describe(engine::TypeInfo<ZombieOffMeshBehaviour>& t) {
  t.field("hasTraversed", &ZombieOffMeshBehaviour::hasTraversed)
      .field("isTraversing", &ZombieOffMeshBehaviour::isTraversing)
      .field("currentAnimatorBool", &ZombieOffMeshBehaviour::currentAnimatorBool)
      .field("currentTransitDuration", &ZombieOffMeshBehaviour::currentTransitDuration)
      .field("currentOffmeshCurve", &ZombieOffMeshBehaviour::currentOffmeshCurve)
      .field("OffMeshAreas", &ZombieOffMeshBehaviour::OffMeshAreas)
      .field("_startPos", &ZombieOffMeshBehaviour::_startPos)
      .field("_endPos", &ZombieOffMeshBehaviour::_endPos);
}

// ---- debug lines ----

void DrawGizmos::DrawAIGizmos(NavMeshAgent* _VorkaAgent) {
  lines.clear();
  if (!_VorkaAgent || !_VorkaAgent->hasPath()) return;
  const std::vector<Vector3> corners = _VorkaAgent->path().corners;
  // Starting at 1 pairs each corner with the one before it, so four corners give three lines, and
  // none or one gives no line.
  if (drawPathToCurrentTarget)
    for (size_t k = 1; k < corners.size(); ++k) lines.push_back({corners[k - 1], corners[k], pathGizmoColor});
  if (drawLineToCurrentTarget && !corners.empty())
    lines.push_back({_VorkaAgent->transform().position(), corners.back(), lineGizmoColor});
}

void DrawGizmos::Describe(engine::TypeInfo<DrawGizmos>& t) {
  t.field("drawPathToCurrentTarget", &DrawGizmos::drawPathToCurrentTarget)
      .field("pathGizmoColor", &DrawGizmos::pathGizmoColor)
      .field("drawLineToCurrentTarget", &DrawGizmos::drawLineToCurrentTarget)
      .field("lineGizmoColor", &DrawGizmos::lineGizmoColor);
}

// ---- sounds ----

void VorkaZombieSFX::Initialize(VorkaZombieStateManager* _t) {
  _Vorka = _t;
  _source = _t->GetComponent<engine::AudioSource>();
}

// A clip is dropped while the source is still playing, so hurt and attack sounds do not pile up.
void VorkaZombieSFX::PlaySFX(const std::shared_ptr<engine::AudioClip>& clip) {
  engine::AudioSource* s = _source.get();
  if (s && clip && !s->isPlaying()) s->PlayOneShot(clip);
}

// Unlike PlaySFX this does not wait for a free source, so the death sound is heard over a running
// clip. It needs the manager's deathSound to be set, even though the clip played is the argument.
void VorkaZombieSFX::PlayDeathSound(const std::shared_ptr<engine::AudioClip>& _clip) {
  engine::AudioSource* s = _source.get();
  if (s && _clip && _Vorka && _Vorka->deathSound) s->PlayOneShot(_clip);
}

void VorkaZombieSFX::Describe(engine::TypeInfo<VorkaZombieSFX>& t) {
  t.field("_hurtSFX", &VorkaZombieSFX::_hurtSFX).field("_attackSFX", &VorkaZombieSFX::_attackSFX).field("_source", &VorkaZombieSFX::_source);
}

namespace {
// The constant exists for its initializer, which registers the enum names during static
// initialisation, without a call from elsewhere.
const bool kZombieEnums = [] {
  engine::RegisterEnum<ZombieStates>({{"Idle", ZombieStates::Idle},
                                      {"Patrolling", ZombieStates::Patrolling},
                                      {"Chasing", ZombieStates::Chasing},
                                      {"Hit", ZombieStates::Hit},
                                      {"Attacking", ZombieStates::Attacking},
                                      {"Eating", ZombieStates::Eating},
                                      {"Die", ZombieStates::Die}});
  engine::RegisterEnum<DeathType>({{"Animation", DeathType::Animation}, {"Ragdoll", DeathType::Ragdoll}});
  engine::RegisterEnum<FoodAvailability>({{"Available", FoodAvailability::Available},
                                          {"UnAvailable", FoodAvailability::UnAvailable}});
  return true;
}();
}  // namespace
