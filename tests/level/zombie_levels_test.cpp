// The zombie mode as it ships: every one of the 50 levels loads headless with a sound table entry,
// its spawn points stand on the navigation mesh, reachable from the player's start and clear of
// geometry; and the director's scripted moments (the late start of level 1, the level-2 cut scene at
// its kill count, the level-4 grenade tutorial, the level cash paid once and its double once).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/applicationcontroller.h"
#include "engine/core/assets.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/navigation.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "enemies/wavespawner.h"
#include "enemies/zombielinks.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/levelmanager.h"
#include "player/flamethrower.h"
#include "player/playerrotate.h"
#include "player/weaponcontroller.h"
#include "player/weaponselector.h"
#include "services/adscontroller.h"
#include "tests/support/test_world.h"

namespace {

using engine::PlayerPrefs;

// The scene's number in the build table that SetUp loads. It is also passed along when a scene is
// loaded from a file.
constexpr int kZombieScene = 3;

class ZombieLevels : public ::testing::Test {
 protected:
  // The mode is set twice, as the controller's static and as the stored preference, before a scene
  // is loaded. The build table has to be there first, or the scene number means nothing, and the
  // navigation service is asked for so that it exists when the scene comes in.
  void SetUp() override {
    ApplicationController::modeTypes = GameTypes::Zombie;
    engine::Time::timeScale = 1;
    zombielinks::Links::Reset();
    PlayerPrefs::SetString("Mode", "Zombie");
    tw->LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    tw->service<engine::NavigationService>();
  }
  // Some tests stop time on purpose and could fail halfway, so the scale is put back here and not
  // left to them.
  void TearDown() override {
    engine::Time::timeScale = 1;
    ApplicationController::modeTypes = GameTypes::Campaign;
  }
  // The level is chosen through the stored preference, so it must be written before the scene
  // loads. Older log messages are thrown away first, which makes errors() report this load and
  // what follows it. The result can be null, and callers check it.
  LevelManager* load(int level) {
    PlayerPrefs::SetInt("LevelZombie", level);
    engine::Debug::TakeBuffered();
    tw->LoadSceneNow(kZombieScene);
    tw.frames(2);
    return LevelManager::Instance();
  }
  // Reading empties the log buffer: a second call returns just the errors logged since the first.
  // An empty result means no message of error level; warnings are passed over.
  std::string errors() {
    std::string s;
    for (auto& l : engine::Debug::TakeBuffered())
      if (l.level == engine::LogLevel::Error) s += l.text + "\n";
    return s;
  }
  // Takes the level number counted from 1. Inactive children are searched as well, because levels
  // that are not being played are switched off. Anything but exactly one spawner gives null, so a
  // level with two fails just like a level with none.
  WaveSpawner* spawnerOf(LevelManager& lm, int n) {
    auto v = lm.levelsList[size_t(n - 1)]->GetComponentsInChildren<WaveSpawner>(true);
    return v.size() == 1 ? v[0] : nullptr;
  }
  lstest::TestWorld tw;
};

bool StandsClear(const engine::Vector3& feet) {
  // The box is centred one metre above the feet. With 0.75 as its half height it reaches from 0.25
  // to 1.75, so the ground underfoot does not count as an obstacle.
  for (engine::Collider* c : engine::Physics::OverlapBox(feet + engine::Vector3(0, 1.0f, 0), {0.35f, 0.75f, 0.35f})) {
    // Triggers do not block anyone, and the player's own colliders would otherwise make his start
    // position look occupied.
    if (c->isTrigger || c->transform().root()->gameObject().CompareTag("Player")) continue;
    return false;
  }
  return true;
}

TEST_F(ZombieLevels, TheTableHoldsFiftyLevelsRisingFromAFewWalkersToLargeMixedWaves) {
  // The table of all levels comes with the scene whichever level is played. Level 2 is used
  // because level 1 holds its start back for seven seconds.
  LevelManager* lm = load(2);
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(errors(), "");
  ASSERT_EQ(lm->levelsList.size(), 50u);
  EXPECT_TRUE(lm->CheckLevels().empty());
  EXPECT_LE(lm->totalZombie[0], 3);
  EXPECT_GE(lm->totalZombie[49], 60);
  int biggestEarly = 0, kindsLast = 0;
  for (int n = 1; n <= 50; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    WaveSpawner* ws = spawnerOf(*lm, n);
    ASSERT_NE(ws, nullptr);
    int built = 0;
    std::set<std::string> kinds;
    for (auto& w : ws->_Waves) {
      // A wave builds each listed template at least once, so the larger number counts: two zombies
      // asked for with three templates make three.
      built += std::max<int>(w.NoOfZombies, int(w._ZombieTypes.size()));
      // Kinds are told apart by the template's reference, so a walker listed in several waves
      // counts once.
      for (auto& t : w._ZombieTypes) kinds.insert(t->ref);
    }
    // If the target were higher than what is built, the level could not be finished; if it were
    // lower, it would end with zombies still standing. The final group comes on top of the waves.
    EXPECT_EQ(lm->totalZombie[size_t(n - 1)], built + int(ws->NewVariationList.size())) << "the kill target is what comes";
    EXPECT_EQ(ws->NewVariationList.empty(), n % 10 != 0) << "a final group every tenth level";
    EXPECT_GT(lm->levelsCash[size_t(n - 1)], 0);
    // Keeps the largest variety among levels 1 to 5, so the check for exactly 1 below covers all
    // five together.
    if (n <= 5) biggestEarly = std::max(biggestEarly, int(kinds.size()));
    if (n == 50) kindsLast = int(kinds.size());
  }
  EXPECT_EQ(biggestEarly, 1) << "the first levels bring walkers only";
  EXPECT_GE(kindsLast, 4);
}

TEST_F(ZombieLevels, EverySpawnPointIsOnTheMeshReachableFromThePlayerAndClear) {
  LevelManager* lm = load(2);
  ASSERT_NE(lm, nullptr);
  // The shipped scene is expected to bring a mesh; without one the bake error is printed and the
  // rest of the test has nothing to measure.
  engine::NavMesh* mesh = tw->service<engine::NavigationService>().navMesh();
  ASSERT_NE(mesh, nullptr) << tw->service<engine::NavigationService>().lastBakeError();
  int checked = 0;
  for (int n = 1; n <= 50; ++n) {
    WaveSpawner* ws = spawnerOf(*lm, n);
    ASSERT_NE(ws, nullptr) << "level " << n;
    const engine::Vector3 start = lm->playerSpwanPosition[size_t(n - 1)]->position();
    engine::NavMeshHit from;
    // Up to 0.6 off the mesh is accepted. This stops the test on failure, because the point found
    // here is where every path of this level starts.
    ASSERT_TRUE(mesh->SamplePosition(start, from, 0.6f)) << "level " << n << ": player start off the mesh";
    EXPECT_TRUE(StandsClear(start)) << "level " << n << ": player start inside geometry";
    std::vector<engine::Transform*> points;
    for (auto& p : ws->_SpawnPoints) {
      points.push_back(p.SpawnPoint.get());
      // Measured from the player's start: a point further away than the spawner's maximum distance
      // would hold its zombies back while he stands there.
      EXPECT_LE(glm::distance(p.SpawnPoint->position(), start), ws->maxSpawnDistance)
          << "level " << n << ": " << p.SpawnPoint->gameObject().name << " never releases";
    }
    // The final group's own points have to pass the mesh, path and geometry checks too, but not
    // the distance check above.
    for (auto& p : ws->NewVariationSpawnPointList) points.push_back(p.CustomSpawnPoint.get());
    EXPECT_FALSE(ws->_SpawnPoints.empty()) << "level " << n;
    for (engine::Transform* t : points) {
      const std::string where = "level " + std::to_string(n) + " " + t->gameObject().name;
      engine::NavMeshHit hit;
      ASSERT_TRUE(mesh->SamplePosition(t->position(), hit, 0.6f)) << where << ": off the mesh";
      engine::NavMeshPath path;
      // The path runs between the two points found on the mesh and not the raw positions, which
      // may lie slightly off it. A partial path is not enough.
      mesh->CalculatePath(from.position, hit.position, path);
      EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete) << where << ": not reachable";
      EXPECT_TRUE(StandsClear(t->position())) << where << ": inside geometry";
      ++checked;
    }
  }
  // Guards against a pass with hardly any points to check: more than 300 over fifty levels is more
  // than six a level on average.
  EXPECT_GT(checked, 300);
}

