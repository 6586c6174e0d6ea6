#pragma once
// Layout of the retained UI: rectangles anchored in their parent's rectangle, under a canvas scaled
// from a 1920x1080 reference. Canvas space: reference pixels, origin at the canvas' bottom-left, y up.
// Screen space: window pixels, origin bottom-left, y up (TouchInput::mousePosition).
#include "engine/core/gameobject.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  Vector2 size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// The rectangle of a UI object. Its Transform's local scale (x, y) scales it about the pivot; the
// Transform's position is not used by UI layout.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // The rectangle in canvas reference pixels, from the parent chain.
  Rect GetWorldRect() const;
  // The rectangle in screen pixels (what a renderer draws; origin bottom-left).
  Rect GetScreenRect() const;
  // Unity's `rect`: size, with the origin relative to the pivot, before scaling.
  Rect rect() const;
  // The root canvas this rectangle lives under (null: none; layout then uses the reference size).
  Canvas* rootCanvas() const;
  // A screen point in this rectangle's canvas space.
  Vector2 ScreenToCanvas(Vector2 screen) const;
  bool ContainsScreenPoint(Vector2 screen) const { return GetWorldRect().Contains(ScreenToCanvas(screen)); }

  void SetAnchors(Vector2 min, Vector2 max) { anchorMin = min; anchorMax = max; }
  // Stretch over the whole parent.
  void Stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; sizeDelta = {0, 0}; anchoredPosition = {0, 0}; }

  static void Describe(TypeInfo<RectTransform>& t);
};

// Layout frame of an object: its rectangle in its own space and the map from that space to canvas space.
struct RectFrame {
  Rect local;
  Vector2 origin{0, 0};
  Vector2 scale{1, 1};
  Rect world() const;
};
RectFrame FrameOf(const GameObject& go);

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  float constantScale = 1;  // ConstantPixelSize

  // Screen pixels per reference pixel.
  float scaleFactor() const;
  // The canvas area in reference pixels (the screen divided by the scale factor).
  Vector2 size() const;
  Vector2 ScreenToCanvas(Vector2 screen) const { return screen / scaleFactor(); }
  Vector2 CanvasToScreen(Vector2 canvas) const { return canvas * scaleFactor(); }
  Rect CanvasToScreen(const Rect& r) const;
  bool isRootCanvas() const;

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeInfo<Canvas>& t);

  static Vector2 ScreenSize();
};

// Fades and locks a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined effect of every enabled group on the object and its parents.
  static float AlphaOf(const GameObject& go);
  static bool InteractableOf(const GameObject& go);
  static bool BlocksRaycastsOf(const GameObject& go);

  static void Describe(TypeInfo<CanvasGroup>& t);
};

}  // namespace engine
