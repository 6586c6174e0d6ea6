#pragma once
// The cursor rule both look scripts share: Escape flips `stop` (every frame it is held, as the touch
// layer reports it); stopped, the cursor is confined and shown, otherwise locked.
#include "engine/input/touch_input.h"

inline void UpdateLookCursor(bool& stop) {
  using namespace engine;
  if (TouchInput::GetKey("escape")) stop = !stop;
  if (stop) {
    TouchInput::SetCursorLockMode(CursorLockMode::Confined);
    TouchInput::SetCursorVisible(true);
  } else {
    TouchInput::SetCursorLockMode(CursorLockMode::Locked);
  }
}
