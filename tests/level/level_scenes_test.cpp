// The shipped level scenes: every editor field of the controller is filled, the panels are in their
// order, and the buttons reach the controller through their event lists.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/anim/animator.h"
#include "engine/core/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/graphics.h"
#include "level/gamemanager.h"
#include "player/playercontroller.h"
#include "tests/support/test_world.h"

namespace {

// The position in this array is the slot in GameManager::reference, so reference[6] below means
// RewardCards; a reordered scene list fails on the name check.
const char* kPanels[9] = {"HUD", "Inventory", "Pause", "Victory", "Defeat", "Objectives", "RewardCards", "RankUp",
                          "Loading"};

// Each parameter pairs a scene's build index with its game mode. SetUp sets the mode before it
// loads the scene, so the level starts up in the matching mode, and every test body runs once per
// pair in a world of its own.
class LevelSceneTest : public ::testing::TestWithParam<std::pair<int, GameTypes>> {
 protected:
  void SetUp() override {
    // Time scale and mode are statics that outlive the world, and the pause test drives the scale
    // to 0, so both are set here and put back in TearDown.
    engine::Time::timeScale = 1;
    ApplicationController::modeTypes = GetParam().second;
    engine::PlayerPrefs::SetInt("LevelIndustrial", 1);
    engine::PlayerPrefs::SetInt("LevelSniper", 1);
    engine::PlayerPrefs::SetInt("LevelZombie", 1);
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    tw->LoadSceneNow(GetParam().first);
    tw.frames(1);
    gm = GameManager::Instance();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use gm without
    // checking it again.
    ASSERT_NE(gm, nullptr);
  }
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
  }
  lstest::TestWorld tw;
  GameManager* gm = nullptr;
};

TEST_P(LevelSceneTest, EveryEditorFieldIsFilled) {
  // Fatal, because the loops below index slots 0 to 8 directly.
  ASSERT_EQ(gm->reference.size(), 9u);
  for (int k = 0; k < 9; ++k) {
    ASSERT_TRUE(gm->reference[size_t(k)]) << k;
    EXPECT_EQ(gm->reference[size_t(k)]->name, kPanels[k]);
  }
  EXPECT_TRUE(gm->nextState && gm->winEffect && gm->defeatEffect && gm->rateUsPanel);
  EXPECT_TRUE(gm->levelNumber && gm->totalKill && gm->cardsLeft && gm->rankUp && gm->continueButton);
  EXPECT_TRUE(gm->PauseSound && gm->PauseSound->clip);
  EXPECT_GE(gm->stars.size(), 3u);
  EXPECT_GT(gm->rateUsPanelIndex, 0);
  // These lists run in parallel: slot k of each belongs to card k, so all of them need exactly
  // three entries.
  for (auto* v : {&gm->cardsClosed, &gm->cardsOpened, &gm->rewardedSign, &gm->rewardedDone}) {
    ASSERT_EQ(v->size(), 3u);
    for (auto& o : *v) EXPECT_TRUE(o);
  }
  ASSERT_EQ(gm->cardOpenedText.size(), 3u);
  ASSERT_EQ(gm->cardRewardText.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    engine::GameObject* card = gm->cardsOpened[size_t(k)].get();
    auto* animator = card->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->runtimeAnimatorController);
    // The state is looked up by name on the first layer; a negative index would mean the
    // controller has no "Open" state.
    EXPECT_GE(animator->runtimeAnimatorController->layers.at(0).FindState("Open"), 0);
    EXPECT_FALSE(animator->enabled()) << "the opening plays only when the card is opened";
    auto* button = card->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    // Exactly one call, so that one press is handled once. Its argument must equal the card's own
    // slot, which catches buttons wired to each other's cards.
    ASSERT_EQ(button->onClick.calls.size(), 1u);
    EXPECT_EQ(button->onClick.calls[0].method, "CardRemaining");
    EXPECT_EQ(button->onClick.calls[0].argument.value, k);
    EXPECT_TRUE(gm->cardOpenedText[size_t(k)] && gm->cardRewardText[size_t(k)]);
  }
  // The level started: the HUD is up, and in the campaign the roster shows the mission objectives over it.
  const bool campaign = GetParam().second == GameTypes::Campaign;
  // Checks hidden panels as well as shown ones: in Zombie and Sniper only slot 0 is on, in
  // Campaign slots 0 and 5.
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(gm->reference[size_t(k)]->activeSelf(), k == 0 || (campaign && k == 5)) << kPanels[k];
}

