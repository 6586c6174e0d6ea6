// The zombie's states and senses: sight with its cone and walls, target priority, chase, attack,
// the last-known-position marker, patrol, eating and its interruption, stand-up and off-mesh links.
#include <functional>

#include "tests/enemies/zombie_fixture.h"

namespace zombie_test {
namespace {

// The trailing underscore keeps this name apart from the ZombieStates enum, which the tests below
// use.
class ZombieStates_ : public ZombieYard {};

struct TransitionCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores but no spaces.
  const char* name;
  Vector3 player;       // feet of the player; the zombie stands at the origin looking along +z
  bool wallBetween;     // a wall at z = 2.5 between them
  ZombieStates expect;  // state after one second
};

class ZombieTransitions : public ZombieYard, public ::testing::WithParamInterface<TransitionCase> {};

// The wall has to stand before the bake, and the player before the zombie wakes, so that the first
// search already meets the finished scene.
TEST_P(ZombieTransitions, FollowWhatTheZombieSees) {
  const TransitionCase& c = GetParam();
  floor();
  // Centred at height 1 and 2 high, so it stands on the floor. It covers x from -3 to 3 and z from
  // 2.3 to 2.7, right across the straight line to a player at z = 6.
  if (c.wallBetween) wall({0, 1, 2.5f}, {6, 2, 0.4f});
  bake();
  playercontroller* pc = player(c.player);
  VorkaZombieStateManager* z = zombie();
  wake(z);
  tw.advance(1.0);
  EXPECT_EQ(z->currentZombieState, c.expect);
  if (c.expect == ZombieStates::Chasing) {
    EXPECT_EQ(z->chaseBehaviour.currentChasingTargetTag, "Player");
    EXPECT_EQ(z->chaseBehaviour.targetPosition.get(), &pc->transform());
    // It started at z = 0 and the player stands further along +z, so a greater z means that it
    // moves towards the target and has not merely changed state.
    EXPECT_GT(z->transform().position().z, 0.3f);  // on its way
    ASSERT_FALSE(z->drawGizmos.lines.empty());       // the debug path to the target
    EXPECT_NEAR(glm::distance(z->drawGizmos.lines.back().to, pc->transform().position()), 0, 0.6f);
  }
  if (c.expect == ZombieStates::Attacking) {
    // The first blow lands on the first attack step: 5 to 9 hit points.
    float lost = pc->maxhitpoints - pc->hitpoints;
    EXPECT_GE(lost, 5.f);
    EXPECT_LE(lost, 9.f);
  } else {
    // Holds for the chase as well: after one second the zombie has set off from 6 m away but must
    // not have hurt anyone yet.
    EXPECT_EQ(pc->hitpoints, pc->maxhitpoints);
  }
}

// Sight reaches 10 m over a cone of 120 degrees. So 6 m ahead is seen and 14 m is not, while the
// player at z = -6 is near enough but directly behind, 180 degrees from the line of sight.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZombieTransitions,
    ::testing::Values(TransitionCase{"seen_ahead_chase", {0, 0.05f, 6}, false, ZombieStates::Chasing},
                      TransitionCase{"behind_unseen", {0, 0.05f, -6}, false, ZombieStates::Idle},
                      TransitionCase{"wall_between_unseen", {0, 0.05f, 6}, true, ZombieStates::Idle},
                      TransitionCase{"out_of_range_unseen", {0, 0.05f, 14}, false, ZombieStates::Idle},
                      TransitionCase{"within_reach_attack", {0, 0.05f, 1.5f}, false, ZombieStates::Attacking}),
    [](const ::testing::TestParamInfo<TransitionCase>& i) { return std::string(i.param.name); });

