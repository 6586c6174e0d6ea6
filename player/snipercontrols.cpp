/*
 * Connects a zoom slider to the sniper rig and turns look input into smoothed rotation.
 * SniperControls passes slider values on to SniperWeaponAim and SniperScope, while
 * PlayerCameraController adds up input in LateUpdate, turning the player sideways and the camera
 * up and down. Both publish themselves through a static instance, and the rig's singletons are
 * tested before use, so a scene without them still works.
 */
#include "player/snipercontrols.h"

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/util/mathf.h"
#include "packages/sniper/ballistics.h"
#include "packages/sniper/sniperrig.h"

void SniperControls::Start() { instance = this; }

void SniperControls::ZoomSlide() {
  if (!zoomSlider) return;
  float v = zoomSlider->value();
  SniperWeaponAim* aim = SniperWeaponAim::Instance();
  if (v == 0) {
    if (aim) aim->SetAim(false);
    return;
  }
  // Aiming is switched on before the zoom is set. The cast drops the fraction, so 3.7 zooms to 3.
  if (aim) aim->SetAim(true);
  if (SniperScope* scope = SniperScope::Instance()) scope->ZoomTo(int(v));
}

// Ignored while the slider stands at 0, the unaimed position. The slider itself is not moved.
void SniperControls::ZoomToValue(int value) {
  if (zoomSlider && zoomSlider->value() != 0)
    if (SniperScope* scope = SniperScope::Instance()) scope->ZoomTo(value);
}

void SniperControls::Describe(engine::TypeInfo<SniperControls>& t) {
  t.inherit<engine::Behaviour>()
      .field("zoomSlider", &SniperControls::zoomSlider)
      .method("ZoomSlide", &SniperControls::ZoomSlide)
      .method("ZoomToValue", &SniperControls::ZoomToValue);
}

void PlayerCameraController::Awake() {
  instance = this;
  m_thisTransform = &transform();
}

void PlayerCameraController::Start() {
  // LateUpdate builds its rotations on these starting poses, so they must be taken before it first
  // runs.
  m_cameraInitialRot = transform().localRotation();
  if (m_playerTransform) m_playerInitialRot = m_playerTransform->localRotation();
}

void PlayerCameraController::LateUpdate() {
  m_input = engine::Vector2(engine::TouchInput::GetAxis("Mouse X"), engine::TouchInput::GetAxis("Mouse Y"));
  if (SniperBallistics* b = SniperBallistics::Instance()) {
    // During bullet time the view holds still.
    if (!b->isBulletTimeRunning) {
      float m = 1;
      if (SniperScope* s = SniperScope::Instance()) m = s->SensitivityMultiplier();
      // Adds to a running total: an input of 10 with sensitivity 0.3 and multiplier 0.5 adds 1.5.
      // The vertical part is subtracted, so upward input lowers the angle.
      m_inputs.x += m * m_input.x * m_sensitivity.x;
      m_inputs.y -= m * m_input.y * m_sensitivity.y;
    }
  } else {
    m_inputs.x += m_input.x * m_sensitivity.x;
    m_inputs.y -= m_input.y * m_sensitivity.y;
  }
  float dt = engine::Time::deltaTime;
  // m_refX and m_refY carry the smoothing speed from frame to frame and must not be reset in
  // between. This also runs during bullet time, when the view settles on the last total.
  m_smoothedX = engine::Mathf::SmoothDamp(m_smoothedX, m_inputs.x, m_refX, m_smooth.x, dt);
  m_smoothedY = engine::Mathf::SmoothDamp(m_smoothedY, m_inputs.y, m_refY, m_smooth.y, dt);
  if (m_playerTransform)
    m_playerTransform->setLocalRotation(m_playerInitialRot * engine::AngleAxis(m_smoothedX, engine::vec3::up));
  // Applies the whole angle to the starting pose instead of adding to the current one, so rounding
  // errors do not build up.
  transform().setLocalRotation(m_cameraInitialRot * engine::AngleAxis(m_smoothedY, engine::vec3::right));
}

void PlayerCameraController::Describe(engine::TypeInfo<PlayerCameraController>& t) {
  t.inherit<engine::Behaviour>()
      .field("m_playerTransform", &PlayerCameraController::m_playerTransform)
      .field("m_sensitivity", &PlayerCameraController::m_sensitivity)
      .field("m_smooth", &PlayerCameraController::m_smooth)
      .field("yLimits", &PlayerCameraController::yLimits)
      .field("xLimits", &PlayerCameraController::xLimits)
      .field("m_refX", &PlayerCameraController::m_refX)
      .field("m_refY", &PlayerCameraController::m_refY)
      .field("m_smoothedX", &PlayerCameraController::m_smoothedX)
      .field("m_smoothedY", &PlayerCameraController::m_smoothedY)
      .field("m_inputs", &PlayerCameraController::m_inputs)
      .field("m_cameraInitialRot", &PlayerCameraController::m_cameraInitialRot)
      .field("m_playerInitialRot", &PlayerCameraController::m_playerInitialRot)
      .field("m_thisTransform", &PlayerCameraController::m_thisTransform)
      .field("m_input", &PlayerCameraController::m_input);
}

LS_COMPONENT(SniperControls);
LS_COMPONENT(PlayerCameraController);
