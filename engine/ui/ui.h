#pragma once
// One-call UI actions for the automation console and tests: they act like a player would, and say
// why when a player could not.
#include <optional>
#include <string>

#include "engine/core/gameobject.h"

namespace engine {

struct UIResult {
  bool ok = true;
  std::string error;  // why it failed, naming the object
  explicit operator bool() const { return ok; }
  static UIResult Fail(std::string why) { return {false, std::move(why)}; }
};

struct UI {
  // Selects the object and fires its Button's onClick. Fails when the object is inactive, has no
  // (enabled) Button, or is not interactable (itself or through a CanvasGroup).
  static UIResult Click(GameObject* go);
  // Sets a Slider's (or Scrollbar's) value as a drag would: clamped, rounded, onValueChanged on change.
  static UIResult Slide(GameObject* go, float value);
  // Replaces an InputField's text as typing would (character limit, onValueChanged), then ends the
  // edit (onEndEdit).
  static UIResult Type(GameObject* go, const std::string& text);
  // The Text on the object, else its first Text below it; nullopt when there is none.
  static std::optional<std::string> TextOf(GameObject* go);
};

}  // namespace engine
