#pragma once
// Small scene props of the level and menu scenes: a pickup that removes itself, a relay firing its
// event lists when its object is switched on or off, a slowly turning sky, and the low-memory check
// that leaves only rewarded videos.
#include "engine/core/component.h"
#include "engine/ui/events.h"

// A parameterless event list, wired in the scene file like a button's onClick.
using MyEvent = engine::EventList;

class PickupObject : public engine::Behaviour {
 public:
  float destroyTime = 4;  // seconds of game time until the object removes itself

  void Start() override;
  static void Describe(engine::TypeInfo<PickupObject>& t);
};

class OnEnableEvent : public engine::Behaviour {
 public:
  MyEvent OnEvent;
  MyEvent OnEventEnd;

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(engine::TypeInfo<OnEnableEvent>& t);
};

class RotateSkybox : public engine::Behaviour {
 public:
  void Update() override;
  static void Describe(engine::TypeInfo<RotateSkybox>& t);
};

class MobileSpec : public engine::Behaviour {
 public:
  static constexpr int kLowMemoryMB = 512;
  void Start() override;
  static void Describe(engine::TypeInfo<MobileSpec>& t);
};