TEST_F(ZombieLevels, EveryLevelStartsWithItsZombiesBuiltAndThePlayerPlaced) {
  for (int n = 1; n <= 50; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    LevelManager* lm = load(n);
    ASSERT_NE(lm, nullptr);
    // Level 1 is switched on seven seconds late, after its starter scene; the others are active
    // right after the load.
    if (n == 1) tw.advance(7.1);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(lm->currentLevel, n);
    ASSERT_TRUE(lm->levelsList[size_t(n - 1)]->activeSelf());
    WaveSpawner* ws = spawnerOf(*lm, n);
    ASSERT_NE(ws, nullptr);
    tw.frames(1);
    // The spawner's count covers the waves alone at this moment, so the final group is taken off
    // the kill target before comparing.
    EXPECT_EQ(ws->_totalZombiesSpawned, lm->totalZombie[size_t(n - 1)] - int(ws->NewVariationList.size()));
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(gm && gm->playerController);
    // Half a metre of play allows for the player settling in the frames since he was placed.
    EXPECT_LT(glm::distance(gm->playerController->transform().position(), lm->playerSpwanPosition[size_t(n - 1)]->position()), 0.5f);
    // The figure on the HUD is the full kill target, with the final group included.
    EXPECT_EQ(gm->totalKill->text, std::to_string(lm->totalZombie[size_t(n - 1)]));
    if (weaponselector* w = weaponselector::Instance()) {
      EXPECT_EQ(w->grenade, lm->grenades[size_t(n - 1)]);
    }
  }
}

