// The boot scene as shipped: it keeps its persistent objects and hands over to the menu after 4 s of
// game time, marking the hand-over in the store.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "core/loadlevel.h"
#include "engine/core/assets.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "services/analyticsmanager.h"
#include "tests/support/test_world.h"

namespace {

class BootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::timeScale = 1;
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    tw->LoadSceneNow(0);
    tw.frames(1);
  }
  void TearDown() override { engine::Time::timeScale = 1; }
  lstest::TestWorld tw;
};

TEST_F(BootTest, SceneTableOrderAndNames) {
  const std::vector<std::string> names = {"Boot", "Menu", "Campaign", "Zombie", "Sniper"};
  // Test scenes may follow the five game scenes; these five keep their indices.
  ASSERT_GE(tw->buildTable().size(), names.size());
  for (size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(tw->buildTable()[k].buildIndex, int(k));
    EXPECT_EQ(tw->buildTable()[k].name, names[k]);
  }
}

TEST_F(BootTest, HandsOverToTheMenuAfterFourSecondsAndWritesUserLoading) {
  EXPECT_EQ(tw->activeScene().buildIndex, 0);
  ASSERT_NE(tw->FindObjectOfType<LoadLevel>(), nullptr);
  tw.advance(3.9);
  EXPECT_EQ(tw->activeScene().buildIndex, 0);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("UserLoading"));
  tw.advance(0.2);
  EXPECT_EQ(tw->activeScene().buildIndex, 1);
  EXPECT_EQ(tw->activeScene().name, "Menu");
  EXPECT_EQ(engine::PlayerPrefs::GetString("UserLoading"), "Done");
  // The boot objects that must live on did.
  EXPECT_NE(ApplicationController::Instance(), nullptr);
  EXPECT_TRUE(Analyticsmanager::instance);
  EXPECT_EQ(tw->FindObjectOfType<LoadLevel>(), nullptr);
}

TEST_F(BootTest, TheWaitIsGameTime) {
  engine::Time::timeScale = 0.5f;
  tw.advance(6);
  EXPECT_EQ(tw->activeScene().buildIndex, 0);
  tw.advance(2.2);
  EXPECT_EQ(tw->activeScene().buildIndex, 1);
}

}  // namespace
