#pragma once
// The sniper player rig of the sniper missions: a mouse/touch look held inside the mission's look
// limits (yaw on the body, pitch on the camera, smoothed), a short walk inside the nest, the scope
// with its zoom levels and sensitivity multiplier, and the rig weapon's aim input.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

// Look with limits. Angles are degrees in world space: rotationX is the yaw (0 looks along +z,
// positive turns right), rotationY the pitch (positive looks up).
class SniperMouseLook : public engine::Behaviour {
 public:
  static inline engine::Ref<SniperMouseLook> instance;
  static SniperMouseLook* Instance() {
    if (!instance) instance = engine::FindObjectOfType<SniperMouseLook>();
    return instance.get();
  }

  engine::Ref<engine::Transform> body;          // turned about the up axis (default: own object)
  engine::Ref<engine::Transform> cameraTransform;  // tilted about its right axis
  float sensitivity = 2;                        // degrees per axis unit (the rifle writes 0.75 when scoped)
  engine::Vector2 xLimits{-180, 180};           // yaw minimum, maximum
  engine::Vector2 yLimits{-60, 60};             // pitch minimum, maximum
  float rotationX = 0;
  float rotationY = 0;
  float smoothTime = 0.04f;
  float recoilReturn = 6;  // degrees per second the kick settles back
  float kick = 0;          // pitch kick still applied

  void SetLimits(engine::Vector2 x, engine::Vector2 y);
  // Current angles (clamped to the limits); the smoothed view jumps there.
  void SetRotation(float x, float y);
  void SetAngles(engine::Vector2 xy) { SetRotation(xy.x, xy.y); }
  // Turns the view at a world point (clamped), as the automation console aims.
  void LookAtPoint(const engine::Vector3& p);
  // The same at an object by scene path ("/Mission1/Target1/mixamorig:Head").
  void AimAt(const std::string& path);
  void dorecoil(float recoil) { kick += recoil; }
  engine::Vector3 viewForward() const;

  void Awake() override;
  void Update() override;
  static void Describe(engine::TypeInfo<SniperMouseLook>& t);

 private:
  void apply(float x, float y);
  void clampTo(float x, float y);
  float smoothedX_ = 0, smoothedY_ = 0, velX_ = 0, velY_ = 0;
  bool snapped_ = false;
};

// Steps about the nest: "Horizontal" / "Vertical" move the rig along its own axes, never further
// than `radius` from the anchor (the nest, set at hand-over).
class SniperMovement : public engine::Behaviour {
 public:
  static inline engine::Ref<SniperMovement> instance;
  static SniperMovement* Instance() {
    if (!instance) instance = engine::FindObjectOfType<SniperMovement>();
    return instance.get();
  }
  float speed = 1.5f;
  float radius = 1.5f;
  engine::Vector3 anchor{0, 0, 0};
  bool hasAnchor = false;
  // The rig's look-sensitivity control and its percentage label (optional; the level HUD's settings
  // reset puts "TouchSens" back on them).
  engine::Ref<engine::Slider> sensitivityBar;
  engine::Ref<engine::Text> sensPercentage;

  void SetAnchor(const engine::Vector3& p) { anchor = p; hasAnchor = true; }
  void Update() override;
  static void Describe(engine::TypeInfo<SniperMovement>& t);
};

// The rig's scope: zoom level 0 is the plain view; level n divides the camera's field of view by n
// and the look sensitivity by the same factor.
class SniperScope : public engine::Behaviour {
 public:
  static inline engine::Ref<SniperScope> instance;
  static SniperScope* Instance() {
    if (!instance) instance = engine::FindObjectOfType<SniperScope>();
    return instance.get();
  }
  engine::Ref<engine::Camera> scopeCamera;
  float baseFieldOfView = 60;
  int maxZoom = 12;
  int zoomLevel = 0;
  bool scoped = false;
  engine::Ref<engine::GameObject> overlay;  // shown while scoped

  void ZoomTo(int level);
  void SetScoped(bool on);
  float SensitivityMultiplier() const { return scoped && zoomLevel > 1 ? 1.f / float(zoomLevel) : 1.f; }
  float FieldOfView() const { return scoped && zoomLevel > 1 ? baseFieldOfView / float(zoomLevel) : baseFieldOfView; }

  void LateUpdate() override;
  static void Describe(engine::TypeInfo<SniperScope>& t);
};

// The rig weapon's aim input: on brings the scope up at its zoom level, off puts it down.
class SniperWeaponAim : public engine::Behaviour {
 public:
  static inline engine::Ref<SniperWeaponAim> instance;
  static SniperWeaponAim* Instance() {
    if (!instance) instance = engine::FindObjectOfType<SniperWeaponAim>();
    return instance.get();
  }
  bool aimInput = false;
  void SetAim(bool on);
  static void Describe(engine::TypeInfo<SniperWeaponAim>& t);
};
