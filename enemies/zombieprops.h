#pragma once
// Scene components the zombies rely on (food sources, off-mesh link names, waypoint paths, the wave
// helper) and the three animator-state hooks that tie animation states to the AI.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/state_machine_behaviour.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "enemies/zombiebehaviours.h"

class VorkaZombieStateManager;

class VorkaZombieFood : public engine::Behaviour {
 public:
  FoodAvailability _availability = FoodAvailability::Available;
  engine::Ref<VorkaZombieStateManager> _Zombie;

  void ToggleFoodAvailability(FoodAvailability _a) { _availability = _a; }
  void OnTriggerEnter(engine::Collider& other) override;
  static void Describe(engine::TypeInfo<VorkaZombieFood>& t);
};

// Which animator bool a zombie sets when it takes this link from its start or from its end.
class OffMeshLinkIdentifier : public engine::Behaviour {
 public:
  std::string startBoolName;
  std::string endBoolName;
  static void Describe(engine::TypeInfo<OffMeshLinkIdentifier>& t);
};

// A patrol path: its child waypoints become "Destination" triggers on the marker layer.
class WaypointsPath : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Transform>> waypoints;
  float waypointRadius = 0.5f;  // radius of each waypoint's trigger sphere
  void Awake() override;
  static void Describe(engine::TypeInfo<WaypointsPath>& t);
};

// Added by the wave spawner to each zombie it releases: the zombie chases `Target`, and its death
// reports back through the hooks below (the spawner installs them).
class SpawnHelper : public engine::Behaviour {
 public:
  int _myWave = 0;
  engine::Ref<engine::Transform> _mySpawnPoint;
  engine::Ref<engine::Component> _waveSpawner;
  engine::Ref<engine::Transform> Target;

  std::function<void(SpawnHelper&)> onDetachFromWave;       // a wave zombie died
  std::function<void(SpawnHelper&)> onNewVariationDead;     // a new-variation zombie died

  void Initialize(engine::Transform* t, int w, engine::Transform* p, engine::Component* ws);
  void DetachFromWave();
  void NewvariationZombieDead();
  static void Describe(engine::TypeInfo<SpawnHelper>& t);
};

// The road of a wave zombie, for the spawner: built inactive under `holder` (nothing of it runs),
// later released at `point`, chasing `target`, its death reported through `onDeath` once.
namespace zombiewaves {
engine::GameObject* BuildInactive(const engine::Prefab& prefab, engine::Transform* holder);
SpawnHelper* Release(engine::GameObject* zombie, engine::Transform* point, engine::Transform* target, int wave,
                     std::function<void(SpawnHelper&)> onDeath, engine::Component* spawner = nullptr);
}  // namespace zombiewaves

class ToggleZombieMotion : public engine::StateMachineBehaviour {
 public:
  bool disableMotionWhileHit = true;
  void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
  void OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
  static void Describe(engine::TypeInfo<ToggleZombieMotion>& t);
};

class ZombieAttack : public engine::StateMachineBehaviour {
 public:
  float attackStartTime = 0;
  float attackEndTime = 0;
  ZombieAttackBehaviour* _attackBehaviour = nullptr;
  void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
  void OnStateUpdate(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
  void OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
  static void Describe(engine::TypeInfo<ZombieAttack>& t);
};

class ZombieTurnOnSpot : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
  void OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
  static void Describe(engine::TypeInfo<ZombieTurnOnSpot>&) {}
};
