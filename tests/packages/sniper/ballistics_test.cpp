// Sniper ballistics: flight time and drop, impacts reported to the round and to every listener, and
// the ray fire's shot contract applied where and when a round lands.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "packages/combatlinks.h"
#include "packages/explosiveprop.h"
#include "packages/hitbox.h"
#include "packages/raycastfire.h"
#include "packages/sniper/ballistics.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Fires rounds at box walls in a fresh world and steps frames until they land, since a hit is
// reported during a later frame and not by the call that fires. The tests compare the reported
// flight time, drop and struck object with the ballistics component's own speed and gravity, and
// with its prediction for the same shot. They also count how often the shot's own callback and the
// static listeners are called. The last test fires through the ray fire component, to see that
// damage, head shots and an exploding prop follow from the landing.
class BallisticsTest : public ::testing::Test {
 protected:
  lstest::TestWorld tw;
  SniperBallistics* b = nullptr;
  void SetUp() override {
    engine::PlayerPrefs::DeleteAll();
    engine::Physics::ResetCollisionMatrix();
    b = tw->CreateGameObject("Ballistics")->AddComponent<SniperBallistics>();
  }
  GameObject* wall(float z, float y = 0) {
    GameObject* g = tw->CreateGameObject("Wall");
    g->transform().setPosition(Vector3(0, y, z));
    // The box is half a metre deep and centred on z, so its near face stands 0.25 m closer than
    // the distance asked for. It is tall enough to catch a round that has dropped.
    g->AddComponent<engine::BoxCollider>()->size = Vector3(40, 40, 0.5f);
    return g;
  }
};

TEST_F(BallisticsTest, RoundsFlyForTheirTimeAndDropOnTheWay) {
  struct Case { float distance; int maxFrames; };
  for (Case c : {Case{50, 2}, Case{150, 4}, Case{300, 7}}) {
    SCOPED_TRACE(c.distance);
    GameObject* w = wall(c.distance);
    int frames = 0;
    bool landed = false;
    BallisticHit got;
    b->Fire(Vector3(0, 1.5f, 0), Vector3(0, 0, 1), 1000, [&](const BallisticHit& h) { landed = true, got = h; });
    while (!landed && frames < 100) {
      tw.frames(1);
      ++frames;
    }
    ASSERT_TRUE(landed);
    EXPECT_LE(frames, c.maxFrames);
    EXPECT_GE(frames, 1) << "no round lands in the frame it is fired";
    float t = c.distance / b->muzzleVelocity;
    // One frame of tolerance covers the time step, and also the quarter metre between the wall's
    // face and its centre.
    EXPECT_NEAR(got.flightTime, t, 1.f / 60.f + 1e-4f);
    // Uses the reported time rather than the computed one, so the height is checked against the
    // flight that really took place.
    float drop = 0.5f * b->gravity * got.flightTime * got.flightTime;
    EXPECT_NEAR(got.hit.point.y, 1.5f - drop, 0.01f);
    EXPECT_LT(got.hit.point.y, 1.5f) << "gravity pulls the round down";
    // This wall has to go before the next, farther one is tried, or it would stop that round
    // early.
    engine::World::current().DestroyImmediate(w);
  }
}

TEST_F(BallisticsTest, PredictionMatchesWhereTheRoundLands) {
  wall(250);
  b->muzzleVelocity = 400;  // a slow round drops far enough to tell a straight line from the arc
  BallisticHit predicted;
  ASSERT_TRUE(b->Predict(Vector3(0, 1.5f, 0), Vector3(0, 0.01f, 1), 1000, predicted));
  Vector3 landed{0};
  b->Fire(Vector3(0, 1.5f, 0), Vector3(0, 0.01f, 1), 1000, [&](const BallisticHit& h) { landed = h.hit.point; });
  tw.frames(60);
  EXPECT_NEAR(landed.y, predicted.hit.point.y, 0.05f);
  // The aim rises 0.01 per metre, so over 250 m the straight line climbs 2.5 m from 1.5 to 4.0.
  // The impact must lie below 3.0, at least a metre of drop.
  EXPECT_LT(predicted.hit.point.y, 1.5f + 2.5f - 1.0f) << "the arc falls well below the straight line";
  BallisticHit none;
  EXPECT_FALSE(b->Predict(Vector3(0, 1.5f, 0), Vector3(0, 0, 1), 100, none)) << "beyond reach: no impact";
}

