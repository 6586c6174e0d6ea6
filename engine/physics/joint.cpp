// ConfigurableJoint: a cone-twist constraint between two rigid bodies, made lazily before each step
// once both bodies are in the world and at least one of them is dynamic.
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>

#include <glm/gtx/quaternion.hpp>

#include "engine/physics/physics_internal.h"

namespace engine {

using namespace physics_detail;

ConfigurableJoint::ConfigurableJoint() = default;
// The physics world lists joint states by raw pointer, so the entry must go before state_ is
// freed.
ConfigurableJoint::~ConfigurableJoint() {
  if (state_ && state_->world) state_->world->removeJoint(this);
}

void ConfigurableJoint::OnEnable() { gameObject().world().service<PhysicsWorld>().addJoint(this); }
void ConfigurableJoint::OnDisable() {
  if (state_ && state_->world) state_->world->removeJoint(this);
}
// Harmless after an earlier OnDisable, because removeJoint clears the world pointer that OnDisable
// checks.
void ConfigurableJoint::OnDestroy() { OnDisable(); }

bool ConfigurableJoint::active() const { return state_ && state_->constraint; }

void PhysicsWorld::addJoint(ConfigurableJoint* j) {
  if (!j->state_) {
    j->state_ = std::make_unique<JointState>();
    j->state_->owner = j;
  }
  // A second registration would list the same state twice.
  if (j->state_->world) return;
  j->state_->world = this;
  impl_->joints.push_back(j->state_.get());
}

void PhysicsWorld::removeJoint(ConfigurableJoint* j) {
  JointState* js = j->state_.get();
  if (!js || js->world != this) return;
  // The constraint goes first, while the state is still registered. The state itself survives, so
  // enabling the joint again reuses it.
  impl_->dropJoint(*js);
  std::erase(impl_->joints, js);
  js->world = nullptr;
}

size_t PhysicsWorld::activeJointCount() const {
  size_t n = 0;
  for (const JointState* js : impl_->joints) n += js->constraint ? 1 : 0;
  return n;
}

void PhysicsWorld::refreshBody(Rigidbody* rb) {
  if (BodyState* bs = rb ? rb->state() : nullptr; bs && bs->world == this && bs->body) impl_->syncBody(*bs);
}

void PhysicsWorld::Impl::dropJoint(JointState& js) {
  if (!js.constraint) return;
  // Bullet keeps a raw pointer to the constraint, so it must leave the world before it is freed.
  world.removeConstraint(js.constraint.get());
  js.constraint.reset();
  js.a = js.b = nullptr;
}

// A constraint refers to its bodies directly and must not outlive them. The joint stays listed, so
// syncJoints can build a new constraint later.
void PhysicsWorld::Impl::dropJointsOf(const btRigidBody* body) {
  if (!body) return;
  for (JointState* js : joints)
    if (js->a == body || js->b == body) dropJoint(*js);
}

namespace {
btRigidBody* LiveBody(Rigidbody* r) {
  BodyState* bs = r ? r->state() : nullptr;
  return bs && bs->world && bs->inWorld && bs->body ? bs->body.get() : nullptr;
}
}  // namespace

// Brings each joint's constraint in line with its bodies: drops one that is unwanted or tied to
// other bodies, then builds one where it is needed. An existing constraint is kept as it is, so
// anchor, axis and limits are read only when it is built.
void PhysicsWorld::Impl::syncJoints() {
  for (JointState* js : joints) {
    ConfigurableJoint& j = *js->owner;
    // The object's own body among its parts in this world (no cast over all its components).
    Rigidbody* ra = nullptr;
    for (Component* part : j.gameObject().physicsParts_)
      if (part->moduleKind() == Rigidbody::kModuleKind) {
        ra = static_cast<Rigidbody*>(part);
        break;
      }
    Rigidbody* rb = j.connectedBody.get();
    btRigidBody* a = LiveBody(ra);
    btRigidBody* b = LiveBody(rb);
    // Both bodies are known to exist before ra and rb are dereferenced.
    const bool wanted = a && b && (!ra->isKinematic || !rb->isKinematic);
    if (js->constraint && (!wanted || a != js->a || b != js->b)) dropJoint(*js);
    if (!wanted || js->constraint) continue;
    // The pivot in world space, then in each body's frame; the twist axis is the joint's local axis.
    Transform& t = j.transform();
    const Vector3 pivot = t.TransformPoint(j.anchor);
    Vector3 ax = j.axis;
    // Normalizing a zero-length axis would give NaNs.
    if (glm::length(ax) < 1e-6f) ax = vec3::up;
    // Bullet's cone-twist joint twists about its frame's X axis, so X is turned onto the joint
    // axis; for axis (0, 1, 0) that is 90 degrees about Z.
    const Quaternion frameRot = t.rotation() * glm::rotation(vec3::right, glm::normalize(ax));
    const btTransform world = bt(pivot, frameRot);
    // Both frames describe the same world pivot, so the pose at this moment becomes the joint's
    // rest pose and the limits are measured from it.
    const btTransform fa = a->getWorldTransform().inverse() * world;
    const btTransform fb = b->getWorldTransform().inverse() * world;
    auto c = std::make_unique<btConeTwistConstraint>(*a, *b, fa, fb);
    const float swing = glm::radians(j.swingLimit), twist = glm::radians(j.twistLimit);
    // Equal swing limits make the cone round. The angles are in radians: 40 degrees is about 0.70.
    c->setLimit(swing, swing, twist, 0.9f, 0.3f, 1.0f);
    // Bullet's flag disables collision between the linked bodies, hence the negation.
    this->world.addConstraint(c.get(), !j.enableCollision);
    js->constraint = std::move(c);
    js->a = a;
    js->b = b;
  }
}

void ConfigurableJoint::Describe(TypeInfo<ConfigurableJoint>& t) {
  t.inherit<Component>()
      .field("connectedBody", &ConfigurableJoint::connectedBody)
      .field("anchor", &ConfigurableJoint::anchor)
      .field("axis", &ConfigurableJoint::axis)
      .field("swingLimit", &ConfigurableJoint::swingLimit).range(0, 180)
      .field("twistLimit", &ConfigurableJoint::twistLimit).range(0, 180)
      .field("enableCollision", &ConfigurableJoint::enableCollision);
}

}  // namespace engine

using engine::ConfigurableJoint;
LS_COMPONENT(ConfigurableJoint);
