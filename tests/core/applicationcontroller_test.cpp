// The persistent game-type holder: one copy across scene loads, names for the console and files.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

namespace {

TEST(ApplicationController, FirstCopyWinsAndLaterCopiesDestroyTheirObject) {
  lstest::TestWorld tw;
  auto* first = tw->CreateGameObject("App")->AddComponent<ApplicationController>();
  tw.frames(1);
  EXPECT_EQ(ApplicationController::_instance.get(), first);
  // Persistence is what lets this object outlive a scene load, so later scenes meet it and remove
  // their own copy.
  EXPECT_TRUE(first->gameObject().persistent());

  engine::GameObject* second = tw->CreateGameObject("App (copy)");
  second->AddComponent<ApplicationController>();
  // A raw pointer cannot be tested once its object is gone. The Ref turns false after the removal,
  // so it is taken before the frame runs.
  engine::Ref<engine::GameObject> secondRef(second);
  tw.frames(1);
  EXPECT_FALSE(secondRef) << "a later copy must remove its own object";
  EXPECT_EQ(ApplicationController::_instance.get(), first);
  EXPECT_EQ(ApplicationController::Instance(), first);
}

TEST(ApplicationController, CopyInALaterSceneRemovesItselfAndTheGameTypeStays) {
  lstest::TestWorld tw;
  auto scene = tw.write("level.json",
                        R"({"name": "Level", "objects": [{"name": "App", "components": [{"type": "ApplicationController"}]}]})");
  tw->SetBuildTable({{0, "Level", scene.string()}});
  auto* first = tw->CreateGameObject("Boot")->AddComponent<ApplicationController>();
  tw.frames(1);
  // Zombie is not the first enumerator, so a reset during the load would show up as a different
  // value below.
  ApplicationController::modeTypes = GameTypes::Zombie;
  tw->LoadSceneNow(0);
  tw.frames(2);
  EXPECT_EQ(ApplicationController::Instance(), first);
  EXPECT_EQ(tw->FindObjectsOfType<ApplicationController>().size(), 1u);
  EXPECT_EQ(ApplicationController::modeTypes, GameTypes::Zombie);
  // The game type is static and outlives this TestWorld. It is put back so that later tests do not
  // start in Zombie.
  ApplicationController::modeTypes = GameTypes::Campaign;
}

TEST(ApplicationController, AccessorFindsAndKeepsAnUnregisteredCopy) {
  lstest::TestWorld tw;
  auto* app = tw->CreateGameObject("App")->AddComponent<ApplicationController>();
  // Clearing the static pointer forces the accessor to search the world for a live copy instead of
  // returning a stored one.
  ApplicationController::_instance = nullptr;  // as if its creation had not run yet
  EXPECT_EQ(ApplicationController::Instance(), app);
  EXPECT_TRUE(app->gameObject().persistent());
}

TEST(GameTypes, NamesAndValues) {
  const std::vector<std::pair<GameTypes, const char*>> table = {
      {GameTypes::Campaign, "Campaign"}, {GameTypes::Multiplayer, "Multiplayer"},
      {GameTypes::Sniper, "Sniper"}, {GameTypes::Zombie, "Zombie"}};
  int value = 0;
  for (auto [type, name] : table) {
    // The counter pins the numbers as well as the names: Campaign 0, Multiplayer 1, Sniper 2,
    // Zombie 3. Reordering the enum fails here.
    EXPECT_EQ(int(type), value++);
    EXPECT_EQ(engine::EnumName(type), name);
    GameTypes parsed{};
    engine::codecOf<GameTypes>().fromJson(&parsed, engine::json(name), nullptr);
    EXPECT_EQ(parsed, type);
  }
  GameTypes t{};
  // TeamDeath exists as a string constant on the controller but is no GameTypes name, so parsing
  // must throw rather than fall back to a default.
  EXPECT_THROW(engine::codecOf<GameTypes>().fromJson(&t, engine::json("TeamDeath"), nullptr), engine::ContentError);
}

TEST(ApplicationController, SetGameTypeByName) {
  lstest::TestWorld tw;
  auto* app = tw->CreateGameObject("App")->AddComponent<ApplicationController>();
  const engine::MethodInfo* m = app->type()->findMethod("SetGameType");
  ASSERT_NE(m, nullptr);
  // The argument travels as JSON text and is turned into the enum by name, the same conversion the
  // table test checks.
  engine::json arg = "Sniper";
  m->invoke(app->self(), &arg);
  EXPECT_EQ(ApplicationController::modeTypes, GameTypes::Sniper);
  EXPECT_EQ(std::string(ApplicationController::TeamDeath), "TeamDeath");
  EXPECT_EQ(std::string(ApplicationController::Rat), "Rat");
  ApplicationController::modeTypes = GameTypes::Campaign;
}

}  // namespace
