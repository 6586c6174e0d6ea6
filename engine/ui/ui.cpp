/*
 * Runs clicks, value changes and text entry on widgets directly, without going through pointer
 * events. Each action looks up its component, passes it through one shared check and only then
 * touches the selection or the widget, so a refusal changes nothing. Clicking and typing also
 * select the object first; sliding leaves the selection alone.
 */
#include "engine/ui/ui.h"

#include "engine/ui/selectables.h"
#include "engine/ui/ui_service.h"

namespace engine {

namespace {
// Common refusals: what a player could not do either.
std::optional<UIResult> CannotUse(GameObject* go, Selectable* s, const char* kind) {
  // The order matters: the path needs an object, and the later tests read the widget. A nullopt
  // result therefore also proves both pointers non-null, which the callers rely on when they
  // dereference.
  if (!go) return UIResult::Fail("no such object");
  std::string path = PathOf(go);
  if (!go->activeInHierarchy()) return UIResult::Fail(path + " is inactive");
  if (!s) return UIResult::Fail(path + " has no " + kind);
  if (!s->enabled()) return UIResult::Fail("the " + std::string(kind) + " on " + path + " is disabled");
  if (!s->interactable) return UIResult::Fail(path + " is not interactable");
  if (!CanvasGroup::InteractableOf(*go)) return UIResult::Fail(path + " is not interactable (its CanvasGroup is off)");
  return std::nullopt;
}
}  // namespace

UIResult UI::Click(GameObject* go) {
  Button* b = go ? go->GetComponent<Button>() : nullptr;
  if (auto no = CannotUse(go, b, "Button")) return *no;
  // The game reads the pressed button back from the event system inside onClick.
  World::current().service<UIService>().SetSelected(go);
  b->Press();
  return {};
}

UIResult UI::Slide(GameObject* go, float value) {
  if (Slider* s = go ? go->GetComponent<Slider>() : nullptr) {
    if (auto no = CannotUse(go, s, "Slider")) return *no;
    s->setValue(value);
    return {};
  }
  Scrollbar* sb = go ? go->GetComponent<Scrollbar>() : nullptr;
  // Only an active object gets the message naming both widget kinds. A null or inactive one falls
  // through to CannotUse, which reports that more basic reason.
  if (!sb && go && go->activeInHierarchy()) return UIResult::Fail(PathOf(go) + " has no Slider or Scrollbar");
  if (auto no = CannotUse(go, sb, "Scrollbar")) return *no;
  sb->setValue(value);
  return {};
}

UIResult UI::Type(GameObject* go, const std::string& text) {
  InputField* f = go ? go->GetComponent<InputField>() : nullptr;
  if (auto no = CannotUse(go, f, "InputField")) return *no;
  if (f->readOnly) return UIResult::Fail(PathOf(go) + " is read-only");
  World::current().service<UIService>().SetSelected(go);
  f->ActivateInputField();
  f->SetText(text);
  f->DeactivateInputField();
  return {};
}

std::optional<std::string> UI::TextOf(GameObject* go) {
  if (!go) return std::nullopt;
  if (Text* t = go->GetComponent<Text>()) return t->text;
  if (Text* t = go->GetComponentInChildren<Text>(true)) return t->text;
  return std::nullopt;
}

}  // namespace engine
