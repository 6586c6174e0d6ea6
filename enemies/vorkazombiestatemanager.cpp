/*
 * Runs a zombie's life as a state machine shared by its behaviours. Awake wires the behaviours to
 * the manager, agent and animator, starts the search and hunger routines and puts the ragdoll
 * bones to sleep. Each physics step then updates the stagger, chooses a state and runs the
 * behaviour for it, while trigger callbacks and behaviours may change `currentZombieState` in
 * between. Die is the final state: the physics step, the searches and the damage code test for it
 * and do nothing more. Death reports the kill, strips the body of its living parts and schedules
 * its removal, and a ragdoll death wakes the bones afterwards.
 */
#include "enemies/vorkazombiestatemanager.h"

#include "audio/soundcontroller.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/util/debug.h"
#include "enemies/zombielinks.h"
#include "enemies/zombieprops.h"

using engine::Time;
using engine::Transform;
using engine::Vector3;

void VorkaZombieStateManager::Awake() {
  // Markers and waypoints are met by the zombie's body, never by its wide sight sphere; sight
  // spheres never meet each other, nor zombie bodies on a layer of their own (nothing there is
  // noticed by touch, and a crowd of overlapping spheres would cost every physics step).
  engine::Physics::IgnoreLayerCollision(zombie::kMarkerLayer, zombie::kSensorLayer);
  engine::Physics::IgnoreLayerCollision(zombie::kSensorLayer, zombie::kSensorLayer);
  // Layer 0 is left alone because ignoring it would hide everything on the default layer from the
  // sight spheres, not just zombies. The sensor layer itself was handled just above.
  if (gameObject().layer != 0 && gameObject().layer != zombie::kSensorLayer)
    engine::Physics::IgnoreLayerCollision(zombie::kSensorLayer, gameObject().layer);

  int level = zombielinks::Links::currentLevel ? zombielinks::Links::currentLevel() : 0;
  // Such a zombie stays untagged for its first 4 s, so code that looks for the zombie tag passes
  // it over. Without a level hook the level counts as 0 and the tag is set at once.
  if (level == 5 && gameObject().name == "Zombie D(Clone)") StartCoroutine(TagChange());
  else gameObject().tag = zombie::kTag;

  engine::NavMeshAgent* agent = GetComponent<engine::NavMeshAgent>();
  Locomotion.VorkaAgent = agent;
  _animator = GetComponent<engine::Animator>();
  engine::Animator* anim = _animator.get();
  if (anim) anim->SetBool("LocomotionMirror", Locomotion.mirrorLocomotion);

  idleBehaviour.Initialize(this, agent, anim);
  patrolBehaviour.Initialize(this, agent, anim);
  chaseBehaviour.Initialize(this, agent, anim);
  attackBehaviour.Initialize(this, agent, anim);
  eatingBehaviour.Initialize(this, agent, anim);
  offmeshBehaviour.Initialize(this, agent, anim);

  // The routine waits before its first search, so sight can still be given its manager and sensor
  // below.
  StartCoroutine(sightSearch());
  sightBehaviour._stateManager = this;
  sightBehaviour.CreateSensorTrigger();
  StartCoroutine(attackSearch());

  ZombieHealthStats.Initialize(this, agent, anim);
  ZombieSFX.Initialize(this);
  // Hunger takes its first step before any wait, so the eating behaviour must already be
  // initialised here.
  StartCoroutine(depleteHunger());

  if (auto* helper = GetComponent<SpawnHelper>()) chaseBehaviour.targetPosition = helper->Target;

  AllChildRBodies.clear();
  for (engine::Rigidbody* rb : gameObject().GetComponentsInChildren<engine::Rigidbody>(true)) {
    // The root's own body stays active for the living zombie; only the bones are put to sleep. Die
    // removes the root body later.
    if (&rb->transform() == &transform()) continue;
    AllChildRBodies.push_back(rb);
    rb->isKinematic = true;
    // Kept out of the physics world until a ragdoll death needs it: a kinematic bone without its
    // collider does nothing, and fifty zombies' bones would be re-synced every step.
    rb->setEnabled(false);
    if (auto* c = rb->gameObject().GetComponent<engine::Collider>()) c->setEnabled(false);
  }
  AllColliders.clear();
  // Gathered from the whole hierarchy, so the list holds the bones' colliders too. Die switches
  // off everything in it, and a ragdoll has to switch its bones on again afterwards.
  for (engine::Collider* c : gameObject().GetComponentsInChildren<engine::Collider>(true)) AllColliders.push_back(c);
}

