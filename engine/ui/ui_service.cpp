/*
 * Routes input events to widgets and keeps the selection, the open dropdown and running fades. The
 * constructor installs HandleEvent as the input layer's sink. A press is hit-tested once and its
 * press and drag handlers are stored per pointer id; later moves and the release go to those
 * stored handlers, and the release hit-tests again only to decide on a click. Handlers may disable
 * or destroy widgets, so they are held as Refs and resolved again before later calls. EventSystem
 * is a thin component that forwards selection to the service.
 */
#include "engine/ui/ui_service.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

namespace engine {

namespace {
// Screen pixels a pointer must travel before a drag is taken from a press on another widget.
constexpr float kDragThreshold = 10.f;

// Walks up from the hit object, so pressing a label inside a button finds the button. Disabled
// Selectables are passed over and the search goes on to the parents.
Selectable* SelectableFor(GameObject* go) {
  for (GameObject* g = go; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    for (auto& c : g->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && !s->destroyed() && s->isActiveAndEnabled()) return s;
  return nullptr;
}

// Call this right before each use: a stored handler may have been destroyed or disabled since the
// press, and then gets no more events.
PointerHandler* Live(const Ref<Component>& r) {
  Component* c = r.get();
  if (!c || !c->isActiveAndEnabled()) return nullptr;
  return dynamic_cast<PointerHandler*>(c);
}
}  // namespace

// ---- EventSystem ----

EventSystem* EventSystem::current() {
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  UIService& s = w->service<UIService>();
  if (s.eventSystem && s.eventSystem->isActiveAndEnabled()) return s.eventSystem.get();
  if (auto* es = w->FindObjectOfType<EventSystem>()) {
    s.eventSystem = es;
    return es;
  }
  // The game asks for the selected object in scenes built without one: give it a working system.
  GameObject* go = w->CreateGameObject("EventSystem");
  auto* es = go->AddComponent<EventSystem>();
  s.eventSystem = es;
  return es;
}

GameObject* EventSystem::currentSelectedGameObject() const {
  return World::current().service<UIService>().selected();
}

void EventSystem::SetSelectedGameObject(GameObject* go) { World::current().service<UIService>().SetSelected(go); }

void EventSystem::OnEnable() { World::current().service<UIService>().eventSystem = this; }

void EventSystem::OnDisable() {
  // The slot is cleared only if it still names this system, so disabling an old one after another
  // has taken over leaves the newer in place.
  if (auto* s = World::current().findService<UIService>(); s && s->eventSystem == this) s->eventSystem = nullptr;
}

// ---- UIService ----

UIService::UIService() {
  World::current().service<InputService>().uiSink = [this](const InputEvent& e) { return HandleEvent(e); };
}

void UIService::registerCanvas(Canvas* c) {
  for (auto& r : canvases_)
    if (r == c) return;
  canvases_.push_back(c);
}

void UIService::unregisterCanvas(Canvas* c) {
  // Also drops references whose canvas no longer exists.
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r == c; });
}

void UIService::addFade(Graphic* g) {
  for (auto& r : fades_)
    if (r == g) return;
  fades_.push_back(g);
}

void UIService::setOpenDropdown(Dropdown* d) {
  // Keeps at most one list open: the previous dropdown is hidden when another replaces it or when
  // null is passed.
  if (openDropdown_ && openDropdown_.get() != d) openDropdown_->Hide();
  openDropdown_ = d;
}

void UIService::lateFrame(float) {
  for (auto& r : fades_)
    if (Graphic* g = r.get(); g && g->isActiveAndEnabled()) g->advanceFade(Time::deltaTime, Time::unscaledDeltaTime);
  // Removes finished fades and dead references after the loop. A graphic that is inactive in
  // mid-fade stays listed without advancing, and goes on once it is active again.
  std::erase_if(fades_, [](const Ref<Graphic>& r) { return !r || !r->fading(); });
}

void UIService::sceneUnloading() {
  // Presses are dropped without an OnPointerUp; a later move or release for such an id finds no
  // record and is ignored.
  pointers_.clear();
  openDropdown_ = nullptr;
}

