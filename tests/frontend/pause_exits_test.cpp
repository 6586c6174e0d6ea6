// Every level scene, the practice range and the zombie yard: the pause panel has a way back to the menu, a way to
// quit, and the movement-speed slider; the menu they lead to runs on game time.
#include "frontend/menunavigator.h"
#include "level/gamemanager.h"
#include "menu_fixture.h"

namespace fetest {
namespace {

using engine::PlayerPrefs;

struct PauseCase {
  int scene;
  const char* panel;  // the scene's pause panel
  const char* home;   // its way back to the menu
};

class PauseExitsTest : public MenuTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseExitsTest, HomeQuitAndSpeedAreOnThePausePanel) {
  const PauseCase& c = GetParam();
  PlayerPrefs::SetString("Mode", c.scene == 3 ? "Zombie" : c.scene == 4 ? "Sniper" : "Campaign");
  ApplicationController::modeTypes = c.scene == 3 ? GameTypes::Zombie : c.scene == 4 ? GameTypes::Sniper : GameTypes::Campaign;
  for (const char* k : {"LevelIndustrial", "LevelZombie", "LevelSniper"}) PlayerPrefs::SetInt(k, 1);
  tw->LoadSceneNow(c.scene);
  tw.frames(2);
  if (GameManager* gm = GameManager::Instance()) gm->Pause();
  else Obj(c.panel)->SetActive(true);
  engine::Time::timeScale = 0;  // as every pause leaves it
  tw.frames(1);
  const std::string extras = std::string(c.panel) + "/PauseExtras";
  ASSERT_TRUE(Active(extras + "/QuitButton"));
  ASSERT_TRUE(Active(extras + "/SpeedSlider"));
  ASSERT_TRUE(engine::UI::Slide(Obj(extras + "/SpeedSlider"), 8).ok);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("PlayerMove_Speed"), 8.f);
  EXPECT_EQ(PlayerPrefs::GetInt("SettingChange"), 1);
  EXPECT_EQ(TextOf(extras + "/SpeedValue"), "80%");

  Click(c.home);
  tw.frames(2);
  EXPECT_EQ(Scene(), "Menu");
  EXPECT_EQ(engine::Time::timeScale, 1.f);

  // Quit asks the main loop to stop.
  tw->LoadSceneNow(c.scene);
  tw.frames(1);
  Obj(c.panel)->SetActive(true);
  tw.frames(1);
  engine::Device::ClearQuit();
  Click(extras + "/QuitButton");
  EXPECT_TRUE(engine::Device::QuitRequested());
  engine::Device::ClearQuit();
}

INSTANTIATE_TEST_SUITE_P(Scenes, PauseExitsTest,
                         ::testing::Values(PauseCase{2, "/Canvas/Pause", "/Canvas/Pause/HomeButton"},
                                           PauseCase{3, "/Canvas/Pause", "/Canvas/Pause/HomeButton"},
                                           PauseCase{4, "/Canvas/Pause", "/Canvas/Pause/HomeButton"},
                                           PauseCase{6, "/HUD/PausePanel", "/HUD/PausePanel/PauseExtras/HomeButton"},
                                           PauseCase{8, "/HUD/PausePanel", "/HUD/PausePanel/PauseExtras/HomeButton"}));

}  // namespace
}  // namespace fetest
