/*
 * Collects keyboard, mouse, gamepad, touch, widget and scripted input as it arrives and turns it
 * into per-frame answers about named axes, buttons and keys. Between frames the On* and scripted
 * calls change live state, sum up deltas and queue pointer, text and key events. frameStart then
 * hands the queue to uiSink, latches keys before the buttons that depend on them, and publishes
 * deltas, touches and smoothed axes. Button, key and touch queries read that latched state, while
 * stick, widget and scripted axis values and the pointer position are read live. TouchInput
 * forwards to the current world's service.
 */
#include "engine/input/touch_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/assets.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"

namespace engine {

void AxisBinding::Describe(TypeInfo<AxisBinding>& t) {
  t.field("name", &AxisBinding::name)
      .field("positive", &AxisBinding::positive)
      .field("negative", &AxisBinding::negative)
      .field("gamepadAxis", &AxisBinding::gamepadAxis)
      .field("gamepadInvert", &AxisBinding::gamepadInvert)
      .field("gamepadScale", &AxisBinding::gamepadScale)
      .field("mouseAxis", &AxisBinding::mouseAxis)
      .field("mouseScale", &AxisBinding::mouseScale)
      .field("gravity", &AxisBinding::gravity)
      .field("sensitivity", &AxisBinding::sensitivity)
      .field("dead", &AxisBinding::dead)
      .field("snap", &AxisBinding::snap);
}

void ButtonBinding::Describe(TypeInfo<ButtonBinding>& t) {
  t.field("name", &ButtonBinding::name)
      .field("keys", &ButtonBinding::keys)
      .field("gamepadButtons", &ButtonBinding::gamepadButtons)
      .field("gamepadAxes", &ButtonBinding::gamepadAxes);
}

void InputBindings::Describe(TypeInfo<InputBindings>& t) {
  t.field("axes", &InputBindings::axes).field("buttons", &InputBindings::buttons);
}

}  // namespace engine

using engine::AxisBinding;
using engine::ButtonBinding;
using engine::InputBindings;
LS_RECORD(AxisBinding);
LS_RECORD(ButtonBinding);
LS_RECORD(InputBindings);

namespace engine {

namespace {
// Lands exactly on the target once it is within one step, so a smoothed axis neither overshoots
// nor jitters: from 0.9 towards 1 with step 0.2 gives 1.
float MoveTowards(float v, float target, float step) {
  if (std::fabs(target - v) <= step) return target;
  return v + (target > v ? step : -step);
}
// Compares magnitudes but returns the signed value: of 0.3 and -0.8 it picks -0.8. On a tie the
// first argument stays, so the order in which sources are merged decides between 1 and -1.
float Bigger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }
}  // namespace

InputService::InputService() {
  // A broken bindings file must not take the game down: play on without key bindings and say why.
  try {
    // If this throws, bindings_ stays empty, and widgets and scripted input still work by name.
    bindings_ = *Assets::Get<InputBindings>("asset:input.json");
  } catch (const std::exception& e) {
    Debug::LogError(std::string("input bindings: ") + e.what());
  }
  // Indexing creates the entry at 0. frameStart smooths only names already in axisState_, so each
  // bound axis needs one; bindings that share a name share one state.
  for (auto& a : bindings_.axes) axisState_[a.name];
}

void InputService::SetBindings(const InputBindings& b) {
  bindings_ = b;
  // Drops smoothing of the old axes. buttons_ is left alone: old names stay in the next latch, so
  // a held button that lost its binding still gets its release edge.
  axisState_.clear();
  for (auto& a : bindings_.axes) axisState_[a.name];
}

