/*
 * Feeds raw key, gamepad, mouse, touch and scripted events into InputService and checks what game
 * code then reads from TouchInput. New events show up at the next frame, so the tests send, step
 * one frame and compare. The later tests place a stick, a swipe area and a button on a canvas,
 * which turn fingers into the same named axes and buttons. Raw events have y growing downwards
 * while the results have it growing upwards, so the fixture fixes the window height that the
 * conversion depends on.
 */
#include <gtest/gtest.h>

#include "engine/input/touch_input.h"
#include "engine/ui/touch_controls.h"
#include "engine/ui/ui_service.h"
#include "engine/util/debug.h"
#include "engine/window/window.h"
#include "tests/support/test_world.h"

using namespace engine;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs after tw has been built, so messages logged while the world started are also dropped by
    // the line below.
    Window::SetHeadlessSize(1920, 1080);
    Debug::TakeBuffered();
  }
  // The headless size is static and would otherwise carry over into later tests.
  void TearDown() override { Window::SetHeadlessSize(1280, 720); }
  InputService& in() { return tw->service<InputService>(); }
  void frame() { tw.frames(1); }

  lstest::TestWorld tw;
};

// Each name is queried both as an axis and as a button, and neither use may log a complaint.
// Asking twice for an unknown name must leave a single message.
TEST_F(InputTest, BindingsFileNamesEveryControlTheGameAsksFor) {
  for (const char* name : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Fire1", "Fire2", "Aim", "Jump", "Crouch",
                           "Reload", "ThrowGrenade", "Melee", "Knife", "Escape"}) {
    TouchInput::GetAxis(name);
    TouchInput::GetButton(name);
  }
  EXPECT_TRUE(Debug::TakeBuffered().empty()) << "every name is bound in content/input.json";
  TouchInput::GetAxis("Strafe");
  TouchInput::GetAxis("Strafe");
  auto log = Debug::TakeBuffered();
  ASSERT_EQ(log.size(), 1u) << "an unknown name is reported once";
  EXPECT_NE(log[0].text.find("\"Strafe\""), std::string::npos);
}

// The same sequence runs for four kinds of source bound to Jump. Each pass has to end with Jump
// released, or the next source would not produce a fresh press.
TEST_F(InputTest, ButtonDownAndUpAreTrueForExactlyOneFrame) {
  struct Source {
    const char* what;
    std::function<void(bool)> set;
  } sources[] = {
      {"key", [&](bool d) { in().OnKey("Space", d); }},
      {"gamepad", [&](bool d) { in().OnGamepadButton("a", d); }},
      {"script", [&](bool d) { in().SetScriptedButton("Jump", d); }},
      {"touch button", [&](bool d) { d ? in().PressVirtualButton("Jump") : in().ReleaseVirtualButton("Jump"); }},
  };
  for (auto& s : sources) {
    s.set(true);
    frame();
    EXPECT_TRUE(TouchInput::GetButtonDown("Jump")) << s.what;
    EXPECT_TRUE(TouchInput::GetButton("Jump")) << s.what;
    frame();
    EXPECT_FALSE(TouchInput::GetButtonDown("Jump")) << s.what;
    EXPECT_TRUE(TouchInput::GetButton("Jump")) << s.what;
    s.set(false);
    frame();
    EXPECT_TRUE(TouchInput::GetButtonUp("Jump")) << s.what;
    EXPECT_FALSE(TouchInput::GetButton("Jump")) << s.what;
    frame();
    EXPECT_FALSE(TouchInput::GetButtonUp("Jump")) << s.what;

    // Pressed and released between two frames: still one frame down, then one frame up.
    s.set(true);
    s.set(false);
    frame();
    EXPECT_TRUE(TouchInput::GetButtonDown("Jump")) << s.what << " (tap)";
    frame();
    EXPECT_FALSE(TouchInput::GetButtonDown("Jump")) << s.what << " (tap)";
    EXPECT_TRUE(TouchInput::GetButtonUp("Jump")) << s.what << " (tap)";
  }
}

