/*
 * Backs the scene pieces around the zombie AI: food that remembers a zombie touching it, patrol
 * paths that turn their children into trigger spheres, and the hand-over of spawned zombies to a
 * wave. A wave zombie is first built asleep by BuildInactive and later passed to Release, which
 * fills its SpawnHelper, moves it to the spawn point and only then switches it on. The helper's
 * two death methods call the hooks Release installed. The state behaviours signal through animator
 * parameters, and ZombieAttack also writes canAttack inside the zombie's state manager.
 */
#include "enemies/zombieprops.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "enemies/vorkazombiestatemanager.h"

// ---- food ----

void VorkaZombieFood::OnTriggerEnter(engine::Collider& other) {
  // Only food that is UnAvailable records a zombie; in any other state the contact is ignored.
  if (!other.gameObject().CompareTag(zombie::kTag) || _availability != FoodAvailability::UnAvailable) return;
  // The collider's own object is asked first, then the object of its rigidbody, which covers a
  // collider on a child of the zombie. If neither has a manager, the earlier _Zombie stays.
  if (auto* z = other.gameObject().GetComponent<VorkaZombieStateManager>()) _Zombie = z;
  else if (engine::Rigidbody* rb = other.attachedRigidbody())
    if (auto* zr = rb->gameObject().GetComponent<VorkaZombieStateManager>()) _Zombie = zr;
}

void VorkaZombieFood::Describe(engine::TypeInfo<VorkaZombieFood>& t) {
  t.inherit<engine::Behaviour>()
      .field("_availability", &VorkaZombieFood::_availability)
      .field("_Zombie", &VorkaZombieFood::_Zombie)
      .method("ToggleFoodAvailability", &VorkaZombieFood::ToggleFoodAvailability);
}

// ---- links and paths ----

void OffMeshLinkIdentifier::Describe(engine::TypeInfo<OffMeshLinkIdentifier>& t) {
  t.inherit<engine::Behaviour>()
      .field("startBoolName", &OffMeshLinkIdentifier::startBoolName)
      .field("endBoolName", &OffMeshLinkIdentifier::endBoolName);
}

namespace {
// Marks the given object and then its whole subtree, so grandchildren become waypoints too. The
// child list is copied before the walk.
void MarkWaypoints(engine::Transform& t, float radius) {
  engine::GameObject& go = t.gameObject();
  go.tag = "Destination";
  go.layer = zombie::kMarkerLayer;
  auto* s = go.AddComponent<engine::SphereCollider>();
  s->isTrigger = true;
  s->radius = radius;
  for (engine::Transform* c : std::vector<engine::Transform*>(t.children())) MarkWaypoints(*c, radius);
}
}  // namespace

void WaypointsPath::Awake() {
  gameObject().layer = zombie::kMarkerLayer;
  // The walk starts at the path object itself, so that object also receives a sphere, which is
  // taken off again below.
  MarkWaypoints(transform(), waypointRadius);
  // Only the child waypoints are triggers.
  if (auto* own = GetComponent<engine::SphereCollider>()) engine::World::current().DestroyImmediate(own);
}

void WaypointsPath::Describe(engine::TypeInfo<WaypointsPath>& t) {
  t.inherit<engine::Behaviour>()
      .field("waypoints", &WaypointsPath::waypoints)
      .field("waypointRadius", &WaypointsPath::waypointRadius).range(0, 1e4);
}

// ---- wave helper ----

void SpawnHelper::Initialize(engine::Transform* t, int w, engine::Transform* p, engine::Component* ws) {
  Target = t;
  _myWave = w;
  _mySpawnPoint = p;
  _waveSpawner = ws;
}

void SpawnHelper::DetachFromWave() {
  // The hook is empty until Release sets it, and calling an empty std::function throws.
  if (onDetachFromWave) onDetachFromWave(*this);
}

void SpawnHelper::NewvariationZombieDead() {
  if (onNewVariationDead) onNewVariationDead(*this);
}

void SpawnHelper::Describe(engine::TypeInfo<SpawnHelper>& t) {
  // The two std::function hooks are not described here; they have to be installed from code.
  t.inherit<engine::Behaviour>()
      .field("_myWave", &SpawnHelper::_myWave)
      .field("_mySpawnPoint", &SpawnHelper::_mySpawnPoint)
      .field("_waveSpawner", &SpawnHelper::_waveSpawner)
      .field("Target", &SpawnHelper::Target)
      .method("DetachFromWave", &SpawnHelper::DetachFromWave)
      .method("NewvariationZombieDead", &SpawnHelper::NewvariationZombieDead);
}

