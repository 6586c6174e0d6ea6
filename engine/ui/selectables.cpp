/*
 * Implements the interactive widgets on top of the layout and the UI service. Pointer events
 * arrive in screen pixels, are converted to canvas space and become a value; the setters of the
 * value widgets then limit the value, store it, update the visuals and only after that raise the
 * change event, so listeners see a consistent widget. Selectable supplies the pressed state and
 * the interactable test that the other widgets check before acting on input. ScrollRect stands
 * apart: it derives its position from the content's rectangle, watches it for changes and keeps
 * its scrollbars in step.
 */
#include "engine/ui/selectables.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/ui/ui_service.h"

namespace engine {

namespace {
bool Horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
// Canvas y points up, so TopToBottom is the reversed one of the vertical pair.
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

// Position of the pointer along a widget's rectangle, 0..1 in the widget's direction.
float AlongRect(const Component& w, SliderDirection dir, Vector2 screen, float reserved = 0) {
  // Without a RectTransform the rectangle is empty, its length 0, and the function returns 0.
  const RectTransform* rt = w.GetComponent<RectTransform>();
  Rect r = rt ? rt->GetWorldRect() : Rect{};
  Vector2 p = rt ? rt->ScreenToCanvas(screen) : screen;
  int axis = Horizontal(dir) ? 0 : 1;
  // `reserved` is the share of the length that is not free travel, half of it cut from each end.
  // For a widget at x 100, 200 wide, with 0.2 reserved, the travel is 160 long and starts at 120,
  // so a pointer at 200 gives 80 / 160 = 0.5.
  float len = (axis == 0 ? r.width : r.height) * (1 - reserved);
  if (len <= 0) return 0;
  float start = (axis == 0 ? r.x : r.y) + (axis == 0 ? r.width : r.height) * reserved / 2;
  float t = std::clamp((p[axis] - start) / len, 0.f, 1.f);
  return Reversed(dir) ? 1 - t : t;
}

// The alpha is multiplied along with the colour channels, and nothing is clamped.
Color Mul(const Color& a, float m) { return {a.r * m, a.g * m, a.b * m, a.a * m}; }
}  // namespace

void ColorBlock::Describe(TypeInfo<ColorBlock>& t) {
  t.field("normalColor", &ColorBlock::normalColor)
      .field("highlightedColor", &ColorBlock::highlightedColor)
      .field("pressedColor", &ColorBlock::pressedColor)
      .field("disabledColor", &ColorBlock::disabledColor)
      .field("colorMultiplier", &ColorBlock::colorMultiplier);
}

// ---- Selectable ----

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::InteractableOf(gameObject());
}

Selectable::State Selectable::currentState() const {
  // The order sets the priority: a widget locked in the middle of a press shows as disabled, and a
  // pressed one does not show as selected.
  if (!IsInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  auto* s = World::current().findService<UIService>();
  if (s && s->selected() == &gameObject()) return State::Selected;
  return State::Normal;
}

Color Selectable::stateColor() const {
  switch (currentState()) {
    case State::Disabled: return Mul(colors.disabledColor, colors.colorMultiplier);
    case State::Pressed: return Mul(colors.pressedColor, colors.colorMultiplier);
    case State::Selected: return Mul(colors.highlightedColor, colors.colorMultiplier);
    default: return Mul(colors.normalColor, colors.colorMultiplier);
  }
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
}
// Clears the flag without asking IsInteractable, so a widget locked while held down does not stay
// pressed.
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }
// Drops the press here as well, so the widget does not come back looking pressed when it is
// enabled again.
void Selectable::OnDisable() { pressed_ = false; }

std::string Selectable::describe(const char* event) const { return std::string(event) + " of " + PathOf(&gameObject()); }

void Selectable::Describe(TypeInfo<Selectable>& t) {
  t.inherit<Component>()
      .field("interactable", &Selectable::interactable)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("colors", &Selectable::colors);
}

// ---- Button ----

void Button::OnPointerClick(const PointerEventData&) { Press(); }

