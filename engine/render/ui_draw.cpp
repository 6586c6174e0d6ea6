// Drawing of the engine/ui widgets in the renderer's overlay pass: root canvases by sorting order
// (then hierarchy order, as the UI's hit-testing sees them), each canvas' objects depth-first in
// hierarchy order, every enabled Image, RawImage and Text on an active object.
#include "engine/render/ui_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_service.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"

namespace engine {

namespace {

struct ScreenBox {  // ImGui space: top-left origin
  float x, y, w, h;
};

// Loaded once per reference; a reference that fails is reported once and drawn as a plain rectangle.
std::shared_ptr<Texture> imageFor(const std::string& ref) {
  if (ref.empty()) return nullptr;
  static std::unordered_map<std::string, std::shared_ptr<Texture>> loaded;
  static std::set<std::string> failed;
  if (auto it = loaded.find(ref); it != loaded.end()) return it->second;
  if (failed.count(ref)) return nullptr;
  try {
    auto t = Assets::Get<Texture>(ref);
    loaded[ref] = t;
    return t;
  } catch (const std::exception& e) {
    failed.insert(ref);
    Debug::LogWarning(std::string("UI image \"") + ref + "\": " + e.what());
    return nullptr;
  }
}

ScreenBox boxOf(const RectTransform& rt, int screenH) {
  Rect r = rt.GetScreenRect();  // bottom-left origin
  return {r.x, float(screenH) - (r.y + r.height), r.width, r.height};
}

// Markup the game's labels may carry (<b>, <color=#...>, <size=..>, <i>) is dropped; the words stay.
std::string stripMarkup(const std::string& s) {
  if (s.find('<') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      size_t close = s.find('>', i);
      if (close != std::string::npos) {
        std::string tag = s.substr(i + 1, close - i - 1);
        if (!tag.empty() && tag[0] == '/') tag.erase(0, 1);
        std::string name = tag.substr(0, tag.find('='));
        if (name == "b" || name == "i" || name == "color" || name == "size" || name == "material") {
          i = close;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

// A quad or fan in ImGui space with uvs taken from the position inside `box` (uv rect `uv`:
// x, y, w, h with v up).
void fan(ImDrawList* dl, void* tex, const ScreenBox& box, const Vector4& uv, const std::vector<ImVec2>& pts, ImU32 col,
         bool closedFan) {
  if (pts.size() < 3) return;
  dl->PushTextureID(ImTextureID(tex));
  (void)closedFan;
  size_t tris = pts.size() - 2;
  dl->PrimReserve(int(tris * 3), int(pts.size()));
  ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
  for (const ImVec2& p : pts) {
    float fx = box.w > 0 ? (p.x - box.x) / box.w : 0, fy = box.h > 0 ? 1 - (p.y - box.y) / box.h : 0;
    // Textures are uploaded with their top row at v = 1.
    ImVec2 t(uv.x + fx * uv.z, uv.y + fy * uv.w);
    dl->PrimWriteVtx(p, t, col);
  }
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    dl->PrimWriteIdx(base);
    dl->PrimWriteIdx(ImDrawIdx(base + i));
    dl->PrimWriteIdx(ImDrawIdx(base + i + 1));
  }
  dl->PopTextureID();
}

// Where a ray from c at angle a (radians, y up) leaves the rectangle (y up coordinates).
ImVec2 rayToEdge(float cx, float cy, float a, float x0, float y0, float x1, float y1) {
  float dx = std::cos(a), dy = std::sin(a);
  float t = 1e9f;
  if (dx > 1e-6f) t = std::min(t, (x1 - cx) / dx);
  if (dx < -1e-6f) t = std::min(t, (x0 - cx) / dx);
  if (dy > 1e-6f) t = std::min(t, (y1 - cy) / dy);
  if (dy < -1e-6f) t = std::min(t, (y0 - cy) / dy);
  t = std::max(0.f, t);
  return ImVec2(cx + dx * t, cy + dy * t);
}

void drawImageQuad(ImDrawList* dl, void* tex, ScreenBox box, const Vector4& uv, const Color& c) {
  std::vector<ImVec2> pts = {{box.x, box.y}, {box.x + box.w, box.y}, {box.x + box.w, box.y + box.h}, {box.x, box.y + box.h}};
  fan(dl, tex, box, uv, pts, ui_draw::ToImColor(c), false);
}

void drawFilled(ImDrawList* dl, void* tex, const ScreenBox& box, const Image& img, const Color& c) {
  float f = img.fill();
  if (f <= 0) return;
  const Vector4 uv{0, 0, 1, 1};
  ImU32 col = ui_draw::ToImColor(c);
  if (img.fillMethod == Image::FillMethod::Horizontal || img.fillMethod == Image::FillMethod::Vertical) {
    ScreenBox part = box;
    if (img.fillMethod == Image::FillMethod::Horizontal) {
      part.w = box.w * f;
      if (img.fillOrigin == 1) part.x = box.x + box.w - part.w;  // from the right
    } else {
      part.h = box.h * f;
      if (img.fillOrigin == 0) part.y = box.y + box.h - part.h;  // from the bottom
    }
    std::vector<ImVec2> pts = {{part.x, part.y}, {part.x + part.w, part.y}, {part.x + part.w, part.y + part.h}, {part.x, part.y + part.h}};
    fan(dl, tex, box, uv, pts, col, false);
    return;
  }
  // Radial fills, worked out with y up, then flipped into ImGui space.
  const float PI = 3.14159265f;
  float x0 = box.x, x1 = box.x + box.w, yTop = box.y, yBottom = box.y + box.h;
  float Y0 = -yBottom, Y1 = -yTop;  // y up: bottom edge Y0, top edge Y1
  float cx = (x0 + x1) / 2, cy = (Y0 + Y1) / 2, start = 0, range = 2 * PI;
  int o = img.fillOrigin;
  switch (img.fillMethod) {
    case Image::FillMethod::Radial360: {
      static const float starts[4] = {-PI / 2, 0, PI / 2, PI};  // bottom, right, top, left
      start = starts[std::clamp(o, 0, 3)];
      range = 2 * PI;
      break;
    }
    case Image::FillMethod::Radial180: {
      // Centre on the origin edge (bottom, left, top, right), sweeping across the rectangle.
      range = PI;
      if (o == 0) { cy = Y0; start = PI; }
      else if (o == 1) { cx = x0; start = PI / 2; }
      else if (o == 2) { cy = Y1; start = 0; }
      else { cx = x1; start = -PI / 2; }
      break;
    }
    default: {  // Radial90: centre on the origin corner (bottom-left, top-left, top-right, bottom-right)
      range = PI / 2;
      if (o == 0) { cx = x0; cy = Y0; start = PI / 2; }
      else if (o == 1) { cx = x0; cy = Y1; start = 0; }
      else if (o == 2) { cx = x1; cy = Y1; start = -PI / 2; }
      else { cx = x1; cy = Y0; start = PI; }
      break;
    }
  }
  // Clockwise sweeps turn the angle down; the 180 and 90 fills start on the side that makes clockwise
  // run across the rectangle, so a counter-clockwise one starts from the other end.
  float dir = img.fillClockwise ? -1.f : 1.f;
  if (img.fillMethod != Image::FillMethod::Radial360 && !img.fillClockwise) start -= range;
  int steps = std::max(2, int(96 * range / (2 * PI) * f));
  std::vector<ImVec2> pts;
  pts.push_back(ImVec2(cx, -cy));
  for (int i = 0; i <= steps; ++i) {
    float a = start + dir * range * f * float(i) / float(steps);
    ImVec2 p = rayToEdge(cx, cy, a, x0, Y0, x1, Y1);
    pts.push_back(ImVec2(p.x, -p.y));
  }
  fan(dl, tex, box, uv, pts, col, true);
}

void drawGraphic(ImDrawList* dl, Graphic& g, const Canvas& canvas, int screenH) {
  RectTransform* rt = g.rectTransform();
  if (!rt) return;
  ScreenBox box = boxOf(*rt, screenH);
  Color c = g.drawColor();
  if (c.a <= 0.001f) return;
  if (auto* text = dynamic_cast<Text*>(&g)) {
    std::string s = stripMarkup(text->text);
    if (s.empty()) return;
    float scale = canvas.scaleFactor();
    bool bold = text->fontStyle == FontStyle::Bold || text->fontStyle == FontStyle::BoldAndItalic;
    float size = float(text->fontSize) * scale;
    if (text->resizeTextForBestFit) {
      // The largest size in range that fits the box.
      int lo = std::max(1, text->resizeTextMinSize), hi = std::max(lo, text->resizeTextMaxSize), best = lo;
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        Vector2 m = ui_draw::MeasureText(s, float(mid) * scale, bold, text->wrap ? box.w : 0, text->lineSpacing);
        if (m.x <= box.w + 0.5f && m.y <= box.h + 0.5f) best = mid, lo = mid + 1;
        else hi = mid - 1;
      }
      size = float(best) * scale;
    }
    Vector2 a = text->alignmentFractions();  // y: 1 top
    ui_draw::Text(s, box.x, box.y, box.w, box.h, size, c, a.x, 1 - a.y, bold, text->wrap, text->lineSpacing);
    return;
  }
  if (auto* img = dynamic_cast<Image*>(&g)) {
    auto tex = imageFor(img->sprite);
    if (tex && img->preserveAspect && tex->height > 0 && box.h > 0) {
      float aspect = float(tex->width) / float(tex->height);
      if (box.w / box.h > aspect) {
        float w = box.h * aspect;
        box.x += (box.w - w) / 2;
        box.w = w;
      } else {
        float h = box.w / aspect;
        box.y += (box.h - h) / 2;
        box.h = h;
      }
    }
    void* id = ui_draw::TextureId(tex);
    if (img->type == Image::Type::Filled) drawFilled(dl, id, box, *img, c);
    else drawImageQuad(dl, id, box, Vector4(0, 0, 1, 1), c);
    return;
  }
  if (auto* poly = dynamic_cast<UIPolygon*>(&g)) {
    // Canvas space to screen pixels, y down, through the rectangle the box maps.
    std::vector<Vector2> pts = poly->canvasPoints();
    if (pts.size() < 3) return;
    Rect wr = rt->GetWorldRect();
    float sx = wr.width > 0 ? box.w / wr.width : 1, sy = wr.height > 0 ? box.h / wr.height : 1;
    std::vector<ImVec2> v;
    v.reserve(pts.size());
    for (const Vector2& p : pts) v.emplace_back(box.x + (p.x - wr.x) * sx, box.y + box.h - (p.y - wr.y) * sy);
    // ImGui wants clockwise on screen for its anti-aliased fringe; either winding fills.
    dl->AddConvexPolyFilled(v.data(), int(v.size()), ui_draw::ToImColor(c));
    return;
  }
  if (auto* raw = dynamic_cast<RawImage*>(&g)) {
    drawImageQuad(dl, ui_draw::TextureId(imageFor(raw->texture)), box, raw->uvRect, c);
  }
}

void drawTree(ImDrawList* dl, GameObject& go, const Canvas& canvas, int screenH) {
  if (!go.activeSelf()) return;
  for (auto& comp : go.components()) {
    if (comp->destroyed() || !comp->enabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(comp.get())) drawGraphic(dl, *g, canvas, screenH);
  }
  for (Transform* child : go.transform().children()) drawTree(dl, child->gameObject(), canvas, screenH);
}

// Where an object stands in the hierarchy: sibling indices from its root down.
std::vector<int> HierarchyKey(const GameObject& go) {
  std::vector<int> key;
  for (const Transform* t = &go.transform(); t; t = t->parent()) key.push_back(t->GetSiblingIndex());
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

void DrawUiWidgets(int w, int h) {
  World* world = World::currentOrNull();
  ImDrawList* dl = ui_draw::DrawList();
  if (!world || !dl) return;
  // The UI service keeps the enabled canvases on active objects; the root ones draw, each with the
  // canvases nested in it, in hierarchy order and then by sorting order.
  UIService* ui = world->findService<UIService>();
  if (!ui) return;
  std::vector<std::pair<std::vector<int>, Canvas*>> canvases;
  for (const Ref<Canvas>& r : ui->canvases()) {
    Canvas* c = r.get();
    if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    canvases.emplace_back(HierarchyKey(c->gameObject()), c);
  }
  std::sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.second->sortingOrder < b.second->sortingOrder; });
  for (auto& [key, c] : canvases) {
    if (c->renderMode == Canvas::RenderMode::WorldSpace) continue;  // not drawn: no world-space UI in the game
    drawTree(dl, c->gameObject(), *c, h);
  }
  (void)w;
}

}  // namespace engine
