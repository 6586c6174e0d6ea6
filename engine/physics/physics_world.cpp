// The physics service: keeps Bullet in step with the transforms, runs the fixed step, turns Bullet's
// contact manifolds into trigger and collision callbacks, and answers the scene queries.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace physics_detail;

namespace {

// Rays and sweeps longer than this lose precision in Bullet's fractions; no level is that big.
constexpr float kMaxQueryDistance = 5000.f;
// Resting bodies hover around zero separation; a small slack keeps their contact from flickering.
constexpr float kCollisionSlop = 0.01f;

// What the broadphase filter needs to know of one Bullet object. `mover` is wider than `dynamic`:
// a kinematic body, a lone collider attached to a rigidbody and a controller are movers without
// being dynamic.
struct SideInfo {
  bool valid = false, trigger = false, dynamic = false, mover = false, detect = true;
  int layer = 0;
};

// Reads the cached state, not the component fields, so a layer or trigger edit reaches the filter
// after a sync has copied it and refreshed the proxy. `trigger` stays false for a body because
// attach() keeps triggers out of compounds. An object without an Owner comes back with `valid`
// false and gets no pairs.
SideInfo Describe(const btCollisionObject* o) {
  SideInfo s;
  auto* ow = static_cast<const Owner*>(o->getUserPointer());
  if (!ow) return s;
  s.valid = true;
  if (ow->body) {
    s.dynamic = !ow->body->kinematic;
    s.mover = true;
    s.layer = ow->body->layer;
    // A body without members holds just the placeholder sphere. Reporting it as undetectable keeps
    // that sphere from pairing with anything.
    s.detect = !ow->body->members.empty();
  } else if (ow->collider) {
    s.trigger = ow->collider->trigger;
    s.mover = ow->collider->rb || ow->collider->isController;
    s.layer = ow->collider->layer;
    s.detect = ow->collider->detect;
  }
  return s;
}

// Whether a query may look at this Bullet object at all (per-collider checks follow on the hit).
bool QueryAccepts(const btCollisionObject* o, int mask, bool triggers) {
  auto* ow = static_cast<const Owner*>(o->getUserPointer());
  if (!ow) return false;
  // The mask cannot be applied to a compound here, since its members may lie on different layers
  // from one another and from the body. The hit code tests the layer of the child that was struck.
  if (ow->body) return !ow->body->members.empty();
  ColliderState* cs = ow->collider;
  if (!cs || !cs->detect) return false;
  if (cs->trigger && !triggers) return false;
  return InMask(cs->layer, mask);
}

// UseGlobal defers to Physics::queriesHitTriggers at the time of the query. Any value other than
// Collide and UseGlobal leaves triggers out.
bool HitsTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Inside a frame, a run of queries with nothing changed in between (the stamp unchanged) syncs once,
// and a sync costs what moved. Outside a frame (tests, tools, set-up code) every query also re-reads
// the fields of every moving collider, so edits of any field are seen at once there.
PhysicsWorld* QueryWorld() {
  PhysicsWorld* pw = CurrentPhysics();
  // With autoSyncTransforms off the query runs on the poses and fields of the last sync, until
  // SyncTransforms or a fixed step brings them up to date.
  if (pw && Physics::autoSyncTransforms && (!World::InFrame() || !pw->inSync())) pw->syncTransforms(false);
  return pw;
}

// The change mark goes up before the hook runs, because the hook may edit anything a later query
// depends on. A std::exception is logged and swallowed here, so one failing component does not
// keep the remaining receivers from being called or cut the step short.
void SafeCall(Component& c, const char* hook, const std::function<void(Component&)>& fn) {
  Transform::MarkChanged();
  try {
    fn(c);
  } catch (const std::exception& e) {
    CoreLogError(std::string(hook) + " on \"" + c.name() + "\" failed: " + e.what());
  }
}

float DragToDamping(float drag, float dt) {
  // Unity-style drag scales velocity by 1/(1 + drag*dt) per step; Bullet by (1 - d)^dt.
  if (drag <= 0) return 0;
  // Solves (1 - d)^dt = 1/(1 + drag*dt) for d. With drag 1 and dt 0.02, perStep is 1/1.02 = 0.980,
  // raised to the 50th power it is 0.372, so d is 0.628; Bullet's 0.372^0.02 is 0.980 per step
  // again. dt must be above zero, which configureBody ensures.
  float perStep = 1.f / (1.f + drag * dt);
  return std::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  SideInfo a = Describe(static_cast<btCollisionObject*>(p0->m_clientObject));
  SideInfo b = Describe(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a.valid || !b.valid) return false;
  if (!a.detect || !b.detect) return false;
  if (!LayersCollide(a.layer, b.layer)) return false;
  // One dynamic side is enough, whatever the other is. Without one, a trigger and a mover are both
  // needed: a kinematic body pairs with a static trigger but not with a static wall, and two
  // controllers do not pair with each other.
  if (a.dynamic || b.dynamic) return true;
  return (a.trigger || b.trigger) && (a.mover || b.mover);
}

// Receivers are collected as Refs before the first call, because a hook may destroy components or
// change the lists being walked; a Ref that has gone null by its turn is skipped. A component
// without type info is called whatever the hook, since nothing tells whether it handles it.
void physics_detail::ForEachReceiver(Collider* c, unsigned hook, const std::function<void(Component&)>& fn) {
  if (!c || c->destroyed()) return;
  std::vector<Ref<Component>> list;
  auto gather = [&](GameObject& go) {
    if (go.destroyed() || !go.activeInHierarchy()) return;
    for (auto& comp : go.components())
      if (!comp->destroyed() && (!comp->type() || (comp->type()->hooks & hook))) list.emplace_back(comp.get());
  };
  gather(c->gameObject());
  Rigidbody* rb = c->state() ? c->state()->rb : nullptr;
  // The rigidbody's object is added only when it is a different object from the collider's,
  // otherwise its components would hear the same event twice.
  if (rb && &rb->gameObject() != &c->gameObject()) gather(rb->gameObject());
  for (auto& r : list)
    if (Component* comp = r.get()) SafeCall(*comp, "physics callback", fn);
}

namespace {
// Queries run thousands of times a frame: skip the service map while the world stays the same.
// Cleared by ~PhysicsWorld, so a later world at the same address looks again.
World* g_lastWorld = nullptr;
PhysicsWorld* g_lastPhysics = nullptr;
}  // namespace

PhysicsWorld* CurrentPhysics() {
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  // A failed lookup is not remembered: while g_lastPhysics is null the service map is asked again
  // on each call, so a physics service added to the same world later is still found.
  if (w != g_lastWorld || !g_lastPhysics) {
    g_lastWorld = w;
    g_lastPhysics = w->findService<PhysicsWorld>();
  }
  return g_lastPhysics;
}

// ---- Physics settings ----

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    CoreLogError("Physics.IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(a) + " and " +
                 std::to_string(b));
    return;
  }
  if (ignore) {
    // LayersCollide reads only row `a`, so both rows must be kept in step for the answer not to
    // depend on argument order. Layers 3 and 8 set bit 8 in row 3 and bit 3 in row 8.
    ignoreMatrix[size_t(a)] |= 1u << b;
    ignoreMatrix[size_t(b)] |= 1u << a;
  } else {
    ignoreMatrix[size_t(a)] &= ~(1u << b);
    ignoreMatrix[size_t(b)] &= ~(1u << a);
  }
  // The next syncTransforms compares this number with the one it last applied and, on a
  // difference, has the broadphase filter its pairs anew. Without the bump, existing pairs would
  // keep the old rule.
  ++matrixVersion;
}
// A layer outside 0 to 31 counts as colliding with everything, so this returns false for it.
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !LayersCollide(a, b); }
void Physics::ResetCollisionMatrix() {
  ignoreMatrix.fill(0);
  ++matrixVersion;
}
void Physics::SyncTransforms() {
  // Also marks the state as changed, so the explicit call is not the only sync that counts: later
  // queries in the same frame see a new stamp and compare against it.
  Transform::MarkChanged();
  if (PhysicsWorld* pw = CurrentPhysics()) pw->syncTransforms(true);
}

// ---- world ----