// Brings names from devices, scripts and bindings to one spelling, since the maps compare exactly:
// " Keypad Enter " becomes "enter". Blanks inside a name are kept, and a blank name becomes empty.
std::string InputService::NormaliseKey(std::string_view name) {
  size_t b = 0, e = name.size();
  while (b < e && std::isspace(static_cast<unsigned char>(name[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(name[e - 1]))) --e;
  std::string s(name.substr(b, e - b));
  // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes can
  // be.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (s == "keypad enter") s = "enter";
  return s;
}

// Flips y against the current window height: at height 1080, y = 100 from the top becomes 980 from
// the bottom.
Vector2 InputService::toScreen(float x, float y) const {
  int w = 0, h = 0;
  Window::ScreenSize(w, h);
  return {x, float(h) - y};
}

// ---- raw events ----

void InputService::OnKey(std::string_view name, bool down) {
  std::string k = NormaliseKey(name);
  if (k.empty()) return;
  // Held::now is not touched here; frameStart derives it from deviceKeys_ and scriptedKeys_, so a
  // key stays down while either source holds it.
  Held& h = keys_[k];
  if (down) {
    // A repeated down event for a key already held is not a new press.
    if (!deviceKeys_.count(k)) h.sawPress = true;
    deviceKeys_.insert(k);
    // Queued for repeats too, so the UI receives every down event while the game sees one press.
    queue_.push_back({InputEvent::Kind::Key, -1, mousePos_, k});
  } else {
    deviceKeys_.erase(k);
  }
}

void InputService::OnMouseMove(float dx, float dy, float x, float y) {
  // Several motions can arrive before a frame, so they are summed. y is negated because the device
  // counts downwards and the game upwards.
  mouseDeltaAccum_ += Vector2(dx, -dy);
  mousePos_ = toScreen(x, y);
  // The UI hears of mouse moves only while the left button is down.
  if (deviceKeys_.count("mouse 0")) queue_.push_back({InputEvent::Kind::PointerMove, -1, mousePos_, {}});
}

void InputService::OnMouseButton(int index, bool down) {
  // Mouse buttons live in the key map as "mouse 0", "mouse 1" and so on, which lets bindings and
  // GetKey treat them like keys.
  std::string k = "mouse " + std::to_string(index);
  Held& h = keys_[k];
  // Must be read before deviceKeys_ changes below; it tells a real transition from a repeated
  // report.
  bool was = deviceKeys_.count(k) > 0;
  if (down) {
    if (!was) h.sawPress = true;
    deviceKeys_.insert(k);
  } else {
    deviceKeys_.erase(k);
  }
  if (index == 0 && down != was)
    queue_.push_back({down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp, -1, mousePos_, {}});
}

void InputService::OnMouseWheel(float dy) { wheelAccum_ += dy; }

void InputService::OnGamepadAxis(std::string_view name, float value) {
  // Kept until the next report and not latched; the dead zone is applied when the axis is read.
  gamepadAxes_[NormaliseKey(name)] = value;
}

void InputService::OnGamepadButton(std::string_view name, bool down) {
  Held& h = gamepadButtons_[NormaliseKey(name)];
  // Gamepad buttons have no scripted counterpart, so now is set directly here and frameStart only
  // latches it.
  if (down && !h.now) h.sawPress = true;
  h.now = down;
}

void InputService::pointerEvent(int id, Vector2 pos, InputEvent::Kind kind) {
  queue_.push_back({kind, id, pos, {}});
}

void InputService::OnTouch(int id, float x, float y, TouchPhase phase) {
  Vector2 p = toScreen(x, y);
  mousePos_ = p;  // the pointer position follows the latest finger, as on phones
  auto it = liveTouches_.find(id);
  if (phase == TouchPhase::Began) {
    // Replaces any entry still waiting to be removed under this id. lastLatched starts at the
    // touch point, so the first delta covers only movement since the finger went down.
    liveTouches_[id] = LiveTouch{p, p, TouchPhase::Began, false, true};
    pointerEvent(id, p, InputEvent::Kind::PointerDown);
    return;
  }
  if (it == liveTouches_.end()) return;  // a move or end of a finger we never saw go down
  it->second.pos = p;
  if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
    // Only marked, not erased: frameStart still has to report the Ended phase once.
    it->second.ended = true;
    pointerEvent(id, p, InputEvent::Kind::PointerUp);
  } else {
    pointerEvent(id, p, InputEvent::Kind::PointerMove);
  }
}

void InputService::OnTextInput(std::string_view utf8) {
  queue_.push_back({InputEvent::Kind::Text, -1, mousePos_, std::string(utf8)});
}

// ---- scripted ----

void InputService::SetScriptedAxis(const std::string& name, float value) {
  // Zero removes the entry, so the map holds just the axes being driven.
  if (value == 0) scriptedAxes_.erase(name);
  else scriptedAxes_[name] = value;
}

void InputService::SetScriptedButton(const std::string& name, bool down) {
  if (down) {
    // Recorded as a tap as well, so a script that presses and releases before the next frameStart
    // still gives one pressed frame.
    if (!scriptedButtons_.count(name)) virtualButtonTaps_.insert(name);
    scriptedButtons_.insert(name);
  } else {
    scriptedButtons_.erase(name);
  }
}

void InputService::SetScriptedKey(const std::string& name, bool down) {
  std::string k = NormaliseKey(name);
  Held& h = keys_[k];
  if (down) {
    if (!scriptedKeys_.count(k)) h.sawPress = true;
    scriptedKeys_.insert(k);
  } else {
    scriptedKeys_.erase(k);
  }
}

void InputService::ScriptPointer(float x, float y, TouchPhase phase) {
  if (phase == TouchPhase::Began) {
    // A second press without a release ends the first, so the UI gets PointerUp before the new
    // PointerDown. The scripted pointer always acts as finger 0.
    if (scriptedPointerDown_) OnTouch(0, x, y, TouchPhase::Ended);
    scriptedPointerDown_ = true;
    OnTouch(0, x, y, TouchPhase::Began);
  } else if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
    if (!scriptedPointerDown_) return;
    scriptedPointerDown_ = false;
    OnTouch(0, x, y, TouchPhase::Ended);
  } else if (scriptedPointerDown_) {
    OnTouch(0, x, y, TouchPhase::Moved);
  } else {
    // With no press active this only moves the pointer position; no touch or UI event results.
    mousePos_ = toScreen(x, y);
  }
}