TEST_F(BallisticsTest, EveryImpactReachesEachListenerOnceAndNothingAfterUnsubscribing) {
  wall(100);
  int heard = 0, handled = 0;
  int id = SniperBallistics::Subscribe([&](const BallisticHit&) { ++heard; });
  for (int i = 0; i < 3; ++i) b->Fire(Vector3(0, 1, 0), Vector3(0, 0, 1), 1000, [&](const BallisticHit&) { ++handled; });
  b->Fire(Vector3(0, 1, 0), Vector3(0, 0, -1), 1000, nullptr);  // flies off into nothing
  tw.frames(240);
  EXPECT_EQ(handled, 3);
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(b->impacts, 3);
  EXPECT_EQ(b->inFlight(), 0u) << "a round that meets nothing is dropped";
  // Listeners are static and this one captures a local by reference, so it must be removed before
  // the test returns.
  SniperBallistics::Unsubscribe(id);
  b->Fire(Vector3(0, 1, 0), Vector3(0, 0, 1), 1000, nullptr);
  tw.frames(10);
  EXPECT_EQ(heard, 3);
}

TEST_F(BallisticsTest, RoundsBreakThroughGlassAndStopAtTheWallBehind) {
  GameObject* pane = wall(60);
  pane->tag = "glass";
  GameObject* back = wall(90);
  std::vector<engine::GameObject*> struck;
  b->Fire(Vector3(0, 1, 0), Vector3(0, 0, 1), 1000,
          [&](const BallisticHit& h) { struck.push_back(&h.hit.collider->gameObject()); });
  tw.frames(10);
  // One round calls its callback twice, first for the pane and then for the wall. The size is
  // asserted first because the next lines index the list.
  ASSERT_EQ(struck.size(), 2u);
  EXPECT_EQ(struck[0], pane);
  EXPECT_EQ(struck[1], back);
  BallisticHit predicted;
  ASSERT_TRUE(b->Predict(Vector3(0, 1, 0), Vector3(0, 0, 1), 1000, predicted));
  EXPECT_EQ(&predicted.hit.collider->gameObject(), back) << "the prediction looks past the glass";
}

TEST_F(BallisticsTest, TheRayFireAppliesItsContractWhenTheRoundLands) {
  int headShots = 0;
  // The hooks are static and the replacements capture locals, so the old ones are kept here and
  // put back at the end.
  auto savedHead = combat::Links::headShotEvent;
  auto savedBlown = combat::Links::explosiveBlown;
  combat::Links::headShotEvent = [&] { ++headShots; };
  GameObject* firer = tw->CreateGameObject("FPCamera");
  firer->transform().setPosition(Vector3(0, 1.6f, 0));
  auto* rf = firer->AddComponent<raycastfire>();
  rf->inaccuracy = 0;
  rf->range = 1000;
  rf->damage = 50;
  rf->ballistics = b;

  GameObject* soldier = tw->CreateGameObject("Soldier");
  soldier->transform().setPosition(Vector3(0, 0, 280));
  auto* dummy = soldier->AddComponent<TargetDummy>();
  dummy->health = 1000;
  GameObject* head = tw->CreateGameObject("mixamorig:Head", &soldier->transform());
  head->transform().setPosition(Vector3(0, 1.6f, 280));
  // The box reaches 0.25 m below the level line of fire, so the round's drop over 280 m has to
  // stay within that to strike the head.
  head->AddComponent<engine::BoxCollider>()->size = Vector3(0.5f, 0.5f, 0.5f);
  auto* box = head->AddComponent<HitBox>();
  box->isHead = true;
  box->damageMultiplier = 3;

  GameObject* barrel = tw->CreateGameObject("Barrel");
  barrel->tag = "Barrel";
  // Spans x from 2.5 to 3.5, clear of the first shot, which flies along x = 0.
  barrel->transform().setPosition(Vector3(3, 1.6f, 200));
  barrel->AddComponent<engine::BoxCollider>()->size = Vector3(1, 1, 1);
  auto* prop = barrel->AddComponent<ExplosiveProp>();
  prop->health = 40;
  int blown = 0;
  combat::Links::explosiveBlown = [&] { ++blown; };

  rf->Fire();
  EXPECT_EQ(dummy->hits, 0) << "nothing is hit before the round arrives";
  tw.frames(8);
  EXPECT_EQ(dummy->hits, 1);
  EXPECT_EQ(dummy->headHits, 1);
  EXPECT_EQ(headShots, 1);
  // Damage 50 times the head's multiplier of 3 takes 150 off 1000 and leaves 850. A second
  // application of the same hit would show here.
  EXPECT_FLOAT_EQ(dummy->health, 1000 - 150);
  EXPECT_EQ(dummy->damageMessages, 1);

  // Turns the gun level towards the barrel. The round's 50 damage exceeds the prop's 40 health, so
  // one hit is enough.
  firer->transform().setRotation(engine::LookRotation(Vector3(3, 0, 200)));
  rf->Fire();
  tw.frames(8);
  EXPECT_EQ(rf->raysHit, 2);
  EXPECT_TRUE(prop->exploded) << prop->health;
  EXPECT_EQ(blown, 1) << "the prop took the round and blew up";
  combat::Links::headShotEvent = savedHead;
  combat::Links::explosiveBlown = savedBlown;
}

}  // namespace