// Walks the hierarchy depth-first, parents before children. Canvas, index and blocked are passed
// by value, so siblings don't affect each other, while depthCounter runs on across all roots. With
// equal sorting orders, a hit at depth 7 in the second canvas therefore comes before one at depth
// 3 in the first.
std::vector<UIService::Hit> UIService::RaycastAll(Vector2 screen) const {
  std::vector<Hit> out;
  int canvasCounter = 0, depthCounter = 0;
  std::function<void(GameObject*, Canvas*, int, bool)> visit = [&](GameObject* go, Canvas* canvas, int canvasIdx,
                                                                   bool blocked) {
    if (!go->activeInHierarchy() || go->destroyed()) return;
    if (Canvas* c = go->GetComponent<Canvas>()) {
      if (!c->enabled()) return;  // a switched-off canvas neither draws nor takes the pointer
      // Only the outermost canvas sets the sorting order and the coordinate conversion; nested
      // canvases inherit both.
      if (!canvas) {
        canvas = c;
        canvasIdx = canvasCounter++;
      }
    }
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      // Ignoring parent groups discards the inherited state, so a child can take the pointer again
      // inside a blocked subtree. That is why the walk still visits the children of blocked
      // objects.
      if (g->ignoreParentGroups) blocked = !g->blocksRaycasts;
      else blocked = blocked || !g->blocksRaycasts;
    }
    int depth = depthCounter++;
    if (canvas && !blocked) {
      bool framed = false;
      Rect world;
      for (auto& comp : go->components()) {
        auto* gr = dynamic_cast<Graphic*>(comp.get());
        if (!gr || gr->destroyed() || !gr->enabled() || !gr->raycastTarget) continue;
        if (!framed) {
          world = FrameOf(*go).world();
          framed = true;
        }
        if (world.Contains(canvas->ScreenToCanvas(screen))) out.push_back({gr, canvas->sortingOrder, canvasIdx, depth});
      }
    }
    for (Transform* t : go->transform().children()) visit(&t->gameObject(), canvas, canvasIdx, blocked);
  };
  for (GameObject* r : World::current().roots()) visit(r, nullptr, 0, false);
  // Graphics on one object share a depth, and the stable sort keeps them in component order.
  std::stable_sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
  return out;
}

GameObject* UIService::Raycast(Vector2 screen) const {
  auto hits = RaycastAll(screen);
  return hits.empty() ? nullptr : &hits.front().graphic->gameObject();
}

// Press and drag are looked up separately because they can belong to different components, such as
// a button inside a scroll view. The owner is returned as a Component since that is what the Refs
// store; it is left untouched when nothing is found.
PointerHandler* UIService::HandlerFor(GameObject* go, bool wantDrag, Component** owner) {
  for (GameObject* g = go; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
    for (auto& c : g->components()) {
      if (c->destroyed() || !c->isActiveAndEnabled()) continue;
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && (!wantDrag || h->handlesDrag())) {
        if (owner) *owner = c.get();
        return h;
      }
    }
  }
  return nullptr;
}

void UIService::SetSelected(GameObject* go) {
  if (selected_.get() == go) return;
  GameObject* old = selected_.get();
  // Stored before the callbacks, so OnDeselect already sees the new selection. If OnDeselect
  // selects something else, the check below skips OnSelect for this object.
  selected_ = go;
  if (old)
    for (Selectable* s : old->GetComponents<Selectable>()) s->OnDeselect();
  if (go && selected_.get() == go)
    for (Selectable* s : go->GetComponents<Selectable>()) s->OnSelect();
}

InputField* UIService::focusedField() const {
  GameObject* go = selected_.get();
  if (!go) return nullptr;
  InputField* f = go->GetComponent<InputField>();
  return f && f->isFocused() && f->isActiveAndEnabled() ? f : nullptr;
}

bool UIService::HandleEvent(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      return pointerDown(e.pointerId, e.position);
    case InputEvent::Kind::PointerMove:
      pointerMove(e.pointerId, e.position);
      return false;
    case InputEvent::Kind::PointerUp:
      pointerUp(e.pointerId, e.position);
      return false;
    case InputEvent::Kind::Text:
      if (InputField* f = focusedField()) f->AppendTyped(e.text);
      return false;
    case InputEvent::Kind::Key:
      if (InputField* f = focusedField()) {
        if (e.text == "backspace") f->Backspace();
        else if (e.text == "return" || e.text == "enter" || e.text == "escape") f->DeactivateInputField();
      }
      return false;
  }
  return false;
}