// Key names ignore case, mouse buttons have key names as well, and a scripted key drives the bound
// button just as a real one does.
TEST_F(InputTest, KeysByNameInAnyCase) {
  in().OnKey("Escape", true);
  frame();
  EXPECT_TRUE(TouchInput::GetKeyDown("escape"));
  EXPECT_TRUE(TouchInput::GetKey("ESCAPE"));
  EXPECT_TRUE(TouchInput::GetButtonDown("Escape"));
  frame();
  EXPECT_FALSE(TouchInput::GetKeyDown("escape"));
  in().OnKey("Escape", false);
  frame();
  EXPECT_TRUE(TouchInput::GetKeyUp("escape"));
  in().SetScriptedKey("r", true);
  frame();
  EXPECT_TRUE(TouchInput::GetButtonDown("Reload"));
  in().OnMouseButton(1, true);
  frame();
  EXPECT_TRUE(TouchInput::GetKey("mouse 1"));
  EXPECT_TRUE(TouchInput::GetButton("Aim"));
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Aim"), 1) << "a button reads as an axis too";
}

TEST_F(InputTest, KeyAxesEaseLikeTheEditorEngineAndRawIsOneStep) {
  in().OnKey("d", true);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Horizontal"), 1);
  // At 60 frames a second the axis gains 3/60 = 0.05 in the first frame and stops at 1, while the
  // raw value is 1 at once.
  EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), 3.f / 60.f, 1e-4) << "sensitivity 3 per second";
  tw.advance(1);
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 1);

  // Reversing snaps through zero first.
  in().OnKey("d", false);
  in().OnKey("Left", true);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Horizontal"), -1);
  EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), -3.f / 60.f, 1e-4);

  // Let go: gravity brings it back to rest.
  in().OnKey("Left", false);
  // After 0.1 s only the raw value is checked against 0, since the eased one may still be on its
  // way back.
  tw.advance(0.1);
  EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Horizontal"), 0);
  tw.advance(1);
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 0);

  // Both directions held cancel out.
  in().OnKey("w", true);
  in().OnKey("s", true);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Vertical"), 0);
}

TEST_F(InputTest, ScriptedGamepadAndMouseAxesMergeByTheLargestValue) {
  // Scripted values are not eased: the full 0.4 is there after one frame.
  in().SetScriptedAxis("Vertical", 0.4f);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Vertical"), 0.4f);
  EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Vertical"), 0.4f);
  in().OnKey("s", true);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Vertical"), -1) << "the larger magnitude wins";
  in().OnKey("s", false);
  in().SetScriptedAxis("Vertical", 0);
  // Gives the eased key value time to settle at 0, so the gamepad checks start from rest.
  tw.advance(1);

  // Gamepad: SDL's y grows downwards, the game's "Vertical" grows forwards; small values are dead zone.
  in().OnGamepadAxis("lefty", -1);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Vertical"), 1);
  in().OnGamepadAxis("lefty", 0.1f);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Vertical"), 0);
  // An analogue trigger can also act as a button: at 0.9 it counts as pressing Fire1.
  in().OnGamepadAxis("righttrigger", 0.9f);
  frame();
  EXPECT_TRUE(TouchInput::GetButtonDown("Fire1"));

  // Mouse motion is a per-frame delta, y up.
  in().OnMouseMove(30, 10, 500, 500);
  in().OnMouseMove(20, 10, 520, 510);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 5);
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse Y"), -2);
  EXPECT_EQ(TouchInput::mousePosition(), Vector3(520, 1080 - 510, 0));
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 0);
}

