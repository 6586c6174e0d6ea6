#pragma once
// Hit-testing, pointer routing, focus and selection for the retained UI, plus the widget fades.
#include <functional>
#include <map>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/ui/pointer.h"

namespace engine {

class Canvas;
class Graphic;
class InputField;
class Dropdown;

// The scene's UI event system: the currently selected object lives here.
class EventSystem : public Component {
 public:
  // The enabled event system of the current world; one is created when the scene has none.
  static EventSystem* current();
  GameObject* currentSelectedGameObject() const;
  void SetSelectedGameObject(GameObject* go);

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeInfo<EventSystem>& t) { t.inherit<Component>(); }
};

class UIService : public Service {
 public:
  UIService();
  int order() const override { return -900; }
  void lateFrame(float dt) override;
  void sceneUnloading() override;

  struct Hit {
    Graphic* graphic = nullptr;
    int sortingOrder = 0;
    int canvasIndex = 0;  // hierarchy order of the root canvas
    int depth = 0;        // hierarchy order inside the canvas: later draws on top
  };
  // Raycast targets under a screen point, top-most first (canvas sorting order, then hierarchy order).
  // Inactive objects, disabled graphics and subtrees under a CanvasGroup that does not block are skipped.
  std::vector<Hit> RaycastAll(Vector2 screen) const;
  GameObject* Raycast(Vector2 screen) const;

  // The input layer's sink: pointer, text and key events in arrival order; true when a press hit the UI.
  bool HandleEvent(const InputEvent& e);

  GameObject* selected() const { return selected_.get(); }
  void SetSelected(GameObject* go);
  InputField* focusedField() const;

  // Picks a 3D object under a screen point for pointer events on colliders (set by the physics or camera
  // code); its PointerHandler components then get the same events as widgets.
  std::function<GameObject*(Vector2 screen)> worldPicker;

  // ---- widgets ----
  void registerCanvas(Canvas* c);
  void unregisterCanvas(Canvas* c);
  void addFade(Graphic* g);
  void setOpenDropdown(Dropdown* d);
  const std::vector<Ref<Canvas>>& canvases() const { return canvases_; }
  Ref<EventSystem> eventSystem;

  // The first enabled pointer handler on the object or its parents (wantDrag: one that takes drags).
  static PointerHandler* HandlerFor(GameObject* go, bool wantDrag, Component** owner = nullptr);

 private:
  struct PointerState {
    Ref<Component> press;  // the press handler's component
    Ref<Component> drag;
    Ref<GameObject> pressObject;
    PointerEventData data;
    bool dragStarted = false;
    bool clickEligible = true;
  };
  bool pointerDown(int id, Vector2 pos);  // true when it hit the UI
  void pointerMove(int id, Vector2 pos);
  void pointerUp(int id, Vector2 pos);
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<Graphic>> fades_;
  std::map<int, PointerState> pointers_;
  Ref<GameObject> selected_;
  Ref<Dropdown> openDropdown_;
};

}  // namespace engine