PhysicsWorld::Impl::Impl() {
  // World gravity does not drive the rigid bodies: configureBody opts each one out with
  // BT_DISABLE_WORLD_GRAVITY and gives it its own value, so that useGravity can differ per body.
  world.setGravity(bt(Physics::gravity));
  gravity = Physics::gravity;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static geometry is refreshed by hand when it moves; only active bodies need a per-step update.
  world.setForceUpdateAllAabbs(false);
  // Broadphase pairs are looked for once per step, tree against tree, instead of for every moved
  // object at the moment it moves (thousands of bone colliders move twice a frame; queries walk the
  // trees and need no pairs).
  broadphase.m_deferedcollide = true;
}
PhysicsWorld::Impl::~Impl() = default;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// The collider, body and joint states belong to their components and may outlive the world. Each
// is therefore taken out of Bullet and has its `world` cleared, which makes later remove calls on
// it return at once.
PhysicsWorld::~PhysicsWorld() {
  if (g_lastPhysics == this) {
    g_lastPhysics = nullptr;
    g_lastWorld = nullptr;
  }
  Impl& I = *impl_;
  for (ColliderState* cs : I.colliders) {
    if (!cs) continue;
    if (cs->object && cs->object->getBroadphaseHandle()) I.world.removeCollisionObject(cs->object.get());
    cs->object.reset();
    cs->world = nullptr;
    cs->body = nullptr;
    cs->rb = nullptr;
  }
  // Joints go before the bodies, since a Bullet constraint refers to the two rigid bodies it was
  // made with. The loop runs over a copy, so it does not depend on whether dropJoint edits the
  // list.
  for (JointState* js : std::vector<JointState*>(I.joints)) {
    I.dropJoint(*js);
    js->world = nullptr;
  }
  I.joints.clear();
  for (BodyState* bs : I.bodies) {
    if (bs->body && bs->inWorld) I.world.removeRigidBody(bs->body.get());
    // The rigid body goes first because it points at the motion state and the compound, which are
    // freed after it.
    bs->body.reset();
    bs->motion.reset();
    bs->compound.reset();
    bs->members.clear();
    bs->children.clear();
    bs->inWorld = false;
    bs->world = nullptr;
  }
}

size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size() - impl_->colliderHoles; }

// Closes the gaps in both lists while keeping their order, then renumbers the slots.
// removeCollider finds entries by slot, so a slot must equal its index again before the next
// removal. One counter serves both lists, because an entry of `moving` is nulled only in a removal
// that also leaves a hole in `colliders`.
void PhysicsWorld::Impl::closeColliderHoles() {
  if (colliderHoles == 0) return;
  std::erase(colliders, nullptr);
  std::erase(moving, nullptr);
  for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = int(i);
  for (size_t i = 0; i < moving.size(); ++i) moving[i]->movingSlot = int(i);
  colliderHoles = 0;
}
long long PhysicsWorld::posesChecked() const { return impl_->posesChecked; }

// Tries the most direct source first: a lone collider is its own answer, then the child shape's
// user pointer set by buildShape, then the compound child index. An index out of range or at the
// placeholder gives null. With no index (-1) a body is resolved only if it has exactly one member,
// as otherwise the hit could belong to several.
ColliderState* PhysicsWorld::Impl::resolve(const btCollisionObject* o, const btCollisionShape* shape, int child) {
  auto* ow = static_cast<const Owner*>(o->getUserPointer());
  if (!ow) return nullptr;
  if (ow->collider) return ow->collider;
  if (!ow->body) return nullptr;
  if (shape && shape->getUserPointer()) return static_cast<ColliderState*>(shape->getUserPointer());
  const auto& ch = ow->body->children;
  if (child >= 0) return child < int(ch.size()) ? ch[size_t(child)] : nullptr;
  return ow->body->members.size() == 1 ? ow->body->members[0] : nullptr;
}

void PhysicsWorld::Impl::buildShape(ColliderState& cs) {
  // Uses cs.scale, so callers store the new scale first. Assigning here frees the old shape, which
  // is why the collider has to be detached from Bullet beforehand. A null result leaves the
  // collider registered but absent from Bullet, since attach() returns early.
  cs.shape = cs.owner->makeShape(cs.scale);
  if (!cs.shape) return;
  cs.shape->setUserPointer(&cs);
  switch (cs.shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      cs.kind = ShapeKind::Box;
      // Bullet keeps a box's core shrunk by its collision margin; adding the margin back gives the
      // outer size that the closed-form ray test needs.
      cs.half = gl(static_cast<btBoxShape*>(cs.shape.get())->getHalfExtentsWithMargin());
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      cs.kind = ShapeKind::Sphere;
      cs.radius = float(static_cast<btSphereShape*>(cs.shape.get())->getRadius());
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<btCapsuleShape*>(cs.shape.get());
      cs.kind = ShapeKind::Capsule;
      cs.radius = float(c->getRadius());
      cs.halfSegment = float(c->getHalfHeight());
      cs.axis = c->getUpAxis();
      break;
    }
    // Any other shape type is handled as a mesh: its rays go through Bullet's own test, and
    // attach() keeps it out of compounds.
    default: cs.kind = ShapeKind::Mesh; break;
  }
}

void PhysicsWorld::Impl::placeStandalone(ColliderState& cs) {
  if (!cs.object) return;
  cs.object->setWorldTransform(bt(cs.pos, cs.rot));
  cs.object->setInterpolationWorldTransform(cs.object->getWorldTransform());
  // Bullet is told not to refresh the boxes of inactive objects, so without this call a moved
  // static collider would stay in the broadphase tree at its old place and queries would miss it.
  if (cs.object->getBroadphaseHandle()) world.updateSingleAabb(cs.object.get());
}