// Scripted axes vanish from queries at once, while keys and buttons show their release after the
// next frameStart. A pressed scripted pointer is not lifted here; it needs its own Ended.
void InputService::ClearScripted() {
  scriptedAxes_.clear();
  scriptedButtons_.clear();
  scriptedKeys_.clear();
}

// ---- widgets ----

void InputService::SetVirtualAxis(const std::string& name, float value) {
  if (value == 0) virtualAxes_.erase(name);
  else virtualAxes_[name] = value;
}

// Deltas within a frame add up, so 0.2 and 0.3 read as 0.5 for one frame after frameStart
// publishes them.
void InputService::AddVirtualDelta(const std::string& name, float delta) { deltaAccum_[name] += delta; }

void InputService::PressVirtualButton(const std::string& name) {
  // Holds are counted because several widgets may press one name. Only the step from 0 to 1 is a
  // tap, and the button stays down until the last holder lets go.
  if (virtualButtonHolds_[name]++ == 0) virtualButtonTaps_.insert(name);
}

void InputService::ReleaseVirtualButton(const std::string& name) {
  auto it = virtualButtonHolds_.find(name);
  if (it == virtualButtonHolds_.end()) return;
  // frameStart takes mere presence in the map as held, so an entry must go when its count reaches
  // 0.
  if (--it->second <= 0) virtualButtonHolds_.erase(it);
}

// ---- the frame ----

void InputService::latch(Held& h) {
  // Must run once per frame for each Held, as a second call would wipe out the edge. A tap between
  // frames has now false but sawPress true, so it gives one frame down and the next frame up.
  h.prevFrame = h.frame;
  h.frame = h.now || h.sawPress;
  h.sawPress = false;
}

// Expects a normalised name; a key never seen reads as up.
bool InputService::keyFrame(const std::string& k) const {
  auto it = keys_.find(k);
  return it != keys_.end() && it->second.frame;
}

float InputService::gamepadValue(const std::string& axis) const {
  auto it = gamepadAxes_.find(axis);
  return it == gamepadAxes_.end() ? 0.f : it->second;
}

