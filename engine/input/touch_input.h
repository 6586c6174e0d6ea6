#pragma once
// The touch-control layer: named axes, buttons and keys merged from the keyboard/mouse and gamepad
// bindings of content/input.json, the on-screen touch widgets and scripted input (console, tests).
//
// Coordinates: raw device events (OnMouseMove, OnTouch, ScriptPointer) take window pixels with the
// origin at the top-left, as SDL and screenshots give them. What the game reads (mousePosition,
// touches, UI pointer events) is in screen pixels with the origin at the bottom-left, y up.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

// One named axis of the bindings file. Several entries may share a name; the largest value wins.
struct AxisBinding {
  std::string name;
  std::vector<std::string> positive;  // key names ("d", "right")
  std::vector<std::string> negative;
  std::string gamepadAxis;            // SDL axis name ("leftx", "righty"); empty: none
  bool gamepadInvert = false;         // SDL sticks report y down-positive
  float gamepadScale = 1;
  std::string mouseAxis;              // "x", "y" or "wheel" (per-frame delta); empty: none
  float mouseScale = 0.1f;
  float gravity = 3;                  // units per second back towards 0 when no key is held
  float sensitivity = 3;              // units per second towards the held direction
  float dead = 0.19f;                 // gamepad dead zone
  bool snap = true;                   // reversing direction jumps through 0 at once
  static void Describe(TypeInfo<AxisBinding>& t);
};

struct ButtonBinding {
  std::string name;
  std::vector<std::string> keys;            // "mouse 0", "space"
  std::vector<std::string> gamepadButtons;  // SDL names: "a", "rightshoulder"
  std::vector<std::string> gamepadAxes;     // held while the axis is above 0.5 ("righttrigger")
  static void Describe(TypeInfo<ButtonBinding>& t);
};

struct InputBindings {
  std::vector<AxisBinding> axes;
  std::vector<ButtonBinding> buttons;
  static void Describe(TypeInfo<InputBindings>& t);
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class CursorLockMode { None, Locked, Confined };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};       // screen pixels, bottom-left origin
  Vector2 deltaPosition{0, 0};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// What the UI layer receives from the devices, in arrival order, at the start of each frame.
struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Text, Key } kind = Kind::PointerMove;
  int pointerId = -1;           // -1 the mouse, otherwise the finger id (scripted pointer: 0)
  Vector2 position{0, 0};       // screen pixels, bottom-left origin
  std::string text;             // Text: UTF-8; Key: the key name (only pressed keys are passed)
};

// Frame latching of every input source. Created on first use; the window code feeds it with the
// On* calls below and the world calls frameStart before anything else in the frame.
class InputService : public Service {
 public:
  InputService();
  int order() const override { return -1000; }
  void frameStart(float unscaledDt) override;

  // ---- raw device events (window code) ----
  void OnKey(std::string_view name, bool down);            // SDL or Unity key names, any case
  void OnMouseMove(float dx, float dy, float x, float y);  // SDL relative motion and window position
  void OnMouseButton(int index, bool down);                // 0 left, 1 right, 2 middle
  void OnMouseWheel(float dy);
  void OnGamepadAxis(std::string_view name, float value);  // SDL names and signs
  void OnGamepadButton(std::string_view name, bool down);
  void OnTouch(int id, float x, float y, TouchPhase phase);
  void OnTextInput(std::string_view utf8);

  // ---- scripted input: held until changed ----
  void SetScriptedAxis(const std::string& name, float value);
  void SetScriptedButton(const std::string& name, bool down);
  void SetScriptedKey(const std::string& name, bool down);
  void ScriptPointer(float x, float y, TouchPhase phase);  // window pixels
  void ClearScripted();

  // ---- on-screen widgets (TouchStick, TouchSwipeArea, TouchButton) ----
  void SetVirtualAxis(const std::string& name, float value);     // held value, 0 to release
  void AddVirtualDelta(const std::string& name, float delta);    // per-frame delta (swipes)
  void PressVirtualButton(const std::string& name);
  void ReleaseVirtualButton(const std::string& name);