void PhysicsWorld::Impl::attach(ColliderState& cs, bool rebuild) {
  if (!cs.shape) return;  // nothing to collide with (a mesh collider without a mesh)
  bool isMesh = cs.kind == ShapeKind::Mesh;
  // Only solid primitive shapes join the body's compound. Triggers need an object of their own
  // because the no-response flag applies to a whole Bullet object. They, meshes and controllers
  // fall through to the lone object below.
  if (cs.rb && cs.rb->state() && cs.rb->state()->body && !cs.trigger && !isMesh && !cs.isController) {
    BodyState& bs = *cs.rb->state();
    cs.body = &bs;
    // A member on the body's own transform keeps a constant offset within the compound, so
    // syncColliderAt need not rebuild the compound when that transform moves.
    cs.sameTransformAsBody = &cs.owner->transform() == &cs.rb->transform();
    bs.members.push_back(&cs);
    if (rebuild) rebuildCompound(bs);
    return;
  }
  cs.object = std::make_unique<btCollisionObject>();
  cs.object->setCollisionShape(cs.shape.get());
  // Bullet stores a raw pointer to this tag, so it lives in the collider's state, next to the
  // object that refers to it.
  cs.tag = Owner{&cs, nullptr};
  cs.object->setUserPointer(&cs.tag);
  bool moving = cs.rb || cs.isController;
  // A lone collider that follows a rigidbody or belongs to a controller is kinematic to Bullet: it
  // is placed from the transforms and pushed by nothing. The rest are static.
  int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  cs.object->setCollisionFlags(flags);
  cs.object->setWorldTransform(bt(cs.pos, cs.rot));
  cs.object->setInterpolationWorldTransform(cs.object->getWorldTransform());
  // The widest group and mask are passed on purpose. Pairing is decided by PairFilter, and queries
  // decide in their own needsCollision overrides.
  world.addCollisionObject(cs.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  ++addedSinceOptimize;
  // Moving lone objects stay awake so their pairs are tested every step; static ones sleep.
  cs.object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

// Takes the collider out of Bullet but keeps its shape, its `rb` and its place in the world's
// lists, so attach() can follow directly. The compound holds raw shape pointers, so it is rebuilt
// here, before a caller replaces the shape.
void PhysicsWorld::Impl::detach(ColliderState& cs) {
  if (cs.object) {
    if (cs.object->getBroadphaseHandle()) world.removeCollisionObject(cs.object.get());
    cs.object.reset();
  }
  if (cs.body) {
    BodyState& bs = *cs.body;
    std::erase(bs.members, &cs);
    cs.body = nullptr;
    // While removeBody runs, `body` has already been moved out and this is skipped; the compound
    // is about to be thrown away.
    if (bs.body) rebuildCompound(bs);
  }
}

void PhysicsWorld::addCollider(Collider* c) {
  Impl& I = *impl_;
  if (!c->state_) {
    c->state_ = std::make_unique<ColliderState>();
    c->state_->owner = c;
    c->state_->self = c;
  }
  ColliderState& cs = *c->state_;
  // Registering twice is harmless: a collider that already has a world is left alone. The state
  // itself is created once and reused when the collider is removed and added again.
  if (cs.world) return;
  cs.world = this;
  I.owner = &c->gameObject().world();
  c->gameObject().physicsParts_.push_back(c);
  c->transform().markPhysicsBelow();
  cs.isController = dynamic_cast<CharacterController*>(c) != nullptr;
  cs.slot = int(I.colliders.size());
  I.colliders.push_back(&cs);
  cs.movingSlot = int(I.moving.size());
  // Even a static collider starts on this list, so edits made right after adding it are noticed by
  // queries outside a frame. The next full sync leaves the static ones out.
  I.moving.push_back(&cs);
  cs.rb = nullptr;
  if (!cs.isController) {
    Rigidbody* rb = c->GetComponentInParent<Rigidbody>();
    // Only a rigidbody already registered in this world is linked. If the body is registered after
    // its colliders, addBody finds them and claims them instead.
    if (rb && rb->state() && rb->state()->world == this) cs.rb = rb;
  }
  // The whole snapshot is taken before the shape is built and attached: buildShape reads the
  // scale, attach() reads the pose and trigger flag, and PairFilter reads the layer and detection
  // flag through the Owner tag.
  ColliderPose(*c, cs.pos, cs.rot, cs.scale);
  c->shapeParams(cs.params);
  cs.trigger = c->isTrigger;
  cs.layer = c->gameObject().layer;
  cs.detect = !cs.isController || static_cast<CharacterController*>(c)->detectCollisions;
  I.buildShape(cs);
  I.attach(cs);
}

void PhysicsWorld::removeCollider(Collider* c, bool notify) {
  ColliderState* cs = c->state_.get();
  if (!cs || cs->world != this) return;
  Impl& I = *impl_;
  I.detach(*cs);
  // The slot is used only if the list still holds this collider there. The entry is nulled, not
  // erased, so the other slots stay valid and loops running by index are not shifted.
  if (cs->slot >= 0 && size_t(cs->slot) < I.colliders.size() && I.colliders[size_t(cs->slot)] == cs) {
    I.colliders[size_t(cs->slot)] = nullptr;
    ++I.colliderHoles;
  }
  if (cs->movingSlot >= 0 && size_t(cs->movingSlot) < I.moving.size() && I.moving[size_t(cs->movingSlot)] == cs)
    I.moving[size_t(cs->movingSlot)] = nullptr;
  cs->slot = cs->movingSlot = -1;
  // Cleared before any exit callback runs, so a hook that removes this collider again returns at
  // the check on top, and running syncs skip it.
  cs->world = nullptr;
  std::erase(c->gameObject().physicsParts_, c);
  if (notify) I.sendExits(cs);
  else I.dropPairs(cs);
  // Cleared last, because the exit callbacks above reach the rigidbody's object through this
  // pointer.
  cs->rb = nullptr;
}

// ---- bodies ----

void PhysicsWorld::Impl::rebuildCompound(BodyState& bs) {
  if (!bs.compound) return;
  while (bs.compound->getNumChildShapes() > 0) bs.compound->removeChildShapeByIndex(bs.compound->getNumChildShapes() - 1);
  bs.children.clear();
  Vector3 bp = bs.owner->transform().position();
  Quaternion bq = bs.owner->transform().rotation();
  // Children are placed relative to the body: subtract its position, then undo its rotation. For a
  // body at (10,0,0) turned 90 degrees about Y, a collider at (11,0,0) has the world offset
  // (1,0,0) and the local place (0,0,1). Scale needs no part in this, as it is built into the
  // shape.
  Quaternion inv = glm::inverse(bq);
  for (ColliderState* cs : bs.members) {
    ColliderPose(*cs->owner, cs->pos, cs->rot, cs->scale);
    bs.compound->addChildShape(bt(inv * (cs->pos - bp), inv * cs->rot), cs->shape.get());
    // This list must match the compound's child indices one for one, including the null for the
    // placeholder, because resolve() and the ray walker turn an index into a collider with it.
    bs.children.push_back(cs);
  }
  if (bs.members.empty()) {
    bs.compound->addChildShape(btTransform::getIdentity(), bs.placeholder.get());
    bs.children.push_back(nullptr);
  }
  bs.compoundDirty = false;
  // New children change the inertia and the bounding radius, so the body is configured again.
  // Cleaning its pairs discards the collision algorithms cached for the former children.
  if (bs.body) {
    configureBody(bs);
    if (bs.body->getBroadphaseHandle())
      world.getPairCache()->cleanProxyFromPairs(bs.body->getBroadphaseHandle(), &dispatcher);
  }
}

// Copies the component's fields into the snapshot that syncBody compares against, then applies
// them to Bullet. The body is taken out of the world and added again, because Bullet sorts bodies
// into its lists by mass and flags at the time they are added. Needs `compound` and `body` to
// exist.
void PhysicsWorld::Impl::configureBody(BodyState& bs) {
  Rigidbody& r = *bs.owner;
  bs.mass = r.mass;
  bs.kinematic = r.isKinematic;
  bs.gravity = r.useGravity;
  bs.drag = r.drag;
  bs.angularDrag = r.angularDrag;
  bs.constraints = r.constraints;
  bs.gravityVector = Physics::gravity;
  bs.layer = r.gameObject().layer;
  // Bullet reads zero mass as immovable, which is what a kinematic body needs. The floor of 1e-4
  // keeps a dynamic body with mass 0 or less from turning immovable too.
  float m = bs.kinematic ? 0.f : std::max(r.mass, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (!bs.kinematic) bs.compound->calculateLocalInertia(m, inertia);
  if (bs.inWorld) {
    world.removeRigidBody(bs.body.get());
    bs.inWorld = false;
  }
  bs.body->setMassProps(m, inertia);
  bs.body->updateInertiaTensor();
  // Must follow setMassProps, which marks a body of zero mass as static; that flag is cleared here
  // so a kinematic body is not both. Clearing before setting also lets a body switch back from
  // kinematic or gain its first member.
  int flags = bs.body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (bs.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (bs.members.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  bs.body->setCollisionFlags(flags);
  // Bullet reads a kinematic body's pose from its motion state during the step, so it gets one
  // holding the current pose. A dynamic body needs none, as writeBack reads its transform
  // directly.
  if (bs.kinematic) {
    if (!bs.motion) bs.motion = std::make_unique<btDefaultMotionState>(bs.body->getWorldTransform());
    bs.motion->setWorldTransform(bs.body->getWorldTransform());
    bs.body->setMotionState(bs.motion.get());
  } else {
    bs.body->setMotionState(nullptr);
  }
  // Set before addRigidBody, which would otherwise hand the body the world's gravity.
  bs.body->setFlags(bs.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  world.addRigidBody(bs.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  bs.inWorld = true;
  bs.body->forceActivationState(DISABLE_DEACTIVATION);
  // Bullet turns this acceleration into a force using the body's mass, so the call has to come
  // after setMassProps.
  bs.body->setGravity(bs.gravity && !bs.kinematic ? bt(Physics::gravity) : btVector3(0, 0, 0));
  float dt = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f;
  bs.body->setDamping(DragToDamping(bs.drag, dt), DragToDamping(bs.angularDrag, dt));
  // Each bit freezes one axis: 2, 4 and 8 stop movement along X, Y and Z, and 16, 32 and 64 stop
  // rotation about them. A value of 80 (16 + 64) gives the angular factor (0,1,0), a body that
  // turns about Y only.
  int c = int(bs.constraints);
  bs.body->setLinearFactor(btVector3(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1));
  bs.body->setAngularFactor(btVector3(c & 16 ? 0 : 1, c & 32 ? 0 : 1, c & 64 ? 0 : 1));
  // Small fast bodies (grenades, shells) would tunnel through thin walls without this.
  btVector3 centre;
  btScalar radius;
  bs.compound->getBoundingSphere(centre, radius);
  // A body with bounding radius 1 is swept once a step moves it more than 0.5, using a sphere of
  // radius 0.4. The swept sphere is smaller than the body so that it does not catch on surfaces
  // the body merely slides along.
  bs.body->setCcdMotionThreshold(radius * 0.5f);
  bs.body->setCcdSweptSphereRadius(radius * 0.4f);
}

// Builds the body around the placeholder first, so that it is a valid Bullet object before it has
// colliders, then claims the colliders below it and rebuilds the compound once at the end.
void PhysicsWorld::addBody(Rigidbody* rb) {
  Impl& I = *impl_;
  if (!rb->state_) {
    rb->state_ = std::make_unique<BodyState>();
    rb->state_->owner = rb;
  }
  BodyState& bs = *rb->state_;
  if (bs.world) return;
  bs.world = this;
  I.owner = &rb->gameObject().world();
  rb->gameObject().physicsParts_.push_back(rb);
  rb->transform().markPhysicsBelow();
  I.bodies.push_back(&bs);
  bs.pos = rb->transform().position();
  bs.rot = rb->transform().rotation();
  bs.compound = std::make_unique<btCompoundShape>(true, 0);
  bs.placeholder = std::make_unique<btSphereShape>(0.05f);
  bs.compound->addChildShape(btTransform::getIdentity(), bs.placeholder.get());
  bs.children = {nullptr};
  // The mass of 1 is provisional; configureBody sets the real mass and inertia before the body
  // enters the world.
  btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, bs.compound.get());
  ci.m_startWorldTransform = bt(bs.pos, bs.rot);
  bs.body = std::make_unique<btRigidBody>(ci);
  bs.tag = Owner{nullptr, &bs};
  bs.body->setUserPointer(&bs.tag);
  I.configureBody(bs);
  // Restores the velocity kept on the component, which removeBody saves there, so taking a body
  // out and adding it again does not stop it.
  bs.body->setLinearVelocity(bt(rb->velocity_));
  bs.body->setAngularVelocity(bt(rb->angularVelocity_));
  // Colliders already in the world on this object or below now move with the body. Only the parts
  // of the subtree that hold physics are walked, and the colliders found are taken in the world's
  // list order (the compound's child order), as a scan of the whole list would take them.
  std::vector<ColliderState*> found;
  std::vector<Transform*> stack{&rb->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (Component* comp : t->gameObject().physicsParts_) {
      if (comp->moduleKind() != Collider::kModuleKind) continue;
      ColliderState* cs = static_cast<Collider*>(comp)->state();
      // Controllers do not follow a rigidbody, and a collider already linked to another one stays
      // with it.
      if (cs && cs->world == this && !cs->isController && !cs->rb) found.push_back(cs);
    }
    for (Transform* k : t->physicsKids_) stack.push_back(k);
  }
  std::sort(found.begin(), found.end(), [](const ColliderState* a, const ColliderState* b) { return a->slot < b->slot; });
  for (ColliderState* cs : found) {
    // The nearest rigidbody above the collider decides. If another one sits between the two, the
    // collider is left for that one.
    if (cs->owner->GetComponentInParent<Rigidbody>() != rb) continue;
    I.detach(*cs);
    cs->rb = rb;
    // Solid primitives move from a lone static object into the compound. Triggers and meshes come
    // back as lone objects, now kinematic because `rb` is set. The rebuild is put off, so N
    // colliders cost one rebuild instead of N.
    I.attach(*cs, false);
  }
  I.rebuildCompound(bs);
}

void PhysicsWorld::removeBody(Rigidbody* rb) {
  BodyState* bs = rb->state_.get();
  if (!bs || bs->world != this) return;
  Impl& I = *impl_;
  // Joints go first, while the rigid body they refer to still exists.
  I.dropJointsOf(bs->body.get());
  // Saved to the component so that addBody can hand the velocity back to a new Bullet body.
  rb->velocity_ = gl(bs->body->getLinearVelocity());
  rb->angularVelocity_ = gl(bs->body->getAngularVelocity());
  if (bs->inWorld) I.world.removeRigidBody(bs->body.get());
  bs->inWorld = false;
  // Taken out first, so the colliders leaving below do not rebuild (and re-add) the body.
  std::unique_ptr<btRigidBody> body = std::move(bs->body);
  // Its colliders stay in the world as static ones (the contacts they have carry on).
  for (ColliderState* cs : std::vector<ColliderState*>(I.colliders)) {
    if (!cs || !cs->world || cs->rb != rb) continue;
    I.detach(*cs);
    // With `rb` cleared between the two calls, attach() takes the lone path and makes the collider
    // static.
    cs->rb = nullptr;
    I.attach(*cs);
  }
  bs->members.clear();
  bs->children.clear();
  bs->body.reset();
  bs->motion.reset();
  bs->compound.reset();
  bs->placeholder.reset();
  std::erase(I.bodies, bs);
  bs->world = nullptr;
  std::erase(rb->gameObject().physicsParts_, rb);
}

// ---- keeping Bullet in step with the transforms ----

void PhysicsWorld::Impl::syncCollider(ColliderState& cs, bool& compoundDirty, bool pose) {
  // Without `pose` the last pushed pose is compared with itself, so syncColliderAt finds no
  // movement and checks just the fields.
  Vector3 p = cs.pos, s = cs.scale;
  Quaternion q = cs.rot;
  if (pose) {
    ColliderPose(*cs.owner, p, q, s);
    ++posesChecked;
  }
  syncColliderAt(cs, compoundDirty, p, q, s);
}

// Compares the component with the snapshot and does the least work that brings Bullet in line: a
// new shape for a changed size, scale or trigger flag, a proxy refresh for a changed layer or
// detection flag, a new placement for a changed pose. Also sets `compoundDirty` when the caller
// has to schedule a compound rebuild.
void PhysicsWorld::Impl::syncColliderAt(ColliderState& cs, bool& compoundDirty, const Vector3& p, const Quaternion& q,
                                        const Vector3& s) {
  Collider& c = *cs.owner;
  bool trig = c.isTrigger;
  bool detect = !cs.isController || static_cast<CharacterController&>(c).detectCollisions;
  int layer = c.gameObject().layer;
  bool filterChanged = layer != cs.layer || detect != cs.detect;
  cs.layer = layer;
  cs.detect = detect;
  static thread_local std::vector<float> params;
  c.shapeParams(params);
  // Compared exactly, as any difference means an edit. The detach must come before buildShape
  // frees the old shape, which the Bullet object or the compound still points at.
  if (trig != cs.trigger || params != cs.params || s != cs.scale) {
    detach(cs);
    // A trigger turning solid (or back) is a different kind of contact: end the old ones.
    if (trig != cs.trigger) sendExits(&cs);
    cs.trigger = trig;
    cs.params = params;
    cs.scale = s;
    cs.pos = p;
    cs.rot = q;
    buildShape(cs);
    attach(cs);
    // Nothing is left to do: attach() has used the new pose, and adding the object has run the
    // filter with the new layer and detection flag.
    return;
  }
  // A refresh makes Bullet ask PairFilter again for this object. A compound member has no object
  // of its own; its layer and detection flag are checked per contact in processContacts and per
  // hit in queries.
  if (filterChanged && cs.object && cs.object->getBroadphaseHandle()) world.refreshBroadphaseProxy(cs.object.get());
  if (p != cs.pos || q != cs.rot) {
    cs.pos = p;
    cs.rot = q;
    if (cs.object) placeStandalone(cs);
    else if (cs.body && !cs.sameTransformAsBody) compoundDirty = true;
  }
}

void PhysicsWorld::Impl::syncBody(BodyState& bs, bool pose) {
  Rigidbody& r = *bs.owner;
  if (r.mass != bs.mass || r.isKinematic != bs.kinematic || r.useGravity != bs.gravity || r.drag != bs.drag ||
      r.angularDrag != bs.angularDrag || r.constraints != bs.constraints || bs.gravityVector != Physics::gravity) {
    // configureBody may change the mass and kinematic state, so the velocity is carried across by
    // hand. A body that is now kinematic does not get it back, since its motion comes from its
    // transform.
    btVector3 v = bs.body->getLinearVelocity(), w = bs.body->getAngularVelocity();
    configureBody(bs);
    if (!bs.kinematic) {
      bs.body->setLinearVelocity(v);
      bs.body->setAngularVelocity(w);
    }
  }
  if (r.gameObject().layer != bs.layer) {
    bs.layer = r.gameObject().layer;
    if (bs.body->getBroadphaseHandle()) world.refreshBroadphaseProxy(bs.body.get());
  }
  if (!pose) return;
  Transform& t = r.transform();
  Vector3 p = t.position();
  Quaternion q = t.rotation();
  // writeBack stores the pose it leaves on the transform, so a difference here means somebody else
  // moved it since.
  if (p != bs.pos || q != bs.rot) {
    // Moved by game code: the body follows (a kinematic body gets the velocity of that move).
    btTransform tr = bt(p, q);
    bs.body->setWorldTransform(tr);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation pose and
    // the new pose, so only the motion state is updated. A dynamic body gets both poses, which
    // makes the move a teleport that adds no velocity.
    if (bs.kinematic && bs.motion) bs.motion->setWorldTransform(tr);
    else bs.body->setInterpolationWorldTransform(tr);
    if (bs.body->getBroadphaseHandle()) world.updateSingleAabb(bs.body.get());
    bs.pos = p;
    bs.rot = q;
  }
}

namespace {
// A transform's world pose from its parent's, with the same operations in the same order as
// Transform's own accessors (so the numbers are identical to theirs).
WorldPose ChildPose(const WorldPose* parent, const Transform& t) {
  WorldPose w;
  const glm::mat4 m = t.localMatrix();
  if (parent) {
    w.m = parent->m * m;
    w.rot = parent->rot * t.localRotation();
    // Scales multiply component by component, with no regard to rotation: a parent of (2,1,1) and
    // a child of (3,1,1) give (6,1,1).
    w.scale = parent->scale * t.localScale();
  } else {
    w.m = m;
    w.rot = t.localRotation();
    w.scale = t.localScale();
  }
  return w;
}
}  // namespace

// Works in two passes: walk the moved subtrees and note the new world poses, then push them into
// Bullet. The passes are kept apart because pushing can run exit callbacks, and these may change
// the hierarchy and component lists the walk relies on.
void PhysicsWorld::Impl::syncMoved() {
  if (!owner || owner->movedCount() == 0) return;
  owner->takeMoved(movedScratch);
  // Each subtree is walked once per sync: a transform already visited (a moved parent came first,
  // or it was listed itself) is skipped with everything below it. World poses are carried down the
  // walk, so a collider deep in a rig costs one step from its parent, not a walk up to the root.
  ++visitId;
  movedColliders.clear();
  movedBodies.clear();
  std::vector<WalkItem>& stack = walkStack;
  std::vector<WorldPose>& poses = walkPoses;
  for (Transform* top : movedScratch) {
    // A transform with no physics on or below it is dropped without a walk, so moving purely
    // visual objects costs next to nothing here.
    if (top->visit_ == visitId || !top->physicsBelow_) continue;
    stack.clear();
    poses.clear();
    int topParent = -1;
    if (const Transform* p = top->parent()) {
      // Only the top of a walk asks its parent for a world pose through the accessors; everything
      // below builds on this entry.
      poses.push_back(WorldPoseOf(*p));
      topParent = 0;
    }
    stack.push_back({top, topParent});
    while (!stack.empty()) {
      WalkItem it = stack.back();
      stack.pop_back();
      Transform* t = it.t;
      if (t->visit_ == visitId) continue;
      t->visit_ = visitId;
      GameObject& go = t->gameObject();
      // Children refer to their parent's pose by index, because the vector may reallocate as it
      // grows and would leave pointers dangling.
      int self = int(poses.size());
      poses.push_back(ChildPose(it.parentPose >= 0 ? &poses[size_t(it.parentPose)] : nullptr, *t));
      if (!go.physicsParts_.empty()) {
        const WorldPose& wp = poses[size_t(self)];
        for (Component* comp : go.physicsParts_) {
          if (comp->moduleKind() == Collider::kModuleKind) {
            auto* c = static_cast<Collider*>(comp);
            ColliderState* cs = c->state();
            // Skips a collider that is not registered, or is registered with another physics
            // world.
            if (!cs || !cs->world || &cs->world->impl() != this) continue;
            MovedCollider mc{cs, {}, {}, {}};
            ColliderPoseFrom(*c, cs->isController, it.parentPose < 0 ? nullptr : &wp, mc.pos, mc.rot, mc.scale);
            movedColliders.push_back(mc);
          } else if (comp->moduleKind() == Rigidbody::kModuleKind) {
            BodyState* bs = static_cast<Rigidbody*>(comp)->state();
            if (bs && bs->world && &bs->world->impl() == this) movedBodies.push_back(bs);
          }
        }
      }
      for (Transform* k : t->physicsKids_) stack.push_back({k, self});
    }
  }
  posesChecked += (long long)movedColliders.size();
  // Bodies first (their colliders' compound places are relative to them), as in a full sync.
  for (size_t i = 0; i < movedBodies.size(); ++i)
    if (movedBodies[i]->world) syncBody(*movedBodies[i]);
  for (size_t i = 0; i < movedColliders.size(); ++i) {
    const MovedCollider& mc = movedColliders[i];
    if (!mc.cs->world) continue;  // a callback of this sync took it out
    bool dirty = false;
    syncColliderAt(*mc.cs, dirty, mc.pos, mc.rot, mc.scale);
    if (dirty && mc.cs->body) mc.cs->body->compoundDirty = true;
  }
}

// The order matters: layer rules and gravity, then moved poses, then edited fields, and compound
// rebuilds last, when their members are up to date. With `all` (before a step, or on request)
// every registered collider is checked; without it, the cost depends on what moved and on whether
// a frame is running.
void PhysicsWorld::syncTransforms(bool all) {
  Impl& I = *impl_;
  // Taken first: a callback run by this sync that moves something makes the next query sync again.
  syncedStamp_ = Transform::changeStamp;
  if (I.matrixVersion != Physics::matrixVersion) {
    I.matrixVersion = Physics::matrixVersion;
    auto& objs = I.world.getCollisionObjectArray();
    // Each refresh has the broadphase filter that object's pairs again under the new matrix. The
    // stored version starts at -1, so the first sync may do this once as well.
    for (int i = 0; i < objs.size(); ++i) I.world.refreshBroadphaseProxy(objs[i]);
  }
  // This updates the world's own value. Bodies notice the change themselves in syncBody, through
  // their `gravityVector`.
  if (I.gravity != Physics::gravity) {
    I.gravity = Physics::gravity;
    I.world.setGravity(bt(Physics::gravity));
  }
  // Poses: only what moved since the last sync (every pose change puts its transform on the world's
  // moved list), so a run of queries costs what moved, not the scene.
  I.syncMoved();
  // Fields (shape sizes, triggers, layers, body settings): every collider and body before a step;
  // outside a frame, queries check the moving ones too, so edits there are seen at once.
  // Indexed loops: a sync may end contacts, and their callbacks may remove colliders.
  if (all || !World::InFrame()) {
    for (BodyState* bs : std::vector<BodyState*>(I.bodies))
      if (bs->world) I.syncBody(*bs, false);
  }
  if (all) {
    I.closeColliderHoles();
    // No null check is needed, as the holes of both lists have just been closed. The list is
    // rebuilt from nothing below, so an object's changed isStatic flag takes effect at this point.
    for (ColliderState* cs : I.moving) cs->movingSlot = -1;
    I.moving.clear();
    for (size_t i = 0; i < I.colliders.size(); ++i) {
      if (!I.colliders[i]) continue;  // taken out by a callback of this sync
      ColliderState& cs = *I.colliders[i];
      bool dirty = false;
      // The pose is left out because syncMoved has already handled what moved; this pass looks for
      // edited fields.
      I.syncCollider(cs, dirty, false);
      if (dirty && cs.body) cs.body->compoundDirty = true;
      if (cs.world && cs.movingSlot < 0 && !cs.owner->gameObject().isStatic) {  // (one added meanwhile is in)
        cs.movingSlot = int(I.moving.size());
        I.moving.push_back(&cs);
      }
    }
  } else if (!World::InFrame()) {
    for (size_t i = 0; i < I.moving.size(); ++i) {
      if (!I.moving[i]) continue;
      ColliderState& cs = *I.moving[i];
      bool dirty = false;
      I.syncCollider(cs, dirty, false);
      if (dirty && cs.body) cs.body->compoundDirty = true;
    }
  }
  // One rebuild per body, however many of its members asked for it.
  for (BodyState* bs : I.bodies)
    if (bs->compoundDirty) I.rebuildCompound(*bs);
  if (all && I.addedSinceOptimize > 32) {
    // Trees grown one insertion at a time are deep and lopsided; rebuild them once things settle.
    I.broadphase.optimize();
    I.addedSinceOptimize = 0;
  }
}

// Carries the result of the step back to the transforms: the simulated pose for dynamic bodies,
// the requested move for kinematic ones. A kinematic body without a request keeps its transform
// untouched.
void PhysicsWorld::Impl::writeBack() {
  for (BodyState* bs : bodies) {
    if (!bs->inWorld) continue;
    Transform& t = bs->owner->transform();
    if (!bs->kinematic) {
      // A body at rest leaves its transform alone (and off the moved list).
      const btTransform& tr = bs->body->getWorldTransform();
      Vector3 p = gl(tr.getOrigin());
      Quaternion q = glm::normalize(gl(tr.getRotation()));
      // The comparison is exact, so even a slight drift is written. Move targets are cleared on
      // this path too, or they would be applied again at the next step.
      if (p == bs->pos && q == bs->rot) {
        bs->hasMoveTarget = bs->hasMoveRotation = false;
        continue;
      }
      t.setPosition(p);
      t.setRotation(q);
    } else if (bs->hasMoveTarget || bs->hasMoveRotation) {
      if (bs->hasMoveTarget) t.setPosition(bs->movePos);
      if (bs->hasMoveRotation) t.setRotation(bs->moveRot);
    }
    bs->hasMoveTarget = bs->hasMoveRotation = false;
    // Read back from the transform instead of reusing the written values: syncBody compares
    // against what the transform reports, and a rounding difference would look like a move by game
    // code.
    bs->pos = t.position();
    bs->rot = t.rotation();
  }
}

// ---- the step ----

void PhysicsWorld::fixedStep(float dt) {
  Impl& I = *impl_;
  syncTransforms(true);
  for (BodyState* bs : I.bodies) {
    if (!bs->inWorld || !(bs->hasMoveTarget || bs->hasMoveRotation)) continue;
    // Starts from the current pose and replaces only the part that was asked for, so a position
    // target keeps the rotation and the other way round. This happens before the step, so Bullet
    // resolves contacts at the target.
    btTransform tr = bs->body->getWorldTransform();
    if (bs->hasMoveTarget) tr.setOrigin(bt(bs->movePos));
    if (bs->hasMoveRotation) tr.setRotation(bt(bs->moveRot));
    bs->body->setWorldTransform(tr);
    if (bs->kinematic && bs->motion) bs->motion->setWorldTransform(tr);
    else bs->body->setInterpolationWorldTransform(tr);
    I.world.updateSingleAabb(bs->body.get());
  }
  I.syncJoints();
  // One Bullet step of exactly dt: the engine already slices time into fixed steps.
  I.world.stepSimulation(dt, 0);
  ++steps_;
  // Transforms are written before contacts are reported, so a callback reads positions from after
  // this step.
  I.writeBack();
  I.processContacts();
}

// ---- contacts ----

namespace {
// Gathers the contact points of one collider pair over all of Bullet's manifolds for this step. A
// trigger pair keeps no points and no impulse.
struct LiveContact {
  bool trigger = false;
  std::vector<ContactPoint> points;  // normals towards key.a
  Vector3 impulse{0, 0, 0};
};
enum class Phase { Enter, Stay, Exit };
// One callback to deliver. The colliders are held as Refs, since an earlier callback may destroy
// them; the raw pointers in `key` serve just to look the pair up again.
struct ContactEvent {
  Phase phase;
  bool trigger;
  PairKey key;
  Ref<Collider> a, b;
  std::vector<ContactPoint> points;
  Vector3 impulse{0, 0, 0};
};

Vector3 PointVelocity(Collider* c, const Vector3& at) {
  Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
  if (!rb || !rb->state() || !rb->state()->body) return Vector3(0);
  // Adds the part due to spin to the linear velocity. A body turning at 2 rad/s about Y has
  // (0,0,-2) from spin at a point one unit along X from its centre of mass. A collider without a
  // live body counts as standing still.
  return gl(rb->state()->body->getVelocityInLocalPoint(bt(at) - rb->state()->body->getCenterOfMassPosition()));
}

// The Collision seen from `self`, about `other`; `points` have normals pointing towards `self`.
Collision MakeCollision(Collider* self, Collider* other, const std::vector<ContactPoint>& points, bool flip,
                        const Vector3& impulse) {
  Collision c;
  c.collider = other;
  c.rigidbody = other->attachedRigidbody();
  // For a collider that is part of a rigidbody, the transform and game object reported are the
  // rigidbody's; `collider` still names the exact part touched.
  c.transform = c.rigidbody ? &c.rigidbody->transform() : &other->transform();
  c.gameObject = &c.transform->gameObject();
  c.impulse = flip ? -impulse : impulse;
  // Exit events carry no points, so the velocity is then measured at the collider's own position.
  Vector3 at = points.empty() ? self->transform().position() : points[0].point;
  c.relativeVelocity = PointVelocity(other, at) - PointVelocity(self, at);
  for (ContactPoint p : points) {
    if (flip) p.normal = -p.normal;
    p.thisCollider = self;
    p.otherCollider = other;
    c.contacts.push_back(p);
  }
  return c;
}

// Calls the trigger or collision hooks for `a` about `b`, then for `b` about `a`. The stored
// normals and impulse point towards `a`, so the second call flips them. Destroyed colliders are
// checked for again on the way, because the first side's hooks may destroy either one.
void Deliver(Phase phase, bool trigger, Collider* a, Collider* b, const std::vector<ContactPoint>& pts,
             const Vector3& impulse, bool toA, bool toB) {
  if (trigger) {
    auto call = [phase](Collider* self, Collider* other) {
      ForEachReceiver(self, TypeInfoBase::kHookTrigger, [&](Component& c) {
        if (!other || other->destroyed()) return;
        if (phase == Phase::Enter) c.OnTriggerEnter(*other);
        else if (phase == Phase::Stay) c.OnTriggerStay(*other);
        else c.OnTriggerExit(*other);
      });
    };
    if (toA) call(a, b);
    if (toB) call(b, a);
    return;
  }
  auto call = [&](Collider* self, Collider* other, bool flip) {
    if (!self || !other || self->destroyed() || other->destroyed()) return;
    Collision col = MakeCollision(self, other, pts, flip, impulse);
    ForEachReceiver(self, TypeInfoBase::kHookCollision, [&](Component& c) {
      if (phase == Phase::Enter) c.OnCollisionEnter(col);
      else if (phase == Phase::Stay) c.OnCollisionStay(col);
      else c.OnCollisionExit(col);
    });
  };
  if (toA) call(a, b, false);
  if (toB) call(b, a, true);
}
}  // namespace

// Compares the contacts of this step with the pairs remembered from earlier ones: new pairs enter,
// known ones stay, missing ones exit. `pairs` is brought fully up to date before the first
// callback, so callbacks that remove colliders work on the new state.
void PhysicsWorld::Impl::processContacts() {
  std::unordered_map<PairKey, LiveContact, PairKeyHash> live;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // For a compound the index names the child that touched. For a lone collider resolve()
      // ignores it.
      ColliderState* A = resolve(o0, nullptr, pt.m_index0);
      ColliderState* B = resolve(o1, nullptr, pt.m_index1);
      if (!A || !B || A == B || !A->world || !B->world) continue;
      bool trig = A->trigger || B->trigger;
      // Bullet keeps points that are close but not touching. At a distance of 0.005 a solid pair
      // still counts as touching, within the 0.01 slack, while a trigger pair does not.
      if (pt.getDistance() > (trig ? 0.f : kCollisionSlop)) continue;
      // The broadphase judged a compound by its body's layer. Here each member is judged by its
      // own.
      if (!LayersCollide(A->layer, B->layer) || !A->detect || !B->detect) continue;
      if (trig && !(A->rb || A->isController || B->rb || B->isController)) continue;
      if (A->rb && A->rb == B->rb) continue;  // parts of one body
      bool swapped = B < A;
      // Ordering by address gives a pair one key, whichever side Bullet lists first; otherwise the
      // same contact could exit and enter again when the order changes.
      PairKey key = swapped ? PairKey{B, A} : PairKey{A, B};
      LiveContact& lc = live[key];
      lc.trigger = trig;
      if (!trig) {
        // Bullet's normal points from body1 towards body0.
        Vector3 nrm = gl(pt.m_normalWorldOnB);
        // The normal points towards A. When the pair is swapped, key.a is B, so it is reversed to
        // keep points and impulse facing key.a.
        if (swapped) nrm = -nrm;
        ContactPoint cp;
        cp.point = gl(pt.getPositionWorldOnB());
        cp.normal = nrm;
        cp.separation = float(pt.getDistance());
        lc.points.push_back(cp);
        lc.impulse += nrm * float(pt.getAppliedImpulse());
      }
    }
  }

  std::vector<ContactEvent> events;
  events.reserve(live.size() + 4);
  for (auto& [key, lc] : live) {
    auto it = pairs.find(key);
    Phase ph = Phase::Stay;
    if (it == pairs.end()) {
      pairs.emplace(key, PairEntry{key.a->self, key.b->self, lc.trigger});
      ph = Phase::Enter;
    }
    events.push_back(ContactEvent{ph, lc.trigger, key, key.a->self, key.b->self, std::move(lc.points), lc.impulse});
  }
  for (auto it = pairs.begin(); it != pairs.end();) {
    // Takes care of pairs that came apart in this step. The entry holds Refs to both colliders, so
    // the exit can be delivered after the contact data is gone.
    if (!live.count(it->first)) {
      events.push_back(ContactEvent{Phase::Exit, it->second.trigger, it->first, it->second.a, it->second.b, {}, {}});
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  // Enter before stay before exit, each in a stable order, so runs repeat exactly.
  std::stable_sort(events.begin(), events.end(), [](const ContactEvent& x, const ContactEvent& y) {
    // Both maps are hashed by address, so their iteration order varies between runs. Sorting by
    // phase and then by the two instance ids removes that dependence.
    if (x.phase != y.phase) return int(x.phase) < int(y.phase);
    Collider* xa = x.a.get();
    Collider* ya = y.a.get();
    uint64_t xi = xa ? xa->GetInstanceID() : 0, yi = ya ? ya->GetInstanceID() : 0;
    if (xi != yi) return xi < yi;
    Collider* xb = x.b.get();
    Collider* yb = y.b.get();
    return (xb ? xb->GetInstanceID() : 0) < (yb ? yb->GetInstanceID() : 0);
  });

  dispatching = true;
  for (ContactEvent& ev : events) {
    Collider* a = ev.a.get();
    Collider* b = ev.b.get();
    // No event is sent, not even an exit, once either collider has been destroyed.
    if (!a || !b) continue;
    // A callback earlier in this list may have ended the contact (disabled or destroyed a side).
    if (ev.phase != Phase::Exit && !pairs.count(ev.key)) continue;
    Deliver(ev.phase, ev.trigger, a, b, ev.points, ev.impulse, true, true);
  }
  dispatching = false;
}

// Forgets the collider's pairs without telling anyone, for removals that should not notify.
void PhysicsWorld::Impl::dropPairs(ColliderState* cs) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.a == cs || it->first.b == cs) it = pairs.erase(it);
    else ++it;
  }
}

void PhysicsWorld::Impl::sendExits(ColliderState* cs) {
  // The ended pairs are moved out before any callback runs. Callbacks may then change `pairs`
  // freely, and a nested call for the same collider finds nothing left to report twice.
  std::vector<std::pair<PairKey, PairEntry>> ended;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.a == cs || it->first.b == cs) {
      ended.emplace_back(it->first, it->second);
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, e] : ended) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) continue;
    Collider* self = cs->owner;
    // The collider going away hears of it only when it was switched off on a live object.
    bool selfHears = !self->enabled() && self->gameObject().activeInHierarchy();
    bool selfIsA = a == self;
    // The other side hears of the exit in any case; `selfHears` only governs the collider that is
    // leaving, whichever of the two slots it holds.
    Deliver(Phase::Exit, e.trigger, a, b, {}, {}, selfIsA ? selfHears : true, selfIsA ? true : selfHears);
  }
}

