// The sniper missions' controller: the mission from "LevelSniper", the typed briefing, the hand-over
// by timeline end or skip (vehicles, look limits and offsets), the target count-down with every kind
// of kill reaching 0 exactly once, and the mission cash paid once.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/audio/audio_service.h"
#include "engine/camerarig/dolly.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/timeline/timeline.h"
#include "enemies/dronescript.h"
#include "enemies/snipersoldier.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/levelscontrollersniper.h"
#include "packages/explosiveprop.h"
#include "packages/hitbox.h"
#include "packages/raycastfire.h"
#include "packages/soldier/soldierai.h"
#include "packages/sniper/sniperrig.h"
#include "player/playercontroller.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Vector3;

namespace {

// Counts the start tasks a timeline's end runs.
class TaskSpy : public engine::Behaviour {
 public:
  // Shared by the spies of all missions, because the event reaches them by name and not through a
  // pointer the test holds. SetUp sets it to 0; otherwise runs from an earlier test would be
  // counted.
  static inline int runs = 0;
  void Run() { ++runs; }
  // The event calls built below name the component "TaskSpy" and the method "Run" as strings, so
  // the name registered here has to match them.
  static void Describe(engine::TypeInfo<TaskSpy>& t) { t.inherit<engine::Behaviour>().method("Run", &TaskSpy::Run); }
};

}  // namespace

LS_COMPONENT(TaskSpy);

namespace {

constexpr int kMissions = 3;
// Twenty characters, which at 0.05 s each take 1 s to type; the timing checks of the briefing test
// rest on this length.
const char* kBriefing = "Take the two guards.";

// The level is assembled by hand instead of loaded from content, so every number a test expects
// can be traced to build(). The pointers stay null and the lists empty until build() has run. The
// last two tests do without it and make their own objects.
class SniperMissionTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  LevelsControllerSniper* lc = nullptr;
  GameObject* rig = nullptr;
  SniperMouseLook* look = nullptr;
  GameObject* panel = nullptr;
  engine::Text* heading = nullptr;
  engine::Text* typed = nullptr;
  engine::Text* playHeading = nullptr;
  GameObject* cutCamera = nullptr;
  GameObject* truck = nullptr;
  GameObject* truckPos = nullptr;
  std::vector<GameObject*> missions, cuts, ends;

