// Skins (preview, keep, carry into the level and across restarts) and the settings and profile
// screens (first-start defaults, every choice stored at once and read back by a level, safe names,
// avatars, the low-memory resolution).
#include "audio/soundcontroller.h"
#include "engine/core/assets.h"
#include "engine/render/components.h"
#include "engine/render/quality.h"
#include "menu_fixture.h"
#include "player/playerrotate.h"

namespace fetest {
namespace {

using engine::PlayerPrefs;

// Weapon indexes must stay within 0 to 12, and 7 and 8 have no skin file. A skin number beyond the
// file's list throws from at(). The shared pointer keeps the texture alive for as long as the
// caller holds it.
std::shared_ptr<engine::Texture> SkinTexture(int weapon, int skin) {
  static const char* ids[] = {"pistol", "catgun", "assault_rifle", "shotgun", "tank_gun", "zombie_shotgun",
                              "zombie_minigun", "", "", "machine_gun", "desert_pistol", "battle_rifle", "minigun"};
  auto ws = engine::Assets::Get<WeaponsSkin>(std::string("asset:skins/") + ids[weapon] + ".json");
  return ws->skins.at(size_t(skin)).skin;
}

// Returns a plain pointer into the cached material, meant for comparing at once. It shouldn't be
// kept across Assets::ClearCache(), after which the material is read anew.
engine::Texture* MaterialTexture(const std::string& id) {
  return engine::Assets::Get<engine::Material>("asset:materials/weapons/" + id + ".json")->mainTexture.get();
}

class SkinTest : public MenuTest {
 protected:
  SkinsHandler* skins() { return shop->skinsHandler.get(); }
};

TEST_F(SkinTest, EveryShopWeaponHasAtLeastThreeSkins) {
  LoadMenu();
  // Weapons 5 to 8, the zombie guns, the sniper rifle and bare hands, are left out of the check.
  for (int w : {0, 1, 2, 3, 4, 9, 10, 11, 12}) {
    ASSERT_TRUE(skins()->weaponsSkins[size_t(w)]) << w;
    EXPECT_GE(skins()->weaponsSkins[size_t(w)]->skins.size(), 3u) << w;
  }
  shop->CustomSelect(0);
  int shown = 0;
  // Each flag adds 0 or 1, so the sum is the number of visible skin buttons.
  for (auto& b : skins()->skinsButtons) shown += b->activeSelf();
  EXPECT_GE(shown, 3);
  shop->CustomSelect(7);  // the sniper rifle has no skins
  for (auto& b : skins()->skinsButtons) EXPECT_FALSE(b->activeSelf());
}

// A preview changes the shared materials but not the stored choice. Equipping must therefore paint
// the stored skin again, or the locked one would be carried into the level.
TEST_F(SkinTest, ALockedSkinIsPreviewedAndEquippingPutsTheKeptOneBack) {
  LoadMenu();
  menu->EnablePanel(MenuManager::kShop);
  shop->CustomSelect(0);
  skins()->SelectSkin(1);  // locked: shown on the model, with the video button
  EXPECT_EQ(MaterialTexture("pistol"), SkinTexture(0, 1).get());
  // The pistol has two materials, and a skin has to reach both.
  EXPECT_EQ(MaterialTexture("pistol_mobile"), SkinTexture(0, 1).get());
  EXPECT_TRUE(skins()->buySkin->activeSelf());
  // Keys begin with the weapon index: "0SelectedSkin" holds the skin number of weapon 0, and
  // "0SkinIsUnlock2" marks its skin 2 as owned.
  EXPECT_EQ(PlayerPrefs::GetInt("0SelectedSkin"), 0);
  Click("/Canvas/Shop/NormalList/Equip");
  EXPECT_EQ(MaterialTexture("pistol"), SkinTexture(0, 0).get());
  EXPECT_FALSE(skins()->buySkin->activeSelf());
}

TEST_F(SkinTest, TheThirdSkinShowsTheDamageBoost) {
  LoadMenu();
  shop->CustomSelect(3);
  const int base = shop->damageStat[3];
  struct Case {
    int skin;
    float bar;
    // The bar and the figure grow differently for skin 2: the bar gains 50, the figure doubles. A
    // base of 40 would give a bar of 90 and the text "80". Skin 1 comes last to prove that the
    // boost is taken off again.
    int figure;
  } cases[] = {{0, float(base), base}, {2, float(base + 50), 2 * base}, {1, float(base), base}};
  for (const Case& c : cases) {
    skins()->SelectSkin(c.skin);
    EXPECT_EQ(shop->damage->value(), c.bar) << c.skin;
    EXPECT_EQ(TextOf("/Canvas/Shop/Stats/DamageValue"), std::to_string(c.figure)) << c.skin;
  }
}

TEST_F(SkinTest, AVideoOpensThePreviewedSkin) {
  LoadMenu();
  shop->CustomSelect(2);
  skins()->SelectSkin(3);
  // This only records that a video was asked for. RewardedSkin stands for its end, and it is the
  // step that unlocks skin 3 and stores it as the choice.
  skins()->ShowRewardedSkin();
  EXPECT_TRUE(skins()->siSkinsRewarded);
  skins()->RewardedSkin();
  EXPECT_TRUE(PlayerPrefs::HasKey("2SkinIsUnlock3"));
  EXPECT_EQ(PlayerPrefs::GetInt("2SelectedSkin"), 3);
  // The lock mark is the third child here, unlike the weapon buttons, where it is the first.
  EXPECT_FALSE(skins()->weaponsSkinsLock[3]->transform().GetChild(2)->gameObject().activeSelf());
}

// The kept skin reaches the weapon the level builds, and after a restart (fresh materials from the
// files) the shop and the level show it again.
TEST_F(SkinTest, TheChosenSkinSurvivesIntoTheLevelAndAcrossRestarts) {
  // With the marker in place SelectSkin stores the choice at once, where a locked skin would only
  // be previewed.
  PlayerPrefs::SetString("0SkinIsUnlock2", "Unlocked");
  LoadMenu();
  shop->CustomSelect(0);
  skins()->SelectSkin(2);
  EXPECT_EQ(PlayerPrefs::GetInt("0SelectedSkin"), 2);
  menu->EnablePanel(MenuManager::kShop);
  Click("/Canvas/Shop/NormalList/Equip");
  tw.advance(1.6);
  ASSERT_EQ(Scene(), "Campaign");

  engine::Assets::ClearCache();  // a new process reads the materials from their files again
  ASSERT_NE(MaterialTexture("pistol"), nullptr);
  // The skin was never written into the material file. A match further down can therefore come
  // only from code that applies the stored choice.
  EXPECT_NE(MaterialTexture("pistol"), SkinTexture(0, 2).get());
  tw->LoadSceneNow(6);  // the practice range builds the pistol from its prefab
  // Thirty frames give the range time to build the player's weapon before it is searched for.
  tw.frames(30);
  engine::GameObject* body = nullptr;
  // Inactive objects are searched too, so a weapon that exists but isn't carried is still found
  // and then fails the active check below. If several match index 0, the last one counts.
  for (WeaponSkin* ws : engine::FindObjectsOfType<WeaponSkin>(true))
    if (ws->weaponIndex == 0) body = ws->transform().Find("Body") ? &ws->transform().Find("Body")->gameObject() : nullptr;
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->activeInHierarchy());  // the stored weapon is the one carried
  auto* r = body->GetComponent<engine::MeshRenderer>();
  // Each link is checked before the next is followed, so a missing material fails the test instead
  // of crashing it.
  ASSERT_TRUE(r && r->sharedMaterial && r->sharedMaterial->mainTexture);
  EXPECT_EQ(r->sharedMaterial->mainTexture.get(), SkinTexture(0, 2).get());

