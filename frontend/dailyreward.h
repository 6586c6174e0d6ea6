#pragma once
// Interface only: the behaviour lands with its own work (the seven-day reward calendar of the menu).
// Holds just what the menu calls today.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class DailyReward : public engine::Behaviour {
 public:
  static inline engine::Ref<DailyReward> localInstance;

  bool isRewardReady = false;  // a day's reward can be claimed now

  static DailyReward* Instance() {
    if (!localInstance) localInstance = engine::FindObjectOfType<DailyReward>();
    return localInstance.get();
  }
};
