#pragma once
// On-screen touch controls feeding the touch-control layer: a stick for two axes, a swipe area for the
// look axes and buttons for named input buttons. Each needs a raycast-target graphic on its object.
#include <string>

#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"

namespace engine {

class TouchStick : public Component, public PointerHandler {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float movementRange = 100;  // canvas pixels from the centre to full deflection
  bool dynamic = false;       // the stick centres where the finger lands instead of on its rectangle
  Ref<RectTransform> knob;    // moved with the finger (anchoredPosition)

  Vector2 value() const { return value_; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override { move(e.position); }
  void OnPointerUp(const PointerEventData& e) override { release(); }
  bool handlesDrag() const override { return true; }
  void OnDisable() override { release(); }
  static void Describe(TypeInfo<TouchStick>& t);

 private:
  void move(Vector2 screen);
  void release();
  bool held_ = false;
  Vector2 origin_{0, 0};
  Vector2 value_{0, 0};
};

class TouchSwipeArea : public Component, public PointerHandler {
 public:
  std::string horizontalAxis = "Mouse X";
  std::string verticalAxis = "Mouse Y";
  float sensitivity = 0.1f;  // axis units per canvas pixel of drag, per frame (like the mouse axes)

  void OnDrag(const PointerEventData& e) override;
  bool handlesDrag() const override { return true; }
  static void Describe(TypeInfo<TouchSwipeArea>& t);
};

class TouchButton : public Component, public PointerHandler {
 public:
  std::string buttonName = "Fire1";

  bool held() const { return held_; }
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override { release(); }
  // A held button keeps its finger: a swipe area behind it must not take the drag away.
  bool handlesDrag() const override { return true; }
  void OnDisable() override { release(); }
  static void Describe(TypeInfo<TouchButton>& t);

 private:
  void release();
  bool held_ = false;
  std::string pressedName_;
};

}  // namespace engine