// The interval is read again on each round, so a changed `SearchIterationTime` applies from the
// next wait. The loop keeps running after death but no longer searches.
engine::Routine VorkaZombieStateManager::sightSearch() {
  for (;;) {
    co_await engine::WaitForSeconds{sightBehaviour.SearchIterationTime};
    if (currentZombieState != ZombieStates::Die) sightBehaviour.SearchVisibleTarget();
  }
}

engine::Routine VorkaZombieStateManager::attackSearch() {
  for (;;) {
    co_await engine::WaitForSeconds{attackBehaviour.SearchIterationTime};
    if (currentZombieState != ZombieStates::Die) attackBehaviour.SearchAttackTargets();
  }
}

engine::Routine VorkaZombieStateManager::depleteHunger() {
  for (;;) {
    eatingBehaviour.DepleteStep(Time::deltaTime);
    co_await engine::NextFrame{};
  }
}

// The order matters: the stagger is refreshed first, so a hit can hold back the state logic in the
// same step. A zombie from a dustbin gets no state logic until its stand-up routine clears
// `comeFromDustbin`; `standingUp_` keeps that routine from being started again on every step.
void VorkaZombieStateManager::FixedUpdate() {
  if (currentZombieState == ZombieStates::Die) return;
  ZombieHealthStats.ZombieGotHit();
  if (ZombieHealthStats.DisableMotion || ZombieHealthStats.cooldown) return;
  if (comeFromDustbin) {
    if (!standingUp_) StartCoroutine(StandUpAnimation());
    return;
  }
  IdentifyStates();
  SetState();
}

// Chooses only among idling, patrolling and chasing. Attacking and eating are left untouched, so
// whatever set them must also end them. An off-mesh link comes before the remaining choices, and a
// zombie with a SpawnHelper always goes for the helper's target instead of patrolling.
void VorkaZombieStateManager::IdentifyStates() {
  engine::NavMeshAgent* agent = Locomotion.VorkaAgent.get();
  if (!agent || attackBehaviour.isAttackingBarricades || currentZombieState == ZombieStates::Attacking ||
      currentZombieState == ZombieStates::Eating)
    return;
  if (agent->isOnOffMeshLink()) {
    TraverseOffMesh();
    return;
  }
  if (offmeshBehaviour.isTraversing) {
    // During a crossing only a patrolling zombie may still have its state changed; any other state
    // is kept until the crossing ends.
    if (currentZombieState != ZombieStates::Patrolling) return;
  } else if (currentZombieState == ZombieStates::Chasing) {
    return;
  }
  if (auto* helper = GetComponent<SpawnHelper>()) {
    chaseBehaviour.targetPosition = helper->Target;
    currentZombieState = ZombieStates::Chasing;
    return;
  }
  // Both tests are strict, so a timer exactly equal to the delay leaves the state as it is. With a
  // delay of 5, a timer at 4 gives idling and one at 6 patrolling.
  if (_globalDelayTimer < patrolBehaviour.PatrolDelay) currentZombieState = ZombieStates::Idle;
  else if (_globalDelayTimer > patrolBehaviour.PatrolDelay) currentZombieState = ZombieStates::Patrolling;
}

void VorkaZombieStateManager::SetState() {
  switch (currentZombieState) {
    case ZombieStates::Idle: idleBehaviour.Idle(); break;
    case ZombieStates::Patrolling: patrolBehaviour.Patrol(); break;
    case ZombieStates::Chasing: chaseBehaviour.Chase(); break;
    case ZombieStates::Attacking: attackBehaviour.Attack(); break;
    case ZombieStates::Eating: eatingBehaviour.Eat(); break;
    case ZombieStates::Hit:
    case ZombieStates::Die: break;
  }
  drawGizmos.DrawAIGizmos(Locomotion.VorkaAgent.get());
}

