#pragma once
// Small pieces of the level HUD's canvas: a group that is shown while any of its panels is, and the
// crosshair's spread following the crosshair animator's "ZoomIn" / "ZoomOut" states.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas.h"

// The play widgets live on their own canvas (the HUD controller must stay findable while the
// panels switch); they show exactly while one of `panels` (the level controller's HUD panel) does.
class HudFollowsPanel : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> panels;
  engine::Ref<engine::GameObject> group;

  void Start() override { LateUpdate(); }
  void LateUpdate() override;
  static void Describe(engine::TypeInfo<HudFollowsPanel>& t);
};

// Moves the four crosshair arms `arms` (up, down, left, right) to `zoomIn` or `zoomOut` canvas
// pixels from the centre, easing there, by the animator's current state.
class CrosshairSpread : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
  std::vector<engine::Ref<engine::RectTransform>> arms;
  float zoomIn = 14;
  float zoomOut = 30;
  float speed = 10;  // per second
  float current = 22;

  void LateUpdate() override;
  static void Describe(engine::TypeInfo<CrosshairSpread>& t);
};
