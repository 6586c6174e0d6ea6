// The bare hands: one punch per strike clip, the hit 0.3 s after the punch, a 3-unit reach
// whatever the fists' range says, and the magazine count of 0 while they are held.
#include <gtest/gtest.h>

#include "player/playercontroller.h"
#include "tests/player/weapons_rig.h"

using engine::GameObject;
using engine::Vector3;
using wtest::Rig;

namespace {

class FistsTest : public ::testing::Test {
 protected:
  Rig rig;
  void SetUp() override {
    // The saved slot has to be set before the rig starts, since the carrier takes its first weapon
    // from it.
    engine::PlayerPrefs::SetInt("Weapon", weaponselector::kNoWeaponSlot);
    rig.build();
    rig.addFists();
    rig.start();
  }
  // A "Damage" receiver `distance` metres ahead of the ray fire.
  TargetDummy* wall(float distance) {
    // The box is 0.1 thick, so its near face lies 0.05 closer than the given distance: 2.45 for a
    // wall at 2.5.
    GameObject* g = rig.make("Wall", nullptr, Vector3(0, 1.6f, distance));
    g->AddComponent<engine::BoxCollider>()->size = Vector3(2, 2, 0.1f);
    return g->AddComponent<TargetDummy>();
  }
};

TEST_F(FistsTest, HeldInSlotEightWithAnEmptyMagazine) {
  EXPECT_TRUE(rig.fists->gameObject().activeSelf());
  EXPECT_EQ(rig.carrier->currentammo, 0);
  EXPECT_EQ(rig.rf->projectilecount, 1);
  EXPECT_FLOAT_EQ(rig.rf->range, 2);
}

TEST_F(FistsTest, OnePunchPerStrikeClip) {
  // The button stays down for the whole test, so the later punches come from holding it and not
  // from new presses.
  rig.button("Knife", true);
  rig.frames(1);
  EXPECT_EQ(rig.fists->punches, 1);
  rig.advance(0.4);
  EXPECT_EQ(rig.fists->punches, 1) << "the 0.5 s strike clip is still playing";
  // 0.6 s after the first punch the 0.5 s clip has ended and the second punch has begun. The third
  // follows at about 1.0 s and is seen at 1.1 s.
  rig.advance(0.2);
  EXPECT_EQ(rig.fists->punches, 2);
  rig.advance(0.5);
  EXPECT_EQ(rig.fists->punches, 3);
}

TEST_F(FistsTest, TheHitLandsThreeTenthsOfASecondAfterThePunch) {
  TargetDummy* target = wall(2.5f);
  rig.button("Knife", true);
  rig.frames(1);
  rig.button("Knife", false);
  // 0.25 s is just before the hit at 0.3 s and the 0.35 s reached below is just after it, which
  // pins the delay from both sides.
  rig.advance(0.25);
  EXPECT_EQ(target->damageMessages, 0);
  rig.advance(0.1);
  EXPECT_EQ(target->damageMessages, 1);
  EXPECT_FLOAT_EQ(target->messageDamage, 50);
}

struct ReachCase {
  float range;  // the fists' own field, which the punch ignores
  float distance;
  bool hits;
};
// Has no rig of its own, because the fists' fields must be changed between adding them and
// starting the rig.
class FistReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(FistReachTest, PunchReachesThreeUnits) {
  const ReachCase& c = GetParam();
  Rig rig;
  engine::PlayerPrefs::SetInt("Weapon", weaponselector::kNoWeaponSlot);
  rig.build();
  rig.addFists();
  rig.fists->range = c.range;
  // Differs from the expected 50, so a punch that read this field would be noticed.
  rig.fists->damage = 7;
  rig.start();
  GameObject* g = rig.make("Wall", nullptr, Vector3(0, 1.6f, c.distance));
  g->AddComponent<engine::BoxCollider>()->size = Vector3(2, 2, 0.1f);
  auto* target = g->AddComponent<TargetDummy>();
  rig.button("Knife", true);
  rig.frames(1);
  rig.button("Knife", false);
  // Past the hit at 0.3 s but short of the 0.5 s clip, so one punch can have landed at most.
  rig.advance(0.4);
  EXPECT_EQ(target->damageMessages, c.hits ? 1 : 0);
  if (c.hits) {
    EXPECT_FLOAT_EQ(target->messageDamage, 50) << "the punch deals 50 whatever `damage` says";
  }
}

// The near and far cases bracket the reach of 3: faces at 2.85 and 3.45. A range of 0.5 still hits
// at 2.5 and a range of 10 still misses at 3.5, so the field has no say.
INSTANTIATE_TEST_SUITE_P(Ranges, FistReachTest,
                         ::testing::Values(ReachCase{0.5f, 2.5f, true}, ReachCase{2.f, 2.9f, true},
                                           ReachCase{10.f, 3.5f, false}, ReachCase{2.f, 1.f, true}));

TEST_F(FistsTest, PunchWhileLoweredForAGrenade) {
  rig.advance(0.7);  // past the level's first second
  rig.button("ThrowGrenade", true);
  rig.frames(1);
  rig.button("ThrowGrenade", false);
  EXPECT_TRUE(rig.fists->retract);
  EXPECT_TRUE(rig.grenadeHand->activeSelf());
  rig.button("Knife", true);
  rig.frames(1);
  // The fists are lowered for the throw at this point, and the punch is counted all the same.
  EXPECT_EQ(rig.fists->punches, 1);
  rig.button("Knife", false);
  // By now the throw is over: the hand is hidden, the fists are back up and one grenade has been
  // spent.
  rig.advance(0.6);
  EXPECT_FALSE(rig.fists->retract);
  EXPECT_FALSE(rig.grenadeHand->activeSelf());
  EXPECT_EQ(rig.carrier->grenade, 9);
}

}  // namespace

namespace {

// Slot 8 is where the carrier puts a dead player: the bare hands must not fight on after death.
TEST(DeadPlayerFists, NeitherPunchesNorThrowsGrenades) {
  // The living player is the control case. It shows that the same presses do punch and throw, so
  // the zeros for the dead one mean refusal.
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "dead" : "alive");
    Rig rig;
    engine::PlayerPrefs::SetInt("Weapon", weaponselector::kNoWeaponSlot);
    rig.build();
    rig.addFists();
    rig.player->AddComponent<engine::CharacterController>();
    auto* body = rig.player->AddComponent<playercontroller>();
    rig.start();
    rig.carrier->grenade = 3;
    // One more than the remaining hitpoints is sure to kill, whatever the starting health is.
    if (dead) body->Damage(body->hitpoints + 1);
    rig.frames(2);
    EXPECT_EQ(body->gameFail, dead);
    // The fists stay active after death too, so the missing punches cannot be put down to a
    // disabled object.
    EXPECT_TRUE(rig.fists->gameObject().activeInHierarchy());
    rig.button("Knife", true);
    rig.frames(1);
    rig.button("Knife", false);
    rig.button("ThrowGrenade", true);
    rig.advance(0.6);
    rig.button("ThrowGrenade", false);
    rig.advance(1);
    EXPECT_EQ(rig.fists->punches, dead ? 0 : 1);
    // Holding the button for 0.6 s throws one grenade, 3 to 2, and none when dead.
    EXPECT_EQ(rig.carrier->grenade, dead ? 3 : 2);
  }
}

}  // namespace
