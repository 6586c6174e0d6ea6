#pragma once
// What the renderer draws: mesh renderers with materials, lights, line renderers (tracers), and the
// scene-wide render settings (sky material, fog, ambient light).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/mesh.h"
#include "engine/render/material.h"

namespace engine {

// Base of everything drawn with a material. `sharedMaterial` is the asset (or inline material) the
// scene gave; `material()` makes and returns this renderer's own copy on first use, so changes to it
// touch this renderer only, while changes through `sharedMaterial` touch every holder.
class RendererComponent : public Component {
 public:
  std::shared_ptr<Material> sharedMaterial;
  bool castShadows = true;  // an opaque mesh renderer is drawn into the sun's shadow map

  Material* material();
  void setMaterial(std::shared_ptr<Material> m);  // becomes this renderer's own material
  // The material the renderer draws with (its own copy when one was made).
  Material* drawMaterial() const;
  bool isVisible() const { return isActiveAndEnabled(); }

  static void Describe(TypeInfo<RendererComponent>& t);

 private:
  std::shared_ptr<Material> instance_;
  Material* instanceOf_ = nullptr;  // the shared material the copy was made from
};

class MeshRenderer : public RendererComponent {
 public:
  // Primitive name ("cube", "sphere", "capsule", "cylinder", "plane", "quad") or "asset:models/x.gltf".
  std::string mesh = "cube";

  // The resolved mesh, loaded on first use. A model that cannot be loaded logs one error naming it
  // and gives a placeholder cube drawn in the placeholder checkerboard (Mesh::placeholder).
  std::shared_ptr<const Mesh> sharedMesh();
  void setSharedMesh(std::shared_ptr<const Mesh> m);

  // World-space bounds of the mesh (for culling and picking).
  void worldBounds(Vector3& mn, Vector3& mx);

  // What the renderer needs every frame, kept between frames: the world matrix, its normal matrix
  // and the world bounds. Recomputed only when the local pose of this object or of a parent, the
  // parent chain or the mesh has changed since the last call (null mesh: nothing to draw).
  struct DrawCache {
    const Mesh* mesh = nullptr;
    Vector3 center{0};  // of the bounds, with the radius of the sphere around them: culling reads these
    float radius = 0;
    Vector3 mn{0}, mx{0};
    glm::mat4 model{1};
    glm::mat3 normal{1};
  };
  const DrawCache& drawCache();
  // How many times the cache above was recomputed (tests and benchmarks).
  long long drawCacheUpdates() const { return cacheUpdates_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<MeshRenderer>& t);

 private:
  friend class Renderer;
  int rendererSlot_ = -1;  // place in the renderer's list while enabled, -1 when not in it
  struct PoseSnap {
    const Transform* t;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  bool poseChanged() const;
  std::shared_ptr<const Mesh> resolved_;
  std::string resolvedFrom_;
  // The local poses the cache was made from: this transform's kept here (read every frame for every
  // renderer, so no second allocation to reach), then each parent up to the root.
  bool cacheValid_ = false;
  PoseSnap own_{};
  DrawCache cache_;
  std::vector<PoseSnap> parents_;
  long long cacheUpdates_ = 0;
};

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1, 0.956f, 0.839f, 1};
  float intensity = 1;
  float range = 10;  // point lights

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<Light>& t);
};

// A strip of camera-facing quads through its points: tracers, laser lines.
class LineRenderer : public RendererComponent {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};

  int positionCount() const { return int(positions.size()); }
  void setPositionCount(int n) { positions.resize(size_t(std::max(0, n))); }
  void SetPosition(int i, const Vector3& p);
  Vector3 GetPosition(int i) const;
  void SetPositions(const std::vector<Vector3>& ps) { positions = ps; }
  void SetWidth(float start, float end) { startWidth = start, endWidth = end; }
  void SetColors(const Color& start, const Color& end) { startColor = start, endColor = end; }
  // The points in world space.
  std::vector<Vector3> worldPositions() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<LineRenderer>& t);
};

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// Scene-wide settings read by the renderer every frame.
struct RenderSettings {
  // The sky: shader "Skybox"; floats "_Rotation" (degrees about the vertical), "_Exposure"; colours
  // "_Tint", "_SkyColor", "_HorizonColor", "_GroundColor"; floats "_CloudAmount" (0.6), "_SunIntensity"
  // (1); an optional equirectangular panorama texture instead of the gradient.
  static inline std::shared_ptr<Material> skybox;
  static inline bool fog = false;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
  static inline FogMode fogMode = FogMode::ExponentialSquared;
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0;
  static inline float fogEndDistance = 300;
  static inline Color ambientLight{0.212f, 0.227f, 0.259f, 1};
  static inline float ambientIntensity = 1;

  static void Reset();  // defaults (tests, scene loads without settings)
};

// Placed in a scene file to set RenderSettings when the scene starts (the scene's lighting values).
class SceneRenderSettings : public Component {
 public:
  std::shared_ptr<Material> skybox;
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color ambientLight{0.212f, 0.227f, 0.259f, 1};
  float ambientIntensity = 1;

  void Awake() override { Apply(); }
  void Apply() const;
  static void Describe(TypeInfo<SceneRenderSettings>& t);
};

}  // namespace engine