namespace zombiewaves {

engine::GameObject* BuildInactive(const engine::Prefab& prefab, engine::Transform* holder) {
  // Under a switched-off holder nothing of the zombie wakes: no set-up, no routines, no senses.
  if (holder && holder->gameObject().activeInHierarchy()) holder->gameObject().SetActive(false);
  // The inactive holder is what keeps the new zombie asleep, so with a null holder nothing is
  // switched off.
  return engine::Instantiate(prefab, holder);
}

SpawnHelper* Release(engine::GameObject* zombie, engine::Transform* point, engine::Transform* target, int wave,
                     std::function<void(SpawnHelper&)> onDeath, engine::Component* spawner) {
  if (!zombie) return nullptr;
  auto* helper = zombie->GetComponent<SpawnHelper>();
  // A helper already on the zombie is reused, and its old wave, target and hooks are overwritten.
  if (!helper) helper = zombie->AddComponent<SpawnHelper>();
  helper->Initialize(target, wave, point, spawner);
  // The first hook takes a copy and the second takes the original by move; in the reverse order
  // this one would be left with a moved-from function.
  helper->onDetachFromWave = onDeath;
  helper->onNewVariationDead = std::move(onDeath);
  zombie->transform().SetParent(point, false);
  zombie->transform().setLocalPosition(engine::Vector3(0, 0, 0));
  zombie->transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
  // Activation comes last so that whatever wakes on the zombie already finds its target, hooks and
  // position in place.
  zombie->SetActive(true);
  return helper;
}

}  // namespace zombiewaves

// ---- animator-state hooks ----

void ToggleZombieMotion::OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo&, int) {
  if (disableMotionWhileHit) a.SetBool("DisableMotion", true);
}
void ToggleZombieMotion::OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo&, int) {
  // Clears the flag whatever disableMotionWhileHit says, so it does not outlast the state.
  a.SetBool("DisableMotion", false);
}
void ToggleZombieMotion::Describe(engine::TypeInfo<ToggleZombieMotion>& t) {
  t.field("disableMotionWhileHit", &ToggleZombieMotion::disableMotionWhileHit);
}

void ZombieAttack::OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo&, int) {
  a.SetBool("isAttacking", true);
  auto* m = a.gameObject().GetComponent<VorkaZombieStateManager>();
  // Points into the manager component, so it is valid only as long as that component lives;
  // without a manager it is null and the update does nothing.
  _attackBehaviour = m ? &m->attackBehaviour : nullptr;
}
void ZombieAttack::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& s, int) {
  // The window includes its start and excludes its end: with 0.3 and 0.6, a time of 0.3 allows the
  // attack and 0.6 no longer does. Equal values, such as the defaults of 0 and 0, give no window.
  if (_attackBehaviour) _attackBehaviour->canAttack = s.normalizedTime >= attackStartTime && s.normalizedTime < attackEndTime;
}
void ZombieAttack::OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo&, int) {
  a.SetBool("isAttacking", false);
}
void ZombieAttack::Describe(engine::TypeInfo<ZombieAttack>& t) {
  t.field("attackStartTime", &ZombieAttack::attackStartTime).field("attackEndTime", &ZombieAttack::attackEndTime);
}

void ZombieTurnOnSpot::OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo&, int) {
  // The turn number is reset as soon as the state is entered, while the bool stays true until the
  // state is left.
  a.SetInteger("ZombieTurn", 0);
  a.SetBool("ZombieIsTurning", true);
}
void ZombieTurnOnSpot::OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo&, int) {
  a.SetBool("ZombieIsTurning", false);
}

LS_COMPONENT(VorkaZombieFood);
LS_COMPONENT(OffMeshLinkIdentifier);
LS_COMPONENT(WaypointsPath);
LS_COMPONENT(SpawnHelper);
LS_STATE_BEHAVIOUR(ToggleZombieMotion);
LS_STATE_BEHAVIOUR(ZombieAttack);
LS_STATE_BEHAVIOUR(ZombieTurnOnSpot);
