// The capsule character controller: standing, slopes, steps, walls, ceilings, crouching, callbacks.
#include "tests/engine/physics/physics_test_util.h"

namespace {

using namespace engine;
using namespace physics_test;

constexpr float kDt = 1.f / 60.f;

// A floor whose top is y = 0 and a player-like controller standing on it at the origin.
class ControllerTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    floor = Box(w, "Floor", {0, -0.5f, 0}, {60, 1, 60});
    player = w.CreateGameObject("Player");
    player->tag = "Player";
    player->transform().setPosition({0, 0.2f, 0});
    cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    cc->height = 2;
    cc->radius = 0.5f;
    cc->stepOffset = 0.3f;
    cc->slopeLimit = 45;
    cc->skinWidth = 0.08f;
    log = player->AddComponent<Recorder>();
    settle();
  }
  // Lets gravity put the controller down (as the game does, falling at a steady pace).
  void settle() {
    for (int i = 0; i < 40; ++i) cc->Move({0, -0.1f, 0});
  }
  // Walks with a per-frame step and the game's kind of gravity; returns the flags of every move.
  CollisionFlags walk(Vector3 perFrame, int frames, bool stepWorld = false) {
    CollisionFlags all = CollisionFlags::None;
    for (int i = 0; i < frames; ++i) {
      all |= cc->Move(perFrame + Vector3(0, -0.05f, 0));
      if (stepWorld) w.Step(kDt);
    }
    return all;
  }
  Vector3 feet() const { return player->transform().position(); }
  GameObject *floor, *player;
  CharacterController* cc;
  Recorder* log;
};

TEST_F(ControllerTest, StandsOnTheFloorWithinSkinWidth) {
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_GE(feet().y, 0.f);
  EXPECT_LE(feet().y, 0.08f + 0.01f);
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Below));
  // Standing still with gravity keeps it there.
  Vector3 before = feet();
  walk({0, 0, 0}, 30);
  EXPECT_NEAR(glm::length(feet() - before), 0.f, 1e-3f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ControllerTest, FreeMoveIsExactAndLeavesTheGround) {
  CollisionFlags f = cc->Move({0.5f, 1.f, -0.25f});
  EXPECT_EQ(f, CollisionFlags::None);
  EXPECT_FALSE(cc->isGrounded());
  Vector3 p = feet();
  cc->Move({1, 0, 0});
  EXPECT_NEAR(feet().x - p.x, 1.f, 1e-4f);
  EXPECT_NEAR(feet().y, p.y, 1e-4f);
}

TEST_F(ControllerTest, StandsStillOnAWalkableSlope) {
  GameObject* slope = Box(w, "Slope", {10, 0, 0}, {8, 1, 8});
  slope->transform().setRotation(AngleAxis(20, vec3::forward));  // rises towards +X
  player->transform().setPosition({10, 2.5f, 0});
  settle();
  ASSERT_TRUE(cc->isGrounded());
  Vector3 before = feet();
  walk({0, 0, 0}, 60);
  EXPECT_NEAR(feet().x, before.x, 0.01f);
  EXPECT_NEAR(feet().y, before.y, 0.01f);
  EXPECT_TRUE(cc->isGrounded());
  // It can walk up it.
  walk({0.05f, 0, 0}, 30);
  EXPECT_GT(feet().x, before.x + 1.3f);
  EXPECT_GT(feet().y, before.y + 0.4f);
}

TEST_F(ControllerTest, CannotClimbATooSteepSlope) {
  GameObject* slope = Box(w, "Steep", {4, 0, 0}, {4, 1, 8});
  slope->transform().setRotation(AngleAxis(60, vec3::forward));  // rises towards +X from x = 3.42
  float startY = feet().y;
  CollisionFlags f = walk({0.05f, 0, 0}, 120);
  EXPECT_LT(feet().y, startY + 0.1f);
  EXPECT_LT(feet().x, 3.3f);  // the capsule touches the slope with its centre at about 3.08
  EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides));
}

struct StepCase {
  const char* what;
  float stepHeight;
  bool climbs;
};

TEST_F(ControllerTest, ClimbsStepsUpToTheStepOffset) {
  const StepCase cases[] = {
      {"low kerb", 0.15f, true},
      {"just under the step offset", 0.28f, true},
      {"knee-high wall", 0.6f, false},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    player->transform().setPosition({0, 0.05f, 0});
    settle();
    GameObject* step = Box(w, "Step", {3, c.stepHeight / 2, 0}, {2, c.stepHeight, 6});  // front face at x = 2
    CollisionFlags f = walk({0.05f, 0, 0}, 60);  // 3 m
    if (c.climbs) {
      EXPECT_GT(feet().x, 2.5f);
      EXPECT_NEAR(feet().y, c.stepHeight, 0.1f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LT(feet().x, 1.5f + 0.01f);
      EXPECT_LT(feet().y, 0.1f);
      EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides));
    }
    step->SetActive(false);
    Destroy(step);
    w.Step(kDt);
  }
}

