#pragma once
// The melee hand ("melee"): plays its strike clip and lands the ray fire's punch ray part-way
// through it. The firearms show it and wait for its clip while the weapon is lowered.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "packages/raycastfire.h"

class MeleeHand : public engine::Behaviour {
 public:
  engine::Ref<raycastfire> rayfirer;
  float hitDelay = 0.25f;  // seconds into the strike clip
  int strikes = 0;

  void melee();
  static void Describe(engine::TypeInfo<MeleeHand>& t);

 private:
  engine::Routine strike();
};