bool Button::Press() {
  // The test sits here rather than in the click handler, so a call by the registered method name
  // respects the lock too. True means the event was raised, even if nobody listens.
  if (!IsInteractable()) return false;
  onClick.Invoke(describe("onClick"));
  return true;
}

void Button::Describe(TypeInfo<Button>& t) {
  t.inherit<Selectable>().field("onClick", &Button::onClick).method("Press", &Button::Press);
}

// ---- Slider ----

float Slider::Clamp(float v) const {
  // The limits may be given in reverse, and std::clamp needs the lower one first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  // Avoids dividing by zero when the range is empty. A reversed range works as it stands: from 10
  // to 0, the value 7.5 gives -2.5 / -10 = 0.25.
  if (maxValue == minValue) return 0;
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.f, 1.f)); }

void Slider::Set(float v, bool notify) {
  float nv = Clamp(v);
  // Must be read before value_ is overwritten. The comparison uses the limited value, so dragging
  // on past the end of the range raises no further events.
  float old = value();
  value_ = nv;
  UpdateVisuals();
  if (notify && nv != old) onValueChanged.Invoke(nv, describe("onValueChanged"));
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int axis = Horizontal(direction) ? 0 : 1;
  bool rev = Reversed(direction);
  if (RectTransform* f = fillRect.get()) {
    // The fill stretches between its anchors from the starting side. At 0.25 it covers 0 to 0.25,
    // or 0.75 to 1 when reversed; across the slider it spans the full size.
    Vector2 mn{0, 0}, mx{1, 1};
    if (rev) mn[axis] = 1 - n;
    else mx[axis] = n;
    f->anchorMin = mn;
    f->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.get()) {
    // Both anchors meet at one point on the slider's axis, so the handle keeps its own size there;
    // its anchors on the other axis are left alone.
    h->anchorMin[axis] = h->anchorMax[axis] = rev ? 1 - n : n;
  }
}

void Slider::DragTo(const PointerEventData& e) {
  if (!IsInteractable()) return;
  // The value comes from the absolute pointer position, not from the movement, so a press anywhere
  // on the slider jumps straight there.
  setNormalizedValue(AlongRect(*this, direction, e.position));
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // The base class goes first, so the slider already counts as pressed when a listener of the
  // value change runs.
  Selectable::OnPointerDown(e);
  DragTo(e);
}

void Slider::OnDrag(const PointerEventData& e) { DragTo(e); }

void Slider::Describe(TypeInfo<Slider>& t) {
  t.inherit<Selectable>()
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("direction", &Slider::direction)
      .field("value", &Slider::value_)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged);
}

// ---- Scrollbar ----

float Scrollbar::Clamp(float v) const {
  v = std::clamp(v, 0.f, 1.f);
  // The steps include both ends: five steps allow 0, 0.25, 0.5, 0.75 and 1, so 0.3 becomes
  // round(1.2) / 4 = 0.25. Zero or one step leaves the value continuous and also keeps the divisor
  // above zero.
  if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
  return v;
}

void Scrollbar::Set(float v, bool notify) {
  float nv = Clamp(v);
  float old = value();
  value_ = nv;
  UpdateVisuals();
  // Compared after snapping, so a drag that stays within one step raises no event.
  if (notify && nv != old) onValueChanged.Invoke(nv, describe("onValueChanged"));
}

void Scrollbar::UpdateVisuals() {
  RectTransform* h = handleRect.get();
  if (!h) return;
  int axis = Horizontal(direction) ? 0 : 1;
  float s = std::clamp(size, 0.f, 1.f);
  float v = value();
  if (Reversed(direction)) v = 1 - v;
  // The handle can travel only the part of the track it does not cover. With size 0.2 and value
  // 0.5 it spans 0.4 to 0.6, and at value 1 it spans 0.8 to 1.
  float start = v * (1 - s);
  h->anchorMin[axis] = start;
  h->anchorMax[axis] = start + s;
}

