#pragma once
// Explosive props (barrels): hit points taken through the "Damage" message (shots, blasts), and at
// zero a blast template spawned where the prop stood, then the prop is removed. Barrels sit on layer
// 14 so that blasts reach them; they are not tagged "HitBox", so auto-shoot leaves them alone.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/scene.h"

class ExplosiveProp : public engine::Behaviour {
 public:
  float health = 100;
  std::shared_ptr<engine::Prefab> explosion;  // carries explosionForce
  engine::Vector3 explosionOffset{0, 0.5f, 0};
  bool exploded = false;

  void Damage(float amount);
  void Explode();

  static void Describe(engine::TypeInfo<ExplosiveProp>& t);
};
