/*
 * Drives the sniper's view, steps and scope from touch axes. The look component keeps a clamped
 * goal (rotationX, rotationY) and a smoothed copy that chases it, and apply() alone writes the
 * result to the transforms. Each Update scales its input by the scope's multiplier, and input is
 * ignored while bullet time runs. The scope's camera and overlay follow in LateUpdate, so a zoom
 * or aim change made during the frame's updates shows in that same frame.
 */
#include "packages/sniper/sniperrig.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/util/debug.h"
#include "engine/util/mathf.h"
#include "packages/sniper/ballistics.h"

using engine::Mathf;
using engine::Vector3;

// ---- SniperMouseLook --------------------------------------------------------------------------

void SniperMouseLook::Awake() {
  if (!body) body = &transform();
  if (!cameraTransform)
    if (auto* cam = GetComponentInChildren<engine::Camera>(true)) cameraTransform = &cam->transform();
}

void SniperMouseLook::SetLimits(engine::Vector2 x, engine::Vector2 y) {
  xLimits = x;
  yLimits = y;
  // Going through SetRotation pulls the current angles inside the new limits at once: a yaw of 90
  // under new limits of -45 to 45 becomes 45, and the view jumps there without a sweep.
  SetRotation(rotationX, rotationY);
}

void SniperMouseLook::clampTo(float x, float y) {
  // The limits may be given in either order; (60, -60) clamps the same as (-60, 60).
  rotationX = Mathf::Clamp(x, std::min(xLimits.x, xLimits.y), std::max(xLimits.x, xLimits.y));
  rotationY = Mathf::Clamp(y, std::min(yLimits.x, yLimits.y), std::max(yLimits.x, yLimits.y));
}

void SniperMouseLook::SetRotation(float x, float y) {
  clampTo(x, y);
  smoothedX_ = rotationX;
  smoothedY_ = rotationY;
  // Old smoothing speeds would carry the view past the new angles, so they are cleared. snapped_
  // makes the next Update skip one smoothing step.
  velX_ = velY_ = 0;
  snapped_ = true;
  apply(smoothedX_, smoothedY_);
}

void SniperMouseLook::LookAtPoint(const Vector3& p) {
  Vector3 from = cameraTransform ? cameraTransform->position() : transform().position();
  Vector3 d = p - from;
  float flat = std::sqrt(d.x * d.x + d.z * d.z);
  // A point exactly at the camera gives no direction, so the view stays as it is.
  if (flat <= 0 && d.y == 0) return;
  float yaw = glm::degrees(std::atan2(d.x, d.z));
  // Keep the yaw on the side of the limits' range (limits may run past 180).
  float mid = 0.5f * (xLimits.x + xLimits.y);
  // With limits 100 to 260, mid is 180. A point at yaw -170 is 10 degrees further on and becomes
  // 190, inside the limits, where -170 itself would clamp to 100.
  yaw = mid + Mathf::DeltaAngle(mid, yaw);
  float pitch = glm::degrees(std::atan2(d.y, flat));
  SetRotation(yaw, pitch);
}

void SniperMouseLook::AimAt(const std::string& path) {
  engine::GameObject* go = engine::FindByPath(engine::World::current(), path);
  if (!go) {
    engine::Debug::LogError("SniperMouseLook: no object at " + path);
    return;
  }
  LookAtPoint(go->transform().position());
}

Vector3 SniperMouseLook::viewForward() const {
  return cameraTransform ? cameraTransform->forward() : transform().forward();
}

void SniperMouseLook::apply(float x, float y) {
  if (body) body->setRotation(engine::AngleAxis(x, engine::vec3::up));
  // The minus makes a positive pitch look up. The kick is added after the clamp, so recoil may
  // pass yLimits and never alters rotationY: pitch 60 with a kick of 3 shows as 63.
  if (cameraTransform) cameraTransform->setLocalRotation(engine::AngleAxis(-(y + kick), engine::vec3::right));
}

void SniperMouseLook::Update() {
  SniperBallistics* b = SniperBallistics::Instance();
  if (!(b && b->isBulletTimeRunning)) {
    float m = 1;
    if (SniperScope* s = SniperScope::Instance()) m = s->SensitivityMultiplier();
    float ix = engine::TouchInput::GetAxis("Mouse X");
    float iy = engine::TouchInput::GetAxis("Mouse Y");
    // At zoom 4 while scoped, an axis value of 0.5 with sensitivity 2 turns 0.5 * 2 * 0.25 = 0.25
    // degrees. Only the goal moves here; the view follows by smoothing.
    if (ix != 0 || iy != 0) clampTo(rotationX + ix * sensitivity * m, rotationY + iy * sensitivity * m);
  }
  float dt = engine::Time::deltaTime;
  // The kick fades at a steady rate, even in bullet time: 3 degrees at 6 per second are gone in
  // half a second.
  kick = Mathf::MoveTowards(kick, 0, recoilReturn * dt);
  if (!snapped_) {
    smoothedX_ = Mathf::SmoothDamp(smoothedX_, rotationX, velX_, smoothTime, dt);
    smoothedY_ = Mathf::SmoothDamp(smoothedY_, rotationY, velY_, smoothTime, dt);
  }
  snapped_ = false;
  apply(smoothedX_, smoothedY_);
}