  void SetUp() override {
    // Cash and unlock keys are checked as absolute values, so anything stored by an earlier test
    // has to go first.
    PlayerPrefs::DeleteAll();
    engine::Time::timeScale = 1;
    engine::Physics::ResetCollisionMatrix();
    TaskSpy::runs = 0;
    ApplicationController::modeTypes = GameTypes::Campaign;
  }
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
  }
  GameObject* make(const std::string& name, GameObject* parent = nullptr, Vector3 at = Vector3(0)) {
    GameObject* g = tw->CreateGameObject(name, parent ? &parent->transform() : nullptr);
    g->transform().setPosition(at);
    return g;
  }

  // Mission `mission` (1-based) is stored; the scene starts on the next frame.
  void build(int mission, int targets = 2) {
    PlayerPrefs::SetInt("LevelSniper", mission);
    make("GameManager")->AddComponent<GameManager>();
    GameObject* holder = make("Missions");
    // The holder stays inactive while the controller is wired, so that it does not start with
    // empty lists and no panels. It is switched on only once all missions are in place.
    holder->SetActive(false);
    lc = holder->AddComponent<LevelsControllerSniper>();
    panel = make("DialoguePanel");
    panel->SetActive(false);
    // With no sound of its own at the start, a playing source on the panel can only mean that the
    // typing has begun.
    panel->AddComponent<engine::AudioSource>()->playOnAwake = false;
    lc->dialoguePanel = panel;
    lc->typingClip = engine::AudioClip::Get("synth:click");
    heading = make("Heading", panel)->AddComponent<engine::Text>();
    typed = make("Typed", panel)->AddComponent<engine::Text>();
    playHeading = make("PlayHeading")->AddComponent<engine::Text>();
    lc->headingText = heading;
    lc->dialogueText = typed;
    lc->gameplayHeading = playHeading;
    cutCamera = make("CutSceneCamera");
    cutCamera->SetActive(false);
    lc->CutSceneCamera = cutCamera;
    rig = make("SniperPlayer");
    look = rig->AddComponent<SniperMouseLook>();
    lc->playerController = rig;
    // The truck starts at x = -50, its route ends at the origin and TruckPos lies at (20, 0, 5).
    // The three places differ so that a test can tell an untouched truck from one that was driven
    // and one that was placed by a skip.
    truck = make("Truck", nullptr, Vector3(-50, 0, 0));
    truckPos = make("TruckPos", nullptr, Vector3(20, 0, 5));
    truckPos->transform().setRotation(engine::AngleAxis(90, engine::vec3::up));
    lc->Truck = &truck->transform();
    lc->TruckPos = &truckPos->transform();
    for (int m = 0; m < kMissions; ++m) {
      std::string n = std::to_string(m + 1);
      GameObject* part = make("Mission" + n, holder);
      missions.push_back(part);
      lc->Levels.push_back(part);
      // These lists run in parallel and are indexed by the 0-based mission, so each pass of the
      // loop must add one entry to each. Cash comes to 1000, 2000 and 3000, and the nests stand at
      // x = 0, 10 and 20.
      lc->totalEnemies.push_back(targets);
      lc->levelCash.push_back(1000 * (m + 1));
      lc->playerSpwanPosition.push_back(&make("Nest" + n, nullptr, Vector3(10.f * m, 30, 0))->transform());
      // The first pair holds the pitch limits and the second the yaw limits. Both yaw values and
      // the yaw offset shift with the mission, so using the wrong entry shows up: mission 3 (m =
      // 2) gets yaw -38 to 42, pitch -20 to 10 and a start at yaw 7, pitch -3.
      lc->ViewLimits.push_back(CameraLimits{{-20, 10}, {-40.f + m, 40.f + m}});
      lc->TargetOffSet.push_back(TargetOffSets{{5.f + m, -3}});
      // The cut scene: the truck drives for 2 s, the timeline's end switches on at 2.5 s.
      GameObject* cut = make("CutScene" + n, part);
      cut->SetActive(false);
      auto* path = make("TruckRoute" + n, cut)->AddComponent<engine::SmoothPath>();
      path->waypoints = {{Vector3(-50, 0, 0)}, {Vector3(-20, 0, 0)}, {Vector3(0, 0, 0)}};
      auto* tl = cut->AddComponent<engine::Timeline>();
      // Switching this object on is what makes its TimelineController report the end of the cut
      // scene, so it has to start inactive. The activation track does it in a played cut scene;
      // one test does it by hand.
      GameObject* end = make("End", cut);
      end->SetActive(false);
      auto* tc = end->AddComponent<TimelineController>();
      tc->levelNumber = m + 1;
      // The spy has no parent, so it stays active when the cut scene or its mission is switched
      // off.
      GameObject* spy = make("Tasks" + n);
      spy->AddComponent<TaskSpy>();
      engine::EventCall call;
      call.target = spy;
      call.component = "TaskSpy";
      call.method = "Run";
      tc->onLevelStartTasks.calls.push_back(call);
      engine::TimelineTrack drive;
      drive.kind = engine::TimelineTrackKind::Path;
      drive.target = truck;
      drive.path = path;
      drive.start = 0;
      drive.end = 2;
      engine::TimelineTrack finish;
      finish.kind = engine::TimelineTrackKind::Activation;
      finish.target = end;
      finish.start = 2.5f;
      finish.end = 3;
      finish.activeAfter = true;
      tl->tracks = {drive, finish};
      cuts.push_back(cut);
      ends.push_back(end);
      lc->dialoguesData.push_back(Enemies{"Mission " + n, kBriefing, cut});
    }
    holder->SetActive(true);
    tw.frames(1);
  }
  // The 0-based index of the running mission, one less than the number given to build() and stored
  // in "LevelSniper".
  int m() const { return lc->currentLevel; }
};

