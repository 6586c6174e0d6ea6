#include "engine/input/window_input.h"

namespace engine {

void InputWindowSink::onKey(const KeyEvent& e) {
  if (e.repeat) return;  // held state only; text editing gets its repeats through onTextInput
  input_.OnKey(e.name, e.down);
}

void InputWindowSink::onMouseButton(const MouseButtonEvent& e) {
  // SDL numbers buttons 1 left, 2 middle, 3 right; the game's names are "mouse 0" left, 1 right, 2 middle.
  int index = e.button == 1 ? 0 : e.button == 3 ? 1 : e.button == 2 ? 2 : e.button - 1;
  input_.OnMouseMove(0, 0, e.x, e.y);
  input_.OnMouseButton(index, e.down);
}

void InputWindowSink::onTouch(const TouchEvent& e) {
  TouchPhase p = e.phase == TouchEvent::Phase::Began   ? TouchPhase::Began
                 : e.phase == TouchEvent::Phase::Ended ? TouchPhase::Ended
                                                       : TouchPhase::Moved;
  // Finger ids are 64-bit in SDL; the game only compares them.
  input_.OnTouch(int(e.fingerId & 0x7fffffff), e.x, e.y, p);
}

}  // namespace engine