// ---- queries ----

namespace {

// Receives Bullet's triangle hits for the mesh case of RayWalker. Returning the closest fraction
// unchanged is how a hit is ignored. In `all` mode that fraction is not lowered, so Bullet goes on
// reporting hits farther along the ray.
struct RayCallback : btCollisionWorld::RayResultCallback {
  Vector3 from, dir;
  float length;
  int mask;
  bool triggers, all;
  RaycastHit best;
  std::vector<RaycastHit> hits;

  bool needsCollision(btBroadphaseProxy* p) const override {
    return QueryAccepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* cs = PhysicsWorld::Impl::resolve(r.m_collisionObject, nullptr, child);
    if (!cs || !cs->detect || !InMask(cs->layer, mask) || (cs->trigger && !triggers)) return m_closestHitFraction;
    if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    // A ray starting inside a collider does not hit it.
    if (cs->containsPoint(from)) return m_closestHitFraction;
    RaycastHit h;
    btVector3 nrm = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = glm::normalize(gl(nrm));
    // Bullet reports hits as a fraction of the ray: 0.25 on a ray of length 40 is a distance of
    // 10.
    h.distance = float(r.m_hitFraction) * length;
    h.point = from + dir * h.distance;
    h.collider = cs->owner;
    h.rigidbody = cs->rb;
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    best = h;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
};

// Rays against boxes, spheres and capsules are solved in closed form (Bullet's general convex ray
// test costs a microsecond per candidate); meshes go through Bullet's triangle tree.
struct RayWalker : btBroadphaseRayCallback {
  Vector3 from, dir;
  float length;
  int mask;
  bool triggers, all;
  RaycastHit best;
  bool found = false;
  std::vector<RaycastHit> hits;

