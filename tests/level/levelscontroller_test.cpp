// The campaign roster: soldiers spawned at their posts, the first wave, one soldier brought in per
// death in appearance order, the boss warning, the last-kill mark, the end of the level, the death
// contract's order, objective texts and broken table entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/applicationcontroller.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/tween/tween.h"
#include "engine/util/debug.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/levelscontroller.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::PlayerPrefs;

// A soldier stand-in: the drop flags the roster clears on the last soldier.
class RosterTestSoldier : public engine::Behaviour {
 public:
  // All start true, so a cleared flag can only come from the roster.
  bool isWeapons = true, isHealth = true, isGrenade = true;
  std::string kind;  // the template it was made from
  static void Describe(engine::TypeInfo<RosterTestSoldier>& t) {
    t.inherit<engine::Behaviour>()
        .field("kind", &RosterTestSoldier::kind)
        .field("isWeapons", &RosterTestSoldier::isWeapons)
        .field("isHealth", &RosterTestSoldier::isHealth)
        .field("isGrenade", &RosterTestSoldier::isGrenade);
  }
};
// Registered so that the prefab data below can name the component as a string.
LS_COMPONENT(RosterTestSoldier);

// An indicator with no behaviour of its own; the tests look only at its enabled flag.
class RosterTestIndicator : public engine::Behaviour {
 public:
  static void Describe(engine::TypeInfo<RosterTestIndicator>& t) { t.inherit<engine::Behaviour>(); }
};
LS_COMPONENT(RosterTestIndicator);

namespace {

// Builds a template in memory, with no asset file. It is inactive, so a spawned soldier stays off
// until the roster switches it on, and "kind" carries the template's name into each copy, which
// shows which prefab was picked.
std::shared_ptr<engine::Prefab> SoldierPrefab(const std::string& name) {
  auto p = std::make_shared<engine::Prefab>();
  p->ref = "asset:tests/" + name + ".json";
  p->data = {{"name", name},
             {"active", false},
             {"components", {{{"type", "RosterTestSoldier"}, {"fields", {{"kind", name}}}}, {{"type", "RosterTestIndicator"}}}}};
  return p;
}

class RosterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
    LevelsController::indicatorType = "RosterTestIndicator";
    PlayerPrefs::SetInt("LevelIndustrial", 1);
  }
  void TearDown() override {
    LevelsController::indicatorType = "OffScreenIndicator";
    // The hook is static and may hold a lambda over a test's locals, so it must not outlive the
    // test.
    LevelsController::deathStep = nullptr;
    engine::Tween::CancelAll();
    engine::Time::timeScale = 1;
  }

  // One level: `types` soldiers, `posts` posts, first wave `wave`.
  LevelsController* build(std::vector<EnemyType> types, int wave, bool boss = false, int posts = -1) {
    GameObject* holder = tw->CreateGameObject("Levels");
    lc = holder->AddComponent<LevelsController>();
    // The order matters: the tests expect type C to yield SoldierC and Boss to yield SoldierBoss.
    for (const char* n : {"A", "B", "C", "D", "Boss"}) lc->enemyPrefab.push_back(SoldierPrefab(std::string("Soldier") + n));
    lc->bossComing = tw->CreateGameObject("BossComing");
    lc->bossComing->SetActive(false);
    Enemy rec;
    rec.enemiesWave = wave;
    rec.isBoss = boss;
    rec.enemiesType = types;
    // A negative count means one post per soldier; a smaller number leaves the last soldiers
    // without a post, as the broken-entry test needs.
    const int nPosts = posts < 0 ? int(types.size()) : posts;
    for (int i = 0; i < nPosts; ++i) {
      GameObject* post = tw->CreateGameObject("Post" + std::to_string(i));
      // Posts stand 3 units apart along x, so a soldier's position tells its post: post 2 is at x
      // = 6.
      post->transform().setPosition({float(i) * 3, 0, 10});
      rec.enemiesPosition.emplace_back(&post->transform());
    }
    lc->levelData.push_back(rec);
    return lc;
  }
  // The controller's live list, which loses an entry with each death; use `spawned` for stable
  // soldier numbers.
  std::vector<engine::Ref<engine::Transform>>& roster() { return lc->levelData[0].totalEnemies; }
  // One digit per soldier in spawn order, so "101" means that 0 and 2 are fighting. A destroyed
  // soldier's Ref is empty and counts as 0.
  std::string activeSet() {
    std::string s;
    for (auto& t : spawned) s += t && t->gameObject().activeSelf() ? '1' : '0';
    return s;
  }
  // The first frame fills the roster; the copy taken then keeps its numbering while the live list
  // shrinks. Call it after build() and before kill().
  void startLevel() {
    tw.frames(1);
    for (auto& t : roster()) spawned.push_back(t);
  }
  // Reports the death while the soldier still exists, then destroys it; `i` is the number at
  // spawning, not the place in the shrinking list.
  void kill(int i) {
    engine::Transform* t = spawned[size_t(i)].get();
    lc->SoldierDied(t);
    engine::Destroy(&t->gameObject());
  }

  // A fresh world for the next case of a table.
  void fresh() {
    // The pointers into the old world are dropped first, and that world is destroyed before the
    // next is made, so two worlds never exist at once.
    spawned.clear();
    lc = nullptr;
    world.reset();
    world = std::make_unique<lstest::TestWorld>();
    // SetUp stored the level number for the first world only, so the new one needs it again.
    PlayerPrefs::SetInt("LevelIndustrial", 1);
  }
  // Refers to the unique_ptr rather than to the world it holds, so `tw` stays valid when fresh()
  // replaces the world.
  struct W {
    std::unique_ptr<lstest::TestWorld>& w;
    engine::World* operator->() { return &w->world(); }
    void frames(int n) { w->frames(n); }
    void advance(double s) { w->advance(s); }
  };
  std::unique_ptr<lstest::TestWorld> world = std::make_unique<lstest::TestWorld>();
  W tw{world};
  LevelsController* lc = nullptr;
  std::vector<engine::Ref<engine::Transform>> spawned;
};

