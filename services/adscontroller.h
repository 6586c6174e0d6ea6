#pragma once
// Interface only: the behaviour lands with its own work (the persistent ad controller of the boot scene).
// Holds just what the level flow and the boot loader call today.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class AdsController : public engine::Behaviour {
 public:
  static inline engine::Ref<AdsController> _instance;

  // True while a level scene runs: picks the in-level reward branch of the video dispatch.
  bool gameplay = false;

  // Returns the cached controller; when it is empty, finds one in the scene and keeps it across loads.
  static AdsController* Instance() {
    if (!_instance) {
      _instance = engine::FindObjectOfType<AdsController>();
      if (_instance) engine::DontDestroyOnLoad(&_instance->gameObject());
    }
    return _instance.get();
  }

  void ShowInterstitial() {}
  void ShowRewarded() {}
  void ShowBanner() {}
  void HideBanner() {}
  void ShowLargeBanner() {}
  void HideLargeBanner() {}
};