TEST_F(ControllerTest, IsBlockedByAWallAndSlidesAlongIt) {
  GameObject* wall = Box(w, "Wall", {2.5f, 2, 0}, {1, 4, 40});  // face at x = 2
  CollisionFlags f = walk({0.1f, 0, 0}, 30);
  EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides));
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
  EXPECT_NEAR(feet().x, 2 - 0.5f - 0.08f, 0.03f);
  EXPECT_TRUE(cc->isGrounded());
  ASSERT_FALSE(log->hits.empty());
  EXPECT_EQ(log->hits.back().collider->name(), "Floor");  // the floor is hit after the wall each move
  bool sawWall = false;
  for (auto& h : log->hits)
    if (h.gameObject == wall) {
      sawWall = true;
      EXPECT_NEAR(h.normal.x, -1.f, 0.05f);
      EXPECT_NEAR(h.moveDirection.x, 0.1f / glm::length(Vector3(0.1f, -0.05f, 0)), 1e-3f);
    }
  EXPECT_TRUE(sawWall);
  // Pushing diagonally: the wall takes the X part, Z goes on almost in full.
  float x = feet().x;
  walk({0.1f, 0, 0.1f}, 30);
  EXPECT_NEAR(feet().x, x, 0.02f);
  EXPECT_GT(feet().z, 2.7f);
}

TEST_F(ControllerTest, HitsTheCeilingWithFlagAbove) {
  Box(w, "Ceiling", {0, 3, 0}, {10, 1, 10});  // underside at y = 2.5, head at about 2.08
  CollisionFlags f = cc->Move({0, 1, 0});
  EXPECT_TRUE(HasFlag(f, CollisionFlags::Above));
  EXPECT_FALSE(HasFlag(f, CollisionFlags::Below));
  EXPECT_NEAR(feet().y, 0.5f - 0.08f, 0.03f);
}

TEST_F(ControllerTest, CrouchingFitsUnderALowPassage) {
  Box(w, "Beam", {3, 2.0f, 0}, {2, 1, 6});  // underside at y = 1.5
  walk({0.05f, 0, 0}, 60);
  EXPECT_LT(feet().x, 2.f - 0.5f + 0.01f);  // standing, the head hits the beam
  // Crouch: shorter capsule, centre lowered so the feet stay put.
  cc->height = 1;
  cc->center = {0, 0.5f, 0};
  walk({0.05f, 0, 0}, 60);
  EXPECT_GT(feet().x, 4.f);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_LT(feet().y, 0.1f);
  RaycastHit hit;
  // Queries see the crouched capsule too.
  EXPECT_FALSE(Physics::Raycast(feet() + Vector3(0, 1.3f, -2), {0, 0, 1}, hit, 4, 1 << 0, QueryTriggerInteraction::Ignore));
  EXPECT_TRUE(Physics::Raycast(feet() + Vector3(0, 0.5f, -2), {0, 0, 1}, hit, 4));
  EXPECT_EQ(hit.collider, cc);
}

TEST_F(ControllerTest, VelocityAndSimpleMove) {
  w.Step(kDt);  // Time::deltaTime is the frame time from here on
  cc->Move({0.1f, 0, 0});
  EXPECT_NEAR(cc->velocity().x, 0.1f / kDt, 0.5f);
  for (int i = 0; i < 30; ++i) {
    w.Step(kDt);
    EXPECT_TRUE(cc->SimpleMove({3, 10, 0}));  // y of the speed is ignored
  }
  EXPECT_NEAR(cc->velocity().x, 3.f, 0.01f);
  EXPECT_LT(feet().y, 0.1f);
  // Off a ledge SimpleMove falls by itself.
  player->transform().setPosition({0, 5, 0});
  for (int i = 0; i < 30; ++i) {
    w.Step(kDt);
    cc->SimpleMove({0, 0, 0});
  }
  EXPECT_LT(feet().y, 5 - 0.5f * 9.81f * 0.25f + 0.2f);
}

TEST_F(ControllerTest, PassesThroughTriggersAndFiresThem) {
  GameObject* zone = Box(w, "Zone", {3, 1, 0}, {1, 2, 4}, 0, true, true);
  Recorder* zoneLog = zone->AddComponent<Recorder>();
  walk({0.05f, 0, 0}, 120, true);
  EXPECT_GT(feet().x, 5.f);
  EXPECT_EQ(zoneLog->count("TriggerEnter Player"), 1);
  EXPECT_EQ(zoneLog->count("TriggerExit Player"), 1);
  EXPECT_EQ(log->count("TriggerEnter Zone"), 1);
  EXPECT_EQ(log->count("TriggerExit Zone"), 1);
  for (auto& h : log->hits) EXPECT_NE(h.gameObject, zone);
}

TEST_F(ControllerTest, HitCallbackMayDestroyThePickupOncePerMove) {
  struct Picker : Behaviour {
    int grenades = 0;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override {
      if (hit.gameObject->CompareTag("Gernade")) {
        ++grenades;
        Destroy(hit.gameObject);
      }
    }
  };
  auto* picker = player->AddComponent<Picker>();
  GameObject* pickup = Box(w, "Pickup", {1.5f, 0.5f, 0}, {0.6f, 1, 0.6f}, 0, false);
  pickup->tag = "Gernade";
  walk({0.1f, 0, 0}, 10, true);
  EXPECT_EQ(picker->grenades, 1);
  EXPECT_GT(feet().x, 0.9f);
}

TEST_F(ControllerTest, LayerMatrixLetsTheControllerPassThrough) {
  player->layer = 8;
  Box(w, "Glass", {2.5f, 2, 0}, {1, 4, 40}, 9);
  Physics::IgnoreLayerCollision(8, 9);
  walk({0.1f, 0, 0}, 40);
  EXPECT_GT(feet().x, 3.5f);
}

TEST_F(ControllerTest, PushedOutOfGeometryThatAppearsInsideIt) {
  Box(w, "Crate", {0.6f, 1, 0}, {1, 2, 1});  // overlaps the capsule by 0.4
  cc->Move({0, -0.01f, 0});
  EXPECT_LT(feet().x, 0.6f - 0.5f - 0.5f + 0.02f);
}

}  // namespace