TEST_F(RosterTest, SoldiersWaitAtTheirPostsUntilTheFirstWave) {
  build({EnemyType::A, EnemyType::C, EnemyType::B}, 2);
  startLevel();
  ASSERT_EQ(roster().size(), 3u);
  // Object names count from 1, so index 1 is "Enemy2".
  EXPECT_EQ(roster()[1]->gameObject().name, "Enemy2");
  EXPECT_EQ(roster()[1]->gameObject().GetComponent<RosterTestSoldier>()->kind, "SoldierC");
  EXPECT_NEAR(roster()[2]->position().x, 6.f, 1e-4f);
  EXPECT_EQ(activeSet(), "000");
  // The wave comes 2 s after the start: nobody at 1.9 s, and at 2.1 s the first two of three.
  tw.advance(1.9);
  EXPECT_EQ(activeSet(), "000");
  tw.advance(0.2);
  EXPECT_EQ(activeSet(), "110");
}

// Deaths in order, and which soldiers are fighting after each.
TEST_F(RosterTest, OneSoldierBroughtInPerDeathInAppearanceOrder) {
  struct Case {
    const char* name;
    int soldiers, wave;
    std::vector<int> deaths;
    std::vector<std::string> after;  // active set after each death (and 1.1 s)
    bool slowMarked;                 // the last kill was marked for slow motion
  };
  // In the six-soldier case the deaths of 1 and 0 bring nobody new, as the front of the remaining
  // list is already fighting. Killing 2 empties the wave and soldier 3 steps in; from then on each
  // death brings the next. The single soldier is never marked, since no earlier death left it as
  // the last one.
  const std::vector<Case> cases = {
      {"one soldier", 1, 1, {0}, {"0"}, false},
      {"wave equals roster", 3, 3, {1, 0, 2}, {"101", "001", "000"}, true},
      {"three of six", 6, 3, {1, 0, 2, 3, 4, 5},
       {"101000", "001000", "000100", "000010", "000001", "000000"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    build(std::vector<EnemyType>(size_t(c.soldiers), EnemyType::A), c.wave);
    startLevel();
    tw.advance(2.1);
    bool marked = false;
    for (size_t k = 0; k < c.deaths.size(); ++k) {
      // Read before each kill, so after the loop it holds the state just before the final death.
      marked = lc->slowActionCam;
      kill(c.deaths[k]);
      // Longer than the 1 s delay of the last-kill mark, so the mark is set before the next kill.
      tw.advance(1.1);
      EXPECT_EQ(activeSet(), c.after[k]) << "after death " << k;
    }
    EXPECT_EQ(marked, c.slowMarked);
    EXPECT_TRUE(roster().empty());
  }
}

TEST_F(RosterTest, TheLastSoldierDropsNothingAndIsMarkedASecondLater) {
  build({EnemyType::A, EnemyType::B}, 1);
  startLevel();
  tw.advance(2.1);
  kill(0);
  auto* last = spawned[1]->gameObject().GetComponent<RosterTestSoldier>();
  // No time has passed since the kill: the replacement and the cleared drop flags come at once,
  // and only the mark waits.
  EXPECT_TRUE(spawned[1]->gameObject().activeSelf());
  EXPECT_FALSE(last->isWeapons || last->isHealth || last->isGrenade);
  EXPECT_FALSE(lc->slowActionCam);
  tw.advance(1.05);
  EXPECT_TRUE(lc->slowActionCam);
}

// Times count from the first death: the warning shows at 1 s and stays for 5 s, and the boss
// appears at 6 s as the warning goes. Each step is checked just before and just after its moment.
TEST_F(RosterTest, TheBossComesOnlyAfterItsWarning) {
  build({EnemyType::A, EnemyType::Boss}, 1, true);
  startLevel();
  tw.advance(2.1);
  kill(0);
  EXPECT_FALSE(spawned[1]->gameObject().activeSelf());
  tw.advance(0.9);
  EXPECT_FALSE(lc->bossComing->activeSelf());
  tw.advance(0.2);  // 1.1 s after the death
  EXPECT_TRUE(lc->bossComing->activeSelf());
  EXPECT_FALSE(spawned[1]->gameObject().activeSelf());
  tw.advance(4.8);  // 5.9 s
  EXPECT_TRUE(lc->bossComing->activeSelf());
  EXPECT_FALSE(spawned[1]->gameObject().activeSelf());
  tw.advance(0.2);  // 6.1 s
  EXPECT_FALSE(lc->bossComing->activeSelf());
  EXPECT_TRUE(spawned[1]->gameObject().activeSelf());
  EXPECT_EQ(spawned[1]->gameObject().name, "Enemy2");
  EXPECT_EQ(spawned[1]->gameObject().GetComponent<RosterTestSoldier>()->kind, "SoldierBoss");
  EXPECT_FALSE(spawned[1]->gameObject().GetComponent<RosterTestSoldier>()->isWeapons);
  // For a boss the 1 s until the mark runs from its appearance, not from the death before it.
  EXPECT_FALSE(lc->slowActionCam);
  tw.advance(1.05);
  EXPECT_TRUE(lc->slowActionCam);
}

TEST_F(RosterTest, TheEmptyListEndsTheLevelThreeSecondsLater) {
  build({EnemyType::A}, 1);
  GameObject* pause = tw->CreateGameObject("Pause");
  lc->pauseBtn = pause->AddComponent<engine::Button>();
  GameObject* weapon = tw->CreateGameObject("WeaponRig");
  lc->WeaponDeactive = weapon;
  // The end of the level is seen through the game manager, whose victory raises the unlock count
  // by one.
  auto* gm = tw->CreateGameObject("GameManager")->AddComponent<GameManager>();
  startLevel();
  tw.advance(2.1);
  kill(0);
  // Pause and weapon go off together with the last death, without waiting for the 3 s.
  EXPECT_FALSE(lc->pauseBtn->interactable);
  EXPECT_FALSE(weapon->activeSelf());
  const int unlocked = PlayerPrefs::GetInt("UnlockIndustrial");
  tw.advance(2.9);
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockIndustrial"), unlocked);
  tw.advance(0.2);
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockIndustrial"), unlocked + 1);  // the victory has begun
  (void)gm;
}

TEST_F(RosterTest, DeathContractRunsInItsOrder) {
  build({EnemyType::A, EnemyType::B}, 2);
  auto* hud = tw->CreateGameObject("HUD")->AddComponent<InGameProperties>();
  startLevel();
  tw.advance(2.1);
  // This first kill brings the body-shot count to 1, the base for the counts checked in the hook.
  kill(0);
  tw.advance(1.1);  // the remaining soldier is marked last
  ASSERT_TRUE(lc->slowActionCam);
  std::vector<std::string> steps;
  // Kept only to compare addresses; the list must no longer contain it when the next soldier is
  // chosen.
  engine::Transform* dying = spawned[1].get();
  // The hook is called inside kill(), so it sees the state between the steps: the count is still 1
  // at BodyShotEvent and 2 at SlowMotion.
  LevelsController::deathStep = [&](const char* step) {
    steps.push_back(step);
    const std::string s = step;
    if (s == "NextEnemy") {  // the list already lost the dying soldier
      for (auto& t : roster()) EXPECT_NE(t.get(), dying);
    }
    if (s == "SlowMotion") {
      EXPECT_EQ(hud->bodyShotIndex, 2);  // the kill is already counted
    }
    if (s == "BodyShotEvent") {
      EXPECT_EQ(hud->bodyShotIndex, 1);
    }
  };
  kill(1);
  // Comparing the whole list also catches a step that runs twice.
  EXPECT_EQ(steps, (std::vector<std::string>{"NextEnemy", "BodyShotEvent", "SlowMotion"}));
  tw.frames(3);
  EXPECT_LT(engine::Time::timeScale, 0.5f);  // the slow motion runs
}

// Shot cash in a campaign level: a head hit pays 500 through its hit box and the kill another 500,
// so a head-shot kill pays 1000 and counts a head hit and a body shot; a body-shot kill pays 500.
TEST_F(RosterTest, AHeadShotKillPaysTheHeadHitAndTheKill) {
  struct Case {
    bool head;
    int heads, bodies, paid;
  };
  for (Case c : {Case{true, 1, 1, 1000}, Case{false, 0, 1, 500}}) {
    SCOPED_TRACE(c.head ? "head" : "body");
    fresh();
    // Starts from zero, so the balance afterwards is exactly what the kill paid.
    PlayerPrefs::SetInt("Cash", 0);
    build({EnemyType::A, EnemyType::B}, 2);
    auto* hud = tw->CreateGameObject("HUD")->AddComponent<InGameProperties>();
    startLevel();
    // What the ray fire and the head hit box do with the killing shot.
    hud->isbodyShot = !c.head;
    // The head hit is reported before the death, so its 500 is separate from the 500 of the kill.
    // The kill comes before the first wave is due, since the pay depends only on the reports.
    if (c.head) hud->HeadShotEvent();
    kill(0);
    EXPECT_EQ(hud->totalHeadShot, c.heads);
    EXPECT_EQ(hud->totalBodyShot, c.bodies);
    EXPECT_EQ(hud->bodyShotIndex, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), c.paid);
  }
}

TEST_F(RosterTest, ObjectiveTexts) {
  struct Case {
    ObjectiveType o1, o2;
    int obj1, obj2;
    const char* first;
    const char* second;
  };
  // The third case pins a rule of the second objective: Accuracy in that place gives the body-shot
  // text, with obj2 as its number.
  for (const Case& c : {Case{ObjectiveType::Health, ObjectiveType::HeadShot, 70, 2,
                             "COMPLETE MISSION WITH MORE THAN 70% HEALTH", "EXECUTE ATLEAST 2 HEADSHOTS"},
                        Case{ObjectiveType::Accuracy, ObjectiveType::BodyShot, 40, 5,
                             "COMPLETE MISSION WITH 40% ACCURACY", "HIT ATLEAST 5 BODYSHOTS"},
                        Case{ObjectiveType::Health, ObjectiveType::Accuracy, 50, 3,
                             "COMPLETE MISSION WITH MORE THAN 50% HEALTH", "HIT ATLEAST 3 BODYSHOTS"}}) {
    fresh();
    build({EnemyType::A}, 1);
    for (int k = 0; k < 3; ++k)
      lc->missionObjective.emplace_back(tw->CreateGameObject("T" + std::to_string(k))->AddComponent<engine::Text>());
    lc->levelData[0].objectives1 = c.o1;
    lc->levelData[0].objectives2 = c.o2;
    lc->levelData[0].obj1 = c.obj1;
    lc->levelData[0].obj2 = c.obj2;
    lc->SetObjective();
    // The text slots run backwards: 2 is the mission line, 1 the first objective and 0 the second.
    EXPECT_EQ(lc->missionObjective[2]->text, "COMPLETE YOUR MISSION");
    EXPECT_EQ(lc->missionObjective[1]->text, c.first);
    EXPECT_EQ(lc->missionObjective[0]->text, c.second);
  }
}

TEST_F(RosterTest, IndicatorsFollowTheLevelController) {
  build({EnemyType::A, EnemyType::B}, 2);
  startLevel();
  // No wave has come yet, so the switch must reach soldiers that are still inactive too.
  lc->EnemiesIndicatorDisable();
  for (auto& t : roster()) EXPECT_FALSE(t->gameObject().GetComponent<RosterTestIndicator>()->enabled());
  lc->EnemiesIndicatorEnable();
  for (auto& t : roster()) EXPECT_TRUE(t->gameObject().GetComponent<RosterTestIndicator>()->enabled());
}

// A broken table entry is reported with its level number; the rest of the level still plays.
TEST_F(RosterTest, BrokenEntriesAreReportedWithTheLevelNumber) {
  PlayerPrefs::SetInt("LevelIndustrial", 1);
  // Three soldiers but only posts 0 and 1: soldier 1 has a type outside the enum and soldier 2 has
  // no post, so just soldier 0 is spawned. The messages count soldiers from 0 and levels from 1.
  build({EnemyType::A, static_cast<EnemyType>(9), EnemyType::B}, 3, false, 2);
  // Empties the log first, so that only messages from the level start are searched.
  engine::Debug::TakeBuffered();
  startLevel();
  std::string errors;
  for (auto& l : engine::Debug::TakeBuffered())
    if (l.level == engine::LogLevel::Error) errors += l.text + "\n";
  EXPECT_NE(errors.find("level 1: soldier 1 has unknown enemy type 9"), std::string::npos) << errors;
  EXPECT_NE(errors.find("level 1: soldier 2 has no post (2 posts)"), std::string::npos) << errors;
  EXPECT_EQ(roster().size(), 1u);

  fresh();
  // Set after fresh(), which puts the number back to 1; level 7 lies beyond the single entry in
  // the table.
  PlayerPrefs::SetInt("LevelIndustrial", 7);
  build({EnemyType::A}, 1);
  engine::Debug::TakeBuffered();
  tw.frames(1);
  errors.clear();
  for (auto& l : engine::Debug::TakeBuffered())
    if (l.level == engine::LogLevel::Error) errors += l.text + "\n";
  EXPECT_NE(errors.find("level 7 is not in levelData (1 levels)"), std::string::npos) << errors;
}

}  // namespace
