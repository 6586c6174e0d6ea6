/*
 * Drives small scene actors through engine callbacks. The snowman walks between random waypoints
 * until a shot puts it down; `_isDead` then holds its movement back until a delayed call revives
 * it. The damage region acts on zombies from its trigger callback and passes the damage to their
 * health record, while the rotators turn their own transform in every update. The type
 * descriptions and the enum table give the registry the names of fields, methods and materials.
 */
#include "enemies/minoractors.h"

#include "audio/soundcontroller.h"
#include "engine/core/registry_impl.h"
#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "engine/util/random.h"
#include "enemies/vorkazombiestatemanager.h"

// ---- snowman ----

void SnowManAI::trigger(int id) {
  if (_animator) _animator->SetTrigger(id);
}

// An empty list gives index 0, which Update never uses because it returns first. The draw may
// repeat the current waypoint; the snowman is then still within 1 unit of its goal and Update
// draws again.
void SnowManAI::pickGoal() {
  _randomWaypoint = wayPoints.empty() ? 0 : engine::Random::Range(0, int(wayPoints.size()));
}

void SnowManAI::Start() {
  _agent = GetComponent<engine::NavMeshAgent>();
  _animator = GetComponent<engine::Animator>();
  pickGoal();
  if (wayPoints.empty()) trigger(Idle);
}

void SnowManAI::Update() {
  if (wayPoints.empty() || _isDead || !_agent) return;
  engine::Transform* goal = wayPoints[size_t(_randomWaypoint)].get();
  if (!goal) return;
  _agent->SetDestination(goal->position());
  // The distance counts only once no path is pending, so a goal set a moment ago is not taken as
  // reached.
  if (!_agent->pathPending() && _agent->remainingDistance() < 1) pickGoal();
}

// While the snowman is down, `_isDead` keeps Update from sending the agent anywhere and
// snowmanHealth reports 0. The revival is scheduled by name, so the string must match the one
// registered in Describe.
void SnowManAI::Attack() {
  _isDead = true;
  trigger(Dead);
  if (_agent) _agent->Stop();
  health = 0;
  if (SoundController* s = SoundController::Instance()) s->playFromPool(AudioType::SnowManDeath);
  Invoke("ReActive", reviveAfter);
}

void SnowManAI::ReActive() {
  health = 100;
  _isDead = false;
  if (_agent) _agent->Resume();
  pickGoal();
  trigger(wayPoints.empty() ? Idle : Walk);
}

void SnowManAI::Describe(engine::TypeInfo<SnowManAI>& t) {
  t.inherit<engine::Behaviour>()
      .field("_agent", &SnowManAI::_agent)
      .field("wayPoints", &SnowManAI::wayPoints)
      .field("health", &SnowManAI::health).range(0, 1e9)
      .field("_randomWaypoint", &SnowManAI::_randomWaypoint)
      .field("_animator", &SnowManAI::_animator)
      .field("_isDead", &SnowManAI::_isDead)
      .field("reviveAfter", &SnowManAI::reviveAfter).range(0, 3600)
      .method("Attack", &SnowManAI::Attack)
      .method("ReActive", &SnowManAI::ReActive);
}

// ---- damage region ----

void AIDamageRegion::OnTriggerStay(engine::Collider& other) {
  // The tag is tested before the component lookup, so a zombie that is "Untagged" while standing
  // up takes no damage here.
  if (!other.gameObject().CompareTag("VorkaZombie")) return;
  if (auto* z = other.gameObject().GetComponent<VorkaZombieStateManager>()) GiveDamage(z->ZombieHealthStats);
}

// The timer starts at 1, so the first contact hurts at once. With steps of 0.25 the next four
// calls bring it from 0 back to 1 and the fifth deals damage again.
void AIDamageRegion::GiveDamage(VorkaZombieHealth& health) {
  if (_timer >= 1) {
    health.onDamage(DamagePerSecond, engine::Vector3(0, 0, 0));
    _timer = 0;
  } else {
    _timer += engine::Time::deltaTime;
  }
}

void AIDamageRegion::Describe(engine::TypeInfo<AIDamageRegion>& t) {
  t.inherit<engine::Behaviour>().field("DamagePerSecond", &AIDamageRegion::DamagePerSecond).range(0, 1e6).field("_timer", &AIDamageRegion::_timer);
}

// ---- rotators and markers ----

void SimpleRotation::Update() {
  // The speed is in degrees per update, not per second: 3 makes a quarter turn in 30 frames.
  engine::Vector3 e = transform().eulerAngles();
  transform().setEulerAngles({e.x, e.y + rotationSpeed, e.z});
}
void SimpleRotation::Describe(engine::TypeInfo<SimpleRotation>& t) {
  t.inherit<engine::Behaviour>().field("rotationSpeed", &SimpleRotation::rotationSpeed);
}

void SimpleCameraRotation::Update() {
  engine::Vector3 e = transform().eulerAngles();
  transform().setEulerAngles({e.x, e.y + rotationSpeed * engine::TouchInput::GetAxis("Mouse X"), e.z});
}
void SimpleCameraRotation::Describe(engine::TypeInfo<SimpleCameraRotation>& t) {
  t.inherit<engine::Behaviour>().field("rotationSpeed", &SimpleCameraRotation::rotationSpeed);
}

void MaterialType::Describe(engine::TypeInfo<MaterialType>& t) {
  t.inherit<engine::Behaviour>().field("TypeOfMaterial", &MaterialType::TypeOfMaterial);
}

void FPSParticleSystemScaler::Describe(engine::TypeInfo<FPSParticleSystemScaler>& t) {
  t.inherit<engine::Behaviour>()
      .field("particlesScale", &FPSParticleSystemScaler::particlesScale).above(0, 1000)
      .field("oldScale", &FPSParticleSystemScaler::oldScale);
}

namespace {
// The constant exists so that its initialiser registers the names during static initialisation.
const bool kMaterialEnum = [] {
  engine::RegisterEnum<MaterialTypeEnum>({{"Plaster", MaterialTypeEnum::Plaster}, {"Metall", MaterialTypeEnum::Metall},
                                          {"Folliage", MaterialTypeEnum::Folliage}, {"Rock", MaterialTypeEnum::Rock},
                                          {"Wood", MaterialTypeEnum::Wood}, {"Brick", MaterialTypeEnum::Brick},
                                          {"Concrete", MaterialTypeEnum::Concrete}, {"Dirt", MaterialTypeEnum::Dirt},
                                          {"Glass", MaterialTypeEnum::Glass}, {"Water", MaterialTypeEnum::Water}});
  return true;
}();
}  // namespace

LS_COMPONENT(SnowManAI);
LS_COMPONENT(AIDamageRegion);
LS_COMPONENT(SimpleRotation);
LS_COMPONENT(SimpleCameraRotation);
LS_COMPONENT(MaterialType);
LS_COMPONENT(FPSParticleSystemScaler);