  // Needs a unit direction, because the intersection code takes ray parameters as distances and
  // leaves out the squared length. `mask`, `triggers` and `all` have no initial value and must be
  // set before the walk.
  RayWalker(const Vector3& f, const Vector3& d, float len) : from(f), dir(d), length(len) {
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a huge inverse instead of a division by zero, so the slab tests
      // treat the ray as practically parallel to that axis.
      m_rayDirectionInverse[i] = d[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    m_lambda_max = len;
  }

  void offer(ColliderState& cs, float t, const Vector3& n) {
    if (t < 0 || t > length) return;
    // In nearest mode a hit must be strictly closer to replace the current one, so the first of
    // two equal hits stays.
    if (!all && found && t >= best.distance) return;
    RaycastHit h;
    h.distance = t;
    h.point = from + dir * t;
    h.normal = n;
    h.collider = cs.owner;
    h.rigidbody = cs.rb;
    if (all) hits.push_back(h);
    else best = h;
    found = true;
  }

  void test(ColliderState& cs, const btTransform& tr, const btCollisionObject* obj) {
    if (!cs.detect || !InMask(cs.layer, mask) || (cs.trigger && !triggers)) return;
    const btMatrix3x3& basis = tr.getBasis();
    // The ray is moved into the shape's space, where the shape is centred and axis-aligned. The
    // transform only rotates and shifts, so distances along the ray are the same in both spaces
    // and just the normal has to be turned back.
    Vector3 o = gl(tr.invXform(bt(from)));
    Vector3 d = gl(bt(dir) * basis);  // row vector times basis: the inverse rotation
    switch (cs.kind) {
      case ShapeKind::Box: {
        float tmin = -1e30f, tmax = 1e30f;
        int axis = -1;
        float sign = 0;
        for (int i = 0; i < 3; ++i) {
          if (std::fabs(d[i]) < 1e-12f) {
            // A ray parallel to a pair of faces either runs between them, and they set no limit,
            // or lies outside and misses.
            if (std::fabs(o[i]) > cs.half[i]) return;
            continue;
          }
          float inv = 1.f / d[i];
          // Entry and exit distance for one pair of faces. With half size 0.5, origin -3 and
          // direction 1, they are 2.5 and 3.5. The latest entry over the three axes is the hit and
          // names the face; if it comes after the earliest exit, the ray misses.
          float t1 = (-cs.half[i] - o[i]) * inv, t2 = (cs.half[i] - o[i]) * inv;
          float s = -1;  // entering through the -i face
          if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
          }
          if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
          }
          tmax = std::min(tmax, t2);
          if (tmin > tmax) return;
        }
        if (axis < 0 || tmin < 0) return;  // starts inside: no hit
        Vector3 ln(0);
        ln[axis] = sign;
        offer(cs, tmin, gl(basis * bt(ln)));
        return;
      }
      case ShapeKind::Sphere: {
        // Solves t*t + 2bt + c = 0 for a unit direction. From (0,0,-5) along +Z at radius 1, b is
        // -5, c is 24 and disc is 1, so t = 5 - 1 = 4. A sphere behind the origin gives a negative
        // t, which offer() rejects.
        float b = glm::dot(o, d), c = glm::dot(o, o) - cs.radius * cs.radius;
        if (c < 0) return;  // inside
        float disc = b * b - c;
        if (disc < 0) return;
        float t = -b - std::sqrt(disc);
        offer(cs, t, gl(basis * bt(glm::normalize(o + d * t))));
        return;
      }
      case ShapeKind::Capsule: {
        const int a = cs.axis;
        const float h = cs.halfSegment, r = cs.radius;
        Vector3 q = o;
        // Subtracts the nearest point of the inner segment, leaving the offset from the axis;
        // shorter than the radius means the ray starts inside.
        q[a] -= std::clamp(o[a], -h, h);
        if (glm::dot(q, q) < r * r) return;  // inside
        float bestT = 1e30f;
        Vector3 bestN(0);
        // the cylinder between the caps
        Vector3 op = o, dp = d;
        op[a] = 0;
        dp[a] = 0;
        // Dropping the axis component turns the cylinder into a circle in the plane. The remaining
        // direction is no longer of unit length, so A stays in the formula. When A is nearly zero
        // the ray runs along the axis and can only enter through a cap.
        float A = glm::dot(dp, dp), B = glm::dot(op, dp), C = glm::dot(op, op) - r * r;
        if (A > 1e-12f) {
          float disc = B * B - A * C;
          if (disc >= 0) {
            float t = (-B - std::sqrt(disc)) / A;
            float y = o[a] + d[a] * t;
            // The cylinder is solved as if endless, so a root counts only between the two cap
            // centres.
            if (t >= 0 && std::fabs(y) <= h) {
              bestT = t;
              bestN = op + dp * t;
            }
          }
        }
        // the two caps
        for (float end : {-h, h}) {
          // Each cap is tested as a whole sphere. Its hidden half lies within the capsule, so a
          // ray from outside meets the real surface earlier, and keeping the smallest t picks the
          // right point.
          Vector3 oc = o;
          oc[a] -= end;
          float b = glm::dot(oc, d), c = glm::dot(oc, oc) - r * r;
          float disc = b * b - c;
          if (disc < 0) continue;
          float t = -b - std::sqrt(disc);
          if (t >= 0 && t < bestT) {
            bestT = t;
            bestN = oc + d * t;
          }
        }
        if (bestT < 1e29f) offer(cs, bestT, gl(basis * bt(glm::normalize(bestN))));
        return;
      }
      case ShapeKind::Mesh: {
        RayCallback cb;
        cb.from = from;
        cb.dir = dir;
        cb.length = length;
        cb.mask = mask;
        cb.triggers = triggers;
        cb.all = all;
        cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;  // mesh faces are one-sided
        btTransform a(btQuaternion::getIdentity(), bt(from)), b(btQuaternion::getIdentity(), bt(from + dir * length));
        btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(obj), cs.shape.get(), tr, cb);
        if (all) {
          // The hits pass through offer() as well, so meshes obey the same range and nearest-hit
          // rules as the closed-form shapes.
          for (auto& hh : cb.hits) offer(cs, hh.distance, hh.normal);
        } else if (cb.best.collider) {
          offer(cs, cb.best.distance, cb.best.normal);
        }
        return;
      }
    }
  }

