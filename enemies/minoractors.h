#pragma once
// Small scene components of the zombie levels: a snowman that wanders its waypoints and can be shot
// down for a while, a damage region that hurts zombies standing in it, two rotators, a surface
// material marker and a particle-scale holder.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/nav/nav_agent.h"
#include "packages/combatlinks.h"

struct VorkaZombieHealth;

class SnowManAI : public engine::Behaviour, public combat::SnowmanTarget {
 public:
  static inline const int Idle = engine::Animator::StringToHash("Idle");
  static inline const int Dead = engine::Animator::StringToHash("Dead");
  static inline const int Walk = engine::Animator::StringToHash("Walk");

  engine::Ref<engine::NavMeshAgent> _agent;
  std::vector<engine::Ref<engine::Transform>> wayPoints;
  int health = 100;
  int _randomWaypoint = 0;
  engine::Ref<engine::Animator> _animator;
  bool _isDead = false;
  float reviveAfter = 20;  // scaled seconds a shot-down snowman stays down

  void Start() override;
  void Update() override;
  void Attack() override;
  void ReActive();
  int snowmanHealth() const override { return health; }
  static void Describe(engine::TypeInfo<SnowManAI>& t);

 private:
  void pickGoal();
  void trigger(int id);
};

class AIDamageRegion : public engine::Behaviour {
 public:
  float DamagePerSecond = 2;
  float _timer = 1;
  void Start() override { _timer = 1; }
  void OnTriggerStay(engine::Collider& other) override;
  void GiveDamage(VorkaZombieHealth& health);
  static void Describe(engine::TypeInfo<AIDamageRegion>& t);
};

class SimpleRotation : public engine::Behaviour {
 public:
  float rotationSpeed = 3;
  void Update() override;
  static void Describe(engine::TypeInfo<SimpleRotation>& t);
};

class SimpleCameraRotation : public engine::Behaviour {
 public:
  float rotationSpeed = 3;
  void Update() override;
  static void Describe(engine::TypeInfo<SimpleCameraRotation>& t);
};

enum class MaterialTypeEnum : int { Plaster = 0, Metall = 1, Folliage = 2, Rock = 3, Wood = 4, Brick = 5, Concrete = 6, Dirt = 7, Glass = 8, Water = 9 };

class MaterialType : public engine::Behaviour {
 public:
  MaterialTypeEnum TypeOfMaterial = MaterialTypeEnum::Plaster;
  static void Describe(engine::TypeInfo<MaterialType>& t);
};

class FPSParticleSystemScaler : public engine::Behaviour {
 public:
  float particlesScale = 1;
  float oldScale = 0;
  void Start() override { oldScale = particlesScale; }
  static void Describe(engine::TypeInfo<FPSParticleSystemScaler>& t);
};
