#pragma once
// Feeds the input service from the window's SDL events; chain it from the app's sink or pass it to
// Window::PumpEvents directly.
#include "engine/input/touch_input.h"
#include "engine/window/window.h"

namespace engine {

class InputWindowSink : public WindowEventSink {
 public:
  explicit InputWindowSink(InputService& s) : input_(s) {}
  void onKey(const KeyEvent& e) override;
  void onTextInput(const std::string& utf8) override { input_.OnTextInput(utf8); }
  void onMouseButton(const MouseButtonEvent& e) override;
  void onMouseMotion(const MouseMotionEvent& e) override { input_.OnMouseMove(e.dx, e.dy, e.x, e.y); }
  void onMouseWheel(const MouseWheelEvent& e) override { input_.OnMouseWheel(e.dy); }
  void onTouch(const TouchEvent& e) override;
  void onControllerButton(const ControllerButtonEvent& e) override { input_.OnGamepadButton(e.name, e.down); }
  void onControllerAxis(const ControllerAxisEvent& e) override { input_.OnGamepadAxis(e.name, e.value); }

 private:
  InputService& input_;
};

}  // namespace engine