  // ---- queries (what TouchInput forwards to) ----
  float GetAxis(std::string_view name);
  float GetAxisRaw(std::string_view name);
  bool GetButton(std::string_view name);
  bool GetButtonDown(std::string_view name);
  bool GetButtonUp(std::string_view name);
  bool GetKey(std::string_view name);
  bool GetKeyDown(std::string_view name);
  bool GetKeyUp(std::string_view name);
  Vector3 mousePosition() const { return {mousePos_.x, mousePos_.y, 0}; }
  const std::vector<Touch>& touches() const { return touches_; }

  void SetCursorLock(bool locked) { SetCursorLockMode(locked ? CursorLockMode::Locked : CursorLockMode::None); }
  void SetCursorLockMode(CursorLockMode m);
  CursorLockMode cursorLockMode() const { return lockMode_; }
  void SetCursorVisible(bool v);
  bool cursorVisible() const { return cursorVisible_; }

  // Bindings: content/input.json is read on creation; tests may swap them.
  void SetBindings(const InputBindings& b);
  const InputBindings& bindings() const { return bindings_; }

  // The UI layer: receives pointer, text and key events at frame start; returns true when a pointer
  // press landed on the UI (that press then does not count for mouse-button bindings like "Fire1").
  std::function<bool(const InputEvent&)> uiSink;

  static std::string NormaliseKey(std::string_view name);

 private:
  struct Held {
    bool now = false;        // live device/script state
    bool sawPress = false;   // pressed since the last latch (a tap inside one frame still counts)
    bool frame = false;      // latched for this frame
    bool prevFrame = false;
  };
  struct AxisState {
    float smoothed = 0;
  };
  void latch(Held& h);
  bool keyFrame(const std::string& k) const;
  bool buttonFrame(std::string_view name) const;
  float keyAxisRaw(const AxisBinding& a) const;
  float nonKeyAxis(const AxisBinding& a) const;
  float gamepadValue(const std::string& axis) const;
  bool known(std::string_view name) const;
  void warnUnknown(std::string_view name);
  void pointerEvent(int id, Vector2 screenPos, InputEvent::Kind kind);
  Vector2 toScreen(float x, float y) const;

  InputBindings bindings_;
  std::map<std::string, Held, std::less<>> keys_;         // normalised key names (devices and scripts)
  std::set<std::string, std::less<>> deviceKeys_, scriptedKeys_;
  std::map<std::string, Held, std::less<>> gamepadButtons_;
  std::map<std::string, float, std::less<>> gamepadAxes_;
  std::map<std::string, Held, std::less<>> buttons_;      // latched button states by name
  std::map<std::string, int, std::less<>> virtualButtonHolds_;
  std::set<std::string, std::less<>> virtualButtonTaps_;
  std::set<std::string, std::less<>> scriptedButtons_;
  std::map<std::string, float, std::less<>> virtualAxes_, scriptedAxes_;
  std::map<std::string, float, std::less<>> deltaAccum_, deltaFrame_;
  std::map<std::string, AxisState, std::less<>> axisState_;  // smoothing per binding name
  std::set<std::string, std::less<>> warned_;
  Vector2 mouseDeltaAccum_{0, 0}, mouseDelta_{0, 0};
  float wheelAccum_ = 0, wheel_ = 0;
  Vector2 mousePos_{0, 0};
  bool mouseCaptured_ = false;  // the current left-button press went to the UI
  struct LiveTouch {
    Vector2 pos, lastLatched;
    TouchPhase phase;
    bool ended = false;
    bool fresh = true;
  };
  std::map<int, LiveTouch> liveTouches_;
  std::vector<Touch> touches_;
  std::vector<InputEvent> queue_;
  bool scriptedPointerDown_ = false;
  CursorLockMode lockMode_ = CursorLockMode::None;
  bool cursorVisible_ = true;
  bool cursorDirty_ = false;
};

// The static facade the game calls (the name of the touch-control package it was written against).
struct TouchInput {
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static Vector3 mousePosition();
  static std::vector<Touch> touches();
  static int touchCount() { return int(touches().size()); }
  static void SetCursorLock(bool locked);
  static void SetCursorLockMode(CursorLockMode m);
  static CursorLockMode cursorLockMode();
  static bool cursorVisible();
  static void SetCursorVisible(bool v);

  static void SetScriptedAxis(const std::string& name, float value);
  static void SetScriptedButton(const std::string& name, bool down);
  static void SetScriptedKey(const std::string& name, bool down);
  static void ScriptPointer(float x, float y, TouchPhase phase);

  static InputService* service();  // null without a world
};

}  // namespace engine