TEST_F(ZombieLevels, TheShopsZombieGunsAreSlotsFiveAndSix) {
  struct Case {
    int zombiegun, slot;
    const char* weapon;
  };
  // The shop's stored number is not the weapon slot: 0 leads to slot 5 and 3 leads to slot 6.
  for (const Case& c : {Case{0, 5, "Zombie Shotgun"}, Case{3, 6, "Flamethrower"}}) {
    SCOPED_TRACE(c.weapon);
    PlayerPrefs::SetInt("zombiegun", c.zombiegun);
    ASSERT_NE(load(2), nullptr);
    // Gives the weapon selector time to bring the chosen gun up before the slot is read.
    tw.advance(0.5);
    weaponselector* ws = weaponselector::Instance();
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->currentweapon, c.slot);
    ASSERT_TRUE(ws->Weapons[size_t(c.slot)]);
    engine::GameObject& held = ws->Weapons[size_t(c.slot)]->gameObject();
    EXPECT_EQ(held.name, c.weapon);
    EXPECT_TRUE(held.activeInHierarchy());
    // The two guns are built differently: the flamethrower has a component of its own, while the
    // shotgun uses the common weapon controller and carries its name in the weapon data.
    if (c.slot == 6) {
      auto* ft = held.GetComponent<flamethrower>();
      ASSERT_NE(ft, nullptr);
      ASSERT_TRUE(ft->flames);
      EXPECT_TRUE(ft->weaponcamera) << "zooms the weapon camera like the guns";
      EXPECT_EQ(ws->currentammo, 40);
      // Nobody is firing, so the firing animation has to stand still.
      EXPECT_EQ(ft->fireAnimPlaybackSpeed(), 0.f);
    } else {
      auto* wc = held.GetComponent<WeaponController>();
      ASSERT_TRUE(wc && wc->weapon);
      EXPECT_EQ(wc->weapon->WeaponName, c.weapon);
    }
    EXPECT_EQ(errors(), "");
  }
}