void VorkaZombieStateManager::TraverseOffMesh() {
  if (offmeshBehaviour.hasTraversed) return;
  // Marked at once: the routine's first steps run later this frame, and the next physics step
  // must not start a second crossing.
  offmeshBehaviour.hasTraversed = true;
  StartCoroutine(offmeshBehaviour.TraverseOffmesh());
}

// Zombies busy with a barricade or carrying a SpawnHelper ignore everything they touch, so nothing
// here can draw them from their target.
void VorkaZombieStateManager::OnTriggerEnter(engine::Collider& other) {
  if (attackBehaviour.isAttackingBarricades || GetComponent<SpawnHelper>()) return;
  engine::GameObject& go = other.gameObject();
  if (go.CompareTag("AwarenessTrigger")) {
    const std::string& tag = chaseBehaviour.currentChasingTargetTag;
    // A chased player outranks an awareness trigger, and a trigger is not taken up again while one
    // is already being chased.
    if (tag == "Player" || tag == go.tag) return;
    chaseBehaviour.CanChaseThisTarget(&go.transform());
    return;
  }
  if (go.CompareTag("Destination") && !eatingBehaviour.currentFoodSource) {
    OnDestinationReached();
    return;
  }
  // Food is recognised by identity, not by tag. The death test is needed because a touch can still
  // arrive after death, and `Eating` would overwrite the final state and set the physics step
  // going again.
  if (&go.transform() == eatingBehaviour.currentFoodSource.get() && currentZombieState != ZombieStates::Die)
    currentZombieState = ZombieStates::Eating;
}

void VorkaZombieStateManager::OnTriggerExit(engine::Collider& other) { SetLastPlayerPositionVector(&other.transform()); }

// Called for whatever leaves the trigger, so the filtering is done here. A lost player or
// awareness trigger leaves the marker at its last position and the marker becomes the chase
// target; the state does not change, so a chasing zombie heads there. Without a marker nothing
// happens and the old target stays.
void VorkaZombieStateManager::SetLastPlayerPositionVector(Transform* p) {
  Transform* marker = chaseBehaviour.lastPlayerPosition.get();
  if (!marker || !p) return;
  if (!p->gameObject().CompareTag("Player") && !p->gameObject().CompareTag("AwarenessTrigger")) return;
  const std::string& tag = chaseBehaviour.currentChasingTargetTag;
  if (tag != "Player" && tag != "AwarenessTrigger") return;
  // `tag` refers to this same string, so it may be cleared only after the tests above. Once empty,
  // it lets OnTriggerEnter take up an awareness trigger again.
  chaseBehaviour.currentChasingTargetTag = "";
  marker->setPosition(p->position());
  chaseBehaviour.targetPosition = marker;
  marker->gameObject().SetActive(true);
}

// Ends a walk or a chase. The state must be set here because IdentifyStates never leaves `Chasing`
// by itself, and the zeroed timer keeps the zombie idle until `PatrolDelay` has passed.
void VorkaZombieStateManager::OnDestinationReached() {
  if (currentZombieState == ZombieStates::Die) return;
  engine::Debug::Log("Destination Reached");
  if (engine::NavMeshAgent* a = Locomotion.VorkaAgent.get()) a->Stop();
  _globalDelayTimer = 0;
  if (Transform* marker = chaseBehaviour.lastPlayerPosition.get()) marker->gameObject().SetActive(false);
  patrolBehaviour.resetPath = true;
  currentZombieState = ZombieStates::Idle;
}

void VorkaZombieStateManager::OnAnimatorIK(int) {
  engine::Animator* anim = _animator.get();
  Transform* target = chaseBehaviour.targetPosition.get();
  if (!anim || !target || !chaseBehaviour.useHeadTrack) return;
  if (currentZombieState != ZombieStates::Attacking && currentZombieState != ZombieStates::Chasing) return;
  // The head aims one unit above the target's origin: a target at height 0 is looked at at height
  // 1.
  anim->SetLookAtPosition(target->position() + Vector3(0, 1, 0));
  anim->SetLookAtWeight(1);
}

