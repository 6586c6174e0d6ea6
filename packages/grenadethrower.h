#pragma once
// The grenade hand ("throwstuff") and the thrown grenade. The hand takes one grenade from the
// weapon carrier, plays its throw clip ("throwAnim", whose length the weapons wait for) and lets go
// of a physics grenade part-way through it; the grenade goes off after its fuse through its blast
// template (explosionForce).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

class GrenadeThrower : public engine::Behaviour {
 public:
  std::shared_ptr<engine::Prefab> grenade;    // carries Grenade and a rigidbody
  engine::Ref<engine::Transform> throwPoint;  // where it leaves the hand (this object when unset)
  float throwForce = 12;                      // metres per second along the hand's forward
  float throwLift = 3;                        // metres per second upwards
  float releaseDelay = 0.3f;                  // seconds into the throw clip
  int thrown = 0;

  void throwstuff();
  static void Describe(engine::TypeInfo<GrenadeThrower>& t);

 private:
  engine::Routine release();
};

class Grenade : public engine::Behaviour {
 public:
  float fuseTime = 2;
  std::shared_ptr<engine::Prefab> explosion;  // carries explosionForce

  void Start() override;
  void Explode();
  static void Describe(engine::TypeInfo<Grenade>& t);

 private:
  bool exploded_ = false;
};
