// The practice range HUD: when the touch controls show, how the HUD links into the player's
// components, and the Escape pause.
#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "level/range/range_hud.h"
#include "player/weaponselector.h"
#include "tests/support/test_world.h"

namespace {

// The visibility component sits on the HUD root and the controls are a child of it, so hiding the
// controls leaves the component running and able to bring them back. Tests feed raw input through
// the service and run frames; the component picks the result up there.
class TouchControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The command-line request is set through a static call and outlives any one world. It is
    // cleared before and after each test, so a request made in one test cannot show the controls
    // in the next.
    TouchControlsVisibility::ResetForTests();
    auto& w = tw.world();
    hud = w.CreateGameObject("HUD");
    hud->AddComponent<engine::RectTransform>();
    hud->AddComponent<engine::Canvas>();
    controls = w.CreateGameObject("TouchControls", &hud->transform());
    controls->AddComponent<engine::RectTransform>()->Stretch();
    vis = hud->AddComponent<TouchControlsVisibility>();
    // The link is made by hand here, before the first frame, so the first update already has
    // something to hide.
    vis->controls = controls;
  }
  void TearDown() override { TouchControlsVisibility::ResetForTests(); }
  engine::InputService& input() { return tw->service<engine::InputService>(); }

  lstest::TestWorld tw;
  engine::GameObject* hud = nullptr;
  engine::GameObject* controls = nullptr;
  TouchControlsVisibility* vis = nullptr;
};

TEST(TouchControlsRule, ShownWhenAskedForOrAfterATouch) {
  struct Case {
    bool requested, touchSeen, shown;
  };
  // The rule is a plain OR. These four rows are its whole truth table, with false/false as the one
  // hidden case.
  for (Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}})
    EXPECT_EQ(TouchControlsVisibility::ShouldShow(c.requested, c.touchSeen), c.shown)
        << "requested " << c.requested << " touch " << c.touchSeen;
}

TEST_F(TouchControlsTest, HiddenOnTheDesktopEvenAfterMouseClicks) {
  tw.frames(1);
  EXPECT_FALSE(controls->activeSelf());
  // Press and release are split by a frame so that each change is seen by an update of its own. A
  // mouse click must not be counted as a touch.
  input().OnMouseButton(0, true);
  tw.frames(1);
  input().OnMouseButton(0, false);
  tw.frames(2);
  EXPECT_FALSE(controls->activeSelf());
}

TEST_F(TouchControlsTest, FirstTouchBringsThemAndTheyStay) {
  tw.frames(1);
  ASSERT_FALSE(controls->activeSelf());
  // The finger id is 3 rather than 0, so the controls must react to a finger other than the first.
  input().OnTouch(3, 400, 300, engine::TouchPhase::Began);
  tw.frames(1);
  EXPECT_TRUE(controls->activeSelf());
  input().OnTouch(3, 400, 300, engine::TouchPhase::Ended);
  // Five frames pass with no finger down. The controls stay because having seen a touch is
  // remembered, not whether a finger is down now.
  tw.frames(5);
  EXPECT_TRUE(controls->activeSelf()) << "lifting the finger does not hide them again";
}

TEST_F(TouchControlsTest, CommandLineRequestShowsThemFromTheStart) {
  TouchControlsVisibility::SetRequested(true);
  tw.frames(1);
  EXPECT_TRUE(controls->activeSelf());
  // The request is read again while running, not just at start-up. No touch was seen in this test,
  // so withdrawing the request makes both inputs of the rule false and the controls go away.
  TouchControlsVisibility::SetRequested(false);
  tw.frames(1);
  EXPECT_FALSE(controls->activeSelf());
}

// ---- links into the carrier ----

