// Rigidbody forces, explosion pushes, kinematic moves and constraints.
#include "tests/engine/physics/physics_test_util.h"

namespace {

using namespace engine;
using namespace physics_test;

// The expected speeds multiply by this value, so it must match the length of the fixed step that
// w.Step runs.
constexpr float kStep = 0.02f;

class BodyTest : public PhysicsTest {
 protected:
  // Gravity is off unless asked for, so a velocity comes only from the forces a test applies. The
  // mass keeps its default, which the explosion figures take to be 1.
  Rigidbody* Ball(const std::string& name, Vector3 pos, bool gravity = false) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().setPosition(pos);
    go->AddComponent<SphereCollider>()->radius = 0.25f;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = gravity;
    return rb;
  }
};

TEST_F(BodyTest, ExplosionForcePushesWithLinearFalloff) {
  Rigidbody* near = Ball("Near", {2, 0, 0});
  Rigidbody* far = Ball("Far", {0, 0, -4});
  Rigidbody* out = Ball("Out", {0, 0, 6});
  for (Rigidbody* rb : {near, far, out}) rb->AddExplosionForce(100, {0, 0, 0}, 5);
  w.Step(kStep);
  // Force mode over one step: dv = force * (1 - d / radius) / mass * dt.
  EXPECT_NEAR(near->velocity().x, 100 * (1 - 2 / 5.f) * kStep, 1e-3f);
  EXPECT_NEAR(near->velocity().y, 0.f, 1e-4f);
  EXPECT_NEAR(far->velocity().z, -100 * (1 - 4 / 5.f) * kStep, 1e-3f);
  // At distance 6 the ball is outside the radius of 5 and must get exactly nothing, not a negative
  // push from the falloff formula.
  EXPECT_EQ(out->velocity(), Vector3(0));
  EXPECT_GT(near->transform().position().x, 2.f);
}

TEST_F(BodyTest, ExplosionUpwardsModifierLifts) {
  Rigidbody* a = Ball("A", {3, 0, 0});
  Rigidbody* b = Ball("B", {3, 0, 5});
  // Each ball has a blast 3 units to its side, so only the upwards modifier differs. The gap of 5
  // in z keeps the two apart.
  a->AddExplosionForce(200, {0, 0, 0}, 5, 3);
  b->AddExplosionForce(200, {0, 0, 5}, 5, 0);
  w.Step(kStep);
  // The push seems to come from 3 below the blast: direction (3, 3, 0) normalised.
  float dv = 200 * (1 - 3 / 5.f) * kStep;
  // The modifier bends the direction but not the falloff, which still uses the real distance of 3:
  // 200 * 0.4 * 0.02 = 1.6, split into about 1.13 up and 1.13 sideways.
  EXPECT_NEAR(a->velocity().y, dv / std::sqrt(2.f), 1e-3f);
  EXPECT_NEAR(a->velocity().x, dv / std::sqrt(2.f), 1e-3f);
  EXPECT_NEAR(b->velocity().y, 0.f, 1e-4f);
  // Zero radius: full force at any distance.
  Rigidbody* c = Ball("C", {0, 0, 50});
  c->AddExplosionForce(10, {0, 0, 0}, 0, 0, ForceMode::VelocityChange);
  // Read without a step in between: a VelocityChange push shows in velocity() at once.
  EXPECT_NEAR(c->velocity().z, 10.f, 1e-4f);
}

struct ForceCase {
  ForceMode mode;
  float expectDv;  // for a force of 10 on a 2 kg body over one step
};

TEST_F(BodyTest, ForceModesScaleByMassAndTime) {
  const ForceCase cases[] = {
      {ForceMode::Force, 10 / 2.f * kStep},
      {ForceMode::Acceleration, 10 * kStep},
      {ForceMode::Impulse, 10 / 2.f},
      {ForceMode::VelocityChange, 10},
  };
  int i = 0;
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(int(c.mode));
    Rigidbody* rb = Ball("B" + std::to_string(i), {float(i) * 3, 0, 0});
    ++i;
    rb->mass = 2;
    w.Step(kStep);  // let the new mass reach the body
    rb->AddForce({0, 0, 10}, c.mode);
    w.Step(kStep);
    EXPECT_NEAR(rb->velocity().z, c.expectDv, 1e-3f);
  }
}

TEST_F(BodyTest, RelativeForceAndTorqueFollowTheBody) {
  Rigidbody* rb = Ball("B", {0, 0, 0});
  rb->transform().setRotation(AngleAxis(90, vec3::up));  // forward is now +X
  // No step has run since the turn, so the force must follow the transform's present rotation.
  rb->AddRelativeForce({0, 0, 5}, ForceMode::VelocityChange);
  w.Step(kStep);
  EXPECT_NEAR(rb->velocity().x, 5.f, 1e-3f);
  EXPECT_NEAR(rb->velocity().z, 0.f, 1e-3f);
  rb->AddRelativeTorque({0, 0, 1}, ForceMode::VelocityChange);  // about local Z, world X
  w.Step(kStep);
  // Checks the axis of the spin, not its exact speed, so a loose threshold and the absolute value
  // are enough.
  EXPECT_GT(std::fabs(rb->angularVelocity().x), 0.5f);
  EXPECT_NEAR(rb->angularVelocity().y, 0.f, 1e-3f);
}

