/*
 * Drives the menu scene through its object paths and reads back what it shows. SetUp puts static
 * state back to its starting values and loads the build table, LoadMenu loads scene 1 and fetches
 * the two managers, and the path helpers then press buttons or read objects in that world. Keys
 * that the menu should find at its start must be in PlayerPrefs before LoadMenu; menu and shop
 * stay null until it has run.
 */
#pragma once
// The shipped menu scene, loaded fresh for each test (an empty store: a first start).
#include <gtest/gtest.h>

#include <string>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/quality.h"
#include "engine/ui/selectables.h"
#include "engine/ui/ui.h"
#include "frontend/menumanager.h"
#include "frontend/setting.h"
#include "frontend/skinshandler.h"
#include "frontend/weapon_manager.h"
#include "tests/support/test_world.h"

namespace fetest {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::timeScale = 1;
    engine::Device::Reset();
    ApplicationController::modeTypes = GameTypes::Campaign;
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
  }
  void TearDown() override {
    engine::RenderQuality::SetDeviceScale(1);
    ScreenResolution::instance = nullptr;
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
    engine::Device::Reset();
  }
  // Loads the menu and runs its first frame; `before` runs between the load and the first frame.
  template <class F>
  void LoadMenu(F before) {
    tw->LoadSceneNow(1);
    before();
    tw.frames(1);
    // Fetched again on each load, because a second LoadMenu in the same test replaces the scene
    // and pointers taken before it no longer count.
    menu = MenuManager::Instance();
    shop = Weapon_Manager::Instance.get();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(shop, nullptr);
  }
  void LoadMenu() {
    LoadMenu([] {});
  }
  engine::GameObject* Obj(const std::string& path) { return engine::FindByPath(tw.world(), path); }
  // A path that finds nothing reads as inactive, and so does an object below an inactive parent.
  bool Active(const std::string& path) {
    engine::GameObject* go = Obj(path);
    return go && go->activeInHierarchy();
  }
  void Click(const std::string& path) {
    engine::UIResult r = engine::UI::Click(Obj(path));
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
    tw.frames(1);
  }
  std::string TextOf(const std::string& path) { return engine::UI::TextOf(Obj(path)).value_or("<none>"); }
  // Gives the index into menu->reference, to be compared with the MenuManager constants, or -1
  // when no panel is active.
  int ActivePanel() {
    int found = -1;
    for (int i = 0; i < int(menu->reference.size()); ++i)
      if (menu->reference[size_t(i)] && menu->reference[size_t(i)]->activeSelf()) {
        EXPECT_EQ(found, -1) << "two panels active";
        found = i;
      }
    return found;
  }
  std::string Scene() { return engine::SceneManager::GetActiveScene().name; }

  lstest::TestWorld tw;
  MenuManager* menu = nullptr;
  Weapon_Manager* shop = nullptr;
};

}  // namespace fetest