TEST_F(ZombieStates_, BlowsComeOncePerAttackAnimation) {
  floor();
  bake();
  playercontroller* pc = player({0, 0.05f, 1.4f});
  VorkaZombieStateManager* z = zombie();
  wake(z);
  int blows = 0;
  float last = pc->hitpoints;
  for (int i = 0; i < 7 * 60; ++i) {
    tw.frames(1);
    // A blow is recognised by the drop in hit points since the last frame. Two blows in one frame
    // would count as one, but together they would cost at least 10 points and fail the upper bound
    // of 9.
    if (pc->hitpoints < last) {
      float lost = last - pc->hitpoints;
      EXPECT_GE(lost, 5.f);
      EXPECT_LE(lost, 9.f);
      ++blows;
      last = pc->hitpoints;
    }
  }
  // The first blow at once, then one per attack delay (1 s) plus attack clip (1.2 s).
  EXPECT_GE(blows, 3);
  // At 1 + 1.2 = 2.2 s apart, blows fall near 0, 2.2, 4.4 and 6.6 s. The fourth is close to the
  // end of the 7 s, so a small lag can push it out; hence three or four.
  EXPECT_LE(blows, 4);
}

TEST_F(ZombieStates_, LowerPriorityTargetIsRefusedHigherOneTaken) {
  floor();
  bake();
  playercontroller* pc = player({0, 0.05f, 6});
  VorkaZombieStateManager* z = zombie();
  wake(z);
  tw.advance(0.5);
  ASSERT_EQ(z->chaseBehaviour.currentChasingTargetTag, "Player");
  Debug::TakeBuffered();

  GameObject* ally = w().CreateGameObject("Ally");
  ally->tag = "Ally";
  // Offered directly, without going through sight, so that priority alone decides. Ally has
  // priority 1 against the player's 2, so the target must stay as it was.
  z->chaseBehaviour.CanChaseThisTarget(&ally->transform());
  EXPECT_EQ(z->chaseBehaviour.targetPosition.get(), &pc->transform());
  EXPECT_TRUE(logged("Can't chase : Ally because of low priority then : Player"));

  GameObject* boss = w().CreateGameObject("Boss");
  boss->tag = "Boss";
  // Boss has priority 3, above the 2 of the player now being chased, so both the target and its
  // tag change.
  z->chaseBehaviour.CanChaseThisTarget(&boss->transform());
  EXPECT_EQ(z->chaseBehaviour.targetPosition.get(), &boss->transform());
  EXPECT_EQ(z->chaseBehaviour.currentChasingTargetTag, "Boss");
}

TEST_F(ZombieStates_, LostTargetLeavesAMarkerThenIdleThenPatrol) {
  floor();
  // Covers x from -4 to 4 and z from 3.8 to 4.2: the player starts in front of it at z = 3 and is
  // hidden by it at z = 6.
  wall({0, 1, 4}, {8, 2, 0.4f});
  bake();
  playercontroller* pc = player({0, 0.05f, 3});
  VorkaZombieStateManager* z = zombie();
  z->patrolBehaviour.PatrolDelay = 1;
  wake(z);
  tw.advance(0.5);
  ASSERT_EQ(z->currentZombieState, ZombieStates::Chasing);
  // The player slips behind the wall; the next search sees only the wall.
  pc->transform().setPosition({0, 0.05f, 6});
  tw.advance(0.3);
  Transform* marker = z->chaseBehaviour.lastPlayerPosition.get();
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->gameObject().activeSelf());
  EXPECT_EQ(z->chaseBehaviour.targetPosition.get(), marker);
  // The marker stands at z = 6, where the player was when the search failed, and not at z = 3,
  // where the zombie last had a clear view.
  EXPECT_NEAR(marker->position().z, 6, 1e-3f);
  EXPECT_EQ(z->chaseBehaviour.currentChasingTargetTag, "");
  // Moved to where the wall stops it is not the marker; put the marker where the zombie can reach.
  marker->setPosition({2, 0, 2});
  // The chase follows the marker's transform, so moving the marker redirects the zombie without
  // setting a new target. On arrival the marker is switched off, not destroyed.
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Idle; }, 6));
  EXPECT_TRUE(logged("Destination Reached"));
  EXPECT_FALSE(marker->gameObject().activeSelf());
  // PatrolDelay was set to 1 s before waking, so 2 s are enough for the idle zombie to set off.
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Patrolling; }, 2));
}

