#pragma once
// Pointer events delivered by the UI service to widgets, touch controls and (through the world-pick
// hook) components on 3D objects.
#include "engine/core/math.h"

namespace engine {

class GameObject;

struct PointerEventData {
  int pointerId = -1;             // -1 the mouse, else the finger id
  Vector2 position{0, 0};         // screen pixels, origin bottom-left
  Vector2 delta{0, 0};            // screen pixels since the previous event of this pointer
  Vector2 pressPosition{0, 0};
  GameObject* pressObject = nullptr;  // what was hit on the press
  bool dragging = false;
};

// Implemented by components that react to the pointer. The first enabled handler on the hit object or
// its parents receives the press; drags go to the first handler that wants them.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  // Released over the object it was pressed on, without a drag having been taken elsewhere.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  // Drag handlers get every move from the press on; others only a press and a click.
  virtual bool handlesDrag() const { return false; }
};

}  // namespace engine
