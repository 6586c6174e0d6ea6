/*
 * Computes where UI objects sit: FrameOf walks from an object up to its root canvas, then builds
 * each rectangle from its parent's on the way back down. The result is a local rectangle plus an
 * origin and scale that map it to canvas space; world rectangles, screen rectangles and hit tests
 * derive from it. Nothing is cached, so a query sees the current anchors, scales and window size,
 * at the cost of a walk up the parents. Canvas turns window pixels into reference pixels, and
 * CanvasGroup combines alpha and locks along the same parent chain.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/ui/ui_service.h"
#include "engine/window/window.h"

namespace engine {

void RectTransform::Describe(TypeInfo<RectTransform>& t) {
  t.inherit<Component>()
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

Rect RectFrame::world() const {
  // A negative scale swaps the two corners, so the result takes the smaller coordinate and the
  // absolute size to keep width and height non-negative.
  Vector2 a = origin + scale * local.min();
  Vector2 b = origin + scale * local.max();
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

RectFrame FrameOf(const GameObject& go) {
  // The recursion ends at the root canvas, whose own RectTransform is ignored: its rectangle is
  // the whole canvas area. A nested canvas is laid out like an ordinary child.
  if (Canvas* c = go.GetComponent<Canvas>(); c && c->isRootCanvas()) {
    Vector2 s = c->size();
    return {{0, 0, s.x, s.y}, {0, 0}, {1, 1}};
  }
  RectFrame parent;
  if (Transform* p = go.transform().parent()) {
    parent = FrameOf(p->gameObject());
  } else {
    // No canvas above: lay out against the reference size so tools get stable numbers.
    parent.local = {0, 0, 1920, 1080};
  }
  const RectTransform* rt = go.GetComponent<RectTransform>();
  if (!rt) return parent;  // a plain object passes its parent's rectangle through
  const Rect& pr = parent.local;
  // Anchors are fractions of the parent and sizeDelta is added to the span between them. With a
  // 1920 wide parent, both anchors and the pivot at 0.5 and sizeDelta 100, the span is 0, the size
  // 100, the pivot at 960 and the left edge at 910.
  Vector2 amin = pr.min() + pr.size() * rt->anchorMin;
  Vector2 amax = pr.min() + pr.size() * rt->anchorMax;
  Vector2 size = (amax - amin) + rt->sizeDelta;
  Vector2 pivotPos = amin + (amax - amin) * rt->pivot + rt->anchoredPosition;
  RectFrame f;
  f.local = {pivotPos.x - size.x * rt->pivot.x, pivotPos.y - size.y * rt->pivot.y, size.x, size.y};
  Vector2 s{go.transform().localScale().x, go.transform().localScale().y};
  // This origin keeps the pivot in place while the rectangle scales around it. In the example
  // above a scale of 2 gives origin -960, so the edges 910 and 1010 map to 860 and 1060, still
  // centred on 960.
  f.origin = parent.origin + parent.scale * pivotPos * (Vector2(1, 1) - s);
  f.scale = parent.scale * s;
  return f;
}

Rect RectTransform::GetWorldRect() const { return FrameOf(gameObject()).world(); }

Rect RectTransform::rect() const {
  Rect l = FrameOf(gameObject()).local;
  return {-l.width * pivot.x, -l.height * pivot.y, l.width, l.height};
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  // Keeps overwriting the result on the way up, so the outermost canvas wins; the search starts at
  // the object itself.
  for (Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

Vector2 RectTransform::ScreenToCanvas(Vector2 screen) const {
  Canvas* c = rootCanvas();
  return c ? c->ScreenToCanvas(screen) : screen;
}

Rect RectTransform::GetScreenRect() const {
  Rect r = GetWorldRect();
  Canvas* c = rootCanvas();
  return c ? c->CanvasToScreen(r) : r;
}

// ---- Canvas ----

Vector2 Canvas::ScreenSize() {
  int w = 0, h = 0;
  Window::ScreenSize(w, h);
  // At least one pixel each way, so that the logarithms in scaleFactor stay finite and the factor
  // stays above zero for the divisions that use it.
  return {float(std::max(1, w)), float(std::max(1, h))};
}

float Canvas::scaleFactor() const {
  if (scaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return constantScale > 0 ? constantScale : 1.f;
  Vector2 s = ScreenSize();
  // Blend the width and height ratios in log space, like the editor's canvas scaler.
  float lw = std::log2(s.x / referenceResolution.x);
  // A 3840x1080 window against 1920x1080 gives lw 1 and lh 0; at a match of 0.5 the factor is
  // 2^0.5, about 1.41. A match of 0 follows the width, 1 the height.
  float lh = std::log2(s.y / referenceResolution.y);
  float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  return std::pow(2.f, lw + (lh - lw) * m);
}

Vector2 Canvas::size() const { return ScreenSize() / scaleFactor(); }

Rect Canvas::CanvasToScreen(const Rect& r) const {
  float f = scaleFactor();
  return {r.x * f, r.y * f, r.width * f, r.height * f};
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::OnEnable() { World::current().service<UIService>().registerCanvas(this); }
void Canvas::OnDisable() {
  if (auto* s = World::current().findService<UIService>()) s->unregisterCanvas(this);
}

void Canvas::Describe(TypeInfo<Canvas>& t) {
  t.inherit<Component>()
      .field("renderMode", &Canvas::renderMode)
      .field("sortingOrder", &Canvas::sortingOrder)
      .field("scaleMode", &Canvas::scaleMode)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).range(0, 1)
      .field("constantScale", &Canvas::constantScale).above(0, 1000);
}

// ---- CanvasGroup ----

float CanvasGroup::AlphaOf(const GameObject& go) {
  // Alphas multiply: a group at 0.5 inside another at 0.5 gives 0.25. A group that ignores its
  // parents still counts its own alpha before the walk stops.
  float a = 1;
  for (Transform* t = &go.transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      a *= g->alpha;
      if (g->ignoreParentGroups) return a;
    }
  }
  return a;
}

bool CanvasGroup::InteractableOf(const GameObject& go) {
  for (Transform* t = &go.transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      // The lock is tested before ignoreParentGroups, so a group with both set still locks its own
      // subtree; ignoring only shields it from groups further up.
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

bool CanvasGroup::BlocksRaycastsOf(const GameObject& go) {
  for (Transform* t = &go.transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

void CanvasGroup::Describe(TypeInfo<CanvasGroup>& t) {
  t.inherit<Component>()
      .field("alpha", &CanvasGroup::alpha).range(0, 1)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine

using namespace engine;
// The comma expression runs both registrations during static initialisation; the closing true just
// gives the constant a value.
static const bool g_canvasEnums =
    (RegisterEnum<Canvas::RenderMode>({{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
                                       {"ScreenSpaceCamera", Canvas::RenderMode::ScreenSpaceCamera},
                                       {"WorldSpace", Canvas::RenderMode::WorldSpace}}),
     RegisterEnum<Canvas::ScaleMode>({{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
                                      {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}}),
     true);
LS_COMPONENT(RectTransform);
LS_COMPONENT(Canvas);
LS_COMPONENT(CanvasGroup);