TEST_F(ZombieStates_, PatrolIdlesAtEachWaypointAndWraps) {
  floor();
  bake();
  GameObject* pathGo = w().CreateGameObject("Path");
  // Inactive while the list is filled: the path prepares its waypoints when it comes up, giving
  // them the tag and layer checked below, so all of them must be in the list by then.
  pathGo->SetActive(false);
  auto* path = pathGo->AddComponent<WaypointsPath>();
  for (Vector3 p : {Vector3(6, 0, 0), Vector3(-6, 0, 0)}) {
    GameObject* wp = w().CreateGameObject("WP", &pathGo->transform());
    wp->transform().setPosition(p);
    path->waypoints.push_back(&wp->transform());
  }
  pathGo->SetActive(true);
  EXPECT_EQ(path->waypoints[0]->gameObject().tag, "Destination");
  EXPECT_EQ(path->waypoints[0]->gameObject().layer, zombie::kMarkerLayer);
  EXPECT_FALSE(pathGo->GetComponent<SphereCollider>());

  VorkaZombieStateManager* z = zombie({.yaw = 180});
  z->patrolBehaviour.PatrolPath = path;
  wake(z);
  tw.advance(2.5);
  EXPECT_EQ(z->currentZombieState, ZombieStates::Idle);  // 3 s of idling first
  // Together with the check at 2.5 s this puts the end of the first idling between 2.5 and 4 s.
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Patrolling; }, 1.5));
  EXPECT_EQ(z->patrolBehaviour.currentWaypoint, 0);
  ASSERT_TRUE(until([&] { return glm::distance(z->transform().position(), Vector3(6, 0, 0)) < 0.8f; }, 8));
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Idle; }, 1));
  // The index moves on during the idling after arrival and not on reaching the waypoint, so this
  // wait has to cover the pause.
  ASSERT_TRUE(until([&] { return z->patrolBehaviour.currentWaypoint == 1; }, 4));
  // This leg runs from x = 6 to x = -6, twice as far as the first one, hence the longer limit.
  ASSERT_TRUE(until([&] { return glm::distance(z->transform().position(), Vector3(-6, 0, 0)) < 0.8f; }, 12));
  // With two waypoints the index goes 0, 1 and back to 0. The state is tested too, so that the
  // zombie is known to be walking again.
  ASSERT_TRUE(until([&] { return z->patrolBehaviour.currentWaypoint == 0 && z->currentZombieState == ZombieStates::Patrolling; }, 5));
}