float InputService::keyAxisRaw(const AxisBinding& a) const {
  float v = 0;
  // Each side counts once however many of its keys are held: "d" with "right" gives 1, and adding
  // a key of the negative side brings it to 0.
  for (auto& k : a.positive)
    if (keyFrame(NormaliseKey(k))) { v += 1; break; }
  for (auto& k : a.negative)
    if (keyFrame(NormaliseKey(k))) { v -= 1; break; }
  return v;
}

float InputService::nonKeyAxis(const AxisBinding& a) const {
  float best = 0;
  if (!a.gamepadAxis.empty()) {
    float v = gamepadValue(NormaliseKey(a.gamepadAxis));
    float mag = std::fabs(v);
    // The second test also keeps the division below away from zero; a dead zone of 1 or more turns
    // the stick off.
    if (mag > a.dead && a.dead < 1) {
      // Rescales what lies beyond the dead zone so the value grows from 0 instead of jumping: with
      // dead 0.19, a reading of 0.595 gives 0.405 / 0.81 = 0.5.
      float s = (mag - a.dead) / (1 - a.dead) * (v < 0 ? -1.f : 1.f);
      best = Bigger(best, s * a.gamepadScale * (a.gamepadInvert ? -1.f : 1.f));
    }
  }
  // Mouse values are per-frame amounts, not limited to 1: 20 pixels at scale 0.1 give 2.
  if (a.mouseAxis == "x") best = Bigger(best, mouseDelta_.x * a.mouseScale);
  else if (a.mouseAxis == "y") best = Bigger(best, mouseDelta_.y * a.mouseScale);
  else if (a.mouseAxis == "wheel") best = Bigger(best, wheel_ * a.mouseScale);
  return best;
}

bool InputService::buttonFrame(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.frame;
}