TEST_F(ZombieLevels, LevelThreeHandsTheFlamethrowerOverAfterItsCutScene) {
  // Starts with the shotgun in slot 5, so that a later change to slot 6 can be put down to the cut
  // scene.
  PlayerPrefs::SetInt("zombiegun", 0);
  LevelManager* lm = load(3);
  InGameProperties* hud = InGameProperties::Instance();
  GameManager* gm = GameManager::Instance();
  ASSERT_TRUE(lm && hud && gm && gm->playerController);
  gm->playerController->hitpoints = gm->playerController->maxhitpoints = 1e6f;  // the waves keep coming
  weaponselector* ws = weaponselector::Instance();
  ASSERT_NE(ws, nullptr);
  tw.advance(0.5);
  ASSERT_EQ(ws->currentweapon, 5);
  // Sets the kill count by hand and calls the check directly, so the scene starts without anybody
  // being shot.
  hud->bodyShotIndex = 3;
  lm->CutSceneInMid();
  ASSERT_TRUE(lm->_isCutscenePlay);
  bool panelShown = false;
  // Waits for the new weapon in steps of 0.1 s, 400 at most, which is 40 s. The panel is looked at
  // in every step because it is closed again by the end and would be missed by a single look.
  for (int i = 0; i < 40 * 10 && ws->currentweapon != 6; ++i) {
    tw.advance(0.1);
    panelShown |= lm->changeWeaponPanel[0]->activeSelf();
  }
  EXPECT_TRUE(panelShown) << "the panel announces it";
  ASSERT_EQ(ws->currentweapon, 6);
  tw.advance(0.2);
  engine::GameObject& held = ws->Weapons[6]->gameObject();
  EXPECT_TRUE(held.activeInHierarchy());
  EXPECT_NE(held.GetComponent<flamethrower>(), nullptr);
  // The shotgun has to be put away, or two weapons would be shown at the same time.
  EXPECT_FALSE(ws->Weapons[5]->gameObject().activeSelf());
  EXPECT_FALSE(lm->changeWeaponPanel[0]->activeSelf());
  EXPECT_TRUE(lm->playerDialogues[1]->activeSelf());
  EXPECT_EQ(ws->currentammo, 40) << "the tank shows on the HUD";
}

TEST_F(ZombieLevels, LevelOneStartsSevenSecondsLateBehindItsStarterScene) {
  LevelManager* lm = load(1);
  ASSERT_NE(lm, nullptr);
  EXPECT_TRUE(lm->StarterCutscene->activeSelf());
  EXPECT_FALSE(lm->levelsList[0]->activeSelf());
  // 6.8 s is still too early and 7.2 s is late enough, which pins the start to about seven seconds
  // after the load.
  tw.advance(6.8);
  EXPECT_FALSE(lm->levelsList[0]->activeSelf());
  tw.advance(0.4);
  EXPECT_TRUE(lm->levelsList[0]->activeSelf());
  EXPECT_FALSE(lm->StarterCutscene->activeSelf());
  // Now about 10.3 s after the load: the level was set up at 7 and its heading follows at 10. At
  // 12.4 s it has gone again, so it stays for no more than about two seconds.
  tw.advance(3.1);
  EXPECT_TRUE(lm->ZombieModeStartAnim->activeSelf()) << "the opening heading 3 s after the set-up";
  tw.advance(2.1);
  EXPECT_FALSE(lm->ZombieModeStartAnim->activeSelf());
}