TEST_F(ZombieStates_, HungerEatingAndTheInterruptedMeal) {
  floor();
  bake();
  GameObject* food = w().CreateGameObject("Meat");
  food->tag = "Food";
  food->layer = zombie::kFoodLayer;
  food->transform().setPosition({0, 0.3f, 5});
  food->AddComponent<SphereCollider>()->isTrigger = true;
  auto* meat = food->AddComponent<VorkaZombieFood>();
  VorkaZombieStateManager* z = zombie();
  z->patrolBehaviour.PatrolDelay = 1000;  // stay put until the food calls
  z->eatingBehaviour.depletionRate = 20;  // hungry enough by the time it gets there
  wake(z);
  // The meat lies 5 m straight ahead, inside the sight range of 10 m, so a full belly is what
  // holds the zombie back. With the next wait, the chase has to begin between 14 and 16 s.
  tw.advance(14);
  EXPECT_NE(z->currentZombieState, ZombieStates::Chasing);  // a full belly ignores food for 15 s
  EXPECT_EQ(meat->_availability, FoodAvailability::Available);
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Chasing; }, 2));
  EXPECT_TRUE(logged("Started chasing FOOD"));
  // The food is taken as soon as the chase begins, before the zombie reaches it, and it stays
  // taken until the meal ends.
  EXPECT_EQ(meat->_availability, FoodAvailability::UnAvailable);
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Eating; }, 6));
  ASSERT_TRUE(until([&] { return z->eatingBehaviour.isEating; }, 1));
  EXPECT_TRUE(z->_animator->GetBool("Eating"));

  // A player comes into view mid-meal: the meal ends (belly full, food free) and the chase starts.
  tw.advance(2);
  ASSERT_EQ(z->currentZombieState, ZombieStates::Eating);
  // The player outranks food, 2 to 1. From a zombie that stops short of the meat at z = 5 and
  // looks along +z, the point (3, 7) is less than 57 degrees off, inside a cone with 60 degrees on
  // either side.
  playercontroller* pc = player({3, 0.05f, 7});
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Chasing; }, 1));
  EXPECT_EQ(z->chaseBehaviour.targetPosition.get(), &pc->transform());
  // An interrupted meal fills the belly at once: about 2 s of eating would otherwise have restored
  // only a small part of it.
  EXPECT_FLOAT_EQ(z->eatingBehaviour.currentHunger, z->eatingBehaviour.Hunger);
  EXPECT_EQ(meat->_availability, FoodAvailability::Available);
  EXPECT_FALSE(z->eatingBehaviour.isEating);
  EXPECT_FALSE(z->_animator->GetBool("Eating"));
  EXPECT_TRUE(logged("Belly Full"));
}

TEST_F(ZombieStates_, AFullMealTakesAsLongAsTheBellyNeeds) {
  floor();
  bake();
  GameObject* food = w().CreateGameObject("Meat");
  food->tag = "Food";
  food->layer = zombie::kFoodLayer;
  food->transform().setPosition({0, 0.3f, 2});
  food->AddComponent<SphereCollider>()->isTrigger = true;
  auto* meat = food->AddComponent<VorkaZombieFood>();
  VorkaZombieStateManager* z = zombie();
  z->patrolBehaviour.PatrolDelay = 1000;
  z->eatingBehaviour.bellyFilledDuration = 0;
  // Takes the 99 points of hunger away in about a tenth of a second. With bellyFilledDuration at 0
  // there is no waiting time before that either, so the zombie goes for the food at once and has
  // the whole belly to fill.
  z->eatingBehaviour.depletionRate = 1000;  // empty at once
  wake(z);
  ASSERT_TRUE(until([&] { return z->eatingBehaviour.isEating; }, 3));
  double start = Time::time;
  ASSERT_TRUE(until([&] { return !z->eatingBehaviour.isEating; }, 20));
  // 0 to 99 points at 6 a second.
  EXPECT_NEAR(Time::time - start, 16.5, 0.3);
  // A finished meal leads straight to patrolling: the PatrolDelay of 1000 s, which would keep an
  // idle zombie in place, is not waited for.
  EXPECT_EQ(z->currentZombieState, ZombieStates::Patrolling);
  EXPECT_EQ(meat->_availability, FoodAvailability::Available);
}

