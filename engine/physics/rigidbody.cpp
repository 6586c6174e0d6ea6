// Rigidbody: mass, forces and velocities over a Bullet rigid body built from its colliders.
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine {

using namespace physics_detail;

namespace {
// Gives the Bullet body only when the state, its world and the body itself all exist, and null
// otherwise. The methods below branch on that: with a body they talk to Bullet, without one they
// fall back to cached fields or do nothing.
btRigidBody* Live(const Rigidbody& r) {
  BodyState* bs = r.state();
  return bs && bs->world && bs->body ? bs->body.get() : nullptr;
}
}  // namespace

Rigidbody::Rigidbody() { moduleKind_ = kModuleKind; }
// Destruction, disabling and OnDestroy share one guard: the body is removed only while the state
// still points to a world.
Rigidbody::~Rigidbody() {
  if (state_ && state_->world) state_->world->removeBody(this);
}

void Rigidbody::OnEnable() { gameObject().world().service<PhysicsWorld>().addBody(this); }
void Rigidbody::OnDisable() {
  if (state_ && state_->world) state_->world->removeBody(this);
}
void Rigidbody::OnDestroy() { OnDisable(); }

// While a body is live the answer comes from Bullet, since a simulation step changes the velocity
// there. The cached field answers otherwise, with whatever was last set or built up by AddForce.
Vector3 Rigidbody::velocity() const {
  if (btRigidBody* b = Live(*this)) return gl(b->getLinearVelocity());
  return velocity_;
}
// The cache is written first, so a velocity set before a body exists is not lost.
void Rigidbody::setVelocity(const Vector3& v) {
  velocity_ = v;
  if (btRigidBody* b = Live(*this)) b->setLinearVelocity(bt(v));
}
Vector3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = Live(*this)) return gl(b->getAngularVelocity());
  return angularVelocity_;
}
void Rigidbody::setAngularVelocity(const Vector3& w) {
  angularVelocity_ = w;
  if (btRigidBody* b = Live(*this)) b->setAngularVelocity(bt(w));
}
// The transform is the truth between steps: bodies write their pose back after each step, and game
// code moving the transform moves the body at the next sync.
Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }

// With no body, the effect is added straight to the cached velocity. For mass 2, f = 10 on one
// axis and a fixed step of 0.02, Force adds 10 / 2 * 0.02 = 0.1, Acceleration 0.2, Impulse 5 and
// VelocityChange 10.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  // Kinematic bodies ignore forces, as in Unity.
  if (isKinematic) return;
  btRigidBody* b = Live(*this);
  // The floor keeps the divisions below finite when mass is zero or negative.
  float m = std::max(mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force:
      // Bullet gathers central forces and integrates them over the step, whereas an impulse
      // changes the velocity at once.
      if (b) b->applyCentralForce(bt(f));
      else velocity_ += f / m * Time::fixedDeltaTime;
      break;
    case ForceMode::Acceleration:
      // Bullet multiplies by the inverse mass, so scaling by the mass first cancels it and leaves
      // f as a plain acceleration.
      if (b) b->applyCentralForce(bt(f * m));
      else velocity_ += f * Time::fixedDeltaTime;
      break;
    case ForceMode::Impulse:
      if (b) b->applyCentralImpulse(bt(f));
      else velocity_ += f / m;
      break;
    case ForceMode::VelocityChange:
      if (b) b->applyCentralImpulse(bt(f * m));
      else velocity_ += f;
      break;
  }
  // Bullet does not integrate a sleeping body, so the push would have no effect until something
  // else woke it.
  if (b) b->activate(true);
}