TEST_F(SniperMissionTest, StartPicksTheStoredMissionAndTypesItsBriefing) {
  build(2);
  EXPECT_EQ(ApplicationController::modeTypes, GameTypes::Sniper) << "the mission scene forces its game type";
  EXPECT_EQ(m(), 1);
  for (int k = 0; k < kMissions; ++k) EXPECT_EQ(missions[size_t(k)]->activeSelf(), k == 1);
  EXPECT_FALSE(rig->activeSelf()) << "no control during the cut scene";
  EXPECT_TRUE(cutCamera->activeSelf());
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(heading->text, "Mission 2");
  EXPECT_EQ(lc->currentEnemies, 2);
  EXPECT_EQ(rig->transform().position(), Vector3(10, 30, 0));
  // Only the build's single frame has passed, so the text must have just begun; a briefing set in
  // one go would fail here.
  EXPECT_LT(typed->text.size(), 3u);
  EXPECT_TRUE(lc->typingAudioSource && lc->typingAudioSource->isPlaying()) << "the typing sound runs";
  // Letters come at 0.05 s of real time each, even with game time stopped.
  engine::Time::timeScale = 0;
  tw.advance(0.5);
  // 0.5 s at 0.05 s a letter gives 10, plus what the first frame typed. The tolerance of 2 absorbs
  // the rounding of letters to frames.
  EXPECT_NEAR(double(typed->text.size()), 11.0, 2.0);
  EXPECT_EQ(typed->text, std::string(kBriefing).substr(0, typed->text.size()));
  // By now 1.5 s have passed, more than the 1 s the twenty letters need.
  tw.advance(1.0);
  EXPECT_EQ(typed->text, kBriefing);
  EXPECT_FALSE(lc->typingAudioSource->isPlaying()) << "the sound stops with the last letter";
}

TEST_F(SniperMissionTest, ASkippedCutSceneHandsOverAndPutsTheVehiclesWhereTheEndWouldLeaveThem) {
  build(3);
  // The skip has to fall inside the cut scene, before the end at 2.5 s, while the truck is still
  // under the timeline's control.
  tw.frames(30);
  lc->SkipCutScene();
  EXPECT_TRUE(lc->cutSceneDone);
  EXPECT_TRUE(rig->activeSelf());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(cutCamera->activeSelf());
  EXPECT_FALSE(cuts[2]->activeSelf()) << "the cut scene stops";
  EXPECT_EQ(playHeading->text, "Mission 3");
  EXPECT_EQ(look->xLimits, engine::Vector2(-38, 42));
  EXPECT_EQ(look->yLimits, engine::Vector2(-20, 10));
  EXPECT_FLOAT_EQ(look->rotationX, 7);
  EXPECT_FLOAT_EQ(look->rotationY, -3);
  // The hand-over uses up the skip flag, so whoever wants another skipped hand-over must set it
  // again.
  EXPECT_FALSE(lc->isCutSceneSkipped);
  // A skip leaves the truck at TruckPos, not at the end of its route as a played cut scene does.
  EXPECT_NEAR(engine::Distance(truck->transform().position(), truckPos->transform().position()), 0, 1e-4f);
  EXPECT_EQ(TaskSpy::runs, 0) << "the timeline never reached its end";
  Vector3 placed = truck->transform().position();
  // Three seconds would carry a running timeline past both the drive and its end, so a timeline
  // that was not stopped would move the truck away.
  tw.advance(3);
  EXPECT_EQ(truck->transform().position(), placed) << "the stopped timeline moves nothing more";
}

TEST_F(SniperMissionTest, APlayedCutSceneLeavesTheVehiclesWhereItDroveThem) {
  build(3);
  // Past 2.5 s the timeline has switched its end on by itself, and no skip is involved. The truck
  // must therefore stand at the last waypoint, while the look gets the same limits and offsets as
  // after a skip.
  tw.advance(3);
  EXPECT_TRUE(lc->cutSceneDone);
  EXPECT_NEAR(engine::Distance(truck->transform().position(), Vector3(0, 0, 0)), 0, 1e-3f);
  EXPECT_EQ(TaskSpy::runs, 1);
  EXPECT_EQ(look->xLimits, engine::Vector2(-38, 42));
  EXPECT_FLOAT_EQ(look->rotationX, 7);
}

TEST_F(SniperMissionTest, ATimelineOfAnotherMissionEndsTheCutSceneWithoutItsTasks) {
  build(2);
  auto* tc = ends[1]->GetComponent<TimelineController>();
  tc->levelNumber = 3;  // set up for mission 3
  ends[1]->SetActive(true);
  // Enabling takes 1 off the number and compares the result with the 0-based current mission: 3
  // becomes 2, which is not 1, so the tasks do not run.
  EXPECT_EQ(tc->levelNumber, 2);
  EXPECT_TRUE(lc->cutSceneDone) << "any timeline's end hands over";
  EXPECT_EQ(TaskSpy::runs, 0);
  // Enabled again it tests the mission before: 2 -> 1, which is ours (index 1).
  cuts[1]->SetActive(true);
  // The end object is still marked active from before, so it has to go off first; setting it
  // active again would otherwise be no change and enable nothing.
  ends[1]->SetActive(false);
  ends[1]->SetActive(true);
  EXPECT_EQ(tc->levelNumber, 1);
  EXPECT_EQ(TaskSpy::runs, 1);
}