bool UIService::pointerDown(int id, Vector2 pos) {
  if (pointers_.count(id)) pointerUp(id, pos);  // a press we never saw released
  PointerState st;
  st.data.pointerId = id;
  st.data.position = st.data.pressPosition = pos;

  // An open dropdown list sits above everything and closes on any press.
  if (Dropdown* dd = openDropdown_.get()) {
    // The item is read while the list is still open, and the value is set only after the list is
    // closed and forgotten. A negative index just closes it.
    int item = dd->ItemAt(pos);
    dd->Hide();
    openDropdown_ = nullptr;
    if (item >= 0 && dd->IsInteractable()) dd->setValue(item);
    st.clickEligible = false;
    // Recorded without handlers, so the rest of this gesture reaches no widget.
    pointers_[id] = st;
    return true;
  }

  auto hits = RaycastAll(pos);
  GameObject* target = hits.empty() ? nullptr : &hits.front().graphic->gameObject();
  bool onUI = target != nullptr;
  // The picker is asked only when no graphic was hit. onUI is already fixed, so a picked world
  // object gets the events but the press still reports false.
  if (!target && worldPicker) target = worldPicker(pos);
  st.data.pressObject = target;
  st.pressObject = target;

  Selectable* sel = target ? SelectableFor(target) : nullptr;
  // A press on nothing, or on a widget that is not interactable, clears the selection.
  SetSelected(sel && sel->IsInteractable() ? &sel->gameObject() : nullptr);

  Component* pc = nullptr;
  PointerHandler* ph = target ? HandlerFor(target, false, &pc) : nullptr;
  Component* dc = nullptr;
  PointerHandler* dh = target ? HandlerFor(target, true, &dc) : nullptr;
  if (ph) st.press = pc;
  if (dh) st.drag = dc;
  PointerEventData data = st.data;
  // The record is stored before the handler runs, so the pointer is already known if the callback
  // leads back here.
  pointers_[id] = st;
  if (ph) ph->OnPointerDown(data);
  return onUI;
}

void UIService::pointerMove(int id, Vector2 pos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerState& st = it->second;
  st.data.delta = pos - st.data.position;
  st.data.position = pos;
  PointerHandler* dh = Live(st.drag);
  if (!dh) return;
  if (!st.dragStarted) {
    bool same = st.drag.get() == st.press.get();
    // A component that takes both press and drag, like the stick, drags from the first move.
    // Otherwise the distance from the press point decides: from (100, 100), a move to (106, 107)
    // is about 9.2 and waits, while (106, 108) is exactly 10 and starts the drag.
    if (!same && glm::length(pos - st.data.pressPosition) < kDragThreshold) return;
    st.dragStarted = true;
    st.data.dragging = true;
    if (!same) {
      // The drag belongs to the scroll view (or stick) now: the pressed button lets go without a click.
      st.clickEligible = false;
      if (PointerHandler* ph = Live(st.press)) ph->OnPointerUp(st.data);
      // Cleared so that pointerUp does not send this handler a second OnPointerUp.
      st.press = nullptr;
    }
    PointerEventData d = st.data;
    dh->OnBeginDrag(d);
  }
  PointerEventData d = st.data;
  // Resolved again because OnBeginDrag may have disabled or destroyed the handler.
  if (PointerHandler* h = Live(st.drag)) h->OnDrag(d);
}

void UIService::pointerUp(int id, Vector2 pos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // Copied and erased before any callback, so a handler that re-enters finds this pointer already
  // gone.
  PointerState st = it->second;
  pointers_.erase(it);
  st.data.delta = pos - st.data.position;
  st.data.position = pos;
  st.data.pointerId = id;
  if (PointerHandler* ph = Live(st.press)) {
    Component* pressComp = st.press.get();
    ph->OnPointerUp(st.data);
    if (st.clickEligible) {
      // A click needs the release to resolve to the same component as the press; another child of
      // the same button still counts. OnPointerUp comes first and may disable the widget, hence
      // the second Live check.
      GameObject* over = Raycast(pos);
      if (!over && worldPicker) over = worldPicker(pos);
      Component* oc = nullptr;
      if (over && HandlerFor(over, false, &oc) && oc == pressComp)
        if (PointerHandler* again = Live(st.press)) again->OnPointerClick(st.data);
    }
  }
  // Sent last, so a component owning both press and drag gets OnPointerUp, then a possible click,
  // then OnEndDrag.
  if (st.dragStarted)
    if (PointerHandler* dh = Live(st.drag)) dh->OnEndDrag(st.data);
}

}  // namespace engine

using engine::EventSystem;
LS_COMPONENT(EventSystem);
