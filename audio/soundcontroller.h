#pragma once
// Interface only: the behaviour lands with its own work (the per-scene sound hub and its pool).
// Holds just what the level flow calls today.
#include "audio/audiotype.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class SoundController : public engine::Behaviour {
 public:
  static inline engine::Ref<SoundController> _instance;

  // Finds the scene's controller only while the cache is empty (or its object is gone).
  static SoundController* Instance() {
    if (!_instance) _instance = engine::FindObjectOfType<SoundController>();
    return _instance.get();
  }

  void playFromPool(AudioType audioType) {}
};
