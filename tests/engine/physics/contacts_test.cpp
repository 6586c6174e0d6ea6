// Trigger and collision callbacks after the fixed step: once per enter and exit, on both objects.
#include "tests/engine/physics/physics_test_util.h"

namespace {

using namespace engine;
using namespace physics_test;

// The TriggerStay counts rest on this value: each w.Step(kStep) must run exactly one fixed step,
// so five calls give five stay events.
constexpr float kStep = 0.02f;  // one fixed step per frame

// A trigger zone at the origin and a kinematic ball that game code moves in and out.
class TriggerTest : public PhysicsTest {
 protected:
  // The base SetUp runs first so that layer pairs ignored by an earlier test are cleared. The zone
  // spans -1 to 1 on each axis and the ball starts at x = -5 with radius 0.5, so nothing overlaps
  // until a test moves the ball.
  void SetUp() override {
    PhysicsTest::SetUp();
    zone = Box(w, "Zone", {0, 0, 0}, {2, 2, 2}, 0, true, true);
    zoneLog = zone->AddComponent<Recorder>();
    ball = w.CreateGameObject("Ball");
    ball->transform().setPosition({-5, 0, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    rb = ball->AddComponent<Rigidbody>();
    // Kinematic, so gravity does not move the ball and it stays where a test puts it. The body is
    // also what makes the pair eligible for trigger events.
    rb->isKinematic = true;
    ballLog = ball->AddComponent<Recorder>();
  }
  // Compares totals since the recorder was added, not since the previous call, so the expected
  // numbers grow through a test. Stay events are left out.
  void expectCounts(Recorder* r, const std::string& other, int enter, int exit) {
    EXPECT_EQ(r->count("TriggerEnter " + other), enter);
    EXPECT_EQ(r->count("TriggerExit " + other), exit);
  }
  GameObject *zone, *ball;
  Recorder *zoneLog, *ballLog;
  Rigidbody* rb;
};

TEST_F(TriggerTest, EnterStayExitOnceEachOnBothObjects) {
  w.Step(kStep);
  EXPECT_TRUE(zoneLog->events.empty());
  // The ball now covers x = 0 to 1, inside the zone. The step that finds a new overlap must report
  // the enter alone, with no stay beside it.
  ball->transform().setPosition({0.5f, 0, 0});
  w.Step(kStep);
  EXPECT_EQ(zoneLog->events, std::vector<std::string>{"TriggerEnter Ball"});
  EXPECT_EQ(ballLog->events, std::vector<std::string>{"TriggerEnter Zone"});
  for (int i = 0; i < 5; ++i) w.Step(kStep);
  EXPECT_EQ(zoneLog->count("TriggerStay Ball"), 5);
  EXPECT_EQ(ballLog->count("TriggerStay Zone"), 5);
  ball->transform().setPosition({5, 0, 0});
  // More than one step, so that an exit sent again on a later step would show in the counts.
  for (int i = 0; i < 5; ++i) w.Step(kStep);
  expectCounts(zoneLog, "Ball", 1, 1);
  expectCounts(ballLog, "Zone", 1, 1);
  EXPECT_EQ(zoneLog->events.back(), "TriggerExit Ball");
  // One enter, five stays and one exit make 7, so the steps after the exit added nothing.
  EXPECT_EQ(zoneLog->events.size(), 7u);
}

TEST_F(TriggerTest, DisablingEitherSideEndsTheContact) {
  ball->transform().setPosition({0, 0, 0});
  w.Step(kStep);
  ball->GetComponent<SphereCollider>()->setEnabled(false);
  // At once, not at the next step: the collider may be about to go for good.
  expectCounts(zoneLog, "Ball", 1, 1);
  expectCounts(ballLog, "Zone", 1, 1);
  w.Step(kStep);
  // The exit was already delivered by setEnabled, so the step that follows must not send a second
  // one.
  expectCounts(zoneLog, "Ball", 1, 1);
  ball->GetComponent<SphereCollider>()->setEnabled(true);
  w.Step(kStep);
  // Enabling the collider again while it still overlaps starts a new contact: the enter total goes
  // to 2 and the exit total stays at 1.
  expectCounts(zoneLog, "Ball", 2, 1);
  zone->SetActive(false);  // an inactive object hears nothing itself
  expectCounts(ballLog, "Zone", 2, 2);
  expectCounts(zoneLog, "Ball", 2, 1);
}

TEST_F(TriggerTest, DestroyingAnObjectInsideSendsExit) {
  ball->transform().setPosition({0, 0, 0});
  w.Step(kStep);
  // The zone must hear exactly one exit, even though the object it is told about is going away.
  // The second step would reveal a repeat.
  Destroy(ball);
  w.Step(kStep);  // destroyed at the end of this frame
  w.Step(kStep);
  expectCounts(zoneLog, "Ball", 1, 1);
}

TEST_F(TriggerTest, IgnoredLayersDoNotTrigger) {
  ball->layer = 5;
  zone->layer = 6;
  Physics::IgnoreLayerCollision(5, 6);
  ball->transform().setPosition({0, 0, 0});
  for (int i = 0; i < 3; ++i) w.Step(kStep);
  EXPECT_TRUE(zoneLog->events.empty());
  // Lifting the ignore is enough to start the contact. The ball has been inside the zone all along
  // and does not move again.
  Physics::IgnoreLayerCollision(5, 6, false);
  w.Step(kStep);
  expectCounts(zoneLog, "Ball", 1, 0);
}

TEST_F(TriggerTest, ATriggerNeedsABodyOrControllerOnOneSide) {
  // The crate covers x = 0 to 1 and so overlaps the zone, but neither side has a Rigidbody or a
  // CharacterController.
  GameObject* crate = Box(w, "Crate", {0.5f, 0, 0}, {1, 1, 1});  // static, no body
  for (int i = 0; i < 3; ++i) w.Step(kStep);
  EXPECT_EQ(zoneLog->count("TriggerEnter Crate"), 0);
  GameObject* player = w.CreateGameObject("Player");
  // With the controller's centre 1 above its object, y = -1 puts the capsule's middle at the
  // zone's centre. Move is never called, so the step alone must find the overlap.
  player->transform().setPosition({0, -1, 0});
  player->AddComponent<CharacterController>()->center = {0, 1, 0};
  w.Step(kStep);
  EXPECT_EQ(zoneLog->count("TriggerEnter Player"), 1);
  (void)crate;
}

TEST_F(TriggerTest, ACallbackMayDestroyOrDisableWhatItTouches) {
  struct Remover : Behaviour {
    // Runs while the step is still delivering events, so the pair is torn down in the middle of
    // that delivery.
    void OnTriggerEnter(Collider& other) override { other.gameObject().SetActive(false); }
  };
  zone->AddComponent<Remover>();
  ball->transform().setPosition({0, 0, 0});
  w.Step(kStep);
  EXPECT_FALSE(ball->activeSelf());
  // Enter and exit both arrive within the single step, because deactivating the ball ends the
  // contact at once.
  expectCounts(zoneLog, "Ball", 1, 1);
  w.Step(kStep);
  expectCounts(zoneLog, "Ball", 1, 1);
}

TEST_F(TriggerTest, TheBodysObjectHearsAboutItsChildColliders) {
  GameObject* rig = w.CreateGameObject("Rig");
  rig->transform().setPosition({-5, 0, 5});
  auto* body = rig->AddComponent<Rigidbody>();
  body->isKinematic = true;
  Recorder* rigLog = rig->AddComponent<Recorder>();
  GameObject* hand = w.CreateGameObject("Hand", &rig->transform());
  hand->AddComponent<SphereCollider>()->radius = 0.3f;
  Recorder* handLog = hand->AddComponent<Recorder>();
  // The hand was created under the rig, so its collider belongs to the rig's body straight away. A
  // collider parented later needs the body to be re-enabled first.
  EXPECT_EQ(hand->GetComponent<Collider>()->attachedRigidbody(), body);
  rig->transform().setPosition({0, 0, 0});
  w.Step(kStep);
  // One overlap is reported to the collider's own object and to the object holding the body. The
  // zone, in turn, is given the collider that touched it, so it records Hand and not Rig.
  EXPECT_EQ(handLog->count("TriggerEnter Zone"), 1);
  EXPECT_EQ(rigLog->count("TriggerEnter Zone"), 1);
  EXPECT_EQ(zoneLog->count("TriggerEnter Hand"), 1);
}

TEST_F(PhysicsTest, FallingBodyLandsOnABoxWithOneCollisionEnter) {
  GameObject* floor = Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
  Recorder* floorLog = floor->AddComponent<Recorder>();
  GameObject* crate = Box(w, "Crate", {0, 3, 0}, {1, 1, 1}, 0, false);
  auto* rb = crate->AddComponent<Rigidbody>();
  Recorder* crateLog = crate->AddComponent<Recorder>();
  struct Normal : Behaviour {
    Vector3 n{0, 0, 0};
    void OnCollisionEnter(const Collision& c) override {
      // The normal is read only when the collision carries a contact point. Otherwise n stays zero
      // and the check on its y below fails.
      if (c.contactCount() > 0) n = c.GetContact(0).normal;
    }
  };
  auto* normal = crate->AddComponent<Normal>();
  // The crate's underside starts at 2.5 and needs about 0.71 s, or 36 steps, to reach the floor.
  // The 150 steps last 3 s, which leaves over 100 for settling and for the stay count.
  for (int i = 0; i < 150; ++i) w.Step(kStep);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(crate->transform().position().x, 0.f, 0.01f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  EXPECT_EQ(crateLog->count("CollisionEnter Floor"), 1);
  EXPECT_EQ(floorLog->count("CollisionEnter Crate"), 1);
  EXPECT_EQ(crateLog->count("CollisionExit Floor"), 0);
  EXPECT_GT(crateLog->count("CollisionStay Floor"), 50);
  EXPECT_GT(normal->n.y, 0.9f);  // the floor pushes the crate up
  // Lifted off, the contact ends once.
  rb->isKinematic = true;
  crate->transform().setPosition({0, 5, 0});
  // The first step ends the contact and the second checks that the exit is not sent twice.
  w.Step(kStep);
  w.Step(kStep);
  EXPECT_EQ(crateLog->count("CollisionExit Floor"), 1);
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOther) {
  Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10}, 9);
  GameObject* crate = Box(w, "Crate", {0, 2, 0}, {1, 1, 1}, 8, false);
  crate->AddComponent<Rigidbody>();
  Physics::IgnoreLayerCollision(8, 9);
  // Two seconds of free fall cover about 19.6 units, far past the -3 limit, while a crate stopped
  // by the floor would rest at 0.5.
  for (int i = 0; i < 100; ++i) w.Step(kStep);
  EXPECT_LT(crate->transform().position().y, -3.f);
  // Queries are not filtered by the matrix.
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, 1 << 9));
}

}  // namespace
