#pragma once
// Interface only: the behaviour lands with its own work (the team deathmatch controller).
// Holds just what the level controller calls today.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class TeamDeathManager : public engine::Behaviour {
 public:
  static inline engine::Ref<TeamDeathManager> localinstance;

  // Finds the match controller only while the cache is empty.
  static TeamDeathManager* Instance() {
    if (!localinstance) localinstance = engine::FindObjectOfType<TeamDeathManager>();
    return localinstance.get();
  }

  void EnableIndicator() {}
  void DisbaleIndicator() {}
};
