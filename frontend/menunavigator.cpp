/*
 * Turns menu button presses into focus moves, clicks and a back action, using the UI service's
 * current selection as the focus. Update reads the buttons and calls Move, Submit or Cancel, then
 * runs placeFrame last so the frame shows the result of the same tick. The three actions raise
 * keyboardMode_ and pointer activity lowers it; while it is down no frame is drawn. PauseExits
 * works on its own and keeps the speed slider, its label and the stored speed in step, through the
 * player when one is linked.
 */
#include "frontend/menunavigator.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/selectables.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_service.h"
#include "player/playercontroller.h"

namespace {

using engine::GameObject;
using engine::Selectable;

// Gate for every control the navigator touches. The rect and root canvas tests matter as much as
// the enabled ones, because CenterOf and placeFrame dereference the rect transform without
// checking it.
bool Usable(const Selectable* s) {
  if (!s || !s->isActiveAndEnabled() || !s->IsInteractable()) return false;
  const auto* rt = s->GetComponent<engine::RectTransform>();
  return rt && rt->rootCanvas();
}

std::vector<Selectable*> Candidates() {
  std::vector<Selectable*> out;
  for (Selectable* s : engine::FindObjectsOfType<Selectable>())
    if (Usable(s)) out.push_back(s);
  return out;
}

engine::Vector2 CenterOf(const Selectable* s) { return s->GetComponent<engine::RectTransform>()->GetWorldRect().center(); }

engine::UIService& Ui() { return engine::World::current().service<engine::UIService>(); }

}  // namespace

// A selection that has since been disabled or hidden counts as no focus, so the next Move picks a
// fresh control instead of starting from one the player cannot see.
GameObject* MenuNavigator::Focused() const {
  GameObject* go = Ui().selected();
  if (!go) return nullptr;
  auto* s = go->GetComponent<Selectable>();
  return Usable(s) ? go : nullptr;
}

void MenuNavigator::Move(int dx, int dy) {
  keyboardMode_ = true;
  std::vector<Selectable*> all = Candidates();
  if (all.empty()) return;
  GameObject* cur = Focused();
  if (!cur) {
    // The first key press picks the top-left control of what is shown; "Back" only when it is alone.
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : all) {
      engine::Vector2 c = CenterOf(s);
      // The lowest score wins and y grows upwards, so height counts double: a control at (100,
      // 900) scores -1700 and beats one at (50, 500) with -950. The million added to "Back"
      // outweighs any ordinary screen position.
      float score = c.x - 2.f * c.y + (s->gameObject().name == "Back" ? 1e6f : 0.f);
      if (score < bestScore) bestScore = score, best = s;
    }
    Ui().SetSelected(&best->gameObject());
    return;
  }
  // A focused slider takes left and right as value changes.
  if (auto* slider = cur->GetComponent<engine::Slider>(); slider && dx != 0 && dy == 0) {
    float step = (slider->maxValue - slider->minValue) * sliderStep;
    // Rounding alone could give a step of zero: a whole-number range of 0 to 4 with a share of 0.1
    // gives 0.4, which rounds to 0. The minimum of 1 keeps the key press effective.
    if (slider->wholeNumbers) step = std::max(1.f, std::round(step));
    engine::UI::Slide(cur, slider->value() + float(dx) * step);
    return;
  }
  const engine::Vector2 from = CenterOf(cur->GetComponent<Selectable>());
  const engine::Vector2 dir{float(dx), float(dy)};
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* s : all) {
    if (&s->gameObject() == cur) continue;
    const engine::Vector2 d = CenterOf(s) - from;
    const float along = d.x * dir.x + d.y * dir.y;
    // Drops controls that lie behind the focus or level with it, so a press to the right cannot
    // pick something straight above.
    if (along <= 1.f) continue;
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    // Sideways distance costs 2.5 times as much as forward distance. A control 100 ahead and 40
    // aside scores 200, so one 180 straight ahead wins with 180.
    const float score = along + 2.5f * across;  // prefer controls in line with the focus
    if (score < bestScore) bestScore = score, best = s;
  }
  // With nothing in that direction the focus stays where it is; it does not wrap round to the
  // other side.
  if (best) Ui().SetSelected(&best->gameObject());
}

void MenuNavigator::Submit() {
  keyboardMode_ = true;
  GameObject* cur = Focused();
  if (!cur) {
    // With no focus, a zero move ends in Move's first-pick branch, so this press selects a control
    // without clicking it.
    Move(0, 0);
    return;
  }
  if (auto* field = cur->GetComponent<engine::InputField>()) {
    field->ActivateInputField();
    return;
  }
  if (cur->GetComponent<engine::Button>()) engine::UI::Click(cur);
}

void MenuNavigator::Cancel() {
  keyboardMode_ = true;
  // Takes the first usable "Back" button found and stops, so one press closes one panel at most.
  // onCancel runs when the loop finds none.
  for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
    if (b->gameObject().name == "Back" && Usable(b)) {
      engine::UI::Click(&b->gameObject());
      return;
    }
  }
  onCancel.Invoke(PathOf(&gameObject()));
}