TEST_P(LevelSceneTest, ButtonsDriveTheController) {
  // Presses by scene path, so the wiring saved in the scene is tested and not just the
  // controller's methods. An ASSERT in here leaves only the lambda; the test itself goes on after
  // a button that was not found.
  auto press = [&](const char* path) {
    engine::GameObject* go = engine::FindByPath(tw.world(), path);
    ASSERT_NE(go, nullptr) << path;
    auto* b = go->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    EXPECT_TRUE(b->Press()) << path;
  };
  press("/Canvas/HUD/PauseButton");
  EXPECT_TRUE(gm->reference[2]->activeSelf());
  EXPECT_EQ(engine::Time::timeScale, 0.f);
  press("/Canvas/Pause/ResumeButton");
  EXPECT_TRUE(gm->reference[0]->activeSelf());
  EXPECT_EQ(engine::Time::timeScale, 1.f);
  press("/Canvas/HUD/InventoryButton");
  EXPECT_TRUE(gm->reference[1]->activeSelf());

  // Goes straight to the Victory panel, slot 3, without playing the level.
  gm->EnableReference(3);
  engine::PlayerPrefs::SetInt("Star", 1);
  press("/Canvas/Victory/OpenCratesButton");
  EXPECT_TRUE(gm->reference[6]->activeSelf());
  tw.advance(1.5);
  // Read after the wait and just before the press, so the comparison covers only what this card
  // pays. The test asks for growth, not a fixed amount.
  const int cash = engine::PlayerPrefs::GetInt("Cash");
  press("/Canvas/RewardCards/Card2");
  EXPECT_GT(engine::PlayerPrefs::GetInt("Cash"), cash);
  // Card2 is the third card, as slots count from 0; this is the same number its button passes as
  // argument.
  EXPECT_EQ(gm->_indexrewarded, 2);
  // An opened card must not be pressed again, or it could pay twice.
  EXPECT_FALSE(gm->cardsOpened[2]->GetComponent<engine::Button>()->interactable);
  EXPECT_TRUE(gm->continueButton->activeSelf());
  press("/Canvas/RewardCards/Continue");
  // Continue leads back to Victory, not to the HUD.
  EXPECT_TRUE(gm->reference[3]->activeSelf());
}

// The last argument names each run by its build index, for example a suffix of Zombie for 3. Any
// index other than 2 or 3 becomes Sniper, so a further scene needs its own name here, since gtest
// wants the names to be unique.
INSTANTIATE_TEST_SUITE_P(Scenes, LevelSceneTest,
                         ::testing::Values(std::pair{2, GameTypes::Campaign}, std::pair{3, GameTypes::Zombie},
                                           std::pair{4, GameTypes::Sniper}),
                         [](const auto& info) { return std::string(info.param.first == 2 ? "Campaign" : info.param.first == 3 ? "Zombie" : "Sniper"); });

}  // namespace

namespace {

// A bare number on the screen means nothing to a player: the level number, the enemy count and the
// free cards left each carry a caption.
TEST(LevelSceneCaptions, NumbersOnTheHudAndCardsAreCaptioned) {
  for (int scene : {2, 3, 4}) {
    lstest::TestWorld tw;
    engine::PlayerPrefs::SetInt("LevelIndustrial", 1);
    engine::PlayerPrefs::SetInt("LevelZombie", 1);
    engine::PlayerPrefs::SetInt("LevelSniper", 1);
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    tw->LoadSceneNow(scene);
    // No frame runs after the load, so the captions must already have their text once the scene is
    // loaded.
    for (const char* path : {"/Canvas/HUD/LevelNumber/Caption", "/Canvas/HUD/TotalKill/Caption",
                             "/Canvas/RewardCards/CardsLeft/Caption"}) {
      engine::GameObject* go = engine::FindByPath(tw.world(), path);
      ASSERT_NE(go, nullptr) << "scene " << scene << " " << path;
      auto* t = go->GetComponent<engine::Text>();
      ASSERT_NE(t, nullptr) << path;
      EXPECT_FALSE(t->text.empty()) << path;
    }
  }
}

}  // namespace

namespace {

// A hit on the player shows the damage vignette over the level: the HUD's pain flash carries the
// vignette sprite, comes up at a strength by the damage taken, fades within 0.6 s and goes after 2 s.
TEST(LevelScenePainFlash, AHurtPlayerSeesTheDamageVignette) {
  for (const char* scene : {"Campaign", "range"}) {
    SCOPED_TRACE(scene);
    lstest::TestWorld tw;
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::PlayerPrefs::SetInt("LevelIndustrial", 1);
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    tw->LoadScene(std::string(scene));
    tw.frames(3);  // the load happens at the end of the first
    auto* pc = engine::FindObjectOfType<playercontroller>();
    ASSERT_NE(pc, nullptr);
    ASSERT_TRUE(pc->painflashtexture) << "the HUD hands its pain flash to the player";
    engine::RawImage* flash = pc->painflashtexture.get();
    EXPECT_EQ(flash->texture, "asset:textures/fx/vignette.png");
    EXPECT_FALSE(flash->gameObject().activeSelf());
    float strength[2] = {0, 0};
    // One round lasts 0.7 + 1.4 = 2.1 s plus two frames, longer than the flash's 2 s, so the
    // second hit starts from a hidden flash.
    for (int k = 0; k < 2; ++k) {
      pc->Damage(k == 0 ? 5.f : 40.f);  // a graze, then a heavy hit
      tw.frames(2);
      // Checks the whole parent chain, since a flash under a hidden HUD would not be seen.
      EXPECT_TRUE(flash->gameObject().activeInHierarchy()) << "hit " << k;
      // Both hits are sampled two frames after the damage, at the same point of the fade, which
      // makes the two strengths comparable.
      strength[k] = flash->drawColor().a;
      EXPECT_GT(strength[k], 0.3f) << "hit " << k << ": the flash is visible, not faded out by the start";
      tw.advance(0.7);
      EXPECT_LT(flash->drawColor().a, 0.02f) << "faded within 0.6 s";
      tw.advance(1.4);
      EXPECT_FALSE(flash->gameObject().activeSelf()) << "gone after 2 s";
    }
    EXPECT_GT(strength[1], strength[0] + 0.3f) << "a heavier hit flashes stronger";
  }
}

}  // namespace
