// Menu props, the endless level selector and keyboard / gamepad use of the menu.
#include "engine/input/touch_input.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/ui_service.h"
#include "frontend/infinitelevelmanager.h"
#include "frontend/menunavigator.h"
#include "frontend/menuprops.h"
#include "menu_fixture.h"

namespace fetest {
namespace {

using engine::PlayerPrefs;

// The same empty purse reads differently on the two labels: the animated one rests at 100 while
// the header shows a plain 0, so both are checked side by side.
TEST_F(MenuTest, TheAnimatedCashLabelShowsAHundredUntilCashIsEarned) {
  LoadMenu();
  menu->EnablePanel(MenuManager::kModes);
  // The label reaches its figure by animation, so the text is read only after three seconds of
  // game time.
  tw.advance(3);
  EXPECT_EQ(TextOf("/Canvas/Modes/Wallet/Scrub"), "100");
  EXPECT_EQ(TextOf("/Canvas/Home/Header/Cash"), "0");
  PlayerPrefs::SetInt("Cash", 750);
  tw.advance(4);  // it animates again every 4 s
  EXPECT_EQ(TextOf("/Canvas/Modes/Wallet/Scrub"), "750");
}

// The handler is called directly with empty event data, so this covers its own reaction and not
// the way a press finds it.
TEST_F(MenuTest, PressingTheMenuCharacterHidesThePanelsAndReleasingPutsItBack) {
  LoadMenu();
  auto* h = engine::FindObjectOfType<CharacterPointHandler>();
  ASSERT_NE(h, nullptr);
  engine::Transform& t = h->transform();
  // Both values are copied, because t refers to the live transform and the press changes it.
  const engine::Vector3 pos = t.position(), scale = t.localScale();
  h->OnPointerDown({});
  EXPECT_FALSE(Active("/Canvas/Home/Buttons"));
  EXPECT_GT(t.localScale().x, scale.x);
  // The character is moved while held. Without this step the position check after the release
  // would hold even if only the scale were restored.
  t.setPosition(pos + engine::Vector3(1, 0, 0));
  h->OnPointerUp({});
  EXPECT_TRUE(Active("/Canvas/Home/Buttons"));
  EXPECT_NEAR(glm::distance(t.position(), pos), 0.f, 1e-4f);
  EXPECT_NEAR(glm::distance(t.localScale(), scale), 0.f, 1e-4f);
}

// Pressing Ok stores "Done" under "Tutorial", and the second LoadMenu shows that this stored value
// alone keeps the hint away.
TEST_F(MenuTest, TheTutorialHintShowsOnTheFirstVisitOnly) {
  LoadMenu();
  EXPECT_TRUE(Active("/Canvas/Home/TutorialHint"));
  Click("/Canvas/Home/TutorialHint/Ok");
  EXPECT_FALSE(Active("/Canvas/Home/TutorialHint"));
  EXPECT_EQ(PlayerPrefs::GetString("Tutorial"), "Done");
  LoadMenu();
  EXPECT_FALSE(Active("/Canvas/Home/TutorialHint"));
}

TEST_F(MenuTest, SmallPropsScrollFloatAndPlace) {
  LoadMenu();
  auto* scroll = engine::FindObjectOfType<TextureScroll>();
  ASSERT_TRUE(scroll && scroll->scrollerMat);
  const engine::Vector2 before = scroll->uvOffset;
  tw.advance(1);
  EXPECT_GT(scroll->uvOffset.x, before.x);
  // The component's offset must also arrive on the material, since the material is what gets
  // drawn.
  EXPECT_EQ(scroll->scrollerMat->mainTextureOffset, scroll->uvOffset);

  engine::GameObject* label = tw->CreateGameObject("Float");
  auto* f = label->AddComponent<FloatingText>();
  // The lifetime and offset are set before the first frame runs. That frame must lift the label to
  // a local height of 2.
  f->DestroyTime = 0.5f;
  f->Offset = {0, 2, 0};
  tw.frames(1);
  EXPECT_FLOAT_EQ(label->transform().localPosition().y, 2.f);
  tw.advance(0.6);
  // 0.6 s is just past the 0.5 s lifetime. The lookup goes by name because the label pointer may
  // no longer be used once the object is destroyed.
  EXPECT_EQ(engine::GameObject::Find("Float"), nullptr);

  engine::GameObject* player = tw->CreateGameObject("P");
  engine::GameObject* spot = tw->CreateGameObject("Spot");
  spot->transform().setPosition({3, 4, 5});
  // The component sits on a third object, so the check proves that it moves Player and not the
  // object that carries it.
  auto* place = tw->CreateGameObject("Placer")->AddComponent<TestRotate>();
  place->Player = player;
  place->testposition = &spot->transform();
  tw.frames(1);
  EXPECT_EQ(player->transform().position(), engine::Vector3(3, 4, 5));
}

// ---- endless selector ----

class EndlessTest : public MenuTest {
 protected:
  // Builds a selector by hand, without a scene. maxPages is the highest page index and not a page
  // count: with 2, the pages 0, 1 and 2 can all be reached. Each level button needs its Text
  // child, because Label() dereferences what it finds there.
  InfiniteLevelManager* Make(int buttons, int maxPages) {
    engine::GameObject* root = tw->CreateGameObject("Endless");
    auto* prev = tw->CreateGameObject("Prev", &root->transform())->AddComponent<engine::Button>();
    auto* next = tw->CreateGameObject("Next", &root->transform())->AddComponent<engine::Button>();
    std::vector<engine::Ref<engine::GameObject>> levels;
    for (int i = 0; i < buttons; ++i) {
      engine::GameObject* b = tw->CreateGameObject("B", &root->transform());
      b->AddComponent<engine::Button>();
      b->AddComponent<engine::Image>();
      tw->CreateGameObject("Current", &b->transform());
      tw->CreateGameObject("Open", &b->transform());
      tw->CreateGameObject("Label", &b->transform())->AddComponent<engine::Text>();
      levels.push_back(b);
    }
    // Fields first, then the component wakes: build it on an inactive object.
    engine::GameObject* host = tw->CreateGameObject("Selector", &root->transform());
    host->SetActive(false);
    auto* m = host->AddComponent<InfiniteLevelManager>();
    m->levelObjects = levels;
    m->PreviousState = prev;
    m->NextState = next;
    m->MaxLevels = maxPages;
    host->SetActive(true);
    return m;
  }
  std::string Label(InfiniteLevelManager* m, int i) { return *engine::UI::TextOf(m->levelObjects[size_t(i)].get()); }
  // Open here means that the button can be pressed. It doesn't look at the child object named
  // "Open".
  bool Open(InfiniteLevelManager* m, int i) {
    return m->levelObjects[size_t(i)]->GetComponent<engine::Button>()->interactable;
  }
};

TEST_F(EndlessTest, FreshStartShowsTheFirstPageWithOnlyLevelOneOpen) {
  InfiniteLevelManager* m = Make(5, 2);
  EXPECT_EQ(Label(m, 0), "1");
  EXPECT_EQ(Label(m, 4), "5");
  EXPECT_TRUE(Open(m, 0));
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(Open(m, i)) << i;
  EXPECT_FALSE(m->PreviousState->interactable);
  EXPECT_TRUE(m->NextState->interactable);
}

TEST_F(EndlessTest, TheFirstPickStoresOneAndLaterPicksTheirNumber) {
  // Stored before Make, so that the button at index 2, which carries number 3, already accepts a
  // press when it is clicked.
  PlayerPrefs::SetString("Level3", "Unlocked");
  InfiniteLevelManager* m = Make(5, 2);
  engine::UIResult r = engine::UI::Click(m->levelObjects[2].get());
  ASSERT_TRUE(r.ok) << r.error;
  // The click only picks the level, and OnClick stores it. The first call stores 1 whatever was
  // picked, and the second stores the picked 3.
  m->OnClick();
  EXPECT_EQ(PlayerPrefs::GetInt("Current_Level"), 1);
  m->OnClick();
  EXPECT_EQ(PlayerPrefs::GetInt("Current_Level"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentMultiplier"), 0);
}

// Page numbers advance by ten however many buttons there are: page * 10 + index + 1. With three
// buttons page 1 starts at 11, and the last button of page 2 shows 2 * 10 + 2 + 1 = 23.
TEST_F(EndlessTest, PagingToEitherEndDisablesThatWay) {
  InfiniteLevelManager* m = Make(3, 2);
  m->Next();
  EXPECT_EQ(Label(m, 0), "11");
  EXPECT_TRUE(m->PreviousState->interactable);
  m->Next();
  EXPECT_EQ(Label(m, 2), "23");
  EXPECT_FALSE(m->NextState->interactable);
  m->Previous();
  m->Previous();
  EXPECT_EQ(Label(m, 0), "1");
  EXPECT_FALSE(m->PreviousState->interactable);
  // The unlock must open the buttons of the page already on screen, without paging or building the
  // selector again.
  m->PurchaseAll_Levels();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Open(m, i));
  EXPECT_EQ(PlayerPrefs::GetString("LevelPurchased"), "Done");
}

// ---- keys and gamepad ----

class KeysTest : public MenuTest {
 protected:
  // The key is down for one frame and up for the next. Without the second frame, two presses of
  // the same key in a row would look like one long hold.
  void Press(const char* key) {
    auto& in = tw->service<engine::InputService>();
    in.SetScriptedKey(key, true);
    tw.frames(1);
    in.SetScriptedKey(key, false);
    tw.frames(1);
  }
  // Gives "none" both when there is no navigator and when nothing has focus, so a failed
  // comparison prints text instead of crashing.
  std::string Focused() {
    auto* nav = engine::FindObjectOfType<MenuNavigator>();
    engine::GameObject* f = nav ? nav->Focused() : nullptr;
    return f ? engine::PathOf(f) : "none";
  }
};

TEST_F(KeysTest, ArrowsMoveBetweenButtonsAndEnterPressesTheFocusedOne) {
  LoadMenu();
  Click("/Canvas/Home/TutorialHint/Ok");
  // Clearing the selection makes the walk start without focus, which the first "down" below
  // depends on.
  engine::World::current().service<engine::UIService>().SetSelected(nullptr);
  Press("down");  // the first key only picks a control
  EXPECT_EQ(Focused(), "/Canvas/Home/Buttons/Play");
  EXPECT_TRUE(Active("/Canvas/FocusFrame"));
  Press("down");
  EXPECT_EQ(Focused(), "/Canvas/Home/Buttons/Settings");
  Press("up");
  EXPECT_EQ(Focused(), "/Canvas/Home/Buttons/Play");
  Press("return");
  EXPECT_EQ(ActivePanel(), MenuManager::kModes);
  Press("escape");  // the panel's Back button
  EXPECT_EQ(ActivePanel(), MenuManager::kHome);
  Press("escape");  // home has no Back: the quit question
  EXPECT_EQ(ActivePanel(), MenuManager::kQuit);
}

// One key press moves this slider by 0.95. From the default of 2, right gives 2.95, and two
// presses left give 2.95 - 1.9 = 1.05. Reading the stored value also proves that a key change is
// saved like a drag.
TEST_F(KeysTest, LeftAndRightChangeAFocusedSlider) {
  LoadMenu();
  menu->CustomEnableReferece(0);
  tw.frames(1);
  // Focus is set directly, so the test doesn't depend on the order in which the arrows visit the
  // overlay's controls.
  engine::World::current().service<engine::UIService>().SetSelected(Obj("/Canvas/SettingsOverlay/Sensitivity"));
  Press("right");
  EXPECT_NEAR(PlayerPrefs::GetFloat("TouchSens"), 2.95f, 1e-4f);
  Press("left");
  Press("left");
  EXPECT_NEAR(PlayerPrefs::GetFloat("TouchSens"), 1.05f, 1e-4f);
}

}  // namespace
}  // namespace fetest

namespace fetest {
namespace {

// A press that misses every widget reaches the 3D object under it: the menu character takes it.
TEST_F(MenuTest, APressOnTheMenuCharacterReachesIt) {
  LoadMenu();
  Click("/Canvas/Home/TutorialHint/Ok");
  auto* h = engine::FindObjectOfType<CharacterPointHandler>();
  ASSERT_NE(h, nullptr);
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  // Aims 1.1 units above the character's origin and projects that point to the screen, so the test
  // follows the camera and the character if either is moved.
  const engine::Vector3 s = cam->WorldToScreenPoint(h->transform().position() + engine::Vector3(0, 1.1f, 0));
  auto& ui = tw->service<engine::UIService>();
  // The picker is a callable that may be unset, so it is checked before it is called.
  ASSERT_TRUE(ui.worldPicker);
  EXPECT_EQ(ui.worldPicker({s.x, s.y}), &h->gameObject());
  EXPECT_EQ(ui.worldPicker({5, 5}), nullptr);  // the corner shows only the backdrop
}

}  // namespace
}  // namespace fetest