// Every call reports a kill, so a caller must make sure the zombie is not dead yet, as onDamage
// does. The state is set first so that code reached from the reports below already sees a dead
// zombie.
void VorkaZombieStateManager::Die() {
  currentZombieState = ZombieStates::Die;
  ++killsReported_;
  if (SoundController* sc = SoundController::Instance()) sc->playFromPool(AudioType::BodyShot);
  if (zombielinks::Links::bodyShotEvent) zombielinks::Links::bodyShotEvent();
  if (zombielinks::Links::killIndicatorOn) zombielinks::Links::killIndicatorOn();
  engine::Animator* anim = _animator.get();
  // The death controller goes in before the trigger and the id are set, so both reach the
  // controller that plays the death. A ragdoll keeps its present one.
  if (anim && ZombieHealthStats._DeathType == DeathType::Animation && zombielinks::Links::deathController)
    if (auto controller = zombielinks::Links::deathController()) anim->runtimeAnimatorController = controller;
  if (anim) {
    anim->SetTrigger("Death");
    anim->SetInteger("DeathID", ZombieHealthStats.DeathID);
  }
  // A zombie killed in the middle of a crossing keeps its agent.
  if (!offmeshBehaviour.isTraversing)
    if (engine::NavMeshAgent* a = Locomotion.VorkaAgent.get()) engine::Destroy(a);
  for (auto& c : AllColliders)
    if (c) c->setEnabled(false);
  // A joint needs the rigid body it is attached to, so the body is removed only when there is
  // none.
  if (!GetComponent<engine::ConfigurableJoint>())
    if (auto* rb = GetComponent<engine::Rigidbody>()) engine::Destroy(rb);
  if (Transform* marker = chaseBehaviour.lastPlayerPosition.get()) engine::Destroy(&marker->gameObject());
  if (auto* helper = GetComponent<SpawnHelper>()) {
    if (!isNewVariation) helper->DetachFromWave();
    else helper->NewvariationZombieDead();
  }
  if (ZombieHealthStats.fadeZombieMesh) {
    ZombieHealthStats.UseFaderShader();
    StartCoroutine(ZombieHealthStats.FadeOnDeath());
  }
  // With the default times the fade ends after 0.5 + 0.5 = 1 s and removes the object before this
  // 2 s delay does. A `destroyTime` shorter than the fade would cut it off.
  engine::Destroy(&gameObject(), ZombieHealthStats.destroyTime);
}

// Die must run before the bones are woken, because it disables every collider, theirs included.
// The animator is switched off first so that it does not pose the bones against the physics.
void VorkaZombieStateManager::PerformRagdollDeath(float force, const Vector3& pos, float radius) {
  const bool fade = ZombieHealthStats.fadeZombieMesh;
  // Cleared while Die runs, so that Die does not start a fade of its own beside the one started
  // below; the setting is restored afterwards.
  ZombieHealthStats.fadeZombieMesh = false;
  if (engine::Animator* anim = _animator.get()) anim->setEnabled(false);
  Die();
  for (auto& ref : AllChildRBodies) {
    engine::Rigidbody* rb = ref.get();
    if (!rb) continue;
    rb->isKinematic = false;
    rb->setEnabled(true);
    if (auto* c = rb->gameObject().GetComponent<engine::Collider>()) c->setEnabled(true);
    // Made dynamic now rather than at the next sync, so the blast lands on a body that can move.
    if (engine::PhysicsWorld* world = engine::CurrentPhysics()) world->refreshBody(rb);
    rb->AddExplosionForce(force, pos, radius);
    rb->gameObject().tag = zombie::kTag;
  }
  ZombieHealthStats.fadeZombieMesh = fade;
  if (!fade) {
    engine::Destroy(this, ZombieHealthStats.destroyTime);
  } else {
    ZombieHealthStats.UseFaderShader();
    StartCoroutine(ZombieHealthStats.FadeOnDeath());
  }
}

engine::Routine VorkaZombieStateManager::TagChange() {
  gameObject().tag = "Untagged";
  co_await engine::WaitForSeconds{4};
  gameObject().tag = zombie::kTag;
}