  // Cleared once more, so the menu has to apply the skin itself and can't profit from the
  // materials that the level has already changed.
  engine::Assets::ClearCache();
  LoadMenu();
  EXPECT_EQ(MaterialTexture("pistol"), SkinTexture(0, 2).get());
}

// A stored choice counts only together with its unlock marker. Without it the answer is skin 0,
// and what the marker contains doesn't matter.
TEST_F(SkinTest, ALostSkinFallsBackToTheFactoryFinish) {
  PlayerPrefs::SetInt("0SelectedSkin", 3);  // chosen, but its marker is gone
  EXPECT_EQ(SkinsHandler::StoredSkin(0), 0);
  PlayerPrefs::SetString("0SkinIsUnlock3", "anything");
  EXPECT_EQ(SkinsHandler::StoredSkin(0), 3);
}

// ---------------------------------------------------------------------------------------------------

class SettingTest : public MenuTest {
 protected:
  // Looked up on every call, so no test holds on to an instance from before a reload.
  Setting* setting() { return Setting::Instance(); }
  const std::string O = "/Canvas/SettingsOverlay";
};

TEST_F(SettingTest, FirstStartDefaults) {
  LoadMenu();
  EXPECT_EQ(PlayerPrefs::GetInt("musicvolume"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("sfxvolume"), 1);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TouchSens"), 2.f);
  // The percentage is ten times the stored value: 2 reads "20%" and 5 reads "50%".
  EXPECT_EQ(TextOf(O + "/SensValue"), "20%");
  EXPECT_EQ(PlayerPrefs::GetString("Difficulty"), "Easy");
  // This marker is missing until the player chooses a difficulty, so a default "Easy" can be told
  // from a chosen one.
  EXPECT_FALSE(PlayerPrefs::HasKey("DifficultyMode"));
  // The fallback of -1 separates a stored 0 from a key that was never written.
  EXPECT_EQ(PlayerPrefs::GetInt("Quality", -1), 0);
  EXPECT_EQ(engine::Device::GetQualityLevel(), 0);
  EXPECT_EQ(PlayerPrefs::GetString("Name"), "GUEST PLAYER");
  EXPECT_EQ(TextOf("/Canvas/Home/Header/PlayerName"), "GUEST PLAYER");
  EXPECT_EQ(PlayerPrefs::GetString("AvatarIsUnlock0"), "Unlocked");
  EXPECT_EQ(PlayerPrefs::GetString("WeaponIsUnlock0"), "Unlocked");
  // These are the weapons whose first skin is checked for a marker, not the list of weapons with
  // skins: 6 and 8 are in it, 2 is not.
  for (int w : {0, 1, 3, 4, 6, 8, 11}) EXPECT_TRUE(PlayerPrefs::HasKey(std::to_string(w) + "SkinIsUnlock0")) << w;
  // The overlay is normally closed at this point, which satisfies the second half. The next two
  // lines read the objects' own flags, which a closed parent doesn't affect.
  EXPECT_TRUE(Active("/Canvas/SettingsOverlay/MusicOn") || !Active("/Canvas/SettingsOverlay"));
  EXPECT_TRUE(setting()->musicOn->activeSelf());
  EXPECT_FALSE(setting()->musicOff->activeSelf());
  EXPECT_TRUE(setting()->difficultyClicked[0]->activeSelf());
  EXPECT_TRUE(setting()->qualityClicked[0]->activeSelf());
}

TEST_F(SettingTest, EveryChoiceIsStoredAtOnceAndALevelReadsItBack) {
  LoadMenu();
  menu->CustomEnableReferece(0);
  tw.frames(1);
  Click(O + "/MusicOn");  // on: pressing switches it off
  EXPECT_EQ(PlayerPrefs::GetInt("musicvolume"), 0);
  // Music is silenced by switching its object off, while sound effects are muted and their sources
  // stay active.
  EXPECT_FALSE(setting()->musicSource->gameObject().activeSelf());
  Click(O + "/SoundOn");
  EXPECT_EQ(PlayerPrefs::GetInt("sfxvolume"), 0);
  EXPECT_TRUE(setting()->audioSources[0]->mute);
  ASSERT_TRUE(engine::UI::Slide(Obj(O + "/Sensitivity"), 5.f).ok);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TouchSens"), 5.f);
  // Marks the sensitivity as changed by the player, next to the value itself.
  EXPECT_EQ(PlayerPrefs::GetInt("TouchChange"), 1);
  EXPECT_EQ(TextOf(O + "/SensValue"), "50%");
  Click(O + "/Difficulty/Hard");
  EXPECT_EQ(PlayerPrefs::GetString("Difficulty"), "Hard");
  Click(O + "/Quality/High");
  EXPECT_EQ(PlayerPrefs::GetInt("Quality"), 2);
  EXPECT_EQ(engine::Device::GetQualityLevel(), 2);

  // The practice range's look and sound code read the same keys at its start.
  tw->LoadSceneNow(6);
  tw.frames(2);
  auto* look = engine::FindObjectOfType<playerrotate>();
  ASSERT_NE(look, nullptr);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TouchSens"), 5.f);  // kept: the player chose it
  EXPECT_FLOAT_EQ(look->normalSens, 5.f);
  // The two volume checks run only if the scene has a sound controller. Without one the test
  // passes without them.
  if (auto* sound = engine::FindObjectOfType<SoundController>()) {
    EXPECT_EQ(sound->musicVolume, 0.f);
    EXPECT_EQ(sound->sfxVolume, 0.f);
  }

  // Back in the menu every control shows what was stored.
  LoadMenu();
  EXPECT_FALSE(setting()->musicOn->activeSelf());
  EXPECT_TRUE(setting()->soundOff->activeSelf());
  EXPECT_FLOAT_EQ(setting()->sensitivityBar->value(), 5.f);
  // Index 2 is Hard here and High on the next line. Easy is index 0 and Medium index 1.
  EXPECT_TRUE(setting()->difficultyClicked[2]->activeSelf());
  EXPECT_TRUE(setting()->qualityClicked[2]->activeSelf());
}

// The marker records that a choice was made, not which one, so going back to Easy must leave it in
// place.
TEST_F(SettingTest, MediumThenEasyKeepsTheMarkerAndStartsOnEasy) {
  LoadMenu();
  setting()->DifficultyMedium();
  setting()->DifficultyEasy();
  EXPECT_EQ(PlayerPrefs::GetString("Difficulty"), "Easy");
  EXPECT_EQ(PlayerPrefs::GetString("DifficultyMode"), "Set");
  LoadMenu();
  EXPECT_TRUE(setting()->difficultyClicked[0]->activeSelf());
  EXPECT_FALSE(setting()->difficultyClicked[1]->activeSelf());
}

// Names lose blanks at both ends, turn line breaks and tabs into spaces, drop bytes that aren't
// valid UTF-8 and stop at 24 characters. If nothing is left the default name returns. In the last
// row 23 letters and the emoji make 24 characters but 27 bytes, so a cut by bytes would split the
// emoji.
TEST_F(SettingTest, NamesAreStoredAndShownSafely) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // a grinning face
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"  Ada  ", "Ada"},
      {"\"Bobby\" 'Tables'; DROP", "\"Bobby\" 'Tables'; DROP"},
      {emoji + " Sniper " + emoji, emoji + " Sniper " + emoji},
      {std::string(500, 'x'), std::string(24, 'x')},
      {"Line\nbreak\ttab", "Line break tab"},
      {"bad\xFF\xC0 bytes", "bad bytes"},
      {"   ", "GUEST PLAYER"},
      {std::string(23, 'y') + emoji + "zzz", std::string(23, 'y') + emoji},  // cut by characters, not bytes
  };
  LoadMenu();
  menu->CustomEnableReferece(1);
  for (const Case& c : cases) {
    // Only the first 30 bytes go into the trace, which keeps the 500-character row readable in a
    // failure.
    SCOPED_TRACE(c.typed.substr(0, 30));
    // Typed as a player would: the field's end of edit stores the name.
    ASSERT_TRUE(engine::UI::Type(Obj("/Canvas/ProfileOverlay/NameField"), c.typed).ok);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), c.stored);
    EXPECT_EQ(TextOf("/Canvas/Home/Header/PlayerName"), c.stored);
    // The input field must show the stored form too, not the text as it was typed.
    EXPECT_EQ(setting()->userInputField->text, c.stored);
  }
  ASSERT_TRUE(engine::UI::Type(Obj("/Canvas/ProfileOverlay/NameField"), "\"Q\" " + emoji).ok);
  tw.frames(1);
  LoadMenu();  // read back on the next start
  EXPECT_EQ(TextOf("/Canvas/Home/Header/PlayerName"), "\"Q\" " + emoji);
  EXPECT_EQ(setting()->userInputField->text, "\"Q\" " + emoji);
}

