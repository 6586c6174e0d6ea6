#pragma once
// Interface only: the behaviour lands with its own work (the sniper mission controller).
// Holds just what the level controller calls today.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class LevelsControllerSniper : public engine::Behaviour {
 public:
  static inline engine::Ref<LevelsControllerSniper> _localinstance;

  // Looks the controller up only while the cache is empty or its object was destroyed.
  static LevelsControllerSniper* Instance() {
    if (!_localinstance) _localinstance = engine::FindObjectOfType<LevelsControllerSniper>();
    return _localinstance.get();
  }

  void SniperLevelCash() {}
};
