/*
 * Holds the working state of the drawable components and the lights, and registers them with the
 * world's Renderer while they are enabled. For a mesh, sharedMesh turns the mesh field into loaded
 * geometry, drawCache joins that with the object's pose into matrices and bounds, and worldBounds
 * reads the result. Materials follow a copy-on-demand scheme: material() makes a private copy, and
 * drawMaterial() picks that copy or the shared one. Fog, ambient light and skybox live in static
 * RenderSettings, which Reset fills with defaults and SceneRenderSettings::Apply overwrites from a
 * component.
 */
#include "engine/render/components.h"

#include "engine/core/world.h"
#include "engine/render/gltf.h"
#include "engine/render/renderer.h"
#include "engine/util/debug.h"

namespace engine {

// ---- RendererComponent ----
Material* RendererComponent::material() {
  // The copy counts only while sharedMaterial is still the one it was made from. Assigning another
  // shared material therefore drops the edits, and the next call copies the new one.
  if (instance_ && instanceOf_ == sharedMaterial.get()) return instance_.get();
  // A private copy, like Unity's Renderer.material: edits stay on this renderer.
  instance_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
  instanceOf_ = sharedMaterial.get();
  return instance_.get();
}

void RendererComponent::setMaterial(std::shared_ptr<Material> m) {
  instance_ = std::move(m);
  // Ties the override to the current sharedMaterial, so assign that field before calling this;
  // changing it afterwards makes drawMaterial ignore the override. Passing null removes the
  // override and drawing goes back to the shared material.
  instanceOf_ = sharedMaterial.get();
}

Material* RendererComponent::drawMaterial() const {
  // Reading must not create a copy, or drawing alone would split every renderer from its shared
  // material. The result is null when neither material is set.
  if (instance_ && instanceOf_ == sharedMaterial.get()) return instance_.get();
  return sharedMaterial.get();
}

void RendererComponent::Describe(TypeInfo<RendererComponent>& t) {
  t.inherit<Component>()
      .field("material", &RendererComponent::sharedMaterial)
      .field("castShadows", &RendererComponent::castShadows);
}

// ---- MeshRenderer ----
namespace {
// What stands in for a model that cannot be loaded: a unit cube in the placeholder checkerboard.
std::shared_ptr<const Mesh> PlaceholderMesh() {
  static const std::shared_ptr<const Mesh> m = [] {
    // Copied before it is marked, so the ordinary cube primitive does not become a placeholder
    // too. The static keeps one copy for all renderers that fail to load.
    auto c = std::make_shared<Mesh>(*Mesh::Primitive("cube"));
    c->name = "placeholder";
    c->placeholder = true;
    return std::shared_ptr<const Mesh>(std::move(c));
  }();
  return m;
}
}  // namespace

std::shared_ptr<const Mesh> MeshRenderer::sharedMesh() {
  if (resolved_ && resolvedFrom_ == mesh) return resolved_;
  // Recorded before loading, so a failure is remembered as well: the placeholder stays and the
  // error is logged once, until the mesh field changes.
  resolvedFrom_ = mesh;
  cacheValid_ = false;
  try {
    resolved_ = LoadMesh(mesh);
  } catch (const std::exception& e) {
    // Shown, not hidden: the checkerboard cube marks the spot, the log names the file.
    resolved_ = PlaceholderMesh();
    Debug::LogError("MeshRenderer on " + gameObject().name + ": " + e.what() + "; drawing a placeholder");
    auto m = std::make_shared<Material>("Unlit");
    m->name = "placeholder";
    m->mainTexture = Texture::Placeholder();
    setMaterial(std::move(m));
  }
  return resolved_;
}

void MeshRenderer::setSharedMesh(std::shared_ptr<const Mesh> m) {
  resolved_ = std::move(m);
  // Noting the current mesh field lets the assigned mesh win until that field changes. A null mesh
  // is not kept: the next lookup loads from the field again.
  resolvedFrom_ = mesh;
  cacheValid_ = false;
}

void MeshRenderer::worldBounds(Vector3& mn, Vector3& mx) {
  const DrawCache& c = drawCache();
  if (!c.mesh) {
    mn = mx = transform().position();
    return;
  }
  mn = c.mn;
  mx = c.mx;
}

namespace {
bool Differs(const Transform* t, const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  return position != t->localPosition() || rotation != t->localRotation() || scale != t->localScale();
}
}  // namespace

// Compares the recorded local poses of the object and its ancestors with the present ones, because
// moving a parent moves the object without touching its own local values. Comparison is exact, so
// the smallest change counts.
bool MeshRenderer::poseChanged() const {
  const Transform* t = &transform();
  if (own_.t != t || Differs(t, own_.position, own_.rotation, own_.scale)) return true;
  size_t i = 0;
  for (t = t->parent(); t; t = t->parent(), ++i) {
    if (i >= parents_.size()) return true;
    const PoseSnap& s = parents_[i];
    if (s.t != t || Differs(t, s.position, s.rotation, s.scale)) return true;
  }
  // Catches a shortened chain: with two parents recorded and one left, the loop ends at i = 1
  // without finding a difference.
  return i != parents_.size();
}

const MeshRenderer::DrawCache& MeshRenderer::drawCache() {
  const Mesh* m = nullptr;
  if (resolved_ && resolvedFrom_ == mesh) m = resolved_.get();
  else if (auto sm = sharedMesh()) m = sm.get();
  if (m && m->positions.empty()) m = nullptr;
  // cacheValid_ is needed besides the pointer test: it is cleared whenever the mesh is resolved or
  // set again, and a new mesh could sit at the address of the old one.
  if (cacheValid_ && m == cache_.mesh && !poseChanged()) return cache_;
  ++cacheUpdates_;
  cacheValid_ = true;
  const Transform* self = &transform();
  own_ = {self, self->localPosition(), self->localRotation(), self->localScale()};
  parents_.clear();
  for (const Transform* t = self->parent(); t; t = t->parent())
    parents_.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
  cache_.mesh = m;
  cache_.model = transform().localToWorldMatrix();
  // The inverse transpose keeps normals perpendicular to surfaces under uneven scale: stretching x
  // by 2 multiplies a normal's x by 0.5.
  cache_.normal = glm::mat3(glm::transpose(glm::inverse(glm::mat3(cache_.model))));
  if (!m) {
    // With nothing to draw, the bounds shrink to the object's origin.
    cache_.mn = cache_.mx = cache_.center = Vector3(cache_.model[3]);
    cache_.radius = 0;
    return cache_;
  }
  Vector3 lo = m->boundsMin(), hi = m->boundsMax();
  Vector3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks low or high on one axis: i = 5 (binary 101) is hi.x, lo.y, hi.z. All
    // eight corners are needed since rotation can make any of them the outermost; a unit cube
    // turned 45 degrees about y becomes about 1.414 wide.
    Vector3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    Vector3 p = Vector3(cache_.model * glm::vec4(c, 1));
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  cache_.mn = mn;
  cache_.mx = mx;
  cache_.center = (mn + mx) * 0.5f;
  // Half the diagonal, so the sphere around center encloses the whole box: about 0.866 for a unit
  // box.
  cache_.radius = glm::length(mx - mn) * 0.5f;
  return cache_;
}

void MeshRenderer::OnEnable() { gameObject().world().service<Renderer>().add(this); }
void MeshRenderer::OnDisable() {
  if (auto* r = gameObject().world().findService<Renderer>()) r->remove(this);
}
void MeshRenderer::OnDestroy() { OnDisable(); }

void MeshRenderer::Describe(TypeInfo<MeshRenderer>& t) {
  t.inherit<RendererComponent>().field("mesh", &MeshRenderer::mesh);
}

// ---- Light ----
void Light::OnEnable() { gameObject().world().service<Renderer>().add(this); }
void Light::OnDisable() {
  if (auto* r = gameObject().world().findService<Renderer>()) r->remove(this);
}
void Light::OnDestroy() { OnDisable(); }

void Light::Describe(TypeInfo<Light>& t) {
  RegisterEnum<LightType>({{"Spot", LightType::Spot}, {"Directional", LightType::Directional}, {"Point", LightType::Point}});
  t.inherit<Component>()
      .field("type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity).range(0, 1000)
      .field("range", &Light::range).above(0, 1e5);
}

// ---- LineRenderer ----
void LineRenderer::SetPosition(int i, const Vector3& p) {
  if (i < 0) return;
  // Writing past the end grows the list: index 3 on an empty line leaves four positions, the first
  // three being default points.
  if (size_t(i) >= positions.size()) positions.resize(size_t(i) + 1);
  positions[size_t(i)] = p;
}

Vector3 LineRenderer::GetPosition(int i) const {
  // An index out of range reads as the origin, which a caller cannot tell from a real point there.
  return i >= 0 && size_t(i) < positions.size() ? positions[size_t(i)] : Vector3(0);
}

std::vector<Vector3> LineRenderer::worldPositions() const {
  if (useWorldSpace) return positions;
  std::vector<Vector3> out;
  out.reserve(positions.size());
  glm::mat4 m = transform().localToWorldMatrix();
  // w = 1 applies the object's translation as well as its rotation and scale.
  for (const Vector3& p : positions) out.push_back(Vector3(m * glm::vec4(p, 1)));
  return out;
}

void LineRenderer::OnEnable() { gameObject().world().service<Renderer>().add(this); }
void LineRenderer::OnDisable() {
  if (auto* r = gameObject().world().findService<Renderer>()) r->remove(this);
}
void LineRenderer::OnDestroy() { OnDisable(); }

void LineRenderer::Describe(TypeInfo<LineRenderer>& t) {
  t.inherit<RendererComponent>()
      .field("positions", &LineRenderer::positions)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("startWidth", &LineRenderer::startWidth).range(0, 1000)
      .field("endWidth", &LineRenderer::endWidth).range(0, 1000)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor);
}

// ---- RenderSettings ----
void RenderSettings::Reset() {
  // These values are static and outlast any scene, so a setting stays in force until Reset or
  // Apply writes it again.
  skybox.reset();
  fog = false;
  fogColor = {0.5f, 0.5f, 0.5f, 1};
  fogMode = FogMode::ExponentialSquared;
  fogDensity = 0.01f;
  fogStartDistance = 0;
  fogEndDistance = 300;
  ambientLight = {0.212f, 0.227f, 0.259f, 1};
  ambientIntensity = 1;
}

void SceneRenderSettings::Apply() const {
  // Covers the same nine settings as Reset, so none of the earlier values remain. It is a one-time
  // copy: later edits to the component's fields show only after another Apply, and with several
  // components the last call wins.
  RenderSettings::skybox = skybox;
  RenderSettings::fog = fog;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::ambientIntensity = ambientIntensity;
}

void SceneRenderSettings::Describe(TypeInfo<SceneRenderSettings>& t) {
  RegisterEnum<FogMode>({{"Linear", FogMode::Linear},
                         {"Exponential", FogMode::Exponential},
                         {"ExponentialSquared", FogMode::ExponentialSquared}});
  t.inherit<Component>()
      .field("skybox", &SceneRenderSettings::skybox)
      .field("fog", &SceneRenderSettings::fog)
      .field("fogColor", &SceneRenderSettings::fogColor)
      .field("fogMode", &SceneRenderSettings::fogMode)
      .field("fogDensity", &SceneRenderSettings::fogDensity).range(0, 10)
      .field("fogStartDistance", &SceneRenderSettings::fogStartDistance).range(0, 1e6)
      .field("fogEndDistance", &SceneRenderSettings::fogEndDistance).range(0, 1e6)
      .field("ambientLight", &SceneRenderSettings::ambientLight)
      .field("ambientIntensity", &SceneRenderSettings::ambientIntensity).range(0, 100)
      // The live values, for the console: `get @SceneRenderSettings SceneRenderSettings sky`.
      .staticField("sky", &RenderSettings::skybox);
}

}  // namespace engine

using namespace engine;
LS_COMPONENT(RendererComponent);
LS_COMPONENT(MeshRenderer);
LS_COMPONENT(Light);
LS_COMPONENT(LineRenderer);
LS_COMPONENT(SceneRenderSettings);