// Holds the zombie for 4 s while the animation plays. It is untagged for that time, so code that
// looks for the zombie tag leaves it alone until it is up.
engine::Routine VorkaZombieStateManager::StandUpAnimation() {
  standingUp_ = true;
  if (engine::NavMeshAgent* a = Locomotion.VorkaAgent.get()) a->Stop();
  currentZombieState = ZombieStates::Idle;
  if (engine::Animator* anim = _animator.get()) anim->Play("StandUp");
  gameObject().tag = "Untagged";
  co_await engine::WaitForSeconds{4};
  if (engine::NavMeshAgent* a = Locomotion.VorkaAgent.get()) a->Resume();
  if (engine::Animator* anim = _animator.get()) anim->SetTrigger("Locomotion");
  gameObject().tag = zombie::kTag;
  // Cleared only at the end, since this flag is what keeps FixedUpdate from choosing states during
  // the animation.
  comeFromDustbin = false;
  standingUp_ = false;
}

// Die has already removed the marker of a killed zombie; this covers one that is destroyed in any
// other way.
void VorkaZombieStateManager::OnDestroy() {
  // The marker lives at the scene root; it goes with its zombie.
  if (Transform* marker = chaseBehaviour.lastPlayerPosition.get()) engine::Destroy(&marker->gameObject());
}

// `standingUp_` and `killsReported_` are left out: they are running state, not settings.
void VorkaZombieStateManager::Describe(engine::TypeInfo<VorkaZombieStateManager>& t) {
  t.inherit<engine::Behaviour>()
      .field("currentZombieState", &VorkaZombieStateManager::currentZombieState)
      .field("Locomotion", &VorkaZombieStateManager::Locomotion)
      .field("isNewVariation", &VorkaZombieStateManager::isNewVariation)
      .field("idleBehaviour", &VorkaZombieStateManager::idleBehaviour)
      .field("patrolBehaviour", &VorkaZombieStateManager::patrolBehaviour)
      .field("sightBehaviour", &VorkaZombieStateManager::sightBehaviour)
      .field("chaseBehaviour", &VorkaZombieStateManager::chaseBehaviour)
      .field("attackBehaviour", &VorkaZombieStateManager::attackBehaviour)
      .field("eatingBehaviour", &VorkaZombieStateManager::eatingBehaviour)
      .field("offmeshBehaviour", &VorkaZombieStateManager::offmeshBehaviour)
      .field("drawGizmos", &VorkaZombieStateManager::drawGizmos)
      .field("ZombieHealthStats", &VorkaZombieStateManager::ZombieHealthStats)
      .field("ZombieSFX", &VorkaZombieStateManager::ZombieSFX)
      .field("_animator", &VorkaZombieStateManager::_animator)
      .field("_globalDelayTimer", &VorkaZombieStateManager::_globalDelayTimer)
      .field("AllChildRBodies", &VorkaZombieStateManager::AllChildRBodies)
      .field("AllColliders", &VorkaZombieStateManager::AllColliders)
      .field("deathSound", &VorkaZombieStateManager::deathSound)
      .field("locomotionToggle", &VorkaZombieStateManager::locomotionToggle)
      .field("idleToggle", &VorkaZombieStateManager::idleToggle)
      .field("patrolToggle", &VorkaZombieStateManager::patrolToggle)
      .field("sightToggle", &VorkaZombieStateManager::sightToggle)
      .field("chaseToggle", &VorkaZombieStateManager::chaseToggle)
      .field("attackToggle", &VorkaZombieStateManager::attackToggle)
      .field("healthToggle", &VorkaZombieStateManager::healthToggle)
      .field("zSFXToggle", &VorkaZombieStateManager::zSFXToggle)
      .field("gizmoToggle", &VorkaZombieStateManager::gizmoToggle)
      .field("eatingToggle", &VorkaZombieStateManager::eatingToggle)
      .field("offmeshToggle", &VorkaZombieStateManager::offmeshToggle)
      .field("comeFromDustbin", &VorkaZombieStateManager::comeFromDustbin)
      .method("OnAnimatorIK", &VorkaZombieStateManager::OnAnimatorIK)
      .method("Die", &VorkaZombieStateManager::Die)
      .method("OnDestinationReached", &VorkaZombieStateManager::OnDestinationReached)
      .method("TraverseOffMesh", &VorkaZombieStateManager::TraverseOffMesh);
}

LS_COMPONENT(VorkaZombieStateManager);
