#pragma once
// Keyboard and gamepad use of the menus: the arrow keys or the d-pad move the focus to the nearest
// usable control in that direction, confirm presses it (or starts typing into a text field), left
// and right change a focused slider, and back presses the shown panel's "Back" button (or runs
// onCancel when the panel has none). A frame drawn around the focused control shows where it is;
// it hides again when the mouse or a finger is used.
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

class MenuNavigator : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> focusFrame;  // child of the root canvas, anchored bottom-left
  float sliderStep = 0.1f;                        // share of a slider's range per key press
  engine::EventList onCancel;                     // back with no "Back" button shown

  void Update() override;

  // Moves the focus one step (dx, dy in {-1, 0, 1}); the first step only picks a control.
  void Move(int dx, int dy);
  void Submit();
  void Cancel();
  // The focused control, or null.
  engine::GameObject* Focused() const;

  static void Describe(engine::TypeInfo<MenuNavigator>& t);

 private:
  void placeFrame();
  bool keyboardMode_ = false;
  bool fieldWasFocused_ = false;
  engine::Vector3 lastMouse_{-1, -1, -1};
};

// On a level's pause panel: the ways out (home, quit) and the movement-speed slider, linked to the
// scene's player when it has one.
class PauseExits : public engine::Behaviour {
 public:
  engine::Ref<engine::Slider> speedSlider;
  engine::Ref<engine::Text> speedLabel;

  void Start() override;
  void Home();
  void Quit();
  void SpeedChanged();

  static void Describe(engine::TypeInfo<PauseExits>& t);
};
