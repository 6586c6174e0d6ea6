/*
 * Declares the settings and running state of a zombie's behaviours, one struct for each, along
 * with the state numbers and layer constants. Most records must go through Initialize before their
 * working method (Idle, Patrol, Chase, Attack, Eat) is called, because their manager pointer
 * starts out null. No record points at another, so what one behaviour learns has to reach the
 * others through the manager they share. Each record also offers a static Describe that works on
 * its engine type information.
 */
#pragma once
// The zombie's behaviour records: plain data held by its VorkaZombieStateManager, which calls them
// from its physics step and its timed routines. Each record keeps the manager, agent and animator it
// was initialised with.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/particles.h"

// Forward declarations are enough because these classes appear here only behind pointers and Ref.
// Code that reaches into their members must include the full definitions itself.
class VorkaZombieStateManager;
class WaypointsPath;
class playercontroller;

// The numbers are written out, so reordering the names leaves each value as it was. Being a scoped
// enum, a state needs an explicit cast before it can be used as an int.
enum class ZombieStates : int { Idle = 0, Patrolling = 1, Chasing = 2, Hit = 3, Attacking = 4, Eating = 5, Die = 6 };
enum class DeathType : int { Animation = 0, Ragdoll = 1 };
enum class FoodAvailability : int { Available = 0, UnAvailable = 1 };

// Layers and tags the zombie AI relies on.
namespace zombie {
inline constexpr int kMarkerLayer = 11;  // last-known-position marker and waypoints
inline constexpr int kSensorLayer = 12;  // the sight sensor sphere
inline constexpr int kFoodLayer = 9;     // the layer named "Food"
inline constexpr const char* kTag = "VorkaZombie";
// Moves `value` towards `target` by the fraction clamp(0..1)(rate).
inline float Towards(float value, float target, float rate) {
  // The clamp prevents overshoot. With value 2 and target 10, a rate of 0.25 gives 4, a rate of 3
  // counts as 1 and lands on 10, and a negative rate leaves 2 unchanged.
  float f = rate < 0 ? 0.f : (rate > 1 ? 1.f : rate);
  return value + (target - value) * f;
}
}  // namespace zombie

struct ZombieLocomotionBehaviour {
  engine::Ref<engine::NavMeshAgent> VorkaAgent;
  float walkAnimation = 0;
  bool mirrorLocomotion = false;
  bool useTurnOnSpot = true;
  float PatrolAngleThreshold = 65;
  float ChaseAngleThreshold = 150;
  // Our clips carry no root motion: when above 0, the agent's speed is this times the blend value.
  float speedAtFullBlend = 0;
  // Static, so the type can be described without a record at hand. The TypeInfo comes in by
  // non-const reference, which lets the function fill it in.
  static void Describe(engine::TypeInfo<ZombieLocomotionBehaviour>& t);
};

struct ZombieIdleBehaviour {
  float idleTransitionDuration = 5;
  float idleAnimation = 0;
  // A plain back pointer that owns nothing and is null until Initialize. Copying a record copies
  // this pointer too, so a copy given to a second manager must be initialised again or it would
  // still act on the first.
  VorkaZombieStateManager* _stateManager = nullptr;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::NavMeshAgent> _VorkaAgent;

  void Initialize(VorkaZombieStateManager* mgr, engine::NavMeshAgent* nav, engine::Animator* anim);
  void Idle();
  static void Describe(engine::TypeInfo<ZombieIdleBehaviour>& t);
};

struct ZombiePatrolBehaviour {
  engine::Ref<WaypointsPath> PatrolPath;
  float PatrolAnimation = 1;
  float PatrolDelay = 3;
  bool resetPath = false;
  // Both indices start at 0, so current and next name the same waypoint until patrolling moves one
  // of them.
  int currentWaypoint = 0;
  int nextWaypoint = 0;
  VorkaZombieStateManager* _stateManager = nullptr;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::NavMeshAgent> _VorkaAgent;

