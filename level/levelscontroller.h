#pragma once
// Interface only: the behaviour lands with its own work (the campaign roster and objectives).
// Holds just what the level controller reads and calls today.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "level/levelrecords.h"

class LevelsController : public engine::Behaviour {
 public:
  static inline engine::Ref<LevelsController> _localinstance;

  std::vector<Enemy> levelData;  // entry n - 1 is campaign level n

  // Looks the roster up only while the cache is empty or its object was destroyed.
  static LevelsController* Instance() {
    if (!_localinstance) _localinstance = engine::FindObjectOfType<LevelsController>();
    return _localinstance.get();
  }

  void EnemiesIndicatorEnable() {}
  void EnemiesIndicatorDisable() {}
};
