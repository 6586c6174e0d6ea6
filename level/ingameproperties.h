#pragma once
// Interface only: the behaviour lands with its own work (the in-level HUD and its end-of-level figures).
// Holds just what the level controller calls today.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class InGameProperties : public engine::Behaviour {
 public:
  static inline engine::Ref<InGameProperties> localInstance;

  // Looks the HUD up on every call and caches it.
  static InGameProperties* Instance() {
    localInstance = engine::FindObjectOfType<InGameProperties>();
    return localInstance.get();
  }

  void GameStats() {}
};