void MenuNavigator::Update() {
  using engine::TouchInput;
  engine::InputField* typing = Ui().focusedField();
  // Menu buttons are skipped while a text field has focus and also on the first tick after it
  // loses it. Without that extra tick, the key that ends typing could also submit or cancel in the
  // menu.
  const bool wasTyping = fieldWasFocused_;
  fieldWasFocused_ = typing != nullptr;
  if (!typing && !wasTyping) {
    // The chain allows one action per tick, with the earlier tests winning when several buttons go
    // down together.
    if (TouchInput::GetButtonDown("MenuUp")) Move(0, 1);
    else if (TouchInput::GetButtonDown("MenuDown")) Move(0, -1);
    else if (TouchInput::GetButtonDown("MenuLeft")) Move(-1, 0);
    else if (TouchInput::GetButtonDown("MenuRight")) Move(1, 0);
    else if (TouchInput::GetButtonDown("Submit")) Submit();
    else if (TouchInput::GetButtonDown("Cancel")) Cancel();
  }
  // The mouse or a finger takes over from the keys: the focus frame goes.
  const engine::Vector3 mouse = TouchInput::mousePosition();
  // lastMouse_ starts at -1, so the first tick only records the pointer position and does not
  // mistake it for movement.
  if (lastMouse_.x >= 0 && (mouse != lastMouse_ || TouchInput::touchCount() > 0)) keyboardMode_ = false;
  lastMouse_ = mouse;
  placeFrame();
}

void MenuNavigator::placeFrame() {
  if (!focusFrame) return;
  GameObject* cur = keyboardMode_ ? Focused() : nullptr;
  focusFrame->gameObject().SetActive(cur != nullptr);
  if (!cur) return;
  engine::Rect r = cur->GetComponent<engine::RectTransform>()->GetWorldRect();
  constexpr float pad = 8;
  // Anchors and pivot go to the bottom-left corner so that the rect's own corner can be used as
  // the position. A 200 by 40 control at (100, 50) gets a 216 by 56 frame at (92, 42).
  focusFrame->anchorMin = focusFrame->anchorMax = {0, 0};
  focusFrame->pivot = {0, 0};
  focusFrame->anchoredPosition = {r.x - pad, r.y - pad};
  focusFrame->sizeDelta = {r.width + 2 * pad, r.height + 2 * pad};
}

void MenuNavigator::Describe(engine::TypeInfo<MenuNavigator>& t) {
  t.inherit<engine::Behaviour>()
      .field("focusFrame", &MenuNavigator::focusFrame)
      .field("sliderStep", &MenuNavigator::sliderStep).above(0, 1e6)
      .field("onCancel", &MenuNavigator::onCancel)
      .method("Submit", &MenuNavigator::Submit)
      .method("Cancel", &MenuNavigator::Cancel);
}

LS_COMPONENT(MenuNavigator);

// ---------------------------------------------------------------------------------------------------

void PauseExits::Start() {
  playercontroller* player = engine::FindObjectOfType<playercontroller>();
  // The slider and label are handed over only when the player has no slider yet, so one that is
  // already linked keeps its place.
  if (player && !player->MovementSpeedBar) {
    player->MovementSpeedBar = speedSlider;
    player->MoveSpeedValue = speedLabel;
  }
  const float speed = engine::PlayerPrefs::GetFloat("PlayerMove_Speed", 5.f);
  // Set without notification, so showing the stored speed does not count as the player changing
  // it.
  if (speedSlider) speedSlider->SetValueWithoutNotify(speed);
  if (speedLabel) speedLabel->text = playercontroller::PercentLabel(speedSlider ? speedSlider->value() : speed);
}

void PauseExits::SpeedChanged() {
  if (!speedSlider) return;
  playercontroller* player = engine::FindObjectOfType<playercontroller>();
  // Having a player is not enough: it must be linked to this very slider, since MovementSpeedApply
  // is called without passing a value.
  if (player && player->MovementSpeedBar.get() == speedSlider.get()) {
    player->MovementSpeedApply();
    return;
  }
  // No player linked to this slider: the choice is still stored for the next level start.
  const float v = speedSlider->value();
  engine::PlayerPrefs::SetFloat("PlayerMove_Speed", v);
  engine::PlayerPrefs::SetInt("SettingChange", 1);
  if (speedLabel) speedLabel->text = playercontroller::PercentLabel(v);
}

void PauseExits::Home() { engine::SceneManager::LoadScene(1); }

void PauseExits::Quit() { engine::Device::Quit(); }

void PauseExits::Describe(engine::TypeInfo<PauseExits>& t) {
  t.inherit<engine::Behaviour>()
      .field("speedSlider", &PauseExits::speedSlider)
      .field("speedLabel", &PauseExits::speedLabel)
      .method("Home", &PauseExits::Home)
      .method("Quit", &PauseExits::Quit)
      .method("SpeedChanged", &PauseExits::SpeedChanged);
}

LS_COMPONENT(PauseExits);