// Selecting a locked avatar changes only the picture. The stored "_Avatar" moves to 3 when the
// reward arrives, and not when the video is requested.
TEST_F(SettingTest, AvatarsPreviewRevertAndUnlock) {
  LoadMenu();
  setting()->SelectedAvatar(3);  // locked: preview only
  EXPECT_EQ(setting()->userAvatar[0]->sprite, setting()->avatars[3]);
  EXPECT_FALSE(setting()->seletAvatar->activeSelf());
  EXPECT_TRUE(setting()->buyAvatar->activeSelf());
  setting()->SelectAvatar();  // refused: not owned
  EXPECT_EQ(PlayerPrefs::GetInt("_Avatar"), 0);
  // Puts the picture back to the stored avatar, which is still 0.
  setting()->CurrentUnlockedAvatar();
  EXPECT_EQ(setting()->userAvatar[0]->sprite, setting()->avatars[0]);

  engine::Device::SetReachable(false);
  // The revert above ended the preview, so avatar 3 is selected again before it is requested.
  setting()->SelectedAvatar(3);
  setting()->BuyAvatar();
  EXPECT_FALSE(setting()->isAvatarSelected);
  engine::Device::SetReachable(true);
  setting()->BuyAvatar();
  EXPECT_TRUE(setting()->isAvatarSelected);
  setting()->AvatarOnRewarded();
  EXPECT_EQ(PlayerPrefs::GetInt("_Avatar"), 3);
  EXPECT_TRUE(setting()->seletAvatar->activeSelf());
  LoadMenu();
  EXPECT_EQ(setting()->userAvatar[0]->sprite, setting()->avatars[3]);
}