void InputService::frameStart(float dt) {
  // The UI sees this frame's pointer events first: touch widgets it drives feed the latch below.
  std::vector<InputEvent> events;
  // Swapping leaves queue_ empty, so whatever the sink queues waits for the next frame and cannot
  // disturb this loop.
  events.swap(queue_);
  for (const InputEvent& e : events) {
    bool consumed = uiSink ? uiSink(e) : false;
    // Only a mouse press decides the capture; fingers carry their own id and leave it unchanged.
    if (e.kind == InputEvent::Kind::PointerDown && e.pointerId == -1) mouseCaptured_ = consumed;
  }

  // Keys and gamepad buttons are latched first because the bindings below read their frame state.
  for (auto& [k, h] : keys_) {
    h.now = deviceKeys_.count(k) || scriptedKeys_.count(k);
    latch(h);
  }
  for (auto& [k, h] : gamepadButtons_) latch(h);

  // Every name a button can be asked by: the bindings, the widgets, the scripts, and those latched before.
  std::set<std::string, std::less<>> names;
  for (auto& b : bindings_.buttons) names.insert(b.name);
  for (auto& a : bindings_.axes) names.insert(a.name);
  for (auto& [n, c] : virtualButtonHolds_) names.insert(n);
  for (auto& n : virtualButtonTaps_) names.insert(n);
  for (auto& n : scriptedButtons_) names.insert(n);
  // Names latched before must stay in: once a widget or script lets go, this is what latches the
  // button to up and yields GetButtonUp. The set also ensures that a name from several sources is
  // latched only once.
  for (auto& [n, h] : buttons_) names.insert(n);
  auto gamepadHeld = [&](const std::string& b) {
    auto it = gamepadButtons_.find(NormaliseKey(b));
    return it != gamepadButtons_.end() && it->second.frame;
  };
  for (const std::string& n : names) {
    bool held = virtualButtonHolds_.count(n) || virtualButtonTaps_.count(n) || scriptedButtons_.count(n);
    for (auto& b : bindings_.buttons) {
      if (held || b.name != n) continue;
      for (auto& k : b.keys) {
        std::string key = NormaliseKey(k);
        if (key == "mouse 0" && mouseCaptured_) continue;  // that press belongs to the UI
        held |= keyFrame(key);
      }
      for (auto& g : b.gamepadButtons) held |= gamepadHeld(g);
      for (auto& g : b.gamepadAxes) held |= gamepadValue(NormaliseKey(g)) > 0.5f;
    }
    for (auto& a : bindings_.axes) {
      if (held || a.name != n) continue;
      // An axis can be asked for as a button: it is down when its keys do not cancel out or its
      // analog value passes 0.5 either way.
      held = keyAxisRaw(a) != 0 || std::fabs(nonKeyAxis(a)) > 0.5f;
    }
    Held& h = buttons_[n];
    h.now = held;
    latch(h);
  }
  // Cleared only after the loop has used the taps, so each one counts for exactly one latch.
  virtualButtonTaps_.clear();
  // Comes after the button loop so that a click pressed and released within one frame is still
  // withheld from the bindings.
  if (!deviceKeys_.count("mouse 0")) mouseCaptured_ = false;

  mouseDelta_ = mouseDeltaAccum_;
  mouseDeltaAccum_ = {0, 0};
  wheel_ = wheelAccum_;
  wheelAccum_ = 0;
  // Takes over the sums gathered since the last frame, including those added by widgets during the
  // uiSink calls above; clearing then drops the previous frame's values.
  deltaFrame_.swap(deltaAccum_);
  deltaAccum_.clear();

  touches_.clear();
  for (auto it = liveTouches_.begin(); it != liveTouches_.end();) {
    LiveTouch& t = it->second;
    Touch out;
    out.fingerId = it->first;
    out.position = t.pos;
    // Measured from the last latched position, so moves from x = 10 to 16 and back to 13 within a
    // frame give 3.
    out.deltaPosition = t.pos - t.lastLatched;
    // Began outranks Ended: a finger that came and went within one frame is reported as Began now
    // and as Ended next frame.
    if (t.fresh) out.phase = TouchPhase::Began;
    else if (t.ended) out.phase = TouchPhase::Ended;
    else out.phase = out.deltaPosition != Vector2(0, 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    touches_.push_back(out);
    t.lastLatched = t.pos;
    // Has to be worked out before fresh is cleared, or such a short touch would be erased without
    // its Ended phase.
    bool gone = !t.fresh && t.ended;
    t.fresh = false;
    it = gone ? liveTouches_.erase(it) : std::next(it);
  }

  // Key-driven axes ease towards their target like the editor engine's input manager.
  for (auto& [name, st] : axisState_) {
    float target = 0;
    const AxisBinding* first = nullptr;
    for (auto& a : bindings_.axes) {
      if (a.name != name) continue;
      // The first binding of a name supplies snap, sensitivity and gravity, while the keys of all
      // bindings with that name set the target.
      if (!first) first = &a;
      target = Bigger(target, keyAxisRaw(a));
    }
    if (!first) continue;
    if (target != 0) {
      // With snap, a reversal starts from 0: at -0.6 with target 1, sensitivity 3 and dt 0.02, the
      // axis goes to 0 and then to 0.06 in the same frame.
      if (first->snap && st.smoothed != 0 && (st.smoothed > 0) != (target > 0)) st.smoothed = 0;
      st.smoothed = MoveTowards(st.smoothed, target, first->sensitivity * dt);
    } else {
      st.smoothed = MoveTowards(st.smoothed, 0, first->gravity * dt);
    }
  }

  // The flag stays set until a window exists, so a cursor request made earlier is applied later.
  if (cursorDirty_) {
    if (Window* w = Window::current()) {
      w->SetCursorLocked(lockMode_ == CursorLockMode::Locked);
      w->SetCursorVisible(cursorVisible_);
      cursorDirty_ = false;
    }
  }
}

// ---- queries ----

bool InputService::known(std::string_view name) const {
  for (auto& a : bindings_.axes)
    if (a.name == name) return true;
  for (auto& b : bindings_.buttons)
    if (b.name == name) return true;
  return virtualAxes_.count(name) || scriptedAxes_.count(name) || deltaFrame_.count(name) ||
         virtualButtonHolds_.count(name) || scriptedButtons_.count(name) || buttons_.count(name);
}

void InputService::warnUnknown(std::string_view name) {
  // insert reports true only for a new name, so a query repeated every frame logs once.
  if (warned_.insert(std::string(name)).second)
    Debug::LogWarning("input: no axis or button named \"" + std::string(name) + "\" in content/input.json");
}

// Merges the sources by magnitude without smoothing the keys; a button of that name counts as 1
// while down.
float InputService::GetAxisRaw(std::string_view name) {
  float best = 0;
  bool any = false;
  for (auto& a : bindings_.axes) {
    if (a.name != name) continue;
    any = true;
    best = Bigger(best, keyAxisRaw(a));
    best = Bigger(best, nonKeyAxis(a));
  }
  for (auto& b : bindings_.buttons)
    if (b.name == name) { any = true; if (buttonFrame(name)) best = Bigger(best, 1.f); }
  if (auto it = virtualAxes_.find(name); it != virtualAxes_.end()) best = Bigger(best, it->second), any = true;
  if (auto it = deltaFrame_.find(name); it != deltaFrame_.end()) best = Bigger(best, it->second), any = true;
  if (auto it = scriptedAxes_.find(name); it != scriptedAxes_.end()) best = Bigger(best, it->second), any = true;
  // Reached only by names that no binding, axis value or delta has answered, such as a button that
  // exists only as a widget.
  if (!any && (virtualButtonHolds_.count(name) || scriptedButtons_.count(name) || buttons_.count(name))) {
    any = true;
    if (buttonFrame(name)) best = Bigger(best, 1.f);
  }
  if (!any && !known(name)) warnUnknown(name);
  return best;
}

float InputService::GetAxis(std::string_view name) {
  float best = 0;
  bool any = false;
  for (auto& a : bindings_.axes) {
    if (a.name != name) continue;
    any = true;
    // Only key input is smoothed. Stick and mouse values are analog already and pass straight
    // through.
    best = Bigger(best, nonKeyAxis(a));
  }
  if (any) {
    auto it = axisState_.find(name);
    if (it != axisState_.end()) best = Bigger(best, it->second.smoothed);
  }
  // Widgets, swipes, scripts and buttons read the same raw or smoothed.
  float rest = 0;
  for (auto& b : bindings_.buttons)
    if (b.name == name) { any = true; if (buttonFrame(name)) rest = 1; }
  if (auto it = virtualAxes_.find(name); it != virtualAxes_.end()) rest = Bigger(rest, it->second), any = true;
  if (auto it = deltaFrame_.find(name); it != deltaFrame_.end()) rest = Bigger(rest, it->second), any = true;
  if (auto it = scriptedAxes_.find(name); it != scriptedAxes_.end()) rest = Bigger(rest, it->second), any = true;
  if (!any && (virtualButtonHolds_.count(name) || scriptedButtons_.count(name) || buttons_.count(name))) {
    any = true;
    if (buttonFrame(name)) rest = Bigger(rest, 1.f);
  }
  if (!any && !known(name)) warnUnknown(name);
  // The stronger side wins with its sign: keys smoothed to 0.4 against a widget at -0.7 give -0.7.
  return Bigger(best, rest);
}

bool InputService::GetButton(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) {
    // A widget or script button pressed since the last frameStart is known but not yet latched; it
    // reads as up without a warning.
    if (!known(name)) warnUnknown(name);
    return false;
  }
  return it->second.frame;
}