TEST_F(ZombieLevels, TheLevelTwoCutSceneStartsAtTheKillThatLeavesOneZombieAndOnlyOnce) {
  LevelManager* lm = load(2);
  InGameProperties* hud = InGameProperties::Instance();
  ASSERT_TRUE(lm && hud);
  const int target = lm->totalZombie[1];
  // With a target of 10, for example, 8 kills leave two zombies and nothing happens, while 9 leave
  // one and start the scene.
  hud->bodyShotIndex = target - 2;
  lm->CutSceneInMid();
  EXPECT_FALSE(lm->_isCutscenePlay) << "two zombies left";
  hud->bodyShotIndex = target - 1;
  lm->CutSceneInMid();
  EXPECT_TRUE(lm->_isCutscenePlay);
  EXPECT_TRUE(lm->screenFadeImg->activeSelf());
  // The screen fades first, and the scene's objects are on about a second later.
  tw.advance(1.1);
  EXPECT_TRUE(lm->CutScenes[1]->activeSelf());
  EXPECT_EQ(lm->hotTargetCam[0]->LookAt.get(), lm->_swiftMaya->GetChild(0)) << "the camera looks at the target's first child";
  tw.advance(3.0);
  EXPECT_EQ(engine::Time::timeScale, 0.f) << "time stops while the dialogue is typed";
  EXPECT_TRUE(lm->dialoguePanel->activeSelf());
  // Game time stands still here, yet the typing goes on and ends, so these waits have to run on
  // unscaled time. On scaled time the game would stay frozen.
  tw.advance(5.0);
  EXPECT_EQ(engine::Time::timeScale, 1.f);
  EXPECT_EQ(lm->dialoguePanelText->text, lm->dialogues[1]);
  EXPECT_FALSE(lm->dialoguePanel->activeSelf());
  EXPECT_FALSE(lm->screenFadeImg->activeSelf());
  // A second chance in the same run does nothing.
  hud->bodyShotIndex = target;
  // The fade image was just seen switched off, so it would come back on if the scene started
  // again.
  lm->CutSceneInMid();
  EXPECT_FALSE(lm->screenFadeImg->activeSelf());
}

TEST_F(ZombieLevels, TheLevelFourTutorialStopsTimeAndThrowsByItselfUnlessThePlayerDid) {
  struct Case {
    bool reloading;
    bool playerThrows;
    double stopsAt;
  };
  // A reload moves the stop from 6.0 to 9.5 s. The third row checks that a throw by the player
  // leads to the same end as the automatic one.
  for (const Case& c : {Case{false, false, 6.0}, Case{true, false, 9.5}, Case{false, true, 6.0}}) {
    SCOPED_TRACE(std::string(c.reloading ? "reloading" : "ready") + (c.playerThrows ? ", player throws" : ""));
    LevelManager* lm = load(4);
    InGameProperties* hud = InGameProperties::Instance();
    ASSERT_TRUE(lm && hud);
    // Stays set for the whole row, so the tutorial puts its stop off by a fixed time and does not
    // wait for the reload to end.
    hud->isReloadTime = c.reloading;
    // Looks 0.1 s before and 0.1 s after the expected moment, so a stop that comes early fails as
    // well as one that comes late.
    tw.advance(c.stopsAt - 0.1);
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    tw.advance(0.2);
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    EXPECT_TRUE(lm->grenadePointer->activeSelf());
    if (weaponselector* w = weaponselector::Instance()) {
      EXPECT_EQ(w->grenade, 2);
    }
    if (c.playerThrows) lm->GrenadeThrower();
    // Time is stopped, so this wait too has to run on unscaled time. Afterwards the state is the
    // same with or without a throw by the player: time runs and the pointer is gone.
    tw.advance(3.1);
    EXPECT_TRUE(lm->isTagChanged);
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    EXPECT_FALSE(lm->grenadePointer->activeSelf());
    tw.advance(1.5);
    EXPECT_TRUE(lm->grenadeBtn->activeSelf());
  }
}

TEST_F(ZombieLevels, AVictoryPaysTheLevelCashOnceAndTheDoubleOnce) {
  PlayerPrefs::SetInt("Cash", 1000);
  LevelManager* lm = load(6);
  ASSERT_NE(lm, nullptr);
  // Index 5 is level 6. With a cash value of 100 the sums below are 1100 after the victory, 150 as
  // the shown total, 1250 after the double and 300 on the label.
  const int c = lm->levelsCash[5];
  lm->GameComplete();
  lm->GameComplete();  // a second report of the end
  tw.advance(2.2);
  // The level's cash alone is paid at this point. The bonus of 50 is part of the shown total and
  // reaches the player through the double.
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1000 + c);
  EXPECT_EQ(lm->completions(), 1);
  EXPECT_EQ(lm->totalReward, c + 50);
  EXPECT_EQ(lm->levelRewardText->text, std::to_string(c));
  EXPECT_EQ(lm->levelbonusText->text, "50");
  EXPECT_EQ(lm->totalRewardText->text, std::to_string(c + 50));
  EXPECT_EQ(PlayerPrefs::GetInt("LevelZombie"), 7) << "the level controller moved on";
  lm->DoubleRewardZombie();
  // Without a request first, the double pays nothing, so a stray call cannot give money away.
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1000 + c) << "no video asked for";
  // One request covers one payment: the first of the two calls below uses it up and the second
  // finds none.
  lm->GetDoubleReward();
  lm->DoubleRewardZombie();
  lm->DoubleRewardZombie();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1000 + c + c + 50);
  EXPECT_EQ(lm->totalRewardText->text, std::to_string(2 * (c + 50)));
}

