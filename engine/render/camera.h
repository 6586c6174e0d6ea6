#pragma once
// Cameras: perspective (or orthographic) views drawn in depth order, each clearing as it says and
// drawing the layers of its culling mask. Screen points are pixels from the bottom-left corner, z the
// distance in front of the camera; viewport points run 0..1.
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"  // Ray, shared with the physics queries

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;  // lower draws first
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.192f, 0.302f, 0.475f, 0};
  int cullingMask = -1;  // bit per layer
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  Vector4 rect{0, 0, 1, 1};    // normalised viewport: x, y, width, height

  // The enabled camera tagged "MainCamera" (the first one found), or null.
  static Camera* main();
  // Enabled cameras on active objects, in drawing order (depth, then creation).
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  // Also usable with an explicit target size (the renderer passes the drawable size).
  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix(float aspect) const;
  glm::mat4 projectionMatrix() const { return projectionMatrix(aspect()); }

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0)); }
  Ray ViewportPointToRay(const Vector3& viewport) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<Camera>& t);
};

}  // namespace engine