  // Called for a tree leaf, whose box the ray crosses. A compound is tested member by member, each
  // at the body's pose times its place in the compound; placeholders are null in `children` and
  // skipped.
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* ow = static_cast<const Owner*>(o->getUserPointer());
    if (!ow) return true;
    if (ow->collider) {
      if (ow->collider->shape) test(*ow->collider, o->getWorldTransform(), o);
    } else if (ow->body && ow->body->compound) {
      const auto& ch = ow->body->children;
      for (size_t i = 0; i < ch.size(); ++i)
        if (ch[i] && ch[i]->shape)
          test(*ch[i], o->getWorldTransform() * ow->body->compound->getChildTransform(int(i)), o);
    }
    return true;
  }
};

// Keeps the nearest valid hit of a swept convex shape. Returning the old fraction for a rejected
// hit lets the sweep carry on past it; returning the new one makes Bullet drop anything farther.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  Vector3 dir;
  float length;
  int mask;
  bool triggers;
  RaycastHit best;
  bool found = false;

  bool needsCollision(btBroadphaseProxy* p) const override {
    return QueryAccepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* cs = PhysicsWorld::Impl::resolve(r.m_hitCollisionObject, nullptr, child);
    if (!cs || !cs->detect || !InMask(cs->layer, mask) || (cs->trigger && !triggers)) return m_closestHitFraction;
    btVector3 nrm = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Vector3 n = glm::normalize(gl(nrm));
    // Shapes overlapping at the start are not hits (their "hit" is at zero with no real normal).
    if (r.m_hitFraction <= 1e-6f || glm::dot(n, dir) > -1e-5f) return m_closestHitFraction;
    best.normal = n;
    // Despite the member's name, Bullet gives this point in world space for sweeps.
    best.point = gl(r.m_hitPointLocal);
    best.distance = float(r.m_hitFraction) * length;
    best.collider = cs->owner;
    best.rigidbody = cs->rb;
    found = true;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* query = nullptr;
  int mask;
  bool triggers;
  std::vector<Collider*> found;

  bool needsCollision(btBroadphaseProxy* p) const override {
    return QueryAccepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet can report points for shapes that are near each other but still apart; a positive
    // distance is no overlap.
    if (cp.getDistance() > 0) return 0;
    // Bullet may place the query object on either side, so the scene's side is found by
    // comparison, and the child index is taken from that same side.
    bool queryIs0 = w0->getCollisionObject() == query;
    const btCollisionObjectWrapper* w = queryIs0 ? w1 : w0;
    ColliderState* cs = PhysicsWorld::Impl::resolve(w->getCollisionObject(), w->getCollisionShape(), queryIs0 ? i1 : i0);
    if (!cs || !cs->detect || !InMask(cs->layer, mask) || (cs->trigger && !triggers)) return 0;
    // One collider can yield several contact points but is listed once.
    if (std::find(found.begin(), found.end(), cs->owner) == found.end()) found.push_back(cs->owner);
    return 0;
  }
};