void SniperMouseLook::Describe(engine::TypeInfo<SniperMouseLook>& t) {
  t.inherit<engine::Behaviour>()
      .field("body", &SniperMouseLook::body)
      .field("cameraTransform", &SniperMouseLook::cameraTransform)
      .field("sensitivity", &SniperMouseLook::sensitivity).range(0, 1000)
      .field("xLimits", &SniperMouseLook::xLimits)
      .field("yLimits", &SniperMouseLook::yLimits)
      .field("rotationX", &SniperMouseLook::rotationX)
      .field("rotationY", &SniperMouseLook::rotationY)
      .field("smoothTime", &SniperMouseLook::smoothTime).range(0, 10)
      .field("recoilReturn", &SniperMouseLook::recoilReturn).range(0, 1000)
      .field("kick", &SniperMouseLook::kick)
      .method("SetRotation", &SniperMouseLook::SetAngles)
      .method("AimAt", &SniperMouseLook::AimAt)
      .method("dorecoil", &SniperMouseLook::dorecoil);
}

// ---- SniperMovement ---------------------------------------------------------------------------

void SniperMovement::Update() {
  float h = engine::TouchInput::GetAxis("Horizontal");
  float v = engine::TouchInput::GetAxis("Vertical");
  if (h == 0 && v == 0) return;
  engine::Transform& me = transform();
  Vector3 f = me.forward();
  // Flattened and made unit length again, so looking up or down does not slow the walk. The length
  // checks below avoid normalizing a zero vector.
  f.y = 0;
  Vector3 r = me.right();
  r.y = 0;
  if (glm::length(f) > 0) f = glm::normalize(f);
  if (glm::length(r) > 0) r = glm::normalize(r);
  Vector3 p = me.position() + (f * v + r * h) * speed * engine::Time::deltaTime;
  if (hasAnchor) {
    Vector3 off = p - anchor;
    off.y = 0;
    float l = glm::length(off);
    // Puts a step beyond the circle back on its edge, keeping the height: 2 units out with a
    // radius of 1.5 ends 1.5 out in the same direction.
    if (l > radius) p = Vector3(anchor.x, p.y, anchor.z) + off / l * radius;
  }
  me.setPosition(p);
}

void SniperMovement::Describe(engine::TypeInfo<SniperMovement>& t) {
  t.inherit<engine::Behaviour>()
      .field("speed", &SniperMovement::speed).range(0, 100)
      .field("radius", &SniperMovement::radius).range(0, 1000)
      .field("anchor", &SniperMovement::anchor)
      .field("hasAnchor", &SniperMovement::hasAnchor)
      .field("sensitivityBar", &SniperMovement::sensitivityBar)
      .field("sensPercentage", &SniperMovement::sensPercentage);
}

// ---- SniperScope ------------------------------------------------------------------------------

void SniperScope::ZoomTo(int level) {
  zoomLevel = Mathf::Clamp(level, 0, maxZoom);
}

void SniperScope::SetScoped(bool on) { scoped = on; }

void SniperScope::LateUpdate() {
  if (overlay) overlay->SetActive(scoped);
  // Written every frame, so a field of view set elsewhere does not last. Levels 0 and 1 both give
  // the base view; level 4 turns 60 into 15.
  if (scopeCamera) scopeCamera->fieldOfView = FieldOfView();
}

void SniperScope::Describe(engine::TypeInfo<SniperScope>& t) {
  t.inherit<engine::Behaviour>()
      .field("scopeCamera", &SniperScope::scopeCamera)
      .field("baseFieldOfView", &SniperScope::baseFieldOfView).range(1, 179)
      .field("maxZoom", &SniperScope::maxZoom).range(1, 100)
      .field("zoomLevel", &SniperScope::zoomLevel)
      .field("scoped", &SniperScope::scoped)
      .field("overlay", &SniperScope::overlay)
      .method("ZoomTo", &SniperScope::ZoomTo)
      .method("SetScoped", &SniperScope::SetScoped);
}

// ---- SniperWeaponAim --------------------------------------------------------------------------

void SniperWeaponAim::SetAim(bool on) {
  aimInput = on;
  if (SniperScope* s = SniperScope::Instance()) s->SetScoped(on);
}

void SniperWeaponAim::Describe(engine::TypeInfo<SniperWeaponAim>& t) {
  t.inherit<engine::Behaviour>().field("aimInput", &SniperWeaponAim::aimInput).method("SetAim", &SniperWeaponAim::SetAim);
}

LS_COMPONENT(SniperMouseLook);
LS_COMPONENT(SniperMovement);
LS_COMPONENT(SniperScope);
LS_COMPONENT(SniperWeaponAim);