// Height 1080 turns y 1000 into 80 and 990 into 90, so the move is (10, 10). A frame without an
// event reads Stationary, and an ended touch stays listed for one more frame before it disappears.
TEST_F(InputTest, TouchListReportsPhasesOnce) {
  in().OnTouch(3, 100, 1000, TouchPhase::Began);
  frame();
  ASSERT_EQ(TouchInput::touches().size(), 1u);
  EXPECT_EQ(TouchInput::touches()[0].phase, TouchPhase::Began);
  EXPECT_EQ(TouchInput::touches()[0].position, Vector2(100, 80));
  frame();
  EXPECT_EQ(TouchInput::touches()[0].phase, TouchPhase::Stationary);
  in().OnTouch(3, 110, 990, TouchPhase::Moved);
  frame();
  EXPECT_EQ(TouchInput::touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(TouchInput::touches()[0].deltaPosition, Vector2(10, 10));
  in().OnTouch(3, 110, 990, TouchPhase::Ended);
  frame();
  EXPECT_EQ(TouchInput::touches()[0].phase, TouchPhase::Ended);
  frame();
  EXPECT_EQ(TouchInput::touchCount(), 0);
}

// Only the locked mode is expected to hide the cursor; confining it leaves it visible.
TEST_F(InputTest, CursorLockHidesTheCursorAndReleaseShowsIt) {
  TouchInput::SetCursorLock(true);
  EXPECT_EQ(TouchInput::cursorLockMode(), CursorLockMode::Locked);
  EXPECT_FALSE(TouchInput::cursorVisible());
  TouchInput::SetCursorLockMode(CursorLockMode::Confined);
  EXPECT_TRUE(TouchInput::cursorVisible());
  TouchInput::SetCursorLock(false);
  EXPECT_EQ(TouchInput::cursorLockMode(), CursorLockMode::None);
}

// ---- on-screen touch controls ----

class TouchControlsTest : public InputTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, so the window already has its test size when the canvas is
    // created.
    InputTest::SetUp();
    canvas = tw->CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  // With anchors and pivot at (0, 0), x and y give the bottom-left corner in pixels with y up, the
  // same coordinates that Finger takes.
  GameObject* Area(const std::string& name, float x, float y, float w, float h) {
    GameObject* go = tw->CreateGameObject(name, &canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    go->AddComponent<Image>();
    return go;
  }
  // Finger events in screen coordinates (y up).
  void Finger(int id, float x, float y, TouchPhase p) { in().OnTouch(id, x, 1080 - y, p); }
  GameObject* canvas = nullptr;
};

TEST_F(TouchControlsTest, StickFeedsTheMovementAxesWithinItsRange) {
  auto* stick = Area("Stick", 100, 100, 200, 200)->AddComponent<TouchStick>();  // centre (200, 200)
  stick->movementRange = 100;
  // The deflection is measured from the centre, not from where the finger landed: (250 - 200) /
  // 100 = 0.5.
  Finger(1, 250, 200, TouchPhase::Began);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Vertical"), 0);
  Finger(1, 200, 500, TouchPhase::Moved);  // far past the rim: full deflection
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Vertical"), 1);
  EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), 0, 1e-6);
  Finger(1, 200, 500, TouchPhase::Ended);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Vertical"), 0);

  // Deactivating the stick mid-press lets go of the axes.
  Finger(2, 200, 299, TouchPhase::Began);
  frame();
  EXPECT_NEAR(TouchInput::GetAxis("Vertical"), 0.99f, 1e-4);
  // No Ended event is sent for finger 2, so the stick itself has to clear its axes when it is
  // deactivated.
  stick->gameObject().SetActive(false);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Vertical"), 0);
}

TEST_F(TouchControlsTest, SwipeAreaFeedsTheLookAxesFromDragDeltasWhileAStickIsHeld) {
  auto* swipe = Area("Look", 960, 0, 960, 1080)->AddComponent<TouchSwipeArea>();
  swipe->sensitivity = 0.1f;
  auto* stick = Area("Stick", 0, 0, 400, 400)->AddComponent<TouchStick>();

  Finger(1, 200, 200, TouchPhase::Began);  // the stick's finger
  // A press has no earlier position to compare with, so the look axes stay 0 until the finger
  // moves.
  Finger(2, 1200, 500, TouchPhase::Began);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 0);
  // Both moves count in one frame: 100 pixels right and 30 down, times 0.1, give 10 and -3. The
  // fingers are told apart by id, so the stick follows only its own.
  Finger(2, 1250, 480, TouchPhase::Moved);
  Finger(2, 1300, 470, TouchPhase::Moved);
  Finger(1, 250, 200, TouchPhase::Moved);
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 10);
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse Y"), -3);
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 0.5f) << stick->value().x << " " << stick->value().y;
  frame();
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 0) << "a swipe is a per-frame delta";
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 0.5f) << "the stick holds its value";
}

TEST_F(TouchControlsTest, TouchButtonHoldsItsButtonAgainstASwipeBehindIt) {
  // The button is created after the swipe area that covers the whole screen, so it is the later
  // sibling and takes the press.
  Area("Look", 0, 0, 1920, 1080)->AddComponent<TouchSwipeArea>();
  Area("Fire", 1600, 100, 200, 200)->AddComponent<TouchButton>()->buttonName = "Fire1";
  Finger(4, 1700, 200, TouchPhase::Began);
  frame();
  EXPECT_TRUE(TouchInput::GetButtonDown("Fire1"));
  // x = 1500 is outside the button, which spans 1600 to 1800. The finger still belongs to the
  // control it started on, so Fire1 stays held and the look axis gets no movement.
  Finger(4, 1500, 260, TouchPhase::Moved);  // wanders off while firing
  frame();
  EXPECT_TRUE(TouchInput::GetButton("Fire1"));
  EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 0);
  Finger(4, 1500, 260, TouchPhase::Ended);
  frame();
  EXPECT_TRUE(TouchInput::GetButtonUp("Fire1"));
}
