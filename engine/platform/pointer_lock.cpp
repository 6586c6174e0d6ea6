#include "engine/platform/pointer_lock.h"

#include "engine/input/touch_input.h"
#include "engine/window/window.h"

namespace engine {

bool PointerLockGate::onMousePress(bool wanted) {
  if (blocked_) return false;
  // Any click means the player is in the window: the next time the game wants the pointer it gets
  // it at once (a click on "Resume" need not be followed by a second one).
  const bool swallow = wanted && !captured_;
  captured_ = true;
  focused_ = true;
  swallowing_ = swallow;
  return swallow;
}

bool PointerLockGate::onMouseRelease() {
  const bool s = swallowing_;
  swallowing_ = false;
  return s;
}

void PointerLockGate::onFocus(bool gained) {
  focused_ = gained;
  if (!gained) captured_ = false;
}

void PointerLockGate::Apply(Window& window, InputService& input) {
  const bool wanted = input.cursorLockMode() == CursorLockMode::Locked;
  const int lock = locked(wanted) ? 1 : 0;
  const int mode = int(input.cursorLockMode());
  const int visible = input.cursorVisible() ? 1 : 0;
  // The input layer writes the window only when the game changes its request; re-apply then too.
  if (lock == applied_ && mode == lastMode_ && visible == lastVisible_) return;
  window.SetCursorLocked(lock == 1);
  window.SetCursorVisible(lock == 1 ? false : (wanted || visible == 1));
  applied_ = lock;
  lastMode_ = mode;
  lastVisible_ = visible;
}

}  // namespace engine