void Scrollbar::DragTo(const PointerEventData& e) {
  // Passing the handle size as the reserved share makes this the inverse of UpdateVisuals. A
  // handle that fills the track has no travel, and AlongRect then returns 0.
  if (!IsInteractable()) return;
  // The handle centres on the pointer; its own length is not free travel.
  setValue(AlongRect(*this, direction, e.position, std::clamp(size, 0.f, 1.f)));
}

void Scrollbar::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  DragTo(e);
}

void Scrollbar::OnDrag(const PointerEventData& e) { DragTo(e); }

void Scrollbar::Describe(TypeInfo<Scrollbar>& t) {
  t.inherit<Selectable>()
      .field("direction", &Scrollbar::direction)
      .field("value", &Scrollbar::value_).range(0, 1)
      .field("size", &Scrollbar::size).range(0, 1)
      .field("numberOfSteps", &Scrollbar::numberOfSteps).range(0, 10000)
      .field("handleRect", &Scrollbar::handleRect)
      .field("onValueChanged", &Scrollbar::onValueChanged);
}

// ---- InputField ----

size_t InputField::CharCount(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts code points,
  // so a two-byte letter counts once.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string InputField::CutToChars(const std::string& s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Cuts only where a character starts, so a multi-byte sequence is never split. Keeping 2
      // characters of "aéb" stops at byte 3, after both bytes of the é. A shorter string comes
      // back whole.
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

bool InputField::accepts(const std::string& ch) const {
  // `ch` is one character in UTF-8; anything longer than a byte lies outside ASCII and is let
  // through only by the two content types that may hold such letters.
  if (ch.size() != 1) return contentType == ContentType::Standard || contentType == ContentType::Name;
  unsigned char c = static_cast<unsigned char>(ch[0]);
  if (c < 0x20) return false;
  switch (contentType) {
    // Typing appends at the end, so an empty text means that the minus would come first.
    case ContentType::IntegerNumber: return std::isdigit(c) || (c == '-' && text.empty());
    case ContentType::DecimalNumber:
      // Checked against the text as it grows, so typing "-1.5.2" leaves "-1.52": the second point
      // is skipped and the digit after it is kept.
      return std::isdigit(c) || (c == '-' && text.empty()) || (c == '.' && text.find('.') == std::string::npos);
    case ContentType::Alphanumeric: return std::isalnum(c);
    case ContentType::Name: return std::isalpha(c) || c == ' ' || c == '\'' || c == '-';
    default: return true;
  }
}

void InputField::SetTextWithoutNotify(const std::string& s) {
  // Text set from code is cut to the limit but not filtered by contentType; that filter applies to
  // typed characters.
  text = characterLimit > 0 ? CutToChars(s, size_t(characterLimit)) : s;
  Sync();
}

void InputField::SetText(const std::string& s) {
  std::string old = text;
  SetTextWithoutNotify(s);
  // Compared after the cut: with a limit of 3 and the text "abc", setting "abcd" changes nothing
  // and raises no event.
  if (text != old) onValueChanged.Invoke(text, describe("onValueChanged"));
}

void InputField::AppendTyped(const std::string& utf8) {
  if (readOnly || !IsInteractable()) return;
  std::string old = text;
  bool ended = false;
  for (size_t i = 0; i < utf8.size();) {
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how long the character is, so a whole character is tested and appended
    // at once. substr stops at the end of the string if the last one is cut short.
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    std::string ch = utf8.substr(i, len);
    i += len;
    // Tested before the character limit, so a line break still ends the edit in a full field.
    // Whatever follows it in the same input is dropped.
    if (ch == "\n" || ch == "\r") {
      ended = true;
      break;
    }
    if (characterLimit > 0 && CharCount(text) >= size_t(characterLimit)) break;
    if (accepts(ch)) text += ch;
  }
  Sync();
  // One event covers the whole batch of input, and it comes before onEndEdit, so listeners get the
  // final value first.
  if (text != old) onValueChanged.Invoke(text, describe("onValueChanged"));
  if (ended) DeactivateInputField();
}

void InputField::Backspace() {
  if (readOnly || text.empty() || !IsInteractable()) return;
  // Steps back over continuation bytes to the lead byte, so one backspace removes a whole
  // character: in "aé" it goes from byte 2 to byte 1 and erases both.
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
  Sync();
  onValueChanged.Invoke(text, describe("onValueChanged"));
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  auto& s = World::current().service<UIService>();
  if (s.selected() != &gameObject()) s.SetSelected(&gameObject());
  // Unlike OnSelect, this focuses a read-only field too; AppendTyped and Backspace still refuse to
  // change it.
  focused_ = true;
}

void InputField::DeactivateInputField() {
  // Makes onEndEdit fire once per edit: after a line break has ended it, the later deselect finds
  // the flag cleared. Clearing it before the event also stops a listener from re-entering.
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke(text, describe("onEndEdit"));
}

void InputField::OnSelect() {
  if (IsInteractable() && !readOnly) focused_ = true;
}

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::Sync() {
  // `text` can also be assigned directly, so the limit is applied again before the text is shown.
  if (characterLimit > 0 && CharCount(text) > size_t(characterLimit)) text = CutToChars(text, size_t(characterLimit));
  if (Text* t = textComponent.get()) t->text = text;
  if (Graphic* p = placeholder.get()) {
    // The placeholder shows only while the text is empty, and is switched only when its state has
    // to change.
    bool show = text.empty();
    if (p->enabled() != show) p->setEnabled(show);
  }
}

void InputField::Describe(TypeInfo<InputField>& t) {
  t.inherit<Selectable>()
      .field("text", &InputField::text)
      .field("characterLimit", &InputField::characterLimit).range(0, 100000)
      .field("contentType", &InputField::contentType)
      .field("readOnly", &InputField::readOnly)
      .field("textComponent", &InputField::textComponent)
      .field("placeholder", &InputField::placeholder)
      .field("onValueChanged", &InputField::onValueChanged)
      .field("onEndEdit", &InputField::onEndEdit);
}

// ---- Dropdown ----

void OptionData::Describe(TypeInfo<OptionData>& t) {
  t.field("text", &OptionData::text).field("image", &OptionData::image);
}

int Dropdown::value() const {
  // std::clamp would get an upper bound of -1 for an empty list. Clamping on each read also covers
  // options removed after the value was stored: a stored 5 with three options reads as 2.
  if (options.empty()) return 0;
  return std::clamp(value_, 0, int(options.size()) - 1);
}

void Dropdown::Set(int v, bool notify) {
  int nv = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
  // The old value is read in its clamped form, so replacing an out-of-range stored value with the
  // one already shown raises no event.
  int old = value();
  value_ = nv;
  RefreshShownValue();
  if (notify && nv != old) onValueChanged.Invoke(nv, describe("onValueChanged"));
}

void Dropdown::RefreshShownValue() {
  // With no options the caption and image are cleared, so a removed option's text does not linger.
  const OptionData* o = options.empty() ? nullptr : &options[size_t(value())];
  if (Text* t = captionText.get()) t->text = o ? o->text : "";
  if (Image* i = captionImage.get()) i->sprite = o ? o->image : "";
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (auto& s : texts) options.push_back({s, ""});
  // The first option added to an empty list becomes the shown one, so the caption needs a refresh
  // although the value did not change.
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // The selection goes back to 0 without a change event.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::Show() {
  if (!IsInteractable() || options.empty()) return;
  expanded_ = true;
  World::current().service<UIService>().setOpenDropdown(this);
}

Rect Dropdown::ItemRect(int i) const {
  const RectTransform* rt = GetComponent<RectTransform>();
  Rect r = rt ? rt->GetWorldRect() : Rect{};
  // The list hangs below the widget with rows of the widget's own height, and y points up. For a
  // widget at y 500 and 40 high, item 0 starts at 460 and item 1 at 420.
  return {r.x, r.y - r.height * float(i + 1), r.width, r.height};
}

int Dropdown::ItemAt(Vector2 screen) const {
  if (!expanded_) return -1;
  const RectTransform* rt = GetComponent<RectTransform>();
  Vector2 p = rt ? rt->ScreenToCanvas(screen) : screen;
  // Neighbouring rows share an edge and Contains includes both ends, so a point exactly on it
  // belongs to the upper item.
  for (int i = 0; i < int(options.size()); ++i)
    if (ItemRect(i).Contains(p)) return i;
  return -1;
}

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  if (expanded_) Hide();
  else Show();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  expanded_ = false;
}