TEST_F(ZombieStates_, AwarenessTriggerIsNoticedOnce) {
  floor();
  bake();
  VorkaZombieStateManager* z = zombie();
  wake(z);
  GameObject* noise = w().CreateGameObject("Noise");
  noise->tag = "AwarenessTrigger";
  noise->transform().setPosition({0, 0, -3});  // behind the zombie: heard, not seen
  noise->AddComponent<SphereCollider>()->isTrigger = true;
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Chasing; }, 1));
  EXPECT_EQ(z->chaseBehaviour.targetPosition.get(), &noise->transform());
  EXPECT_EQ(z->chaseBehaviour.currentChasingTargetTag, "AwarenessTrigger");
  // The noise is behind it, beyond the 150 degree chase threshold: it turns on the spot first.
  bool turned = false;
  // The flag is true for the length of the turn, so turned latches it. until() returns without a
  // further frame once it is seen, so the next check reads the animator in the same frame.
  ASSERT_TRUE(until([&] {
    turned |= z->_animator->GetBool("ZombieIsTurning");
    return turned;
  }, 1));
  EXPECT_EQ(z->_animator->GetInteger("ZombieTurn"), 0);  // the turn state's hook took the request
  // The turn clips last 0.6 s, so the flag has to drop well within 2 s.
  ASSERT_TRUE(until([&] { return !z->_animator->GetBool("ZombieIsTurning"); }, 2));
}

TEST_F(ZombieStates_, StandUpHoldsTheZombieUntaggedForFourSeconds) {
  floor();
  bake();
  player({0, 0.05f, 5});
  VorkaZombieStateManager* z = zombie();
  // Set before waking, because the zombie chooses its stand-up when it starts. The player 5 m
  // ahead would otherwise be seen and chased at once.
  z->comeFromDustbin = true;
  wake(z);
  tw.advance(0.1);
  EXPECT_EQ(z->gameObject().tag, "Untagged");
  EXPECT_TRUE(z->_animator->GetCurrentAnimatorStateInfo(0).IsName("StandUp"));
  Vector3 at = z->transform().position();
  // 3.8 s have passed after this, which is beyond the 3.5 s StandUp clip: the hold does not end
  // with the animation. The step to 4.2 s below puts the release between the two.
  tw.advance(3.7);
  EXPECT_EQ(z->gameObject().tag, "Untagged");
  EXPECT_NEAR(glm::distance(z->transform().position(), at), 0, 0.05f);
  tw.advance(0.4);
  EXPECT_EQ(z->gameObject().tag, "VorkaZombie");
  EXPECT_FALSE(z->comeFromDustbin);
  // The same player is now noticed, so the senses were held back and not switched off for good.
  ASSERT_TRUE(until([&] { return z->currentZombieState == ZombieStates::Chasing; }, 1));
}