// `direction` need not be normalised: its length is ignored, and a near-zero one finds nothing.
// The negated comparison on maxDistance also turns away NaN, and an infinite distance is cut to
// kMaxQueryDistance. `hit` is written only on success.
bool Cast(btConvexShape& shape, const Vector3& origin, const Quaternion& rot, const Vector3& direction,
          RaycastHit& hit, float maxDistance, int mask, QueryTriggerInteraction q) {
  PhysicsWorld* pw = QueryWorld();
  float len = glm::length(direction);
  if (!pw || len < 1e-8f || !(maxDistance > 0)) return false;
  Vector3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  SweepCallback cb;
  cb.dir = dir;
  cb.length = dist;
  cb.mask = mask;
  cb.triggers = HitsTriggers(q);
  pw->impl().world.convexSweepTest(&shape, bt(origin, rot), bt(origin + dir * dist, rot), cb);
  if (!cb.found) return false;
  hit = cb.best;
  return true;
}

std::vector<Collider*> Overlap(btCollisionShape& shape, const Vector3& pos, const Quaternion& rot, int mask,
                               QueryTriggerInteraction q) {
  PhysicsWorld* pw = QueryWorld();
  if (!pw) return {};
  // A temporary object that is not added to the world; contactTest compares it with the scene
  // without creating lasting pairs or contact events.
  btCollisionObject obj;
  obj.setCollisionShape(&shape);
  obj.setWorldTransform(bt(pos, rot));
  OverlapCallback cb;
  cb.query = &obj;
  cb.mask = mask;
  cb.triggers = HitsTriggers(q);
  pw->impl().world.contactTest(&obj, cb);
  // Creation order, so callers see the same order every run.
  std::sort(cb.found.begin(), cb.found.end(),
            [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return cb.found;
}

}  // namespace

namespace {
// Entry distance of the ray into a box, or a negative value when it misses within `tmax`.
inline float RayAabb(const btVector3& mn, const btVector3& mx, const Vector3& o, const btVector3& inv, float tmax) {
  // Narrows the range [0, tmax] by each axis in turn. A box from 2 to 3 along a +X ray from the
  // origin returns 2. An origin inside the box returns 0, which is why a miss has to be negative.
  float t0 = 0, t1 = tmax;
  for (int i = 0; i < 3; ++i) {
    float a = (float(mn[i]) - o[i]) * float(inv[i]);
    float b = (float(mx[i]) - o[i]) * float(inv[i]);
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return -1;
  }
  return t0;
}

// Walks Bullet's bounding-volume trees nearest child first, cutting branches beyond the closest hit
// found so far (Bullet's own ray walk visits everything along the full ray).
void WalkTree(const btDbvt& tree, RayWalker& w) {
  if (!tree.m_root) return;
  struct Entry {
    const btDbvtNode* node;
    float t;  // where the ray enters its box
  };
  Entry local[128];
  std::vector<Entry> spill;  // only for freakishly deep trees
  int top = 0;
  auto push = [&](const btDbvtNode* n, float t) {
    if (top < 128) local[top++] = {n, t};
    else spill.push_back({n, t});
  };
  const btVector3& inv = w.m_rayDirectionInverse;
  float t0 = RayAabb(tree.m_root->volume.Mins(), tree.m_root->volume.Maxs(), w.from, inv, w.length);
  if (t0 < 0) return;
  push(tree.m_root, t0);
  while (top > 0 || !spill.empty()) {
    Entry e;
    // Entries spill only while the local array is full, so whatever is in `spill` is newer and has
    // to be popped first to keep the last-in, first-out order.
    if (!spill.empty()) {
      e = spill.back();
      spill.pop_back();
    } else {
      e = local[--top];
    }
    // In nearest mode the limit shrinks with each better hit, and whole branches drop out. When
    // collecting all hits it stays at the full length.
    float limit = (!w.all && w.found) ? w.best.distance : w.length;
    if (e.t > limit) continue;  // a nearer hit was found since it was queued
    const btDbvtNode* n = e.node;
    if (n->isleaf()) {
      w.process(static_cast<const btBroadphaseProxy*>(n->data));
      continue;
    }
    const btDbvtNode* a = n->childs[0];
    const btDbvtNode* b = n->childs[1];
    // A child whose box begins beyond the limit comes back negative and is not queued at all.
    float ta = RayAabb(a->volume.Mins(), a->volume.Maxs(), w.from, inv, limit);
    float tb = RayAabb(b->volume.Mins(), b->volume.Maxs(), w.from, inv, limit);
    // Push the farther one first so the nearer is visited first.
    if (ta >= 0 && tb >= 0) {
      if (ta < tb) {
        push(b, tb);
        push(a, ta);
      } else {
        push(a, ta);
        push(b, tb);
      }
    } else if (ta >= 0) {
      push(a, ta);
    } else if (tb >= 0) {
      push(b, tb);
    }
  }
}

// The broadphase keeps its objects in two trees, so both are walked. They share one walker, so a
// hit from the first already shortens the search in the second. Callers must have made sure that a
// physics world exists.
RayWalker& CastRay(RayWalker& w) {
  PhysicsWorld* pw = CurrentPhysics();
  btDbvtBroadphase& bp = pw->impl().broadphase;
  WalkTree(bp.m_sets[0], w);
  WalkTree(bp.m_sets[1], w);
  return w;
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* pw = QueryWorld();
  float len = glm::length(direction);
  if (!pw || len < 1e-8f || !(maxDistance > 0)) return false;
  RayWalker w(origin, direction / len, std::min(maxDistance, kMaxQueryDistance));
  w.mask = layerMask;
  w.triggers = HitsTriggers(q);
  w.all = false;
  if (!CastRay(w).found) return false;
  hit = w.best;
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  RaycastHit h;
  return Raycast(origin, direction, h, maxDistance, layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction q) {
  float d = glm::length(end - start);
  // Two points that coincide make no segment and hit nothing.
  if (d < 1e-8f) return false;
  return Raycast(start, end - start, hit, d, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* pw = QueryWorld();
  float len = glm::length(direction);
  if (!pw || len < 1e-8f || !(maxDistance > 0)) return {};
  RayWalker w(origin, direction / len, std::min(maxDistance, kMaxQueryDistance));
  w.mask = layerMask;
  w.triggers = HitsTriggers(q);
  w.all = true;
  CastRay(w);
  // The walk follows box entry distances, which need not match the order of the actual hits, so
  // the list is sorted at the end.
  std::stable_sort(w.hits.begin(), w.hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return w.hits;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
  btSphereShape s(std::max(radius, 1e-4f));
  return Cast(s, origin, Quaternion(1, 0, 0, 0), direction, hit, maxDistance, layerMask, q);
}

bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  // Negative extents are taken by size, and a flat box gets a tiny thickness so that it remains a
  // valid convex shape.
  Vector3 h = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
  btBoxShape s(bt(h));
  // Bullet's usual margin of 0.04 would be thicker than a thin box. A smallest half extent of 0.02
  // gets a margin of 0.01, while one of 0.08 or more keeps 0.04.
  s.setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
  return Cast(s, center, orientation, direction, hit, maxDistance, layerMask, q);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  btSphereShape s(std::max(radius, 1e-4f));
  return Overlap(s, position, Quaternion(1, 0, 0, 0), layerMask, q);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, QueryTriggerInteraction q) {
  Vector3 h = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
  btBoxShape s(bt(h));
  s.setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
  return Overlap(s, center, orientation, layerMask, q);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction q) {
  return !OverlapSphere(position, radius, layerMask, q).empty();
}

}  // namespace engine

namespace {
// Navigation bakes the solid colliders of objects marked static.
const bool g_staticGeometry = (engine::AddStaticGeometryProvider([](std::vector<engine::Vector3>& verts,
                                                                     std::vector<int>& tris) {
                                 engine::World* w = engine::World::currentOrNull();
                                 if (!w) return;
                                 for (engine::Collider* c : w->FindObjectsOfType<engine::Collider>()) {
                                   // A disabled collider, a trigger or an object that may move
                                   // adds no triangles, so baked navigation rests only on geometry
                                   // that blocks and stays put.
                                   if (!c->enabled() || c->isTrigger || !c->gameObject().isStatic) continue;
                                   c->AppendWorldTriangles(verts, tris);
                                 }
                               }),
                               true);
}  // namespace
