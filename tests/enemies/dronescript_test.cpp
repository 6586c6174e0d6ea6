// The drone: silent for its first 10 to 15 s, then one damage point per `fireRate`; every sniper
// round that strikes it takes 200 and switches its bullet-time markers off; the round that empties
// it brings it down and counts once; waypoints wrap in both phases.
#include <gtest/gtest.h>

#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "enemies/dronescript.h"
#include "level/levelscontrollersniper.h"
#include "packages/sniper/ballistics.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// SetUp assembles a player near the origin and a drone 40 m away with two waypoint lists, one for
// the time before it detects the player and one for after. The tests step time and read the
// drone's public fields and the player's health, while rounds reach the drone through
// SniperBallistics, as in the game. The game mode is a static that SetUp switches to Sniper, so
// TearDown has to set it back to Campaign for tests that follow.
class DroneTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  DroneScript* drone = nullptr;
  PlayerHealthController* health = nullptr;
  SniperBallistics* ballistics = nullptr;
  std::vector<GameObject*> start, after;

  void SetUp() override {
    engine::PlayerPrefs::DeleteAll();
    engine::Physics::ResetCollisionMatrix();
    ApplicationController::modeTypes = GameTypes::Sniper;
    ballistics = make("Ballistics")->AddComponent<SniperBallistics>();
    GameObject* player = make("Player", nullptr, Vector3(0, 1, 0));
    player->AddComponent<engine::BoxCollider>()->size = Vector3(1, 2, 1);
    health = player->AddComponent<PlayerHealthController>();
    GameObject* d = make("Drone", nullptr, Vector3(0, 5, 40));
    // The drone stays inactive until its fields, marker and waypoints are in place, so its
    // start-up code finds them filled when SetActive(true) ends the set-up.
    d->SetActive(false);
    d->tag = "Drone";
    d->AddComponent<engine::BoxCollider>()->size = Vector3(1, 0.4f, 1);
    d->AddComponent<engine::Rigidbody>()->isKinematic = true;
    drone = d->AddComponent<DroneScript>();
    drone->player = &player->transform();
    drone->PlayerHealth = health;
    drone->fireRate = 2;
    drone->lerpTime = 2;
    GameObject* marker = make("BulletTimeTarget", d);
    // The list is left empty on purpose of the later check: one test expects exactly one entry, so
    // the drone has to collect the marker under it by itself.
    drone->m_btTargets = {};
    marker->AddComponent<BulletTimeTarget>();
    // The lists differ in length, two against three, so index 2 can be reached only while the
    // second one is followed.
    for (int i = 0; i < 2; ++i) start.push_back(make("Start" + std::to_string(i), nullptr, Vector3(2.f * i, 5, 40)));
    for (int i = 0; i < 3; ++i) after.push_back(make("After" + std::to_string(i), nullptr, Vector3(-2.f * i, 6, 38)));
    for (auto* g : start) drone->waypointStartPos.push_back(&g->transform());
    for (auto* g : after) drone->waypointPos.push_back(&g->transform());
    drone->rayPosition = &d->transform();
    d->SetActive(true);
  }
  void TearDown() override { ApplicationController::modeTypes = GameTypes::Campaign; }
  GameObject* make(const std::string& name, GameObject* parent = nullptr, Vector3 at = Vector3(0)) {
    GameObject* g = tw->CreateGameObject(name, parent ? &parent->transform() : nullptr);
    g->transform().setPosition(at);
    return g;
  }
  void shootAtDrone() {
    Vector3 from(0, 5, 0);
    // Aims at where the drone is at the moment of the call, because it moves between waypoints;
    // the three frames after it give the round time to strike.
    ballistics->Fire(from, drone->transform().position() - from, 500, nullptr);
    tw.frames(3);
  }
};