bool InputService::GetButtonDown(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) {
    if (!known(name)) warnUnknown(name);
    return false;
  }
  return it->second.frame && !it->second.prevFrame;
}

bool InputService::GetButtonUp(std::string_view name) {
  auto it = buttons_.find(name);
  // A name that was never latched cannot have been released, so this is simply false, with no
  // warning.
  if (it == buttons_.end()) return false;
  return !it->second.frame && it->second.prevFrame;
}

// Keys need no binding, so an unseen name is not reported as unknown.
bool InputService::GetKey(std::string_view name) { return keyFrame(NormaliseKey(name)); }

bool InputService::GetKeyDown(std::string_view name) {
  auto it = keys_.find(NormaliseKey(name));
  return it != keys_.end() && it->second.frame && !it->second.prevFrame;
}

bool InputService::GetKeyUp(std::string_view name) {
  auto it = keys_.find(NormaliseKey(name));
  return it != keys_.end() && !it->second.frame && it->second.prevFrame;
}

void InputService::SetCursorLockMode(CursorLockMode m) {
  // Repeating the current mode does nothing, so a visibility chosen through SetCursorVisible
  // survives it.
  if (m == lockMode_) return;
  lockMode_ = m;
  // A locked cursor is hidden; releasing it shows it again, as players expect on desktop.
  cursorVisible_ = m != CursorLockMode::Locked;
  cursorDirty_ = true;
}