TEST_F(BodyTest, KinematicBodiesIgnoreForcesAndFollowMovePosition) {
  Rigidbody* rb = Ball("K", {0, 0, 0});
  rb->isKinematic = true;
  rb->AddForce({100, 0, 0}, ForceMode::VelocityChange);
  rb->AddExplosionForce(100, {1, 0, 0}, 5);
  w.Step(kStep);
  // Neither push may move the body or linger until later, so the comparison is exact.
  EXPECT_EQ(rb->transform().position(), Vector3(0));
  rb->MovePosition({0, 0, 2});
  EXPECT_EQ(rb->transform().position(), Vector3(0));  // applied by the step
  w.Step(kStep);
  EXPECT_NEAR(rb->transform().position().z, 2.f, 1e-5f);
  RaycastHit hit;
  // Shows that the collider went along with the transform and that the hit still names the body.
  ASSERT_TRUE(Physics::Raycast({0, 5, 2}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, rb);
}

TEST_F(BodyTest, ConstraintsFreezeAxes) {
  Rigidbody* rb = Ball("C", {0, 0, 0});
  rb->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation;
  w.Step(kStep);
  // The blast sits diagonally behind the ball and pushes equally along +X and +Z. X is frozen, so
  // only Z may change.
  rb->AddExplosionForce(100, {-1, 0, -1}, 5);
  rb->AddTorque({0, 10, 0}, ForceMode::VelocityChange);
  for (int i = 0; i < 5; ++i) w.Step(kStep);
  EXPECT_NEAR(rb->transform().position().x, 0.f, 1e-5f);
  EXPECT_GT(rb->transform().position().z, 0.f);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.f, 1e-5f);
}

TEST_F(BodyTest, GravityAndDrag) {
  Rigidbody* falling = Ball("F", {0, 10, 0}, true);
  Rigidbody* floating = Ball("G", {5, 10, 0}, false);
  Rigidbody* dragged = Ball("D", {10, 10, 0}, true);
  dragged->drag = 5;
  for (int i = 0; i < 50; ++i) w.Step(kStep);  // one second
  EXPECT_NEAR(falling->velocity().y, -9.81f, 0.05f);
  // Moving in steps of 0.02 s differs from the exact formula by about 0.5 * 9.81 * 0.02 = 0.1
  // after one second, which the tolerance of 0.15 allows for.
  EXPECT_NEAR(falling->transform().position().y, 10 - 0.5f * 9.81f, 0.15f);
  EXPECT_EQ(floating->transform().position().y, 10.f);
  EXPECT_GT(dragged->velocity().y, -2.5f);  // terminal speed g / drag is about 2
}

TEST_F(BodyTest, TeleportingAFallingBodyKeepsItFalling) {
  Rigidbody* rb = Ball("F", {0, 10, 0}, true);
  // Ten steps build up a fall of about 1.96 per second, well past the -1 checked at the end.
  for (int i = 0; i < 10; ++i) w.Step(kStep);
  rb->transform().setPosition({0, 50, 0});
  w.Step(kStep);
  // The single step after the move drops the ball by about 0.04, so it is still within 0.1 of its
  // new height.
  EXPECT_NEAR(rb->transform().position().y, 50.f, 0.1f);
  EXPECT_LT(rb->velocity().y, -1.f);
}

// A body switched on after its colliders takes every collider on its object and below, except those
// under a body of their own; they then move with it, and switching it off leaves them standing.
TEST_F(BodyTest, ABodySwitchedOnTakesTheCollidersBelowItButNotThoseUnderAnotherBody) {
  // Stray colliders elsewhere in the world, before and after the rig in the world's list.
  Box(w, "Before", {30, 0, 0}, {1, 1, 1});
  GameObject* root = w.CreateGameObject("Root");
  root->transform().setPosition({0, 10, 0});
  auto part = [&](const char* name, Transform* parent, Vector3 local) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetParent(parent, false);
    go->transform().setLocalPosition(local);
    go->AddComponent<SphereCollider>()->radius = 0.25f;
    return go;
  };
  root->AddComponent<SphereCollider>()->radius = 0.25f;
  GameObject* arm = part("Arm", &root->transform(), {2, 0, 0});
  GameObject* hand = part("Hand", &arm->transform(), {2, 0, 0});
  GameObject* held = part("Held", &root->transform(), {-2, 0, 0});
  GameObject* heldTip = part("HeldTip", &held->transform(), {-2, 0, 0});
  auto* heldBody = held->AddComponent<Rigidbody>();
  heldBody->isKinematic = true;
  Box(w, "After", {-30, 0, 0}, {1, 1, 1});
  auto* body = root->AddComponent<Rigidbody>();
  body->useGravity = false;
  w.Step(kStep);

  struct Want {
    GameObject* go;
    Rigidbody* body;
  };
  const Want wants[] = {{root, body}, {arm, body}, {hand, body}, {held, heldBody}, {heldTip, heldBody}};
  for (const Want& want : wants)
    EXPECT_EQ(want.go->GetComponent<SphereCollider>()->attachedRigidbody(), want.body) << want.go->name;
  EXPECT_EQ(GameObject::Find("Before")->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);

  // The body carries its own colliders 3 m sideways; a ray down finds the hand where it went.
  body->setVelocity({0, 0, 3 / (10 * kStep)});
  for (int i = 0; i < 10; ++i) w.Step(kStep);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(hand->transform().position() + Vector3(0, 5, 0), vec3::down, hit, 10));
  EXPECT_EQ(hit.collider->gameObject().name, "Hand");
  EXPECT_GT(hand->transform().position().z, 2.5f);

  body->setEnabled(false);
  for (const Want& want : wants)
    EXPECT_EQ(want.go->GetComponent<SphereCollider>()->attachedRigidbody(), want.body == body ? nullptr : heldBody)
        << want.go->name << " with the body off";
  body->setEnabled(true);
  for (const Want& want : wants)
    EXPECT_EQ(want.go->GetComponent<SphereCollider>()->attachedRigidbody(), want.body) << want.go->name << " again";
}

}  // namespace
