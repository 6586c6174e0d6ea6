#pragma once
// Bullet-side state of colliders, bodies and the world. Only the physics module includes this.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <unordered_map>
#include <vector>

#include "engine/physics/physics.h"

namespace engine::physics_detail {

inline btVector3 bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 gl(const btVector3& v) { return Vector3(float(v.x()), float(v.y()), float(v.z())); }
inline btQuaternion bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion gl(const btQuaternion& q) { return Quaternion(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform bt(const Vector3& p, const Quaternion& q) { return btTransform(bt(q), bt(p)); }

struct ColliderState;
struct BodyState;

// A transform's world pose: matrix, rotation and scale, the same numbers as Transform's accessors.
struct WorldPose {
  glm::mat4 m{1};
  Quaternion rot{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
};
inline WorldPose WorldPoseOf(const Transform& t) { return {t.localToWorldMatrix(), t.rotation(), t.lossyScale()}; }

// What a Bullet collision object's user pointer points at: a lone collider or a rigid body.
struct Owner {
  ColliderState* collider = nullptr;
  BodyState* body = nullptr;
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

struct ColliderState {
  Collider* owner = nullptr;
  Ref<Collider> self;
  PhysicsWorld* world = nullptr;  // set while registered
  int slot = -1, movingSlot = -1;  // places in the world's lists (-1: not in it)
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // when standing alone (not a compound child)
  Owner tag;
  BodyState* body = nullptr;  // compound parent, when a child of a rigid body
  Rigidbody* rb = nullptr;    // the attached rigidbody (compound child or lone trigger/mesh)
  bool isController = false;
  bool sameTransformAsBody = false;

  // Snapshot of what Bullet was last told, to notice edits made by game code.
  Vector3 pos{0, 0, 0}, scale{1, 1, 1};
  Quaternion rot{1, 0, 0, 0};
  std::vector<float> params;
  bool trigger = false;
  int layer = 0;
  bool detect = true;

  // The shape in world units, for containment tests (ray casts from inside do not hit).
  ShapeKind kind = ShapeKind::Box;
  Vector3 half{0.5f, 0.5f, 0.5f};  // box half extents
  float radius = 0.5f, halfSegment = 0;  // sphere/capsule; capsule segment half length
  int axis = 1;

  // World pose of the shape centre (centre offset applied).
  btTransform worldTransform() const;
  bool containsPoint(const Vector3& p) const;
  int layerOf() const { return owner->gameObject().layer; }
};

struct BodyState {
  Rigidbody* owner = nullptr;
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // keeps an empty compound valid
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> members;   // colliders in the compound
  std::vector<ColliderState*> children;  // by compound child index (null: placeholder)
  bool compoundDirty = false;
  int layer = 0;
  Owner tag;
  bool inWorld = false;

  Vector3 pos{0, 0, 0};
  Quaternion rot{1, 0, 0, 0};
  float mass = 1, drag = 0, angularDrag = 0.05f;
  bool kinematic = false, gravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  Vector3 gravityVector{0, -9.81f, 0};

  bool hasMoveTarget = false, hasMoveRotation = false;
  Vector3 movePos{0, 0, 0};
  Quaternion moveRot{1, 0, 0, 0};
};

struct JointState {
  ConfigurableJoint* owner = nullptr;
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  btRigidBody* a = nullptr;  // the bodies the constraint was made with
  btRigidBody* b = nullptr;
};

// Layer rules for broadphase pairs: a pair exists when the layers collide and either side is a
// dynamic body, or one side is a trigger and the other moves (a body or a controller).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PairKey {
  ColliderState* a;
  ColliderState* b;
  bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const {
    return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
  }
};
struct PairEntry {
  Ref<Collider> a, b;
  bool trigger = false;
};

inline bool LayersCollide(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return (Physics::ignoreMatrix[size_t(a)] & (1u << b)) == 0;
}
inline bool InMask(int layer, int mask) { return layer >= 0 && layer < 32 && (uint32_t(mask) & (1u << layer)) != 0; }

}  // namespace engine::physics_detail

namespace engine {

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();
  physics_detail::PairFilter filter;  // first: outlives the Bullet world
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  // Every registered collider, in the order added. A removal leaves a hole (null) that the next full
  // sync closes, so removing N colliders costs N, not N squared; loops skip the holes.
  std::vector<physics_detail::ColliderState*> colliders;
  size_t colliderHoles = 0;
  void closeColliderHoles();
  // Colliders not marked static (and any added since the last step): queries outside a frame
  // re-check their fields.
  std::vector<physics_detail::ColliderState*> moving;
  World* owner = nullptr;  // the engine world whose objects these are (set by the first one added)
  // Scratch for syncMoved: the world's moved transforms, and what was found below them.
  std::vector<Transform*> movedScratch;
  struct WalkItem {
    Transform* t;
    int parentPose;  // index into walkPoses, -1 at a root
  };
  std::vector<WalkItem> walkStack;
  std::vector<physics_detail::WorldPose> walkPoses;
  struct MovedCollider {
    physics_detail::ColliderState* cs;
    Vector3 pos, scale;
    Quaternion rot;
  };
  std::vector<MovedCollider> movedColliders;
  std::vector<physics_detail::BodyState*> movedBodies;
  unsigned long long visitId = 0;
  long long posesChecked = 0;
  std::vector<physics_detail::BodyState*> bodies;
  std::vector<physics_detail::JointState*> joints;
  std::unordered_map<physics_detail::PairKey, physics_detail::PairEntry, physics_detail::PairKeyHash> pairs;
  int matrixVersion = -1;
  int addedSinceOptimize = 0;  // a loaded level's trees are rebuilt top-down for fast ray walks
  Vector3 gravity{0, -9.81f, 0};
  bool dispatching = false;

  // Which collider a Bullet hit refers to (child index: compound child, or -1).
  static physics_detail::ColliderState* resolve(const btCollisionObject* o, const btCollisionShape* shape, int child);

  void buildShape(physics_detail::ColliderState& cs);
  // Into its body's compound (rebuilt unless `rebuild` is false: the caller rebuilds it once after
  // attaching several) or as a lone object.
  void attach(physics_detail::ColliderState& cs, bool rebuild = true);
  void detach(physics_detail::ColliderState& cs);
  void placeStandalone(physics_detail::ColliderState& cs);
  void rebuildCompound(physics_detail::BodyState& bs);
  void configureBody(physics_detail::BodyState& bs);
  // Pushes the collider's edits into Bullet; with `pose` also its world pose (else the last one
  // pushed stands, which holds while its transforms are off the moved list).
  void syncCollider(physics_detail::ColliderState& cs, bool& compoundDirty, bool pose = true);
  void syncColliderAt(physics_detail::ColliderState& cs, bool& compoundDirty, const Vector3& pos,
                      const Quaternion& rot, const Vector3& scale);
  void syncBody(physics_detail::BodyState& bs, bool pose = true);
  // Syncs the bodies and colliders on and below every transform moved since the last call.
  void syncMoved();
  void writeBack();
  void processContacts();
  void sendExits(physics_detail::ColliderState* cs);
  // Builds joints whose bodies are ready and one of them dynamic; drops those that no longer are.
  void syncJoints();
  void dropJoint(physics_detail::JointState& js);
  void dropJointsOf(const btRigidBody* body);
  void dropPairs(physics_detail::ColliderState* cs);
};

namespace physics_detail {
// Calls `fn(component)` on the live components of the collider's object and its rigidbody's object
// whose types have the hook (TypeInfoBase::kHookTrigger or kHookCollision).
void ForEachReceiver(Collider* c, unsigned hook, const std::function<void(Component&)>& fn);
// Pose of a collider's shape centre in world space, and the world scale.
void ColliderPose(const Collider& c, Vector3& pos, Quaternion& rot, Vector3& scale);
// The same from the world pose of the collider's transform, known already (`below` null: the
// transform is a root, whose local pose is its world pose). Controllers stand upright.
void ColliderPoseFrom(const Collider& c, bool controller, const WorldPose* below, Vector3& pos, Quaternion& rot,
                      Vector3& scale);
}  // namespace physics_detail

}  // namespace engine