// Turns the vector from the body's local axes into world axes: with a 90 degree turn about Y, a
// local +Z push becomes a world +X push.
void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  if (isKinematic) return;
  btRigidBody* b = Live(*this);
  // The inertia is known only to the Bullet body, so without one the torque is dropped and not
  // cached.
  if (!b) return;
  btVector3 tq = bt(t);
  // Acceleration and VelocityChange ignore mass, so they go through the inertia tensor.
  btMatrix3x3 inertia = b->getInvInertiaTensorWorld().inverse();
  switch (mode) {
    case ForceMode::Force: b->applyTorque(tq); break;
    // Bullet applies the inverse inertia to a torque. Multiplying by the inertia first cancels
    // that, so t ends up as the angular acceleration itself. Both are in world space, which is why
    // the world tensor is used.
    case ForceMode::Acceleration: b->applyTorque(inertia * tq); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(tq); break;
    case ForceMode::VelocityChange: b->applyTorqueImpulse(inertia * tq); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& position, ForceMode mode) {
  if (isKinematic) return;
  btRigidBody* b = Live(*this);
  if (!b) {
    // With no body there is nothing to spin, so only the linear part of the push is kept.
    AddForce(f, mode);
    return;
  }
  float m = std::max(mass, 1e-4f);
  // Bullet wants the offset from the centre of mass, not a world point. A non-zero offset adds the
  // torque rel x force to the linear push.
  btVector3 rel = bt(position) - b->getCenterOfMassPosition();
  btVector3 v = bt(f);
  switch (mode) {
    case ForceMode::Force: b->applyForce(v, rel); break;
    case ForceMode::Acceleration: b->applyForce(v * m, rel); break;
    case ForceMode::Impulse: b->applyImpulse(v, rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(v * m, rel); break;
  }
  b->activate(true);
}

// Force falls off linearly with the distance to the real blast point: force 100, radius 10 and
// distance 4 give 100 * (1 - 0.4) = 60. Beyond the radius nothing happens, and a radius of zero or
// less means full force at any distance. Lowering the origin by upwardsModifier changes the
// direction only, not the falloff.
void Rigidbody::AddExplosionForce(float force, const Vector3& at, float radius, float upwardsModifier, ForceMode mode) {
  if (isKinematic) return;
  Vector3 centre = position();
  float dist = glm::length(centre - at);
  if (radius > 0 && dist > radius) return;
  float falloff = radius > 0 ? 1.f - dist / radius : 1.f;
  // The push seems to come from below the blast when upwardsModifier > 0: bodies are thrown upwards.
  Vector3 from = at - Vector3(0, upwardsModifier, 0);
  Vector3 d = centre - from;
  float len = glm::length(d);
  // A body sitting exactly on the lowered origin has no direction to be pushed in, and normalising
  // would divide by zero, so it goes straight up.
  Vector3 dir = len > 1e-6f ? d / len : vec3::up;
  AddForce(dir * (force * falloff), mode);
}

// In a world this only records a target and leaves the transform alone; a second call before the
// target is used replaces the first. The test asks for a world but not for a body, so it is looser
// than Live. Outside a world the transform moves at once.
void Rigidbody::MovePosition(const Vector3& p) {
  if (BodyState* bs = state(); bs && bs->world) {
    bs->hasMoveTarget = true;
    bs->movePos = p;
  } else {
    transform().setPosition(p);
  }
}
// Rotation has its own flag, so a turn can be requested without a move and the other way round.
void Rigidbody::MoveRotation(const Quaternion& q) {
  if (BodyState* bs = state(); bs && bs->world) {
    bs->hasMoveRotation = true;
    bs->moveRot = q;
  } else {
    transform().setRotation(q);
  }
}
void Rigidbody::WakeUp() {
  if (btRigidBody* b = Live(*this)) b->activate(true);
}

// Both velocities are exposed through their accessors and not as raw fields, so reads see the live
// body and writes reach it.
void Rigidbody::Describe(TypeInfo<Rigidbody>& t) {
  t.inherit<Component>()
      .field("mass", &Rigidbody::mass).above(0, 1e6)
      .field("drag", &Rigidbody::drag).range(0, 1e6)
      .field("angularDrag", &Rigidbody::angularDrag).range(0, 1e6)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("constraints", &Rigidbody::constraints)
      .property<Vector3>("velocity", [](Rigidbody& r) { return r.velocity(); },
                         [](Rigidbody& r, const Vector3& v) { r.setVelocity(v); })
      .property<Vector3>("angularVelocity", [](Rigidbody& r) { return r.angularVelocity(); },
                         [](Rigidbody& r, const Vector3& v) { r.setAngularVelocity(v); });
}

}  // namespace engine

using namespace engine;
// The comma expression runs the registration during static initialisation and then yields true,
// which gives the constant a value to hold.
static const bool g_constraintNames = (RegisterEnum<RigidbodyConstraints>({
                                           {"None", RigidbodyConstraints::None},
                                           {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                           {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                           {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                           {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                           {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                           {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                           {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                           {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                           {"FreezeAll", RigidbodyConstraints::FreezeAll},
                                       }),
                                       true);
LS_COMPONENT(Rigidbody);