// The victory panel's video goes through the ad controller's reward dispatch and pays once.
TEST_F(ZombieLevels, ACompletedVideoPaysTheZombieDoubleThroughTheAdController) {
  PlayerPrefs::SetInt("Cash", 0);
  LevelManager* lm = load(6);
  ASSERT_NE(lm, nullptr);
  AdsController* ads = AdsController::Instance();
  // The scene may already have brought a controller; a second one is made only if it did not.
  if (!ads) ads = tw->CreateGameObject("Ads")->AddComponent<AdsController>();
  ads->gameplay = true;
  // Pays the level's cash directly, without playing the end of the level, and works out the total
  // that the double will pay. The cash is read afterwards to have a base for the comparison.
  lm->SetFixedZombieLevelsCash();
  const int paid = PlayerPrefs::GetInt("Cash");
  lm->GetDoubleReward();
  EXPECT_TRUE(lm->isRewarded);
  ads->OncompleteRewarded();
  ads->OncompleteRewarded();
  EXPECT_FALSE(lm->isRewarded);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), paid + lm->totalReward);
}

TEST_F(ZombieLevels, AKillShowsAHeadingForTwoSeconds) {
  LevelManager* lm = load(3);
  ASSERT_NE(lm, nullptr);
  lm->KillIndicatorOn();
  ASSERT_TRUE(lm->zombiekillIndicator->activeSelf());
  auto* label = lm->zombiekillIndicator->transform().GetChild(0)->gameObject().GetComponent<engine::Text>();
  // The heading may be any from the list, so the test asks for membership and not for a certain
  // text.
  EXPECT_NE(std::find(lm->killHeadingStrings.begin(), lm->killHeadingStrings.end(), label->text), lm->killHeadingStrings.end());
  tw.advance(2.1);
  EXPECT_FALSE(lm->zombiekillIndicator->activeSelf());
}

// A table that names spawn points or templates that are not there is reported with the level.
TEST_F(ZombieLevels, ABrokenTableEntryIsReportedWithItsLevelNumber) {
  // Built by hand in place of the shipped scene, with three levels: the first is in order, the
  // second has a spawn point that is null, and the third has a null template.
  auto* lm = tw->CreateGameObject("Director")->AddComponent<LevelManager>();
  for (int n = 1; n <= 3; ++n) {
    engine::GameObject* level = tw->CreateGameObject("Level" + std::to_string(n));
    level->SetActive(false);
    auto* ws = level->AddComponent<WaveSpawner>();
    Wave w;
    auto t = std::make_shared<engine::Prefab>();
    t->data = engine::json{{"name", "Walker"}};
    w._ZombieTypes.push_back(n == 3 ? nullptr : t);
    ws->_Waves.push_back(w);
    ws->_SpawnPoints.push_back({n == 2 ? nullptr : &level->transform(), 2, 0});
    lm->levelsList.push_back(level);
    // The lists run in parallel with one entry per level. They are all filled, so that the two
    // planted faults are the ones reported.
    lm->playerSpwanPosition.push_back(&level->transform());
    lm->totalZombie.push_back(1);
    lm->grenades.push_back(0);
    lm->levelsCash.push_back(100);
    lm->dialogues.push_back("");
  }
  for (int i = 0; i < 9; ++i) lm->CutScenes.push_back(tw->CreateGameObject("Cut" + std::to_string(i)));
  std::vector<std::string> e = lm->CheckLevels();
  // Two faults give three lines: level 3 is named for its null template and again because that
  // leaves it with nothing to build. Numbers in the messages count from 1, so index 0 appears as
  // spawn point 1.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0], "LevelManager: level 2: spawn point 1 does not exist");
  EXPECT_EQ(e[1], "LevelManager: level 3: wave 1 template 1 does not exist");
  EXPECT_EQ(e[2], "LevelManager: level 3: no zombie to build");
}