TEST_F(SniperMissionTest, SoldierDroneAndExplosiveKillsCountDownToOneVictoryAndOneCashPayment) {
  // Three targets, one for each kind of kill below; a kill counted twice or not at all would shift
  // the count checked after each step.
  build(1, 3);
  lc->SkipCutScene();
  GameObject* soldier = make("Guard", missions[0]);
  auto* s = soldier->AddComponent<SniperSoldier>();
  GameObject* drone = make("Drone", missions[0]);
  drone->tag = "Drone";
  auto* d = drone->AddComponent<DroneScript>();
  d->health = 400;
  GameObject* barrel = make("Barrel", missions[0]);
  barrel->AddComponent<ExplosiveProp>()->health = 10;
  // One frame lets the components added after the hand-over start before they take damage.
  tw.frames(1);

  // The soldier reports within the call, as the count is read with no frame in between. The drone
  // and the barrel get a frame first.
  s->ApplyHitBoxDamage(500, true);
  EXPECT_EQ(lc->currentEnemies, 2);
  d->Damage(200);
  tw.frames(1);
  EXPECT_EQ(lc->currentEnemies, 2) << "a drone with health left is not down";
  d->Damage(200);
  d->Damage(200);  // a wreck takes no second kill
  tw.frames(1);
  EXPECT_EQ(lc->currentEnemies, 1);
  // With one target left nothing may be unlocked yet; the key is written with the victory.
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockSniperLevel"), 0);
  // The barrel is hit by message name, not through its type, and 50 damage is well over its 10
  // health.
  barrel->SendMessage("Damage", 50);
  tw.frames(1);
  EXPECT_EQ(lc->currentEnemies, 0);
  EXPECT_TRUE(lc->missionWon);
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockSniperLevel"), 1);
  // The first entry of levelCash; the kills add nothing to it here, so the sum is exact.
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1000);
  // More reports after the victory change nothing.
  lc->EnemyCount();
  lc->levelComplete();
  tw.frames(1);
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockSniperLevel"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1000);
  EXPECT_EQ(lc->cashPaid, 1);
}

TEST_F(SniperMissionTest, ASoldierOfTheSoldierAIDyingInAMissionCountsDown) {
  build(1, 2);
  lc->SkipCutScene();
  GameObject* g = make("Sentry", missions[0]);
  auto* ai = g->AddComponent<SoldierAI>();
  tw.frames(1);
  // Die is called without any damage, so the count has to come from the death itself and not from
  // the hit handling.
  ai->Die();
  EXPECT_EQ(lc->currentEnemies, 1);
  EXPECT_FALSE(lc->missionWon);
}

TEST_F(SniperMissionTest, TheMarkedTargetWinsAtOnceWhateverTheCount) {
  build(2, 5);
  lc->SkipCutScene();
  GameObject* boss = make("Marked", missions[1]);
  // The tag alone makes this soldier the marked target, so it has to be set before the kill. The
  // victory then bypasses the count, which stays at 5 instead of dropping to 4.
  boss->tag = "SniperTargetEnemy";
  auto* s = boss->AddComponent<SniperSoldier>();
  tw.frames(1);
  s->ApplyHitBoxDamage(150, false);
  EXPECT_TRUE(lc->missionWon);
  EXPECT_EQ(lc->currentEnemies, 5);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 2000);
  // The key carries the 0-based mission index: mission 2 writes "UnlockSniperLevel1", whereas
  // mission 1 uses the name without a number.
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockSniperLevel1"), 1);
}