  void Initialize(VorkaZombieStateManager* mgr, engine::NavMeshAgent* nav, engine::Animator* anim);
  void Patrol();
  // Needs no record, since all its input comes through the parameters. The chase record forwards
  // to it, so a change here alters both patrolling and chasing angles.
  static float GetAngle(const engine::Vector3& fromVector, const engine::Vector3& toVector, const engine::Vector3& upVector);
  static void Describe(engine::TypeInfo<ZombiePatrolBehaviour>& t);
};

struct TargetsToDetect {
  std::string targetTag;
  // The default of 1 puts a listed tag above an unlisted one, for which PriorityOf gives 0. An
  // entry set to 0 cannot be told apart from a tag that is missing from the list.
  int targetDetectionPriority = 1;
  static void Describe(engine::TypeInfo<TargetsToDetect>& t);
};

struct ZombieSightBehaviour {
  std::vector<TargetsToDetect> targetsToDetect;
  float Range = 10;
  float Angle = 0;
  float SearchIterationTime = 0.25f;
  int targetMask = 0;
  int obstacleMask = 0;
  std::vector<engine::Ref<engine::Transform>> visibleTargets;
  VorkaZombieStateManager* _stateManager = nullptr;

  void CreateSensorTrigger();
  void SearchVisibleTarget();
  // The priority listed for a tag; 0 when it is not listed.
  int PriorityOf(const std::string& tag) const;
  static void Describe(engine::TypeInfo<ZombieSightBehaviour>& t);
};

// An incomplete type is enough for the shared_ptr in the chase record, because shared_ptr fixes
// its deleter when it takes ownership. A unique_ptr with its default deleter would need the full
// type wherever it is destroyed.
struct VorkaZombieHealth;

struct ZombieChaseTargetBehaviour {
  bool hitZombie = false;
  std::string currentChasingTargetTag;
  engine::Ref<engine::Transform> targetPosition;
  float chaseAnimation = 1;
  float chaseAnimationCustom = 0;
  bool useHeadTrack = true;
  engine::Ref<engine::Transform> lastPlayerPosition;
  VorkaZombieStateManager* _stateManager = nullptr;
  std::shared_ptr<VorkaZombieHealth> _aizombieHealth;  // kept for the record's shape; unused
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::NavMeshAgent> _VorkaAgent;

  // Defined out of line, so look at its body as well as the initialisers above when checking a new
  // record's starting values. Having it also rules out filling the struct by aggregate
  // initialisation.
  ZombieChaseTargetBehaviour();
  void Initialize(VorkaZombieStateManager* mgr, engine::NavMeshAgent* nav, engine::Animator* anim);
  void CanChaseThisTarget(engine::Transform* t);
  void Chase();
  static float GetAngle(const engine::Vector3& fromVector, const engine::Vector3& toVector, const engine::Vector3& upVector) {
    return ZombiePatrolBehaviour::GetAngle(fromVector, toVector, upVector);
  }
  static void Describe(engine::TypeInfo<ZombieChaseTargetBehaviour>& t);

 private:
  void accept(engine::Transform* t);
};

struct ZombieAttackBehaviour {
  engine::Ref<playercontroller> Player;
  float AttackDistance = 2;
  float Angle = 0;
  float SearchIterationTime = 0.25f;
  int targetMask = 9;
  int obstacleMask = 10;
  float AttackDelay = 1;
  int maxDamage = 10;
  int minDamage = 5;
  VorkaZombieStateManager* _stateManager = nullptr;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::NavMeshAgent> _VorkaAgent;
  bool isAttacking = false;
  bool hasAttacked = false;
  bool canAttack = false;
  bool isAttackingBarricades = false;  // no barricades in this build: stays false
  float _timer = 0;
  // Separate from the list of the same name in the sight record: clearing or filling one leaves
  // the other untouched.
  std::vector<engine::Ref<engine::Transform>> visibleTargets;

  void Initialize(VorkaZombieStateManager* mgr, engine::NavMeshAgent* nav, engine::Animator* anim);
  void SearchAttackTargets();
  void Attack();
  static void Describe(engine::TypeInfo<ZombieAttackBehaviour>& t);
};

