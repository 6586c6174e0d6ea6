#pragma once
// What a zombie's death reports to controllers that are not always in the scene: the HUD's kill
// count (InGameProperties.BodyShotEvent), the zombie-mode director's kill indicator and its shared
// death animator controller, and its current level. Each hook defaults to the real controller when
// it is present (by its registered names) and is skipped when it is absent; tests replace them.
#include <functional>
#include <memory>

#include "engine/anim/animator_controller.h"

namespace zombielinks {

struct Links {
  static std::function<void()> bodyShotEvent;    // HUD: counts the kill, pays for it
  static std::function<void()> killIndicatorOn;  // director: the kill indicator
  static std::function<std::shared_ptr<engine::AnimatorController>()> deathController;  // director's AnimatorController
  static std::function<int()> currentLevel;      // director's currentLevel (0 when absent)
  static void Reset();                           // back to the defaults
};

}  // namespace zombielinks