// The rows sit on the limits: 512 MB still gets 0.2 and 513 gets 0.5, while 3071 gets 0.8 and 3072
// the full size. Where 0.5 gives way to 0.8 is left open between 1024 and 2048.
TEST_F(SettingTest, LowMemoryDevicesRenderAtAFractionOfTheScreen) {
  struct Case {
    int mb;
    float scale;
  } cases[] = {{256, 0.2f}, {512, 0.2f}, {513, 0.5f}, {1024, 0.5f}, {2048, 0.8f}, {3071, 0.8f}, {3072, 1.f}, {8192, 1.f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ScreenResolution::ScaleFor(c.mb), c.scale) << c.mb;

  // Memory and screen size are set before the menu loads, because the resolution is requested
  // during that load and not again later.
  engine::Device::SetSystemMemoryMB(1024);
  engine::Device::SetScreenSize(1920, 1080);
  LoadMenu();
  EXPECT_EQ(engine::Device::ResolutionRequests(), 1);
  EXPECT_EQ(engine::Device::targetFrameRate(), 60);
  EXPECT_FLOAT_EQ(engine::RenderQuality::DeviceScale(), 0.5f);
  LoadMenu();  // once per process: the kept copy removes the menu's new one
  EXPECT_EQ(engine::Device::ResolutionRequests(), 1);
  EXPECT_EQ(engine::FindObjectsOfType<ScreenResolution>().size(), 1u);
}

}  // namespace
}  // namespace fetest
