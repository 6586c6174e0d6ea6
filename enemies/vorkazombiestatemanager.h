#pragma once
// The zombie: one component on its root that owns the behaviour records, the health record and the
// sound record, and decides on every physics step which behaviour runs. It serves free zombies
// placed in a scene and wave zombies released by a spawner (those carry a SpawnHelper).
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "enemies/vorkazombiehealth.h"
#include "enemies/zombiebehaviours.h"
#include "packages/combatlinks.h"

class VorkaZombieStateManager : public engine::Behaviour, public combat::ZombieTarget {
 public:
  ZombieStates currentZombieState = ZombieStates::Idle;
  ZombieLocomotionBehaviour Locomotion;
  bool isNewVariation = false;
  ZombieIdleBehaviour idleBehaviour;
  ZombiePatrolBehaviour patrolBehaviour;
  ZombieSightBehaviour sightBehaviour;
  ZombieChaseTargetBehaviour chaseBehaviour;
  ZombieAttackBehaviour attackBehaviour;
  ZombieEatingBehaviour eatingBehaviour;
  ZombieOffMeshBehaviour offmeshBehaviour;
  DrawGizmos drawGizmos;
  VorkaZombieHealth ZombieHealthStats;
  VorkaZombieSFX ZombieSFX;
  engine::Ref<engine::Animator> _animator;
  float _globalDelayTimer = 0;
  std::vector<engine::Ref<engine::Rigidbody>> AllChildRBodies;
  std::vector<engine::Ref<engine::Collider>> AllColliders;
  std::shared_ptr<engine::AudioClip> deathSound;
  bool locomotionToggle = false, idleToggle = false, patrolToggle = false, sightToggle = false,
       chaseToggle = false, attackToggle = false, healthToggle = false, zSFXToggle = false,
       gizmoToggle = false, eatingToggle = false, offmeshToggle = false;
  bool comeFromDustbin = false;

  // Counts the deaths this zombie has reported (one at most).
  int killsReported() const { return killsReported_; }

  void IdentifyStates();
  void SetState();
  void TraverseOffMesh();
  void SetLastPlayerPositionVector(engine::Transform* p);
  void OnDestinationReached();
  void Die();
  void PerformRagdollDeath(float force, const engine::Vector3& pos, float radius);
  engine::Routine TagChange();
  engine::Routine StandUpAnimation();

  // combat::ZombieTarget: every damage source lands here.
  void onDamage(float amt, const engine::Vector3& pos) override { ZombieHealthStats.onDamage(amt, pos); }

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnAnimatorIK(int layer);
  void OnDestroy() override;

  static void Describe(engine::TypeInfo<VorkaZombieStateManager>& t);

 private:
  engine::Routine sightSearch();
  engine::Routine attackSearch();
  engine::Routine depleteHunger();
  bool standingUp_ = false;
  int killsReported_ = 0;
};
