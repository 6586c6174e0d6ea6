// Small level props: the self-removing pickup, the enable/disable event relay, the turning sky (not
// in sniper missions) and the low-memory check that leaves only rewarded videos.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "level/levelprops.h"
#include "tests/support/test_world.h"

namespace {

TEST(LevelProps, PickupRemovesItselfAfterItsTime) {
  lstest::TestWorld tw;
  engine::GameObject* go = tw->CreateGameObject("Pickup");
  go->AddComponent<PickupObject>()->destroyTime = 1.5f;
  // A Ref turns false when its object is destroyed, which the raw pointer could not show.
  engine::Ref<engine::GameObject> ref(go);
  tw.frames(1);
  // The checks at 1.4 s and 1.6 s bracket the 1.5 s lifetime.
  tw.advance(1.4);
  EXPECT_TRUE(ref);
  tw.advance(0.2);
  EXPECT_FALSE(ref);
}

TEST(LevelProps, EnableEventsFireOnEachSwitch) {
  lstest::TestWorld tw;
  engine::GameObject* go = tw->CreateGameObject("Relay");
  // Switched off before the component is added, so no enable event can fire before the listeners
  // are attached.
  go->SetActive(false);
  auto* relay = go->AddComponent<OnEnableEvent>();
  int on = 0, off = 0;
  relay->OnEvent.AddListener([&] { ++on; });
  relay->OnEventEnd.AddListener([&] { ++off; });
  go->SetActive(true);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(on, 2);
  EXPECT_EQ(off, 1);
}

TEST(LevelProps, SkyTurnsWithGameTimeExceptInSniperMissions) {
  for (GameTypes mode : {GameTypes::Campaign, GameTypes::Sniper}) {
    lstest::TestWorld tw;
    ApplicationController::modeTypes = mode;
    auto sky = std::make_shared<engine::Material>();
    sky->SetFloat("_Rotation", 0);
    engine::RenderSettings::skybox = sky;
    tw->CreateGameObject("Sky")->AddComponent<RotateSkybox>();
    tw.advance(2);
    const float r = sky->floats["_Rotation"];
    if (mode == GameTypes::Sniper) {
      EXPECT_EQ(r, 0.f);
    } else {
      // The sky turns one unit per second of game time, so about 2 after the advance; the second
      // check rules out a match with both values near zero.
      EXPECT_NEAR(r, float(engine::Time::time), 0.05f);
      EXPECT_GT(r, 1.5f);
    }
    // The skybox is a static and would otherwise stay set after this world is gone.
    engine::RenderSettings::skybox.reset();
  }
  ApplicationController::modeTypes = GameTypes::Campaign;
}

TEST(LevelProps, LowMemoryDevicesGetOnlyRewardedVideos) {
  // 512 and 513 pin the limit: 512 MB still counts as low. The default "-" shows that a key was
  // not written, so each world has to start without the keys stored in the one before.
  for (int mb : {256, 512, 513, 4096}) {
    lstest::TestWorld tw;
    engine::Device::SetSystemMemoryMB(mb);
    tw->CreateGameObject("Spec")->AddComponent<MobileSpec>();
    tw.frames(1);
    const bool low = mb <= 512;
    EXPECT_EQ(engine::PlayerPrefs::GetString("DoNotShowAds", "-"), low ? "True" : "-") << mb;
    EXPECT_EQ(engine::PlayerPrefs::GetString("RewardedAdsOnly", "-"), low ? "True" : "-") << mb;
  }
  // The memory size is static too; without this, later tests would run with 4096.
  engine::Device::SetSystemMemoryMB(-1);
}

}  // namespace