// Shot cash in a mission: a head hit pays 500 through its hit box and the kill another 500, so a
// head-shot kill pays 1000 and a body-shot kill 500 (the ray fire's head flag does not cancel the kill).
TEST_F(SniperMissionTest, AHeadShotKillPaysTheHeadHitAndTheKill) {
  struct Case {
    const char* part;
    bool head;
    // The pay is 500 for each count: the head case gives (1 + 1) * 500 = 1000, the body case (0 +
    // 1) * 500 = 500.
    int heads, bodies, paid;
  };
  for (Case c : {Case{"mixamorig:Head", true, 1, 1, 1000}, Case{"mixamorig:Spine", false, 0, 1, 500}}) {
    SCOPED_TRACE(c.part);
    // Each case gets its own world and cleared prefs, so the cash and HUD counters of the first
    // cannot leak into the second. All objects below belong to this world and not to the
    // fixture's.
    lstest::TestWorld w;
    PlayerPrefs::DeleteAll();
    ApplicationController::modeTypes = GameTypes::Sniper;
    auto* hud = w->CreateGameObject("LevelHud")->AddComponent<InGameProperties>();
    GameObject* guard = w->CreateGameObject("Guard");
    guard->transform().setPosition(Vector3(0, 0, 20));
    auto* s = guard->AddComponent<SniperSoldier>();
    s->health = 100;
    GameObject* part = w->CreateGameObject(c.part, &guard->transform());
    // The part is level with the gun at 1.6 m and 20 m straight ahead of it, so with no inaccuracy
    // the unrotated gun cannot miss.
    part->transform().setPosition(Vector3(0, 1.6f, 20));
    part->AddComponent<engine::BoxCollider>()->size = Vector3(0.4f, 0.4f, 0.4f);
    auto* box = part->AddComponent<HitBox>();
    box->isHead = c.head;
    box->damageMultiplier = c.head ? 3.f : 1.f;
    GameObject* gun = w->CreateGameObject("FPCamera");
    gun->transform().setPosition(Vector3(0, 1.6f, 0));
    auto* rf = gun->AddComponent<raycastfire>();
    rf->inaccuracy = 0;
    // Both cases deal 150 against 100 health, 50 * 3 to the head and 150 * 1 to the body, so one
    // shot kills. The head case dies only if the multiplier is applied.
    rf->damage = c.head ? 50.f : 150.f;
    w.frames(1);
    rf->Fire();
    ASSERT_TRUE(s->dead) << s->health;
    EXPECT_EQ(hud->totalHeadShot, c.heads);
    EXPECT_EQ(hud->totalBodyShot, c.bodies);
    EXPECT_EQ(hud->bodyShotIndex, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), c.paid);
  }
}

// The level HUD's settings reset in a mission: "TouchSens" back to 2 on the rig's sensitivity
// control, its percentage label and the look itself; the campaign body's look is left alone.
TEST_F(SniperMissionTest, TheSettingsResetPutsTheDefaultSensitivityOnTheRig) {
  // No mission controller exists in this test to force the game type, so it is set by hand.
  ApplicationController::modeTypes = GameTypes::Sniper;
  PlayerPrefs::SetFloat("TouchSens", 3.5f);
  auto* hud = tw->CreateGameObject("LevelHud")->AddComponent<InGameProperties>();
  GameObject* rigObject = make("SniperPlayer");
  auto* lookHere = rigObject->AddComponent<SniperMouseLook>();
  // Different from both the stored 3.5 and the default 2, so the 2 expected at the end must have
  // been written by the reset.
  lookHere->sensitivity = 0.75f;
  auto* move = rigObject->AddComponent<SniperMovement>();
  auto* bar = make("SensBar")->AddComponent<engine::Slider>();
  bar->minValue = 0.1f;
  bar->maxValue = 10;
  bar->setValue(3.5f);
  move->sensitivityBar = bar;
  move->sensPercentage = make("SensLabel")->AddComponent<engine::Text>();
  move->sensPercentage->text = "35%";
  tw.frames(1);
  hud->SettingReset();
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TouchSens"), 2);
  EXPECT_FLOAT_EQ(bar->value(), 2);
  // The label shows ten times the bar's value: 3.5 reads 35% and 2 reads 20%.
  EXPECT_EQ(move->sensPercentage->text, "20%");
  EXPECT_FLOAT_EQ(lookHere->sensitivity, 2);
  EXPECT_FALSE(PlayerPrefs::HasKey("PlayerMove_Speed")) << "the walking speed is not the rig's";
  EXPECT_EQ(PlayerPrefs::GetInt("musicvolume"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("sfxvolume"), 1);
}

}  // namespace
