#pragma once
// A weapon lying in the level: a trigger holding a carrier slot. The player walking in switches to
// that slot (not while a reload is running) and the pickup goes away.
#include "engine/core/component.h"

class WeaponPickup : public engine::Behaviour {
 public:
  int slot = 0;
  bool taken = false;

  void OnTriggerEnter(engine::Collider& other) override;
  static void Describe(engine::TypeInfo<WeaponPickup>& t);
};
