#pragma once
// Interface only: the behaviour lands with its own work (touch look and yaw).
// Holds just what the level controller writes today.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class playerrotate : public engine::Behaviour {
 public:
  static inline engine::Ref<playerrotate> LocalInstance;

  float rotationX = 0;  // yaw, degrees

  // Looks the component up on every call and caches it.
  static playerrotate* Instance() {
    LocalInstance = engine::FindObjectOfType<playerrotate>();
    return LocalInstance.get();
  }
};
