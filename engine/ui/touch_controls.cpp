/*
 * Turns pointer events on screen widgets into virtual axes and buttons of the InputService. The
 * stick sets its axes to a level that stands until release, while the swipe area adds an amount
 * for each drag event and keeps no state. Stick and button mark themselves held on press;
 * pointer-up and disabling share one release path that undoes the input once.
 */
#include "engine/ui/touch_controls.h"

#include "engine/input/touch_input.h"

namespace engine {

namespace {
// Releases only talk to an existing service (they also run while the world is torn down).
InputService* Input(bool create = true) {
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  return create ? &w->service<InputService>() : w->findService<InputService>();
}
}  // namespace

// ---- TouchStick ----

void TouchStick::OnPointerDown(const PointerEventData& e) {
  const RectTransform* rt = GetComponent<RectTransform>();
  held_ = true;
  // A dynamic stick starts at zero deflection under the finger; a fixed one measures from its
  // centre, so an off-centre press deflects at once.
  origin_ = dynamic || !rt ? (rt ? rt->ScreenToCanvas(e.position) : e.position) : rt->GetWorldRect().center();
  move(e.position);
}

void TouchStick::move(Vector2 screen) {
  if (!held_) return;
  const RectTransform* rt = GetComponent<RectTransform>();
  Vector2 p = rt ? rt->ScreenToCanvas(screen) : screen;
  Vector2 offset = p - origin_;
  // The fallback of 1 keeps the division below from dividing by zero.
  float range = movementRange > 0 ? movementRange : 1;
  // With range 100, an offset of (300, 400) has length 500 and becomes (60, 80), giving a value of
  // (0.6, 0.8).
  if (glm::length(offset) > range) offset = glm::normalize(offset) * range;
  value_ = offset / range;
  if (RectTransform* k = knob.get()) k->anchoredPosition = offset;
  if (InputService* in = Input()) {
    in->SetVirtualAxis(horizontalAxis, value_.x);
    in->SetVirtualAxis(verticalAxis, value_.y);
  }
}

void TouchStick::release() {
  // Disabling after a normal pointer-up must not zero the axes again.
  if (!held_) return;
  held_ = false;
  value_ = {0, 0};
  if (RectTransform* k = knob.get()) k->anchoredPosition = {0, 0};
  if (InputService* in = Input(false)) {
    in->SetVirtualAxis(horizontalAxis, 0);
    in->SetVirtualAxis(verticalAxis, 0);
  }
}

void TouchStick::Describe(TypeInfo<TouchStick>& t) {
  t.inherit<Component>()
      .field("horizontalAxis", &TouchStick::horizontalAxis)
      .field("verticalAxis", &TouchStick::verticalAxis)
      .field("movementRange", &TouchStick::movementRange).above(0, 1e4)
      .field("dynamic", &TouchStick::dynamic)
      .field("knob", &TouchStick::knob);
}

// ---- TouchSwipeArea ----

void TouchSwipeArea::OnDrag(const PointerEventData& e) {
  const RectTransform* rt = GetComponent<RectTransform>();
  // Canvas pixels, so a swipe turns the view the same on every screen size.
  Vector2 d = rt ? rt->ScreenToCanvas(e.delta) : e.delta;
  if (InputService* in = Input()) {
    // At sensitivity 0.1, a 30 pixel drag adds 3.
    in->AddVirtualDelta(horizontalAxis, d.x * sensitivity);
    in->AddVirtualDelta(verticalAxis, d.y * sensitivity);
  }
}

void TouchSwipeArea::Describe(TypeInfo<TouchSwipeArea>& t) {
  t.inherit<Component>()
      .field("horizontalAxis", &TouchSwipeArea::horizontalAxis)
      .field("verticalAxis", &TouchSwipeArea::verticalAxis)
      .field("sensitivity", &TouchSwipeArea::sensitivity).range(0, 100);
}

// ---- TouchButton ----

void TouchButton::OnPointerDown(const PointerEventData&) {
  if (held_) return;
  held_ = true;
  // Remembered so that release lifts the same button even if buttonName changes while held.
  pressedName_ = buttonName;
  if (InputService* in = Input()) in->PressVirtualButton(pressedName_);
}

void TouchButton::release() {
  if (!held_) return;
  held_ = false;
  if (InputService* in = Input(false)) in->ReleaseVirtualButton(pressedName_);
}

void TouchButton::Describe(TypeInfo<TouchButton>& t) {
  t.inherit<Component>().field("buttonName", &TouchButton::buttonName);
}

}  // namespace engine

using namespace engine;
LS_COMPONENT(TouchStick);
LS_COMPONENT(TouchSwipeArea);
LS_COMPONENT(TouchButton);