void Dropdown::Describe(TypeInfo<Dropdown>& t) {
  t.inherit<Selectable>()
      .field("options", &Dropdown::options)
      .field("value", &Dropdown::value_)
      .field("captionText", &Dropdown::captionText)
      .field("captionImage", &Dropdown::captionImage)
      .field("onValueChanged", &Dropdown::onValueChanged)
      .method("RefreshShownValue", &Dropdown::RefreshShownValue);
}

// ---- ScrollRect ----

Rect ScrollRect::viewRect() const {
  // Without a viewport the widget's own rectangle is the visible window.
  if (RectTransform* v = viewport.get()) return v->GetWorldRect();
  const RectTransform* rt = GetComponent<RectTransform>();
  return rt ? rt->GetWorldRect() : Rect{};
}

Vector2 ScrollRect::normalizedPosition() const {
  RectTransform* c = content.get();
  if (!c) return {0, 0};
  Rect cr = c->GetWorldRect(), vr = viewRect();
  Vector2 out{0, 0};
  for (int a = 0; a < 2; ++a) {
    // `hidden` is how much longer the content is than the view. With content 1000 and view 400 it
    // is 600; if the content starts 150 before the view, the position is 0.25. 0 is the left or
    // bottom end, 1 the right or top; content that fits reports 0.
    float hidden = cr.size()[a] - vr.size()[a];
    if (hidden <= 0) continue;
    out[a] = std::clamp((vr.min()[a] - cr.min()[a]) / hidden, 0.f, 1.f);
  }
  return out;
}