struct ZombieEatingBehaviour {
  std::string FoodTag = "Food";
  std::shared_ptr<engine::Prefab> EatingPfx;
  engine::Ref<engine::Transform> currentFoodSource;
  float Hunger = 100;
  // Starts equal to Hunger, so a new zombie begins full. Change both defaults together to keep
  // that true.
  float currentHunger = 100;
  float depletionRate = 3;
  float replenishRate = 6;
  float bellyFilledDuration = 15;
  float _timer = 0;
  bool isEating = false;
  bool canEat = false;
  VorkaZombieStateManager* _stateManager = nullptr;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::NavMeshAgent> _VorkaAgent;
  // A Ref to a particle system, whereas EatingPfx is the shared prefab. Changes to one zombie's
  // effect belong here, since the prefab may be shared by others.
  engine::Ref<engine::ParticleSystem> Pfx;
  bool cacheHeadTrack = true;

  void Initialize(VorkaZombieStateManager* mgr, engine::NavMeshAgent* nav, engine::Animator* anim);
  void Eat();
  void StartEatBehaviour();
  void ExitEatBehaviour();
  void Eatingparticle();
  // One frame of the hunger routine.
  void DepleteStep(float dt);
  static void Describe(engine::TypeInfo<ZombieEatingBehaviour>& t);

 private:
  engine::ParticleSystem* makePfx(bool play);
};

struct OffmeshLinksAreas {
  std::string AnimatorBool = "Vault";
  engine::AnimationCurve offmeshCurve;
  float TransitDuration = 1.5f;
  static void Describe(engine::TypeInfo<OffmeshLinksAreas>& t);
};

struct ZombieOffMeshBehaviour {
  bool hasTraversed = false;
  bool isTraversing = false;
  // The three current fields are values of their own, not references into OffMeshAreas, so editing
  // or resizing that list does not disturb a traversal already under way.
  std::string currentAnimatorBool;
  float currentTransitDuration = 0;
  engine::AnimationCurve currentOffmeshCurve;
  std::vector<OffmeshLinksAreas> OffMeshAreas;
  engine::OffMeshLinkData _data;
  engine::Vector3 _startPos{0, 0, 0};
  engine::Vector3 _endPos{0, 0, 0};
  VorkaZombieStateManager* _stateManager = nullptr;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::NavMeshAgent> _VorkaAgent;

  void Initialize(VorkaZombieStateManager* mgr, engine::NavMeshAgent* nav, engine::Animator* anim);
  // Returns a Routine because crossing a link takes time instead of finishing in one call. The
  // routine works on this record's fields, so the record must neither move nor be destroyed while
  // it runs.
  engine::Routine TraverseOffmesh();
  void PrepareAIForOffmesh();
  void IdentifyOffmeshLink();
  // Where the traversal puts the zombie `elapsed` seconds after it began.
  engine::Vector3 PositionAt(float elapsed) const;
  static void Describe(engine::TypeInfo<ZombieOffMeshBehaviour>& t);
};

struct DrawGizmos {
  bool drawPathToCurrentTarget = true;
  engine::Color pathGizmoColor{0, 1, 1, 1};
  bool drawLineToCurrentTarget = true;
  engine::Color lineGizmoColor{0, 1, 0, 1};

  struct Line {
    engine::Vector3 from, to;
    engine::Color color;
  };
  // The lines of the last call (debug drawing only; an overlay may show them).
  std::vector<Line> lines;

  // The agent is passed in on each call, so this record needs no Initialize and keeps no link to a
  // zombie.
  void DrawAIGizmos(engine::NavMeshAgent* _VorkaAgent);
  static void Describe(engine::TypeInfo<DrawGizmos>& t);
};

struct VorkaZombieSFX {
  std::vector<std::shared_ptr<engine::AudioClip>> _hurtSFX;
  std::vector<std::shared_ptr<engine::AudioClip>> _attackSFX;
  VorkaZombieStateManager* _Vorka = nullptr;
  engine::Ref<engine::AudioSource> _source;

  // Takes only the manager, unlike the other Initialize methods, as this record has no agent or
  // animator field to fill.
  void Initialize(VorkaZombieStateManager* _t);
  void PlaySFX(const std::shared_ptr<engine::AudioClip>& clip);
  void PlayDeathSound(const std::shared_ptr<engine::AudioClip>& _clip);
  static void Describe(engine::TypeInfo<VorkaZombieSFX>& t);
};