// The same faults in the scene's content file: the load is refused with the file, the field and
// the level object named, and the scene that was playing stays as it was.
TEST_F(ZombieLevels, ABrokenLevelEntryInTheContentFileNamesTheLevelAndKeepsTheScene) {
  // A running scene is needed first, so there is something to keep when the later loads are
  // refused. It is loaded once, since a refused load has to leave it unchanged for the next case.
  ASSERT_NE(load(2), nullptr);
  const engine::json scene = engine::Assets::Json("scenes/zombie.json");
  const engine::json levels = engine::Assets::Json("prefabs/zombie_town/levels.json");
  struct Case {
    const char* what;
    // Changes one field of the level's first component in a parsed copy; the shipped files are not
    // touched.
    std::function<void(engine::json&)> spoil;
    const char* expect;
  };
  const Case cases[] = {
      {"spawn point", [](engine::json& f) { f["_SpawnPoints"][1]["SpawnPoint"] = "/ZombieTown/SpawnPoints/SP 99"; },
       "fields/_SpawnPoints: no object at \"/ZombieTown/SpawnPoints/SP 99\" (object ZombieLevels/Levels/Level7)"},
      {"template", [](engine::json& f) { f["_Waves"][0]["_ZombieTypes"][0] = "asset:prefabs/zombies/zombie_x.json"; },
       "fields/_Waves/0/_ZombieTypes/0: \"asset:prefabs/zombies/zombie_x.json\" does not load"},
      {"final group template", [](engine::json& f) { f["NewVariationList"] = {"asset:prefabs/zombies/zombie_q.json"}; },
       "fields/NewVariationList/0: \"asset:prefabs/zombies/zombie_q.json\" does not load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh copies for each case, so one fault does not carry over into the next.
    engine::json l = levels, s = scene;
    bool spoiled = false;
    for (auto& group : l["children"])
      if (group.value("name", "") == "Levels")
        for (auto& level : group["children"])
          if (level.value("name", "") == "Level7") {
            c.spoil(level["components"][0]["fields"]);
            spoiled = true;
          }
    // Stops the case if Level7 was not found, as an unspoiled file would load and the failure
    // would point the wrong way.
    ASSERT_TRUE(spoiled);
    // The scene names the level table as a prefab. That entry is replaced by the spoiled copy
    // itself, so the fault sits in the scene file that gets loaded.
    for (auto& o : s["objects"])
      if (o.value("prefab", "") == "prefabs/zombie_town/levels.json") o = l;
    auto file = tw.write("zombie_broken.json", s.dump());
    try {
      tw->LoadSceneFile(file, kZombieScene);
      // Reached when the load did not throw, which is the failure this test is there to catch.
      ADD_FAILURE() << "the broken entry was accepted";
    } catch (const engine::ContentError& e) {
      const std::string m = e.what();
      // A match at position 0 means that the message starts with the file's path, followed by the
      // place inside it.
      EXPECT_EQ(m.rfind(file.string() + ": /objects/", 0), 0u) << m;
      EXPECT_NE(m.find(c.expect), std::string::npos) << m;
      const std::string level = " (object ZombieLevels/Levels/Level7)";
      // Compares the end of the message. Taking the smaller length keeps the start position from
      // going below zero when a message is shorter than the expected ending.
      EXPECT_EQ(m.substr(m.size() - std::min(m.size(), level.size())), level) << m;
    }
    LevelManager* lm = LevelManager::Instance();
    ASSERT_NE(lm, nullptr) << "the running zombie scene is kept";
    // Still the level from the first load, with its object active, so the refused file has
    // replaced nothing.
    EXPECT_EQ(lm->currentLevel, 2);
    EXPECT_TRUE(lm->levelsList[1]->activeSelf());
  }
}

}  // namespace
