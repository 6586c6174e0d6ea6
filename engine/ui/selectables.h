#pragma once
// Interactive widgets. They take pointer events from the UI service and fire their event lists; the
// renderer reads their state (pressed, interactable, value) to draw them.
#include <string>
#include <vector>

#include "engine/ui/events.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"

namespace engine {

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  float colorMultiplier = 1;
  static void Describe(TypeInfo<ColorBlock>& t);
};

class Selectable : public Component, public PointerHandler {
 public:
  enum class State { Normal, Pressed, Selected, Disabled };
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // tinted by the renderer with `colors`
  ColorBlock colors;

  // Interactable flag, active and enabled, and no enclosing CanvasGroup switched off.
  bool IsInteractable() const;
  State currentState() const;
  bool pressed() const { return pressed_; }
  // The tint the renderer should apply to targetGraphic.
  Color stateColor() const;

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnDisable() override;
  // The UI service selected / deselected this object.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // "onClick of /Canvas/Pause": names this widget in error lines.
  std::string describe(const char* event) const;

  static void Describe(TypeInfo<Selectable>& t);

 protected:
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  EventList onClick;
  void OnPointerClick(const PointerEventData&) override;
  // Fires onClick when interactable (keyboard submit, console); false when it was not.
  bool Press();
  static void Describe(TypeInfo<Button>& t);
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;    // anchored to the value, like the editor's slider
  Ref<RectTransform> handleRect;
  EventList onValueChanged;       // (float)

  float value() const { return Clamp(value_); }
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void setNormalizedValue(float n);
  // Clamped to the range and rounded when wholeNumbers.
  float Clamp(float v) const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool handlesDrag() const override { return true; }
  void OnEnable() override { UpdateVisuals(); }
  void LateUpdate() override { UpdateVisuals(); }
  void UpdateVisuals();

  static void Describe(TypeInfo<Slider>& t);

 private:
  void Set(float v, bool notify);
  void DragTo(const PointerEventData& e);
  float value_ = 0;
};

class Scrollbar : public Selectable {
 public:
  SliderDirection direction = SliderDirection::BottomToTop;
  float size = 0.2f;        // handle length as a fraction of the bar
  int numberOfSteps = 0;    // 0 or 1: continuous
  Ref<RectTransform> handleRect;
  EventList onValueChanged;  // (float)

  float value() const { return Clamp(value_); }
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float Clamp(float v) const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool handlesDrag() const override { return true; }
  void OnEnable() override { UpdateVisuals(); }
  void LateUpdate() override { UpdateVisuals(); }
  void UpdateVisuals();

  static void Describe(TypeInfo<Scrollbar>& t);

 private:
  void Set(float v, bool notify);
  void DragTo(const PointerEventData& e);
  float value_ = 0;
};

class InputField : public Selectable {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name };
  std::string text;
  int characterLimit = 0;  // 0: no limit; counts characters, not bytes
  ContentType contentType = ContentType::Standard;
  bool readOnly = false;
  Ref<Text> textComponent;  // shows `text`
  Ref<Graphic> placeholder;  // shown while empty
  EventList onValueChanged;  // (string)
  EventList onEndEdit;       // (string)

  // Replaces the text (cut to the limit); onValueChanged when it changed.
  void SetText(const std::string& s);
  void SetTextWithoutNotify(const std::string& s);
  // Typed text: filtered by the content type, stops at the limit; a newline ends the edit.
  void AppendTyped(const std::string& utf8);
  void Backspace();
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnSelect() override;
  void OnDeselect() override;
  void OnEnable() override { Sync(); }
  void LateUpdate() override { Sync(); }
  void Sync();

  static size_t CharCount(const std::string& utf8);
  static std::string CutToChars(const std::string& utf8, size_t n);
  static void Describe(TypeInfo<InputField>& t);

 private:
  bool accepts(const std::string& ch) const;
  bool focused_ = false;
};

struct OptionData {
  std::string text;
  std::string image;
  static void Describe(TypeInfo<OptionData>& t);
};

class Dropdown : public Selectable {
 public:
  std::vector<OptionData> options;
  Ref<Text> captionText;
  Ref<Image> captionImage;
  EventList onValueChanged;  // (int)

  int value() const;
  void setValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  void RefreshShownValue();
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();

  // The open list: one item per option below the dropdown, each as tall as the dropdown.
  bool expanded() const { return expanded_; }
  void Show();
  void Hide() { expanded_ = false; }
  Rect ItemRect(int i) const;  // canvas space
  int ItemAt(Vector2 screen) const;  // -1: none

  void OnPointerClick(const PointerEventData&) override;
  void Start() override { RefreshShownValue(); }
  void OnDisable() override;

  static void Describe(TypeInfo<Dropdown>& t);

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  bool expanded_ = false;
};

// A dragged content rectangle inside a viewport, with optional scroll bars.
class ScrollRect : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  float scrollSensitivity = 1;
  EventList onValueChanged;  // (Vector2 normalised position)

  // 0 left/bottom .. 1 right/top; 0 when the content fits in the viewport.
  Vector2 normalizedPosition() const;
  void setNormalizedPosition(Vector2 p);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void setVerticalNormalizedPosition(float v) { setNormalizedPosition({normalizedPosition().x, v}); }

  void OnDrag(const PointerEventData& e) override;
  bool handlesDrag() const override { return true; }
  void Start() override;
  void LateUpdate() override;

  static void Describe(TypeInfo<ScrollRect>& t);

 private:
  Rect viewRect() const;
  void moveContent(Vector2 canvasDelta);
  void syncBars();
  Vector2 last_{-1, -1};
  bool syncing_ = false;
};

}  // namespace engine
