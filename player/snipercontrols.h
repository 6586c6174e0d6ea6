#pragma once
// Two small companions of the sniper rig: the zoom slider that drives the rig's scope, and the
// smoothed look camera of the rig.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/selectables.h"

class SniperControls : public engine::Behaviour {
 public:
  static inline engine::Ref<SniperControls> instance;  // set on the first frame
  engine::Ref<engine::Slider> zoomSlider;

  // Slider binding: 0 leaves the scope (aim input off); otherwise aim and zoom to the whole value.
  void ZoomSlide();
  void ZoomToValue(int value);

  void Start() override;
  static void Describe(engine::TypeInfo<SniperControls>& t);
};

class PlayerCameraController : public engine::Behaviour {
 public:
  static inline engine::Ref<PlayerCameraController> instance;  // set at creation

  engine::Ref<engine::Transform> m_playerTransform;
  engine::Vector2 m_sensitivity{0.3f, 0.3f};
  engine::Vector2 m_smooth{0.03f, 0.03f};
  engine::Vector2 yLimits{-80, 80};  // carried, not applied
  engine::Vector2 xLimits{-80, 80};  // carried, not applied
  float m_refX = 0, m_refY = 0;
  float m_smoothedX = 0, m_smoothedY = 0;
  engine::Vector2 m_inputs{0, 0};
  engine::Quaternion m_cameraInitialRot{1, 0, 0, 0};
  engine::Quaternion m_playerInitialRot{1, 0, 0, 0};
  engine::Ref<engine::Transform> m_thisTransform;
  engine::Vector2 m_input{0, 0};

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  static void Describe(engine::TypeInfo<PlayerCameraController>& t);
};