void InputService::SetCursorVisible(bool v) {
  cursorVisible_ = v;
  // The window is told at the next frameStart, while cursorVisible() reports the new value at
  // once.
  cursorDirty_ = true;
}

// ---- facade ----

InputService* TouchInput::service() {
  // Looked up on each call, so the facade follows whichever world is current.
  World* w = World::currentOrNull();
  return w ? &w->service<InputService>() : nullptr;
}

// Without a world the queries give neutral values and the setters do nothing.
float TouchInput::GetAxis(std::string_view n) { auto* s = service(); return s ? s->GetAxis(n) : 0.f; }
float TouchInput::GetAxisRaw(std::string_view n) { auto* s = service(); return s ? s->GetAxisRaw(n) : 0.f; }
bool TouchInput::GetButton(std::string_view n) { auto* s = service(); return s && s->GetButton(n); }
bool TouchInput::GetButtonDown(std::string_view n) { auto* s = service(); return s && s->GetButtonDown(n); }
bool TouchInput::GetButtonUp(std::string_view n) { auto* s = service(); return s && s->GetButtonUp(n); }
bool TouchInput::GetKey(std::string_view n) { auto* s = service(); return s && s->GetKey(n); }
bool TouchInput::GetKeyDown(std::string_view n) { auto* s = service(); return s && s->GetKeyDown(n); }
bool TouchInput::GetKeyUp(std::string_view n) { auto* s = service(); return s && s->GetKeyUp(n); }
Vector3 TouchInput::mousePosition() { auto* s = service(); return s ? s->mousePosition() : Vector3(0); }
// Returns a copy, so a caller's list does not change when frameStart rebuilds the service's own.
std::vector<Touch> TouchInput::touches() { auto* s = service(); return s ? s->touches() : std::vector<Touch>{}; }
void TouchInput::SetCursorLock(bool l) { if (auto* s = service()) s->SetCursorLock(l); }
void TouchInput::SetCursorLockMode(CursorLockMode m) { if (auto* s = service()) s->SetCursorLockMode(m); }
CursorLockMode TouchInput::cursorLockMode() { auto* s = service(); return s ? s->cursorLockMode() : CursorLockMode::None; }
// Without a world the cursor counts as visible, matching the service's initial state.
bool TouchInput::cursorVisible() { auto* s = service(); return !s || s->cursorVisible(); }
void TouchInput::SetCursorVisible(bool v) { if (auto* s = service()) s->SetCursorVisible(v); }
void TouchInput::SetScriptedAxis(const std::string& n, float v) { if (auto* s = service()) s->SetScriptedAxis(n, v); }
void TouchInput::SetScriptedButton(const std::string& n, bool d) { if (auto* s = service()) s->SetScriptedButton(n, d); }
void TouchInput::SetScriptedKey(const std::string& n, bool d) { if (auto* s = service()) s->SetScriptedKey(n, d); }
void TouchInput::ScriptPointer(float x, float y, TouchPhase p) { if (auto* s = service()) s->ScriptPointer(x, y, p); }

}  // namespace engine