void ScrollRect::setNormalizedPosition(Vector2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  Rect cr = c->GetWorldRect(), vr = viewRect();
  Vector2 move{0, 0};
  for (int a = 0; a < 2; ++a) {
    float hidden = cr.size()[a] - vr.size()[a];
    if (hidden <= 0) continue;
    // The inverse of normalizedPosition: find where the content's lower edge must be and move it
    // by the difference. For a view starting at 100 with 600 hidden, 0.25 puts that edge at -50.
    float wantMin = vr.min()[a] - std::clamp(p[a], 0.f, 1.f) * hidden;
    move[a] = wantMin - cr.min()[a];
  }
  moveContent(move);
}

void ScrollRect::moveContent(Vector2 canvasDelta) {
  RectTransform* c = content.get();
  if (!c) return;
  // Locked axes are dropped here, so the lock holds for drags, scrollbars and positions set from
  // code alike.
  if (!horizontal) canvasDelta.x = 0;
  if (!vertical) canvasDelta.y = 0;
  // Content offsets are in the parent's space: undo the parents' scale.
  RectFrame pf = c->transform().parent() ? FrameOf(c->transform().parent()->gameObject()) : RectFrame{};
  Vector2 ps = pf.scale;
  // Under a parent scaled by 0.5, a canvas move of 10 needs an offset of 20. A scale of zero has
  // no inverse, so that axis stays put.
  c->anchoredPosition += Vector2(ps.x != 0 ? canvasDelta.x / ps.x : 0, ps.y != 0 ? canvasDelta.y / ps.y : 0);
  // Keep the viewport covered: no scrolling past the ends.
  Rect cr = c->GetWorldRect(), vr = viewRect();
  Vector2 fix{0, 0};
  // The rectangles were measured after the move, so this corrects the real overshoot: content
  // starting 30 past the view's lower edge is pushed back by 30. Content larger than the view can
  // leave a gap on one side only, so one branch per axis is enough.
  for (int a = 0; a < 2; ++a) {
    float hidden = cr.size()[a] - vr.size()[a];
    if (hidden <= 0) fix[a] = vr.max()[a] - cr.max()[a];  // content fits: pin it to the top/right
    else if (cr.min()[a] > vr.min()[a]) fix[a] = vr.min()[a] - cr.min()[a];
    else if (cr.max()[a] < vr.max()[a]) fix[a] = vr.max()[a] - cr.max()[a];
  }
  if (!horizontal) fix.x = 0;
  if (!vertical) fix.y = 0;
  c->anchoredPosition += Vector2(ps.x != 0 ? fix.x / ps.x : 0, ps.y != 0 ? fix.y / ps.y : 0);
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  const RectTransform* rt = GetComponent<RectTransform>();
  // ScreenToCanvas only divides by the scale factor, with no offset, so it converts a difference
  // as well as a point.
  Vector2 d = rt ? rt->ScreenToCanvas(e.delta) : e.delta;
  moveContent(d);
  LateUpdate();  // report the new position at once
}

