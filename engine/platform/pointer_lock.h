#pragma once
// Desktop pointer lock. The game asks for a locked cursor through the touch-control layer
// (TouchInput::SetCursorLockMode), but the window only grabs the mouse once the player has clicked
// into it; Escape or losing focus lets it go until the next click, and a full-screen ad keeps it
// free so its close button can be clicked. The click that grabs the pointer is not passed on, so
// it never fires a shot.
namespace engine {

class Window;
class InputService;

class PointerLockGate {
 public:
  // A left-button press in the window; `wanted` is whether the game asks for a locked cursor now.
  // True when the press only captured the pointer and must not reach the game.
  bool onMousePress(bool wanted);
  // The release of a press that onMousePress swallowed is swallowed too.
  bool onMouseRelease();
  void onEscape() { captured_ = false; }
  void onFocus(bool gained);
  // Something modal (an ad) needs the free pointer.
  void setBlocked(bool blocked) { blocked_ = blocked; }

  bool captured() const { return captured_; }
  // Whether the window should hold the pointer now.
  bool locked(bool wanted) const { return wanted && captured_ && focused_ && !blocked_; }

  // Makes the window follow locked(): call once per frame after the world's step (the input layer
  // may have changed the window's mode during the frame; this puts the gate's answer back).
  void Apply(Window& window, InputService& input);

 private:
  bool captured_ = false;
  bool focused_ = true;
  bool blocked_ = false;
  bool swallowing_ = false;
  int applied_ = -1;  // -1: never applied
  int lastMode_ = -1;
  int lastVisible_ = -1;
};

}  // namespace engine
