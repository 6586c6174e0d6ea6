/*
 * Converts points between world, viewport and pixel coordinates, and keeps enabled cameras on the
 * world's Renderer list. Going out, a world point passes through the view matrix, the projection
 * and the divide by w, then the window size and rect turn it into pixels. Coming back, points and
 * rays are rebuilt from the field of view or orthographic size and moved to world space by the
 * inverse view matrix. The static lookups search the Renderer's list, so they find a camera only
 * after OnEnable has added it.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace engine {

Camera* Camera::main() {
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  Renderer* r = w->findService<Renderer>();
  if (!r) return nullptr;
  // The list is walked in the Renderer's order without looking at depth, so with two tagged
  // cameras the drawing order does not decide which is returned.
  for (Camera* c : r->cameras())
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  World* w = World::currentOrNull();
  if (!w) return out;
  Renderer* r = w->findService<Renderer>();
  if (!r) return out;
  for (Camera* c : r->cameras())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // Stable, so cameras of equal depth keep the order of the Renderer's list.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

int Camera::pixelWidth() const {
  int w, h;
  Window::ScreenSize(w, h);
  // Adding 0.5 rounds to the nearest pixel: 801 * 0.5 gives 401. The minimum of 1 keeps
  // ScreenToViewportPoint from dividing by zero when the window or rect is empty.
  return std::max(1, int(float(w) * rect.z + 0.5f));
}

int Camera::pixelHeight() const {
  int w, h;
  Window::ScreenSize(w, h);
  return std::max(1, int(float(h) * rect.w + 0.5f));
}

float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

glm::mat4 Camera::worldToCameraMatrix() const {
  // The camera's frame without scale: a scaled parent must not squash the view.
  const Transform& t = transform();
  glm::mat4 m = glm::mat4_cast(t.rotation());
  m[3] = glm::vec4(t.position(), 1);
  return glm::inverse(m);
}

glm::mat4 Camera::projectionMatrix(float a) const {
  // Far is kept at least 0.001 beyond near, since the projection divides by their difference: near
  // 0.3 with far 0 uses 0.301.
  float n = std::max(1e-4f, nearClipPlane), f = std::max(n + 1e-3f, farClipPlane);
  if (orthographic) {
    float h = orthographicSize, w = h * a;
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 0.01f, 179.f)), a, n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  glm::vec4 v = worldToCameraMatrix() * glm::vec4(world, 1);
  glm::vec4 c = projectionMatrix() * v;
  // In perspective w is the distance along the view axis, so a point level with the camera would
  // divide by zero; the tiny w gives a huge result instead.
  float w = std::abs(c.w) > 1e-12f ? c.w : 1e-12f;
  // Points behind the camera project mirrored, as in any engine; z tells them apart (negative).
  return Vector3(c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, v.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  int sw, sh;
  Window::ScreenSize(sw, sh);
  return Vector3(rect.x * float(sw) + v.x * float(pixelWidth()), rect.y * float(sh) + v.y * float(pixelHeight()), v.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  int sw, sh;
  Window::ScreenSize(sw, sh);
  return Vector3((s.x - rect.x * float(sw)) / float(pixelWidth()), (s.y - rect.y * float(sh)) / float(pixelHeight()), s.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(const Vector3& vp) const {
  glm::mat4 camToWorld = glm::inverse(worldToCameraMatrix());
  float a = aspect();
  float x = vp.x * 2 - 1, y = vp.y * 2 - 1;
  Ray r;
  if (orthographic) {
    Vector3 local(x * orthographicSize * a, y * orthographicSize, nearClipPlane);
    r.origin = Vector3(camToWorld * glm::vec4(local, 1));
    r.direction = glm::normalize(Vector3(camToWorld * glm::vec4(0, 0, 1, 0)));
    return r;
  }
  float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  // With a field of view of 90 and aspect 2, the right edge (x = 1, y = 0) points along (2, 0, 1)
  // before normalising. Dividing by dirLocal.z below restores z = 1, so the origin lies at depth
  // nearClipPlane, not at that distance along the ray.
  Vector3 dirLocal = glm::normalize(Vector3(x * t * a, y * t, 1));
  r.direction = glm::normalize(Vector3(camToWorld * glm::vec4(dirLocal, 0)));
  // Unity starts the ray on the near plane.
  r.origin = Vector3(camToWorld * glm::vec4(dirLocal / dirLocal.z * nearClipPlane, 1));
  return r;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
  glm::mat4 camToWorld = glm::inverse(worldToCameraMatrix());
  float x = vp.x * 2 - 1, y = vp.y * 2 - 1;
  Vector3 local;
  if (orthographic) {
    local = Vector3(x * orthographicSize * aspect(), y * orthographicSize, vp.z);
  } else {
    float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    // The view widens with depth, hence the factor vp.z; at z = 0 every viewport point gives the
    // camera's own position, so callers must pass a distance.
    local = Vector3(x * t * aspect() * vp.z, y * t * vp.z, vp.z);
  }
  return Vector3(camToWorld * glm::vec4(local, 1));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

void Camera::OnEnable() { gameObject().world().service<Renderer>().add(this); }
void Camera::OnDisable() {
  if (auto* r = gameObject().world().findService<Renderer>()) r->remove(this);
}
void Camera::OnDestroy() { OnDisable(); }

void Camera::Describe(TypeInfo<Camera>& t) {
  RegisterEnum<CameraClearFlags>({{"Skybox", CameraClearFlags::Skybox},
                                  {"SolidColor", CameraClearFlags::SolidColor},
                                  {"Depth", CameraClearFlags::Depth},
                                  {"Nothing", CameraClearFlags::Nothing}});
  t.inherit<Component>()
      .field("fieldOfView", &Camera::fieldOfView).range(1, 179)
      .field("nearClipPlane", &Camera::nearClipPlane).above(0, 1e4)
      .field("farClipPlane", &Camera::farClipPlane).above(0, 1e7)
      .field("depth", &Camera::depth)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("cullingMask", &Camera::cullingMask)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize).above(0, 1e6)
      .field("rect", &Camera::rect);
}

}  // namespace engine

using engine::Camera;
LS_COMPONENT(Camera);
