/*
 * Drives the engine's UI through a headless window: layout, hit-testing, widgets, event lists,
 * fades and console commands. The fixture builds a new world with one canvas for each test, and
 * tests hang widgets under it. Input is scripted into the input service and takes effect when a
 * frame is run, so a press and its release need a frame each. Other checks call the UI helpers or
 * widget setters directly, and results are read from widget state, listener counters, a recording
 * component and the buffered debug log. Window size and that log are static state, so set-up and
 * tear-down reset them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/console/console.h"
#include "engine/core/scene.h"
#include "engine/input/touch_input.h"
#include "engine/ui/selectables.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_service.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Target for event-list calls that records what reached it. The fields start at -1 or empty,
// values no test passes in, so an untouched field shows that the call never arrived.
class Receiver : public Behaviour {
 public:
  int pauses = 0;
  int card = -1;
  float volume = -1;
  std::string name;
  std::string selectedAtPause;
  void Pause() {
    ++pauses;
    // The selection is captured during the call itself, because reading it after the click could
    // not prove that the button was selected before onClick ran. With no event system or no
    // selection the string stays as it was.
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject())
      selectedAtPause = es->currentSelectedGameObject()->name;
  }
  void Card(int i) { card = i; }
  void Volume(float v) { volume = v; }
  void Name(std::string s) { name = s; }
  // Event calls find methods by these strings, so renaming one here breaks the calls built in code
  // and in the scene JSON below.
  static void Describe(TypeInfo<Receiver>& t) {
    t.inherit<Behaviour>()
        .method("Pause", &Receiver::Pause)
        .method("Card", &Receiver::Card)
        .method("Volume", &Receiver::Volume)
        .method("Name", &Receiver::Name);
  }
};

// True when one single line has the given level and contains all the parts, in any order. Parts
// spread over two lines do not count, which keeps a test from passing on two unrelated messages.
bool HasLogLine(const std::vector<LogLine>& lines, LogLevel level, std::initializer_list<const char*> parts) {
  for (auto& l : lines) {
    if (l.level != level) continue;
    bool all = true;
    for (const char* p : parts) all = all && l.text.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

}  // namespace

LS_COMPONENT(Receiver);

// A 1920x1080 screen, so screen pixels equal canvas pixels unless a test changes it.
class UITest : public ::testing::Test {
 protected:
  // The window size is set before the canvas exists. Taking the buffered log throws away what
  // earlier tests and the building of this world left there, so a later log check sees this test's
  // lines only.
  void SetUp() override {
    Window::SetHeadlessSize(1920, 1080);
    Debug::TakeBuffered();
    canvas = MakeCanvas("Canvas");
  }
  // The size is static, so it would carry over to the next test if it stayed at whatever this one
  // last set.
  void TearDown() override { Window::SetHeadlessSize(1280, 720); }

  // Canvases with the same order are ranked by creation, the later one on top, so the order in
  // which a test makes them matters.
  GameObject* MakeCanvas(const std::string& name, int order = 0) {
    GameObject* c = tw->CreateGameObject(name);
    c->AddComponent<RectTransform>();
    c->AddComponent<Canvas>()->sortingOrder = order;
    return c;
  }
  // A widget with its bottom-left corner at (x, y) in its parent, w x h, with a raycast-target image.
  GameObject* Widget(const std::string& name, GameObject* parent, float x, float y, float w, float h, bool image = true) {
    GameObject* go = tw->CreateGameObject(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    // With both anchors and the pivot on the parent's bottom-left corner, anchoredPosition is
    // simply the widget's corner and sizeDelta its full size.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    // Passing false leaves the object without a graphic, for plain layout nodes or for tests that
    // add a Text or RawImage instead.
    if (image) go->AddComponent<Image>();
    return go;
  }
  InputService& input() { return tw->service<InputService>(); }
  // Scripted pointer in canvas/screen coordinates (y up); the input layer takes window pixels (y down).
  void Pointer(float x, float y, TouchPhase p) {
    // The flip uses a fixed height of 1080, so canvas y 150 becomes window y 930. It is right only
    // while the test keeps that screen height. The frame that follows lets the UI act on the event
    // before the caller checks anything.
    input().ScriptPointer(x, 1080 - y, p);
    tw.frames(1);
  }
  void Tap(float x, float y) {
    Pointer(x, y, TouchPhase::Began);
    Pointer(x, y, TouchPhase::Ended);
  }
  Button* MakeButton(const std::string& name, GameObject* parent, float x, float y, int* clicks) {
    GameObject* go = Widget(name, parent, x, y, 200, 100);
    auto* b = go->AddComponent<Button>();
    // The listener keeps the raw pointer, so the counter must outlive any press of the button.
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  lstest::TestWorld tw;
  GameObject* canvas = nullptr;
};

// ---- layout ----

TEST_F(UITest, RectTransformLayoutFollowsAnchorsPivotsAndParentScale) {
  // The anchors give a span in the parent, sizeDelta is added to that span, and the pivot is
  // placed at the anchor point plus pos. Centred: (960, 540) + (10, 20) - half of (200, 100) =
  // (870, 510). Stretched: 1920 - 20 = 1900 wide, leaving 10 on each side. Top-left: the top edge
  // is at 1080 - 5 = 1075, so the bottom is at 1025. Right strip: 1920 - 300 = 1620.
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    Rect expected;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {200, 100}, {870, 510, 200, 100}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 1900, 1040}},
      {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {100, 50}, {5, 1025, 100, 50}},
      {"right edge strip", {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {300, 0}, {1620, 0, 300, 1080}},
  };
  for (const Case& c : cases) {
    GameObject* go = tw->CreateGameObject(c.what, &canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.pos;
    rt->sizeDelta = c.size;
    EXPECT_EQ(rt->GetWorldRect(), c.expected) << c.what;
  }

  // A child of a scaled panel scales about the panel's pivot.
  GameObject* panel = Widget("Panel", canvas, 100, 100, 400, 200, false);
  panel->GetComponent<RectTransform>()->pivot = {0, 0};
  panel->transform().setLocalScale({2, 2, 1});
  GameObject* child = Widget("Child", panel, 10, 10, 50, 50, false);
  // The panel's corner stays at 100 because its pivot is there, and local units count double: 100
  // + 2 * 10 = 120 for the position and 2 * 50 = 100 for the size.
  EXPECT_EQ(child->GetComponent<RectTransform>()->GetWorldRect(), (Rect{120, 120, 100, 100}));
  EXPECT_EQ(panel->GetComponent<RectTransform>()->GetWorldRect(), (Rect{100, 100, 800, 400}));
}

TEST_F(UITest, CanvasScalesWithTheScreenMatchingWidthAndHeightEvenly) {
  Canvas* c = canvas->GetComponent<Canvas>();
  Window::SetHeadlessSize(1280, 720);
  // Both ratios agree here, 1280 / 1920 = 720 / 1080 = 2/3, so the canvas keeps its size of
  // 1920x1080 units while the screen shrinks.
  EXPECT_NEAR(c->scaleFactor(), 2.f / 3.f, 1e-5);
  EXPECT_NEAR(c->size().x, 1920, 0.01);
  EXPECT_NEAR(c->size().y, 1080, 0.01);
  // A wider screen: half-way between the width (x4/3) and height (x1) ratios in log space.
  Window::SetHeadlessSize(2560, 1080);
  // The geometric mean of 4/3 and 1 is about 1.1547. A plain average would give about 1.1667, well
  // outside the tolerance, so this tells the two formulas apart.
  EXPECT_NEAR(c->scaleFactor(), std::sqrt(4.f / 3.f), 1e-4);
  Vector2 p = c->ScreenToCanvas({2560, 1080});
  EXPECT_NEAR(p.x, 2560 / std::sqrt(4.f / 3.f), 0.01);
  EXPECT_NEAR(c->CanvasToScreen(p).x, 2560, 0.01);

  // A full-screen panel still covers the screen, and a press on its corner lands inside it.
  GameObject* full = Widget("Full", canvas, 0, 0, 0, 0);
  // The widget was made with zero size, so it covers nothing until Stretch ties it to the parent's
  // edges. The canvas is now only about 2217 units wide, so x = 2555 hits the panel only if screen
  // pixels are converted to canvas units first.
  full->GetComponent<RectTransform>()->Stretch();
  EXPECT_TRUE(full->GetComponent<RectTransform>()->ContainsScreenPoint({2555, 1075}));
  EXPECT_EQ(tw->service<UIService>().Raycast({2555, 1075}), full);
}

// ---- hit-testing ----

TEST_F(UITest, RaycastTakesTheTopMostTargetAndSkipsWhatCannotBeHit) {
  auto& ui = tw->service<UIService>();
  GameObject* back = Widget("Back", canvas, 0, 0, 500, 500);
  GameObject* front = Widget("Front", canvas, 0, 0, 500, 500);  // later sibling: on top
  EXPECT_EQ(ui.Raycast({100, 100}), front);
  auto hits = ui.RaycastAll({100, 100});
  // The assertion must stop the test here, since the next line indexes the second hit. Hits come
  // top-most first, which puts the covered widget at index 1.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(&hits[1].graphic->gameObject(), back);

  // A later canvas is on top of an earlier one of the same order; a higher sorting order beats both.
  GameObject* overlay = MakeCanvas("Overlay");
  GameObject* over = Widget("Over", overlay, 0, 0, 50, 50);
  EXPECT_EQ(ui.Raycast({10, 10}), over);
  canvas->GetComponent<Canvas>()->sortingOrder = 5;
  EXPECT_EQ(ui.Raycast({10, 10}), front);
  // Puts the overlay back on top, which the table below relies on as its starting state.
  canvas->GetComponent<Canvas>()->sortingOrder = 0;

  // Each case takes the overlay widget out of hit-testing in one way, then restores it. The undo
  // has to be complete, or the next case would pass because of the previous one.
  struct Case {
    const char* what;
    std::function<void()> block, undo;
  } cases[] = {
      {"inactive", [&] { over->SetActive(false); }, [&] { over->SetActive(true); }},
      {"not a raycast target", [&] { over->GetComponent<Image>()->raycastTarget = false; },
       [&] { over->GetComponent<Image>()->raycastTarget = true; }},
      {"graphic disabled", [&] { over->GetComponent<Image>()->setEnabled(false); },
       [&] { over->GetComponent<Image>()->setEnabled(true); }},
      {"group does not block", [&] { overlay->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       [&] { tw->DestroyImmediate(overlay->GetComponent<CanvasGroup>()); }},
      {"canvas disabled", [&] { overlay->GetComponent<Canvas>()->setEnabled(false); },
       [&] { overlay->GetComponent<Canvas>()->setEnabled(true); }},
  };
  for (auto& c : cases) {
    c.block();
    // The ray falls through to the widget on the canvas below instead of stopping at the skipped
    // one.
    EXPECT_EQ(ui.Raycast({10, 10}), front) << c.what;
    c.undo();
    EXPECT_EQ(ui.Raycast({10, 10}), over) << c.what << " (undone)";
  }
  EXPECT_EQ(ui.Raycast({1000, 1000}), nullptr);
}

// ---- buttons ----

TEST_F(UITest, ButtonClicksOnceOnReleaseInsideTheSameButton) {
  int clicks = 0;
  MakeButton("Play", canvas, 100, 100, &clicks);
  Pointer(150, 150, TouchPhase::Began);
  EXPECT_EQ(clicks, 0) << "a press alone does not click";
  // The release is 10 pixels away from the press but still inside the button, so the click depends
  // on the button under the pointer and not on an unmoved pointer.
  Pointer(160, 160, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);
  // Idle frames after the release must not repeat the click.
  tw.frames(3);
  EXPECT_EQ(clicks, 1);

  // Pressed, then released outside: no click.
  Pointer(150, 150, TouchPhase::Began);
  Pointer(150, 150 + 5, TouchPhase::Moved);
  Pointer(900, 900, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);

  // The mouse works the same way.
  input().OnMouseMove(0, 0, 150, 1080 - 150);
  input().OnMouseButton(0, true);
  // Press and release are given separate frames, as in the scripted pointer steps. The mouse calls
  // take window pixels, hence the flipped y written out by hand above.
  tw.frames(1);
  input().OnMouseButton(0, false);
  tw.frames(1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UITest, ButtonDoesNotClickWhenNotInteractableAndStillBlocksWhatIsBehind) {
  int backClicks = 0, clicks = 0;
  MakeButton("Behind", canvas, 100, 100, &backClicks);
  // Same rectangle as the first button but a later sibling, so it lies on top and receives the
  // taps.
  Button* b = MakeButton("Front", canvas, 100, 100, &clicks);

  b->interactable = false;
  Tap(150, 150);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(backClicks, 0) << "a disabled button still takes the press";

  b->interactable = true;
  // The group sits on the canvas, an ancestor of the button, which shows that the lock is
  // inherited and not read from the button alone.
  auto* group = canvas->AddComponent<CanvasGroup>();
  group->interactable = false;
  Tap(150, 150);
  EXPECT_EQ(clicks, 0) << "under a non-interactable group";
  // The helper sends no pointer events, yet it must obey the same lock as a real tap.
  EXPECT_FALSE(UI::Click(&b->gameObject()));

  group->interactable = true;
  Tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(backClicks, 0);
}

TEST_F(UITest, APressOnTheUIDoesNotFireTheMouseButtonBindings) {
  int clicks = 0;
  MakeButton("Pause", canvas, 0, 0, &clicks);
  input().OnMouseMove(0, 0, 50, 1080 - 50);
  input().OnMouseButton(0, true);
  tw.frames(1);
  // The press belongs to the UI, so the named button stays up, while the raw key state still
  // reports the mouse button as held.
  EXPECT_FALSE(TouchInput::GetButton("Fire1"));
  EXPECT_TRUE(TouchInput::GetKey("mouse 0"));
  input().OnMouseButton(0, false);
  // The release needs its own frame so that the press below counts as a new one.
  tw.frames(1);
  EXPECT_EQ(clicks, 1);

  input().OnMouseMove(0, 0, 1500, 300);  // empty screen
  input().OnMouseButton(0, true);
  tw.frames(1);
  // Away from the widget the same mouse button does fire the binding, so the earlier silence came
  // from the UI and not from a missing binding.
  EXPECT_TRUE(TouchInput::GetButtonDown("Fire1"));
}

TEST_F(UITest, ClickHelperFailsWithAReasonAndSelectsTheButtonBeforeOnClick) {
  GameObject* mgr = tw->CreateGameObject("Manager");
  auto* rec = mgr->AddComponent<Receiver>();
  Button* b = Widget("Campaign", canvas, 0, 0, 100, 100)->AddComponent<Button>();
  // An entry holds the target object, component name, method name and an optional fixed argument.
  // The empty braces mean that no argument is fixed.
  b->onClick.calls.push_back({mgr, "Receiver", "Pause", {}});
  GameObject* label = Widget("Label", canvas, 0, 0, 10, 10);

  EXPECT_TRUE(UI::Click(&b->gameObject()));
  EXPECT_EQ(rec->pauses, 1);
  EXPECT_EQ(rec->selectedAtPause, "Campaign") << "the game reads the pressed button from the event system";

  // Each case makes the button unclickable in one way and names a fragment the error must contain.
  // The checks also want the button's full path in the message, so a failing script can be traced
  // to its object.
  struct Case {
    const char* what;
    std::function<void()> set, undo;
    const char* reason;
  } cases[] = {
      {"inactive", [&] { b->gameObject().SetActive(false); }, [&] { b->gameObject().SetActive(true); }, "inactive"},
      {"not interactable", [&] { b->interactable = false; }, [&] { b->interactable = true; }, "not interactable"},
      {"group off", [&] { canvas->AddComponent<CanvasGroup>()->interactable = false; },
       [&] { tw->DestroyImmediate(canvas->GetComponent<CanvasGroup>()); }, "CanvasGroup"},
      {"disabled", [&] { b->setEnabled(false); }, [&] { b->setEnabled(true); }, "disabled"},
  };
  for (auto& c : cases) {
    c.set();
    UIResult r = UI::Click(&b->gameObject());
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find("/Canvas/Campaign"), std::string::npos) << r.error;
    c.undo();
  }
  UIResult none = UI::Click(label);
  EXPECT_FALSE(none);
  EXPECT_NE(none.error.find("has no Button"), std::string::npos);
  // The count is still 1, so none of the refused clicks reached onClick.
  EXPECT_EQ(rec->pauses, 1);
}

// ---- event lists ----

TEST_F(UITest, EventListFromASceneFileCallsRegisteredMethodsAndReportsBrokenCalls) {
  GameObject* mgr = tw->CreateGameObject("Manager");
  auto* rec = mgr->AddComponent<Receiver>();
  // Of the five calls, the second misspells the method and the third names a component the manager
  // lacks. The two good Pause calls and the Card call with its fixed 3 should still run, giving
  // two pauses and card 3.
  json obj = json::parse(R"({"name": "Menu", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "Pause", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "Button", "fields": {"onClick": {"calls": [
        {"target": "/Manager", "component": "Receiver", "method": "Pause"},
        {"target": "/Manager", "component": "Receiver", "method": "Pasue"},
        {"target": "/Manager", "component": "GameManager", "method": "Pause"},
        {"target": "/Manager", "component": "Receiver", "method": "Card", "argument": 3},
        {"target": "/Manager", "component": "Receiver", "method": "Pause"}]}}}]}]})");
  GameObject* menu = InstantiateJson(tw.world(), obj, "menu.json", nullptr);
  Button* b = menu->transform().GetChild(0)->gameObject().GetComponent<Button>();
  ASSERT_NE(b, nullptr);
  // Loading keeps the broken calls too. They are reported when the event fires, not dropped from
  // the list.
  ASSERT_EQ(b->onClick.calls.size(), 5u);
  // Drops anything logged while loading, so the checks below see only what Press reports.
  Debug::TakeBuffered();

  EXPECT_TRUE(b->Press());
  EXPECT_EQ(rec->pauses, 2) << "the calls after the broken ones still ran";
  EXPECT_EQ(rec->card, 3);
  auto log = Debug::TakeBuffered();
  // The error names both the target and the widget that owns the list, so the bad entry can be
  // found in the scene.
  EXPECT_TRUE(HasLogLine(log, LogLevel::Error, {"/Manager", "Pasue", "onClick of /Menu/Pause"}));
  EXPECT_TRUE(HasLogLine(log, LogLevel::Error, {"/Manager", "GameManager", "Pause"}));

  // The target goes away: reported, the listener still runs.
  int listened = 0;
  b->onClick.AddListener([&] { ++listened; });
  // The calls stay in the list after their target is gone. The component and method are stored as
  // text, so the error can still say which call was lost.
  tw->DestroyImmediate(mgr);
  EXPECT_TRUE(b->Press());
  EXPECT_EQ(listened, 1);
  EXPECT_TRUE(HasLogLine(Debug::TakeBuffered(), LogLevel::Error, {"target object", "Receiver.Pause", "missing"}));
}

TEST_F(UITest, ValueEventsPassTheirValueUnlessTheCallFixesOne) {
  GameObject* mgr = tw->CreateGameObject("Manager");
  auto* rec = mgr->AddComponent<Receiver>();
  EventList list;
  list.calls.push_back({mgr, "Receiver", "Volume", {}});
  // The fixed 7 wins over the value given to Invoke, while the Volume call above, with nothing
  // fixed, receives 0.25.
  list.calls.push_back({mgr, "Receiver", "Card", {json(7)}});
  list.calls.push_back({mgr, "Receiver", "Pause", {}});  // takes nothing: called without the value
  float heard = 0;
  int id = list.AddListener([&](float v) { heard = v; });
  list.Invoke(0.25f);
  EXPECT_FLOAT_EQ(rec->volume, 0.25f);
  EXPECT_EQ(rec->card, 7);
  EXPECT_EQ(rec->pauses, 1);
  EXPECT_FLOAT_EQ(heard, 0.25f);
  // The id returned by AddListener is the handle for removal. The second Invoke then leaves heard
  // at 0.25.
  list.RemoveListener(id);
  list.Invoke(0.5f);
  EXPECT_FLOAT_EQ(heard, 0.25f);
  // Calling a method that takes no parameter with a value at hand is normal use, so it must log
  // nothing.
  EXPECT_EQ(Debug::TakeBuffered().size(), 0u);

  // Round trip through the registry codec (what scene files and the console use).
  json j = codecOf<EventList>().toJson(&list);
  EXPECT_EQ(j["calls"][1]["argument"], 7);
  // A target is written as its scene path, and decoding looks that path up again, which is why the
  // decoded call points at the same object below.
  EXPECT_EQ(j["calls"][0]["target"], "/Manager");
  EventList back;
  codecOf<EventList>().fromJson(&back, j, nullptr);
  ASSERT_EQ(back.calls.size(), 3u);
  EXPECT_EQ(back.calls[0].target.get(), mgr);
  // A misspelt key is rejected while decoding, unlike a wrong method name, which is reported only
  // when the event fires.
  EXPECT_THROW(codecOf<EventList>().fromJson(&back, json::parse(R"({"calls": [{"methd": "X"}]})"), nullptr),
               ContentError);
}

// ---- slider, scrollbar ----

TEST_F(UITest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
  GameObject* go = Widget("Sens", canvas, 100, 100, 400, 40);
  auto* s = go->AddComponent<Slider>();
  GameObject* fill = Widget("Fill", go, 0, 0, 0, 0, false);
  s->fillRect = fill->GetComponent<RectTransform>();
  s->minValue = 0;
  s->maxValue = 10;
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  // The steps build on each other and the notification count is a running total. The comparison is
  // made after clamping and rounding: 12 becomes 10 and notifies, then 15 also becomes 10 and does
  // not. With whole numbers, 2.4 and 2.2 both give 2, so only the first notifies.
  struct Step {
    float set;
    bool whole;
    float value;
    size_t notifications;
  } steps[] = {
      {5, false, 5, 1},    {5, false, 5, 1},    {12, false, 10, 2}, {15, false, 10, 2},
      {-3, false, 0, 3},   {2.4f, true, 2, 4},  {2.2f, true, 2, 4}, {2.6f, true, 3, 5},
  };
  for (auto& st : steps) {
    s->wholeNumbers = st.whole;
    s->setValue(st.set);
    EXPECT_FLOAT_EQ(s->value(), st.value) << "set " << st.set;
    EXPECT_EQ(seen.size(), st.notifications) << "set " << st.set;
  }
  EXPECT_FLOAT_EQ(seen.back(), 3);
  // The fill is sized through its anchor, at the value's share of the range: 3 / 10 = 0.3.
  EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 0.3f);
  s->SetValueWithoutNotify(8);
  EXPECT_EQ(seen.size(), 5u);

  // Dragging: the value follows the pointer along the bar.
  s->wholeNumbers = false;
  // The bar starts at x = 100 and is 400 wide, so 300 / 400 of the range 0 to 10 gives 7.5. The
  // press alone moves the value, without a drag.
  Pointer(100 + 300, 120, TouchPhase::Began);  // 75 % along
  EXPECT_NEAR(s->value(), 7.5f, 1e-4);
  Pointer(100 + 100, 120, TouchPhase::Moved);
  EXPECT_NEAR(s->value(), 2.5f, 1e-4);
  // The pointer has left the bar, but the slider pressed first keeps following it and clamps at
  // the maximum.
  Pointer(2000, 120, TouchPhase::Moved);  // past the end
  EXPECT_FLOAT_EQ(s->value(), 10);
  Pointer(2000, 120, TouchPhase::Ended);

  s->interactable = false;
  // The left end would set the value to 0 if the slider reacted, so a value still at 10 proves
  // that it did not.
  Pointer(100, 120, TouchPhase::Began);
  Pointer(100, 120, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(s->value(), 10) << "a locked slider does not move";
  EXPECT_TRUE(UI::Slide(go, 1).error.find("not interactable") != std::string::npos);
  s->interactable = true;
  EXPECT_TRUE(UI::Slide(go, 4));
  EXPECT_FLOAT_EQ(s->value(), 4);
}

TEST_F(UITest, ScrollbarClampsAndSnapsToSteps) {
  auto* sb = Widget("Bar", canvas, 0, 0, 20, 400)->AddComponent<Scrollbar>();
  int changes = 0;
  sb->onValueChanged.AddListener([&](float) { ++changes; });
  sb->setValue(1.5f);
  EXPECT_FLOAT_EQ(sb->value(), 1);
  // Five steps give the positions 0, 0.25, 0.5, 0.75 and 1. Both 0.3 and 0.26 snap to 0.25, so the
  // second set changes nothing and the total stays at two changes.
  sb->numberOfSteps = 5;
  sb->setValue(0.3f);
  EXPECT_FLOAT_EQ(sb->value(), 0.25f);
  sb->setValue(0.26f);
  EXPECT_EQ(changes, 2);
}

// ---- dropdown ----

TEST_F(UITest, DropdownValueCaptionAndList) {
  GameObject* go = Widget("Games", canvas, 100, 500, 300, 60);
  auto* dd = go->AddComponent<Dropdown>();
  auto* caption = Widget("Label", go, 0, 0, 300, 60, false)->AddComponent<Text>();
  dd->captionText = caption;
  dd->AddOptions({"Sniper", "Zombie", "Campaign"});
  std::vector<int> seen;
  dd->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

  EXPECT_EQ(caption->text, "Sniper");
  dd->setValue(2);
  dd->setValue(2);
  dd->setValue(9);  // clamped to the last option: no change
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(caption->text, "Campaign");
  EXPECT_EQ(seen, std::vector<int>{2});

  // Tap to open, tap the second item below it.
  Tap(150, 530);
  EXPECT_TRUE(dd->expanded());
  // Items stack downwards from the widget's bottom edge at y = 500, each as tall as the widget:
  // item 0 spans 440 to 500 and item 1 spans 380 to 440. The tap at y = 400 therefore picks item
  // 1.
  Rect item1 = dd->ItemRect(1);
  EXPECT_EQ(item1, (Rect{100, 380, 300, 60}));
  Tap(150, 400);
  EXPECT_FALSE(dd->expanded());
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(caption->text, "Zombie");
  EXPECT_EQ(seen, (std::vector<int>{2, 1}));

  // Editing an option in place does not touch the caption. The new text appears only after
  // RefreshShownValue.
  dd->options[1].text = "Forest";
  EXPECT_EQ(caption->text, "Zombie");
  dd->RefreshShownValue();
  EXPECT_EQ(caption->text, "Forest");
}

// ---- input field ----

TEST_F(UITest, InputFieldKeepsToItsCharacterLimitAndTakesTypedTextWhenFocused) {
  GameObject* go = Widget("Name", canvas, 100, 100, 400, 60);
  auto* f = go->AddComponent<InputField>();
  auto* shown = Widget("Text", go, 0, 0, 400, 60, false)->AddComponent<Text>();
  f->textComponent = shown;
  f->characterLimit = 5;
  std::vector<std::string> changes, ends;
  f->onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });
  f->onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });

  // The limit counts characters, not bytes: "héllo" takes six bytes in UTF-8 but is five
  // characters, so it is kept whole.
  struct Case {
    const char* set;
    const char* expect;
  } cases[] = {{"Sam", "Sam"}, {"Alexander", "Alexa"}, {"héllo wörld", "héllo"}, {"", ""}};
  for (auto& c : cases) {
    f->SetText(c.set);
    EXPECT_EQ(f->text, c.expect);
    EXPECT_EQ(shown->text, c.expect);
  }
  EXPECT_EQ(changes.size(), 4u);

  // Typing goes nowhere until the field is focused by a tap.
  input().OnTextInput("abc");
  tw.frames(1);
  EXPECT_EQ(f->text, "");
  Tap(150, 120);
  EXPECT_TRUE(f->isFocused());
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), go);
  // Two pieces arriving in one frame are joined in order, then cut at the limit: "Gh" + "ostly"
  // leaves "Ghost".
  input().OnTextInput("Gh");
  input().OnTextInput("ostly");
  tw.frames(1);
  EXPECT_EQ(f->text, "Ghost");
  // The key goes down and up within one frame and must still delete exactly one character.
  input().OnKey("Backspace", true);
  input().OnKey("Backspace", false);
  tw.frames(1);
  EXPECT_EQ(f->text, "Ghos");
  // Return ends the edit: focus is lost and onEndEdit fires once with the text as it stands.
  input().OnKey("Return", true);
  tw.frames(1);
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"Ghos"});

  // The helper replaces the old "Ghos" instead of adding to it, keeps to the limit and also fires
  // onEndEdit.
  EXPECT_TRUE(UI::Type(go, "Viper squad"));
  EXPECT_EQ(f->text, "Viper");
  EXPECT_EQ(ends.back(), "Viper");
}

// ---- fades, text lookup ----

TEST_F(UITest, CrossFadeAlphaRunsOnRealOrGameTime) {
  auto* flash = Widget("Flash", canvas, 0, 0, 10, 10, false)->AddComponent<RawImage>();
  flash->CrossFadeAlpha(0, 0, true);
  EXPECT_FLOAT_EQ(flash->canvasAlpha(), 0) << "no duration: at once";

  // With game time stopped, only a fade on real time, chosen by the last argument, can progress.
  Time::timeScale = 0;
  flash->CrossFadeAlpha(1, 1, true);
  tw.advance(0.5);
  EXPECT_NEAR(flash->canvasAlpha(), 0.5f, 0.05f);
  // The total is now 1.1 seconds for a fade of one second, so the alpha must stop at exactly 1.
  tw.advance(0.6);
  EXPECT_FLOAT_EQ(flash->canvasAlpha(), 1);

  flash->CrossFadeAlpha(0, 1, false);
  tw.advance(0.5);
  EXPECT_FLOAT_EQ(flash->canvasAlpha(), 1) << "game time is stopped";
  Time::timeScale = 1;
  // The stopped half second did not count towards the fade, so it is only half done here.
  tw.advance(0.5);
  EXPECT_NEAR(flash->canvasAlpha(), 0.5f, 0.05f);
  canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
  // The graphic's own fade and the group's alpha multiply: about 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(flash->drawColor().a, 0.25f, 0.03f);
}

TEST_F(UITest, TextOfReadsTheObjectOrItsFirstChildText) {
  GameObject* btn = Widget("Next", canvas, 0, 0, 10, 10);
  // The widget has an image but no text on itself or below it, and that gives an empty result, not
  // an empty string.
  EXPECT_FALSE(UI::TextOf(btn).has_value());
  GameObject* label = Widget("Label", btn, 0, 0, 10, 10, false);
  label->AddComponent<Text>()->text = "Next level";
  EXPECT_EQ(UI::TextOf(btn), "Next level");
  btn->AddComponent<Text>()->text = "own";
  EXPECT_EQ(UI::TextOf(btn), "own");
}

// ---- console ----

TEST_F(UITest, ConsoleCommandsClickSlideTypeAndReadText) {
  GameObject* mgr = tw->CreateGameObject("Manager");
  auto* rec = mgr->AddComponent<Receiver>();
  Button* b = Widget("Pause", canvas, 0, 0, 10, 10)->AddComponent<Button>();
  b->onClick.calls.push_back({mgr, "Receiver", "Pause", {}});
  // The quotes in the label check that the text command escapes what it prints.
  Widget("Label", &b->gameObject(), 0, 0, 1, 1, false)->AddComponent<Text>()->text = "Pause \"now\"";
  auto* s = Widget("Speed", canvas, 0, 0, 10, 10)->AddComponent<Slider>();
  s->maxValue = 10;
  auto* f = Widget("Name", canvas, 0, 0, 10, 10)->AddComponent<InputField>();
  Widget("Off", canvas, 0, 0, 10, 10)->SetActive(false);

  std::ostringstream out, err;
  Console con(tw.world(), out, err);
  // The first five lines should succeed and the last three fail, each for a different reason.
  // Errors carry the script's line number, so adding or moving a line here changes the numbers
  // expected below.
  std::istringstream script(
      "click /Canvas/Pause\n"
      "slide /Canvas/Speed 7.5\n"
      "type /Canvas/Name Night Owl\n"
      "text /Canvas/Pause\n"
      "input axis \"Mouse X\" 0.5\n"
      "click /Canvas/Off\n"
      "slide /Canvas/Pause 1\n"
      "input button Jump sideways\n");
  EXPECT_EQ(con.RunScript(script), 1);
  EXPECT_EQ(rec->pauses, 1);
  EXPECT_FLOAT_EQ(s->value(), 7.5f);
  EXPECT_EQ(f->text, "Night Owl");
  // This is the whole output: of the eight commands only text prints to it, and the failures go to
  // the error stream.
  EXPECT_EQ(out.str(), "text /Canvas/Pause = \"Pause \\\"now\\\"\"\n");
  // The scripted axis value is read after a frame has run, as with the other input.
  tw.frames(1);
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 0.5f);
  std::string e = err.str();
  EXPECT_NE(e.find("line 6: cannot click: /Canvas/Off is inactive"), std::string::npos) << e;
  EXPECT_NE(e.find("line 7: cannot slide: /Canvas/Pause has no Slider"), std::string::npos) << e;
  EXPECT_NE(e.find("line 8:"), std::string::npos) << e;
}