TEST_F(DroneTest, SilentUntilItDetectsThePlayerThenOneDamagePerFireRate) {
  // Detection falls at a varying moment between 10 and 15 s, so the test looks just before the
  // window, at 9.9 s, and just after it, at 15.1 s.
  tw.advance(9.9);
  EXPECT_FALSE(drone->isDetect);
  EXPECT_FLOAT_EQ(health->currentHealth, 100) << "nothing in the first 10 s";
  tw.advance(5.2);
  EXPECT_TRUE(drone->isDetect);
  // How many shots were already fired depends on when detection came, so the rate is measured from
  // this reading and not from 100.
  float afterDetect = health->currentHealth;
  EXPECT_LT(afterDetect, 100);
  tw.advance(4.05);  // two more shots at one every 2 s
  // The tolerance allows one shot more or fewer than two, since the 4.05 s may begin at any point
  // between shots.
  EXPECT_NEAR(health->currentHealth, afterDetect - 2, 1.01f);
}

TEST_F(DroneTest, WaypointsWrapInBothPhases) {
  std::vector<int> seen;
  for (int f = 0; f < 600 && !drone->isDetect; ++f) {
    tw.frames(1);
    // Only changes are recorded: frames reading 0, 0, 1, 1, 0 give 0, 1, 0. The frame limit ends
    // the loop even if detection never comes.
    if (seen.empty() || seen.back() != drone->posIndex) seen.push_back(drone->posIndex);
  }
  ASSERT_GE(seen.size(), 3u);
  for (int i : seen) EXPECT_LT(i, 2);
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 1);
  EXPECT_EQ(seen[2], 0) << "back to the first after the last";
  // Called directly to enter the second phase, whether or not the loop above ended with detection.
  drone->InvokeFire();
  std::vector<int> later;
  for (int f = 0; f < 600; ++f) {
    tw.frames(1);
    if (later.empty() || later.back() != drone->posIndex) later.push_back(drone->posIndex);
  }
  int maxIndex = 0;
  for (int i : later) maxIndex = std::max(maxIndex, i);
  EXPECT_EQ(maxIndex, 2) << "the longer list is followed to its end";
  // Three indices in turn give five entries only after a wrap, as in 0, 1, 2, 0, 1.
  EXPECT_GE(later.size(), 5u);
}

TEST_F(DroneTest, SniperRoundsTake200EachAndTheLastOneCountsOnce) {
  GameObject* holder = make("Missions");
  holder->SetActive(false);
  auto* lc = holder->AddComponent<LevelsControllerSniper>();
  holder->SetActive(true);
  // Set after activation, so nothing that runs on activation can overwrite the count.
  lc->currentEnemies = 5;
  tw.frames(1);
  // Exactly two rounds' worth: 400 - 200 leaves 200, and the second round brings it to 0.
  drone->health = 400;
  auto* marker = engine::FindObjectOfType<BulletTimeTarget>();
  ASSERT_EQ(drone->m_btTargets.size(), 1u);
  shootAtDrone();
  EXPECT_FLOAT_EQ(drone->health, 200);
  EXPECT_FALSE(marker->m_isActive);
  EXPECT_FALSE(drone->isDead);
  shootAtDrone();
  EXPECT_TRUE(drone->isDead);
  EXPECT_FALSE(drone->rb->isKinematic) << "the wreck falls";
  tw.frames(2);
  EXPECT_EQ(lc->currentEnemies, 4);
  shootAtDrone();  // a round into the wreck
  tw.frames(2);
  EXPECT_EQ(lc->currentEnemies, 4);
  // A round striking something else leaves the drone alone.
  GameObject* wall = make("Wall", nullptr, Vector3(0, 5, -20));
  wall->AddComponent<engine::BoxCollider>()->size = Vector3(5, 5, 1);
  // The drone is revived by hand with full health, so that a round wrongly credited to it would
  // show as a loss. The shot goes towards -z, away from the drone.
  drone->isDead = false;
  drone->health = 400;
  ballistics->Fire(Vector3(0, 5, 0), Vector3(0, 0, -1), 500, nullptr);
  tw.frames(3);
  EXPECT_FLOAT_EQ(drone->health, 400);
}

}  // namespace
