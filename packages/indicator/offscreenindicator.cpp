/*
 * Shows, for each registered target outside the camera's view, an arrow at the screen edge.
 * Targets join and leave the service's list as they are enabled and disabled. Once a frame
 * lateFrame projects each one, lets Place choose the edge point and angle, and updates that
 * target's arrow, which is created on first need and then reused.
 */
#include "packages/indicator/offscreenindicator.h"

#include <cmath>

#include "engine/core/ref_list.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"

using engine::Vector2;
using engine::Vector3;

void OffScreenIndicator::OnEnable() { engine::World::current().service<IndicatorService>().add(this); }

// Hides the arrow at once, because after removal the service no longer updates it. The null checks
// let this run when the world or the service is absent.
void OffScreenIndicator::OnDisable() {
  showing = false;
  if (arrow) arrow->gameObject().SetActive(false);
  if (engine::World* w = engine::World::currentOrNull())
    if (auto* s = w->findService<IndicatorService>()) s->remove(this);
}

// The arrow hangs under the service's canvas, not under this object, so it must be destroyed
// separately.
void OffScreenIndicator::OnDestroy() {
  if (arrow) engine::Destroy(&arrow->gameObject());
}

void OffScreenIndicator::Describe(engine::TypeInfo<OffScreenIndicator>& t) {
  t.inherit<engine::Behaviour>()
      .field("color", &OffScreenIndicator::color)
      .field("size", &OffScreenIndicator::size).range(0, 1e4)
      .field("margin", &OffScreenIndicator::margin).range(0, 0.5)
      .field("heightOffset", &OffScreenIndicator::heightOffset)
      .field("showing", &OffScreenIndicator::showing)
      .field("viewportPos", &OffScreenIndicator::viewportPos)
      .field("angle", &OffScreenIndicator::angle)
      .method("HideIndicator", &OffScreenIndicator::HideIndicator);
}

void IndicatorService::add(OffScreenIndicator* i) { engine::AddOnce(indicators_, i); }
void IndicatorService::remove(OffScreenIndicator* i) { engine::RemoveOne(indicators_, i); }

bool IndicatorService::Place(const Vector3& v, float aspect, float margin, Vector2& at, float& angleDeg) {
  bool inFront = v.z > 0;
  if (inFront && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1) return false;
  // Direction from the screen centre, in screen proportions; a point behind projects mirrored.
  Vector2 d((v.x - 0.5f) * aspect, v.y - 0.5f);
  if (!inFront) d = -d;
  if (glm::length(d) < 1e-5f) d = Vector2(0, -1);  // straight behind: point down
  // Half extents of the box the arrow runs along, in screen heights. The floor of 0.05 keeps the
  // box from collapsing at large margins.
  float hx = std::max(0.05f, 0.5f * aspect - margin), hy = std::max(0.05f, 0.5f - margin);
  // The smaller scale is the side reached first. A near-zero component gets a huge scale so that
  // it never decides and nothing is divided by zero.
  float t = std::min(std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : 1e9f, std::abs(d.y) > 1e-6f ? hy / std::abs(d.y) : 1e9f);
  Vector2 e = d * t;
  at = Vector2(0.5f + e.x / aspect, 0.5f + e.y);
  angleDeg = glm::degrees(std::atan2(d.y, d.x));
  return true;
}

// Also builds a new canvas if the earlier one is gone.
engine::GameObject* IndicatorService::canvas() {
  if (canvas_) return canvas_.get();
  engine::GameObject* go = engine::World::current().CreateGameObject("OffScreenIndicators");
  auto* c = go->AddComponent<engine::Canvas>();
  c->sortingOrder = 40;  // over the HUD, under pause panels and ads
  go->AddComponent<engine::RectTransform>();
  canvas_ = go;
  return go;
}

void IndicatorService::lateFrame(float) {
  if (indicators_.empty()) return;
  engine::Camera* cam = engine::Camera::main();
  float aspect = cam ? cam->aspect() : 16.f / 9.f;
  for (auto& ref : indicators_) {
    OffScreenIndicator* ind = ref.get();
    if (!ind) continue;
    Vector2 at;
    float angle = 0;
    // Without a main camera every arrow is hidden. Place runs last, so at and angle hold results
    // only when show is true; a hidden indicator keeps its previous viewportPos and angle.
    bool show = cam && ind->isActiveAndEnabled() &&
                Place(cam->WorldToViewportPoint(ind->transform().position() + Vector3(0, ind->heightOffset, 0)), aspect,
                      ind->margin, at, angle);
    ind->showing = show;
    if (!show) {
      if (ind->arrow) ind->arrow->gameObject().SetActive(false);
      continue;
    }
    ind->viewportPos = at;
    ind->angle = angle;
    if (!ind->arrow) {
      engine::GameObject* go = engine::World::current().CreateGameObject("Arrow", &canvas()->transform());
      go->AddComponent<engine::RectTransform>();
      auto* poly = go->AddComponent<engine::UIPolygon>();
      poly->raycastTarget = false;
      poly->points = {{1.f, 0.5f}, {0.f, 1.f}, {0.f, 0.f}};  // a wedge pointing right
      ind->arrow = poly;
    }
    engine::UIPolygon* poly = ind->arrow.get();
    poly->gameObject().SetActive(true);
    poly->color = ind->color;
    poly->rotation = angle;
    auto* rt = poly->rectTransform();
    // Both anchors share one point given as a screen fraction, so the arrow keeps its place at any
    // resolution and needs no further offset.
    rt->SetAnchors(at, at);
    rt->anchoredPosition = Vector2(0, 0);
    rt->sizeDelta = Vector2(ind->size, ind->size * 0.8f);
  }
}

LS_COMPONENT(OffScreenIndicator);
