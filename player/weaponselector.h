#pragma once
// Interface only: the behaviour lands with its own work (the player's weapon carrier).
// Holds just what the level controller writes today.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class weaponselector : public engine::Behaviour {
 public:
  static inline engine::Ref<weaponselector> LocalInstance;

  int grenade = 0;  // grenades carried

  // Looks the carrier up on every call and caches it.
  static weaponselector* Instance() {
    LocalInstance = engine::FindObjectOfType<weaponselector>();
    return LocalInstance.get();
  }
};