TEST_F(ZombieStates_, OffMeshCrossingHoldsTheAgentUntilItCompletes) {
  // Two floors with a gap between; a link joins them.
  box("Near", {0, -0.5f, 0}, {10, 1, 10}, kGroundLayer);
  // Near ends at z = 5 and Far begins at z = 9, a gap of 4 m that can be crossed by the link
  // alone. The link's ends at 4.5 and 9.5 lie half a metre inside the floors, so that both are on
  // the navmesh.
  box("Far", {0, -0.5f, 14}, {10, 1, 10}, kGroundLayer);
  GameObject* linkGo = w().CreateGameObject("Jump");
  GameObject* a = w().CreateGameObject("Start", &linkGo->transform());
  a->transform().setPosition({0, 0, 4.5f});
  GameObject* b = w().CreateGameObject("End", &linkGo->transform());
  b->transform().setPosition({0, 0, 9.5f});
  auto* link = linkGo->AddComponent<OffMeshLink>();
  link->startTransform = &a->transform();
  link->endTransform = &b->transform();
  auto* names = linkGo->AddComponent<OffMeshLinkIdentifier>();
  // This must match the AnimatorBool of the area set on the zombie below and the Vault parameter
  // of the controller.
  names->startBoolName = "Vault";
  names->endBoolName = "Vault";
  bake();

  VorkaZombieStateManager* z = zombie({.at = {0, 0, 2}});
  OffmeshLinksAreas area;
  area.AnimatorBool = "Vault";
  area.TransitDuration = 1.5f;
  // Starts and ends at 0, and the key added at 0.5 raises the middle to 1, so the zombie leaves
  // and lands at floor height and is highest halfway over.
  area.offmeshCurve = AnimationCurve::EaseInOut(0, 0, 1, 0);
  area.offmeshCurve.AddKey(0.5f, 1);
  z->offmeshBehaviour.OffMeshAreas = {area};
  wake(z);
  // The zombie walks to the far floor.
  GameObject* goal = w().CreateGameObject("Goal");
  goal->transform().setPosition({0, 0, 13});
  // Target and state are set by hand after waking, so the walk does not depend on what the zombie
  // sees.
  z->chaseBehaviour.targetPosition = &goal->transform();
  z->currentZombieState = ZombieStates::Chasing;
  NavMeshAgent* agent = z->Locomotion.VorkaAgent.get();
  ASSERT_TRUE(until([&] { return agent->isOnOffMeshLink(); }, 5));
  tw.frames(2);
  ASSERT_TRUE(z->offmeshBehaviour.isTraversing);
  EXPECT_TRUE(z->_animator->GetBool("Vault"));
  double start = Time::time;
  float highest = 0;
  // The predicate also samples the height, which works because until() calls it once per frame.
  ASSERT_TRUE(until([&] {
    highest = std::max(highest, z->transform().position().y);
    return !agent->isOnOffMeshLink();
  }, 3));
  // The clock was started two frames after the agent reached the link, about 0.03 s late, which
  // the tolerance of 0.1 covers.
  EXPECT_NEAR(Time::time - start, 1.5, 0.1);  // held on the link for the whole transit
  EXPECT_GT(highest, 0.5f);                   // the curve lifts it over the gap
  EXPECT_FALSE(z->_animator->GetBool("Vault"));
  // Kept at the far end for three more seconds.
  tw.advance(2.8);
  EXPECT_TRUE(z->offmeshBehaviour.isTraversing);
  EXPECT_LT(glm::distance(z->transform().position(), Vector3(0, 0, 9.5f)), 0.3f);
  // 2.8 + 0.4 = 3.2 s after landing: the hold of 3 s has to end between the two checks.
  tw.advance(0.4);
  EXPECT_FALSE(z->offmeshBehaviour.isTraversing);
  // The goal at z = 13 is still the target, so the zombie must walk on by itself once it is
  // released.
  ASSERT_TRUE(until([&] { return z->transform().position().z > 12; }, 4));
}

TEST_F(ZombieStates_, InLevelFiveZombieDIsUntaggedForItsFirstFourSeconds) {
  floor();
  bake();
  // Set before any zombie wakes, since the level decides how it starts. Both cases run in level 5,
  // so the name alone makes the difference.
  zombielinks::Links::currentLevel = [] { return 5; };
  struct {
    const char* name;
    bool untagged;
  } cases[] = {{"Zombie D(Clone)", true}, {"Zombie A(Clone)", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    VorkaZombieStateManager* z = zombie({.name = c.name});
    wake(z);
    tw.advance(3.5);
    // The tag is read at 3.5 s and again at 4.1 s, on either side of the 4 s limit. The other
    // zombie has its tag at both times.
    EXPECT_EQ(z->gameObject().tag, c.untagged ? "Untagged" : "VorkaZombie");
    tw.advance(0.6);
    EXPECT_EQ(z->gameObject().tag, "VorkaZombie");
  }
}

// Positive angles turn from +z towards +x. Directly behind gives +180 and not -180, and a zero
// vector gives 0 where dividing by its length would give no number.
TEST(ZombieAngles, SignedAngleAboutUp) {
  struct {
    Vector3 to;
    float want;
  } cases[] = {{{0, 0, 1}, 0}, {{1, 0, 0}, 90}, {{-1, 0, 0}, -90}, {{0, 0, -1}, 180}, {{0, 0, 0}, 0}};
  for (auto& c : cases) EXPECT_NEAR(ZombiePatrolBehaviour::GetAngle({0, 0, 1}, c.to, {0, 1, 0}), c.want, 1e-3f);
}

}  // namespace
}  // namespace zombie_test