TEST(RangeHudBind, FillsOnlyTheCarrierLinksThatAreEmpty) {
  lstest::TestWorld tw;
  auto& w = tw.world();
  engine::GameObject* player = w.CreateGameObject("Player");
  auto* ws = player->AddComponent<weaponselector>();
  engine::GameObject* own = w.CreateGameObject("OwnLabel");
  auto* ownText = own->AddComponent<engine::Text>();
  // One list is filled before binding and the others are left empty. Bind has to decide per link:
  // a filled list must keep its single entry, neither replaced nor added to.
  ws->TotalAmmo = {ownText};  // the prefab's own magazine label stays

  engine::GameObject* hudGo = w.CreateGameObject("HUD");
  auto mk = [&](const char* n) { return w.CreateGameObject(n, &hudGo->transform())->AddComponent<engine::Text>(); };
  engine::Text* ammo = mk("Ammo");
  engine::Text* mag = mk("Magazine");
  engine::Text* gren = mk("Grenades");
  engine::GameObject* cross = w.CreateGameObject("Crosshair", &hudGo->transform());
  auto* hud = hudGo->AddComponent<RangeHud>();
  hud->ammoText = ammo;
  hud->magazineText = mag;
  hud->grenadeText = gren;
  hud->crosshair = cross;
  // Bind is called directly and no frame has run yet, so the link checks below see the work of
  // this call alone.
  EXPECT_TRUE(hud->Bind());

  ASSERT_EQ(ws->Ammo.size(), 1u);
  EXPECT_EQ(ws->Ammo[0].get(), ammo);
  ASSERT_EQ(ws->TotalAmmo.size(), 1u);
  EXPECT_EQ(ws->TotalAmmo[0].get(), ownText);
  EXPECT_EQ(ws->grenadetext.get(), gren);
  EXPECT_EQ(ws->AIM.get(), cross);

  // 17 and 4 are set after binding. Seeing them in the labels shows that the links are in use each
  // time the carrier refreshes its texts, not that a value was copied during Bind.
  ws->currentammo = 17;
  ws->grenade = 4;
  tw.frames(2);
  EXPECT_EQ(ammo->text, "17");
  EXPECT_EQ(gren->text, "4");
}

TEST(RangeHudBind, NothingToBindWithoutAPlayer) {
  lstest::TestWorld tw;
  auto* hud = tw->CreateGameObject("HUD")->AddComponent<RangeHud>();
  // With no carrier in the world Bind reports false and the HUD stays unbound, so a caller can
  // tell this apart from success and call it again later.
  EXPECT_FALSE(hud->Bind());
  EXPECT_FALSE(hud->bound());
}

// ---- pause ----

class RangePauseTest : public ::testing::Test {
 protected:
  // Time scale is a global that the pause sets to 0. It is put back to 1 here and in TearDown, or
  // a test that ends while paused would leave later tests with stopped time.
  void SetUp() override {
    engine::Time::timeScale = 1;
    auto& in = tw->service<engine::InputService>();
    // The test world gets a binding set with just this one button, so the key name passed to OnKey
    // below must match the "escape" listed here.
    engine::InputBindings b;
    engine::ButtonBinding esc;
    esc.name = "Escape";
    esc.keys = {"escape"};
    b.buttons.push_back(esc);
    in.SetBindings(b);
    engine::GameObject* hud = tw->CreateGameObject("HUD");
    panel = tw->CreateGameObject("PausePanel", &hud->transform());
    pause = hud->AddComponent<RangePause>();
    pause->panel = panel;
    // One frame lets the pause component start with its panel linked. The first test relies on it,
    // as it expects the panel hidden before any key is pressed.
    tw.frames(1);
  }
  void TearDown() override { engine::Time::timeScale = 1; }
  // A full tap takes two frames, one with the key down and one with it up. Without the release a
  // second call would look like one long press and would not toggle back.
  void tapEscape() {
    auto& in = tw->service<engine::InputService>();
    in.OnKey("escape", true);
    tw.frames(1);
    in.OnKey("escape", false);
    tw.frames(1);
  }
  lstest::TestWorld tw;
  engine::GameObject* panel = nullptr;
  RangePause* pause = nullptr;
};

TEST_F(RangePauseTest, EscapeStopsTimeAndShowsThePanelThenGoesBack) {
  EXPECT_FALSE(panel->activeSelf());
  tapEscape();
  EXPECT_TRUE(pause->paused);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(engine::Time::timeScale, 0.f);
  // The cursor must be free while paused, or the player could not reach the buttons on the panel.
  EXPECT_EQ(tw->service<engine::InputService>().cursorLockMode(), engine::CursorLockMode::None);
  tapEscape();
  EXPECT_FALSE(pause->paused);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(engine::Time::timeScale, 1.f);
}

TEST_F(RangePauseTest, HoldingEscapeTogglesOnce) {
  auto& in = tw->service<engine::InputService>();
  in.OnKey("escape", true);
  // An even number of frames matters: if the pause toggled on each frame the key is down, ten
  // toggles would end unpaused and the check below would fail. The release must not toggle either.
  tw.frames(10);
  EXPECT_TRUE(pause->paused);
  in.OnKey("escape", false);
  tw.frames(1);
  EXPECT_TRUE(pause->paused);
}

TEST_F(RangePauseTest, ResumeButtonGoesBack) {
  tapEscape();
  ASSERT_TRUE(pause->paused);
  // Resume is called as a button would call it, with no key involved. It must undo the same state
  // as a second Escape, time scale included.
  pause->Resume();
  tw.frames(1);
  EXPECT_FALSE(pause->paused);
  EXPECT_EQ(engine::Time::timeScale, 1.f);
}

}  // namespace