void ScrollRect::syncBars() {
  Vector2 p = normalizedPosition();
  // Setting a bar can raise its change event, and the listener added in Start would move the
  // content back. With a five-step bar, a position of 0.3 would be pulled to 0.25; the flag blocks
  // that loop.
  syncing_ = true;
  if (Scrollbar* h = horizontalScrollbar.get()) h->setValue(p.x);
  if (Scrollbar* v = verticalScrollbar.get()) v->setValue(p.y);
  syncing_ = false;
}

void ScrollRect::Start() {
  if (Scrollbar* v = verticalScrollbar.get())
    v->onValueChanged.AddListener([this](float x) {
      // Replaces one axis and passes the other one's current position through. The change event of
      // the ScrollRect follows when LateUpdate notices the move.
      if (!syncing_) setNormalizedPosition({normalizedPosition().x, x});
    });
  if (Scrollbar* h = horizontalScrollbar.get())
    h->onValueChanged.AddListener([this](float x) {
      if (!syncing_) setNormalizedPosition({x, normalizedPosition().y});
    });
  // Recorded here so that the starting layout is not reported as a change by the first LateUpdate.
  last_ = normalizedPosition();
  syncBars();
}

void ScrollRect::LateUpdate() {
  // Polls the position, so movement from a script or a layout change is noticed as well as
  // dragging.
  Vector2 p = normalizedPosition();
  if (p != last_) {
    // Stored before the bars and listeners run: a listener that scrolls again is picked up by the
    // next call, and the call made from OnDrag is not reported twice.
    last_ = p;
    syncBars();
    onValueChanged.Invoke(p, "onValueChanged of " + PathOf(&gameObject()));
  }
}

void ScrollRect::Describe(TypeInfo<ScrollRect>& t) {
  t.inherit<Component>()
      .field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
      .field("verticalScrollbar", &ScrollRect::verticalScrollbar)
      .field("scrollSensitivity", &ScrollRect::scrollSensitivity).range(0, 1e4)
      .field("onValueChanged", &ScrollRect::onValueChanged);
}

}  // namespace engine

using namespace engine;
// Runs during static initialisation, like the component registrations below.
static const bool g_selectableEnums =
    (RegisterEnum<SliderDirection>({{"LeftToRight", SliderDirection::LeftToRight},
                                    {"RightToLeft", SliderDirection::RightToLeft},
                                    {"BottomToTop", SliderDirection::BottomToTop},
                                    {"TopToBottom", SliderDirection::TopToBottom}}),
     RegisterEnum<InputField::ContentType>({{"Standard", InputField::ContentType::Standard},
                                            {"IntegerNumber", InputField::ContentType::IntegerNumber},
                                            {"DecimalNumber", InputField::ContentType::DecimalNumber},
                                            {"Alphanumeric", InputField::ContentType::Alphanumeric},
                                            {"Name", InputField::ContentType::Name}}),
     true);
// These two are plain values held inside widgets, not components, so they are registered as
// records.
LS_RECORD(ColorBlock);
LS_RECORD(OptionData);
LS_COMPONENT(Selectable);
LS_COMPONENT(Button);
LS_COMPONENT(Slider);
LS_COMPONENT(Scrollbar);
LS_COMPONENT(InputField);
LS_COMPONENT(Dropdown);
LS_COMPONENT(ScrollRect);
