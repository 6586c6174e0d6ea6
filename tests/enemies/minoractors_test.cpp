// The small actors of the zombie levels: the damage region's shared clock, the snowman shot down and
// back on its feet 20 s later, and the rotators' fixed step.
#include <gtest/gtest.h>

#include "enemies/minoractors.h"
#include "enemies/vorkazombiestatemanager.h"
#include "tests/enemies/zombie_fixture.h"

namespace {

using namespace zombie_test;

// Builds on the zombie fixture's world and helpers to test small actors by stepping time and
// reading their state. The region test puts zombies into a trigger box and sums the health they
// lose, while the snowman and the rotator are made from bare objects. Timed behaviour is checked
// shortly before and after the moment it is due.
class MinorActors : public ZombieYard {
 protected:
  VorkaZombieStateManager* inRegion(const std::string& name, float x) {
    VorkaZombieStateManager* z = zombie({.at = {x, 0, 0}, .bones = false, .name = name});
    z->gameObject().tag = "VorkaZombie";
    z->gameObject().SetActive(true);
    return z;
  }
  AIDamageRegion* region() {
    GameObject* go = w().CreateGameObject("Fire");
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // The box spans x -4 to 4, and its raised centre puts its floor at y 0, so zombies at x -1.5
    // and 1.5 both stand inside.
    box->size = {8, 3, 4};
    box->center = {0, 1.5f, 0};
    return go->AddComponent<AIDamageRegion>();
  }
};

TEST_F(MinorActors, ADamageRegionHurtsAtOnceThenEverySecondOnOneClockSharedByAllInside) {
  struct Case {
    int zombies;
    double seconds;
    float totalDamage;
  };
  // One zombie: 2 on entering, 2 more a second later. Two zombies: each contact advances the one
  // clock, so it runs out twice as fast and the damage is spread over both.
  for (const Case& c : {Case{1, 0.2, 2}, Case{1, 1.1, 4}, Case{2, 1.1, 6}}) {
    SCOPED_TRACE(std::to_string(c.zombies) + " zombies, " + std::to_string(c.seconds) + " s");
    AIDamageRegion* r = region();
    std::vector<VorkaZombieStateManager*> zs;
    for (int i = 0; i < c.zombies; ++i) zs.push_back(inRegion("Z" + std::to_string(i), -1.5f + 3.0f * float(i)));
    tw.advance(c.seconds);
    float lost = 0;
    for (auto* z : zs) lost += z->ZombieHealthStats.Health - z->ZombieHealthStats.CurrentHealth;
    // The sum is compared because the hits may fall on either zombie. With two inside, the clock
    // runs out about every 0.5 s, so by 1.1 s there were hits at 0, 0.5 and 1.0: three times 2 is
    // 6.
    EXPECT_FLOAT_EQ(lost, c.totalDamage);
    for (auto* z : zs) Destroy(&z->gameObject());
    Destroy(&r->gameObject());
    // Destroy takes effect only when a frame runs, so one is stepped here to keep this case's
    // zombies and region out of the next.
    tw.frames(1);
  }
}

TEST_F(MinorActors, AShotDownSnowmanStaysDownTwentySecondsThenWalksAgain) {
  GameObject* go = w().CreateGameObject("Snowman");
  go->AddComponent<NavMeshAgent>();
  auto* anim = go->AddComponent<Animator>();
  anim->runtimeAnimatorController = Controller();
  auto* s = go->AddComponent<SnowManAI>();
  for (int i = 0; i < 3; ++i) {
    Transform* wp = &w().CreateGameObject("WP" + std::to_string(i))->transform();
    wp->setPosition({float(i) * 4, 0, 6});
    s->wayPoints.push_back(wp);
  }
  tw.frames(2);
  EXPECT_GE(s->_randomWaypoint, 0);
  EXPECT_LT(s->_randomWaypoint, 3);
  combat::SnowmanTarget* target = combat::FindOn<combat::SnowmanTarget>(*go);
  // The shooting code reaches the snowman through the SnowmanTarget interface, so the lookup must
  // return this very component.
  ASSERT_EQ(target, s);
  EXPECT_EQ(target->snowmanHealth(), 100);
  target->Attack();
  EXPECT_TRUE(s->_isDead);
  EXPECT_EQ(target->snowmanHealth(), 0) << "a fallen snowman takes no more shots";
  EXPECT_TRUE(go->GetComponent<NavMeshAgent>()->isStopped);
  // 19.8 s and then 20.2 s bracket the 20 s spent lying down.
  tw.advance(19.8);
  EXPECT_TRUE(s->_isDead);
  tw.advance(0.4);
  EXPECT_FALSE(s->_isDead);
  EXPECT_EQ(s->health, 100);
  EXPECT_FALSE(go->GetComponent<NavMeshAgent>()->isStopped);
}

TEST_F(MinorActors, RotatorsTurnOnlyAboutTheVerticalByAFixedStepPerFrame) {
  GameObject* go = w().CreateGameObject("Sign");
  go->transform().setEulerAngles({10, 0, 0});
  go->AddComponent<SimpleRotation>();
  // Ten frames at 3 degrees each make 30. The starting tilt of 10 about x shows the axis: a turn
  // about the tilted object's own up axis would disturb x and z.
  tw.frames(10);
  Vector3 e = go->transform().eulerAngles();
  EXPECT_NEAR(e.x, 10, 0.01);
  EXPECT_NEAR(e.y, 30, 0.01);
  EXPECT_NEAR(e.z, 0, 0.01);
}

}  // namespace
