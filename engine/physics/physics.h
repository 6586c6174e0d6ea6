#pragma once
// Physics on Bullet: colliders, rigid bodies, the capsule character controller, layer collision
// matrix, ray/shape casts and overlaps, and trigger/collision callbacks after each fixed step.
//
// Colliders follow their transforms: whatever moved since the last sync (the world's moved list) is
// pushed into Bullet before each step and before each query. Fields (shape sizes, triggers, layers,
// body settings) are re-read before each step, when their object moves, and by queries outside a
// frame. Bodies write their pose back after each step when it changed.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/core/world.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class CharacterController;
class PhysicsWorld;
namespace physics_detail {
struct ColliderState;
struct BodyState;
}  // namespace physics_detail

// World-space axis-aligned box.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};  // half size
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.f; }
  bool Contains(const Vector3& p) const;
  bool Intersects(const Bounds& o) const;
  void Encapsulate(const Vector3& p);
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// What a CharacterController::Move touched (bit set).
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) { return CollisionFlags(int(a) | int(b)); }
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) { return CollisionFlags(int(a) & int(b)); }
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags f, CollisionFlags bit) { return (int(f) & int(bit)) != 0; }

enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) | int(b));
}

// ---- colliders ----------------------------------------------------------------------------------

class Collider : public Component {
 public:
  static constexpr unsigned char kModuleKind = 1;  // Component::moduleKind of every collider
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  Vector3 center{0, 0, 0};  // local offset of the shape

  // The rigidbody this collider moves with (on its object or a parent), or null.
  Rigidbody* attachedRigidbody() const;
  // World-space bounds of the shape (empty at the object's position when not in the world).
  Bounds bounds() const;
  // Appends the collider's surface in world space (counter-clockwise seen from outside), used to bake
  // the navigation mesh.
  virtual void AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const = 0;
  // The closest point of the shape's bounds to `p` (Unity's ClosestPointOnBounds).
  Vector3 ClosestPointOnBounds(const Vector3& p) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(TypeInfo<Collider>& t);

  // ---- used by the physics module ----
  // A Bullet shape for this collider at the given world scale, centred on the shape origin (the
  // centre offset is applied by the caller).
  virtual std::unique_ptr<btCollisionShape> makeShape(const Vector3& scale) const = 0;
  // Shape parameters folded into one comparable list, to notice edits of public fields.
  virtual void shapeParams(std::vector<float>& out) const = 0;
  physics_detail::ColliderState* state() const { return state_.get(); }

 private:
  friend class PhysicsWorld;
  std::unique_ptr<physics_detail::ColliderState> state_;
};

class BoxCollider : public Collider {
 public:
  Vector3 size{1, 1, 1};
  void AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vector3& scale) const override;
  void shapeParams(std::vector<float>& out) const override;
  static void Describe(TypeInfo<BoxCollider>& t);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  void AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vector3& scale) const override;
  void shapeParams(std::vector<float>& out) const override;
  static void Describe(TypeInfo<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;  // end to end, including the caps
  int direction = 1;   // axis: 0 X, 1 Y, 2 Z
  void AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vector3& scale) const override;
  void shapeParams(std::vector<float>& out) const override;
  static void Describe(TypeInfo<CapsuleCollider>& t);
};

// A static triangle mesh. `mesh` names a built-in primitive ("cube", "plane", ...) or a mesh asset
// ("asset:..." through the resolver the mesh loader installs); `sharedMesh` set from code wins.
// Mesh colliders never move with a dynamic rigidbody (Bullet has no dynamic concave shapes): under
// a rigidbody they stay separate objects that follow the transform.
class MeshCollider : public Collider {
 public:
  std::string mesh;
  std::shared_ptr<const Mesh> sharedMesh;

  using MeshResolver = std::function<std::shared_ptr<const Mesh>(const std::string& ref)>;
  static void SetMeshResolver(MeshResolver r);
  // The mesh used: sharedMesh, else the primitive or asset named by `mesh` (null when unknown).
  std::shared_ptr<const Mesh> resolvedMesh() const;

  void AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vector3& scale) const override;
  void shapeParams(std::vector<float>& out) const override;
  static void Describe(TypeInfo<MeshCollider>& t);

 private:
  mutable std::shared_ptr<const Mesh> cached_;
  mutable std::string cachedName_;
};

// ---- rigid bodies -------------------------------------------------------------------------------

class Rigidbody : public Component {
 public:
  static constexpr unsigned char kModuleKind = 2;  // Component::moduleKind of every rigidbody
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.f;
  float drag = 0.f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // radians per second
  void setAngularVelocity(const Vector3& w);
  Vector3 position() const;  // the body's pose (the transform's until the body exists)
  Quaternion rotation() const;

  void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& f, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& f, const Vector3& position, ForceMode mode = ForceMode::Force);
  // A push away from `position` that falls off linearly to zero at `radius` (0: no falloff), with
  // its direction taken from a point `upwardsModifier` below the explosion, which lifts bodies.
  void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                         float upwardsModifier = 0.f, ForceMode mode = ForceMode::Force);
  // Kinematic bodies are moved there during the next step (pushing what they meet); dynamic ones are
  // placed there at the next step.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(TypeInfo<Rigidbody>& t);
  physics_detail::BodyState* state() const { return state_.get(); }

 private:
  friend class PhysicsWorld;
  std::unique_ptr<physics_detail::BodyState> state_;
  // Kept while the body is not in the world (before OnEnable, while disabled).
  Vector3 velocity_{0, 0, 0}, angularVelocity_{0, 0, 0};
};

// ---- joints -------------------------------------------------------------------------------------

namespace physics_detail {
struct JointState;
}

// A ball-and-socket joint with a swing cone and a twist range, holding this object's rigidbody to
// `connectedBody` (ragdoll limbs). The joint acts only while one of the two bodies is dynamic: two
// kinematic bodies (an animated ragdoll) cost the solver nothing. The pivot is `anchor` in this
// object's space; the axis of twist is this object's local `axis`.
class ConfigurableJoint : public Component {
 public:
  ConfigurableJoint();
  ~ConfigurableJoint() override;

  Ref<Rigidbody> connectedBody;
  Vector3 anchor{0, 0, 0};
  Vector3 axis{0, 1, 0};
  float swingLimit = 40;  // degrees either way from the axis
  float twistLimit = 20;  // degrees either way about the axis
  bool enableCollision = false;  // between the two joined bodies

  bool active() const;  // in the physics world's solver now

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeInfo<ConfigurableJoint>& t);
  physics_detail::JointState* state() const { return state_.get(); }

 private:
  friend class PhysicsWorld;
  std::unique_ptr<physics_detail::JointState> state_;
};

// ---- contacts -----------------------------------------------------------------------------------

struct ContactPoint {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // from the other collider towards this one
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Stay/Exit receive: the other side of the contact.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  std::vector<ContactPoint> contacts;  // empty on exit
  Vector3 relativeVelocity{0, 0, 0};   // velocity of the other relative to this one
  Vector3 impulse{0, 0, 0};
  int contactCount() const { return int(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts.at(size_t(i)); }
};

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  // The rigidbody's transform when there is one, else the collider's.
  Transform* transform() const;
  GameObject* gameObject() const;
};

struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};
  Vector3 GetPoint(float d) const { return origin + direction * d; }
};

// ---- character controller -----------------------------------------------------------------------

struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  Vector3 moveDirection{0, 0, 0};
  float moveLength = 0;
};

// An upright capsule moved by the game with sweep-and-slide. Gravity is the caller's business (or
// SimpleMove's). It blocks rays and rigidbodies like a collider, passes through triggers (firing
// their enter/exit at the next step) and calls OnControllerColliderHit on its object's components.
class CharacterController : public Collider {
 public:
  CharacterController();
  float radius = 0.5f;
  float height = 2.f;
  float slopeLimit = 45.f;  // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;
  float minMoveDistance = 0.001f;
  bool detectCollisions = true;  // false: rays, bodies and triggers ignore the capsule

  CollisionFlags Move(const Vector3& motion);
  // Moves at `speed` (per second, y ignored) for this frame with gravity applied; returns isGrounded.
  bool SimpleMove(const Vector3& speed);
  bool isGrounded() const { return grounded_; }
  Vector3 velocity() const { return velocity_; }
  CollisionFlags collisionFlags() const { return flags_; }

  void AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const override {}
  std::unique_ptr<btCollisionShape> makeShape(const Vector3& scale) const override;
  void shapeParams(std::vector<float>& out) const override;
  static void Describe(TypeInfo<CharacterController>& t);

 private:
  bool grounded_ = false;
  Vector3 velocity_{0, 0, 0};
  CollisionFlags flags_ = CollisionFlags::None;
  float fallSpeed_ = 0;  // SimpleMove's own gravity
};

// ---- queries and settings -----------------------------------------------------------------------

struct Physics {
  static constexpr int AllLayers = -1;
  static constexpr int IgnoreRaycastLayer = 2;
  static constexpr int DefaultRaycastLayers = AllLayers;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static inline Vector3 gravity{0, -9.81f, 0};
  static inline bool queriesHitTriggers = true;  // what UseGlobal means
  // Before a query, push objects moved by game code into the physics world (once for a run of
  // queries with nothing moved in between: see Transform::changeStamp).
  static inline bool autoSyncTransforms = true;

  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static void ResetCollisionMatrix();  // every layer collides with every layer
  static void SyncTransforms();

  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
  }
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                       int layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Shape casts ignore colliders the shape already overlaps at the start.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                      RaycastHit& hit, const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                      float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius,
                                              int layerMask = AllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                                           int layerMask = AllLayers,
                                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const Vector3& position, float radius, int layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // internal
  static inline std::array<uint32_t, 32> ignoreMatrix{};  // bit b of row a: layers a and b do not collide
  static inline int matrixVersion = 0;
};

// ---- the service --------------------------------------------------------------------------------

// Owns the Bullet world of one engine World. Created on first use by the first collider or body.
class PhysicsWorld : public Service {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void fixedStep(float dt) override;
  int order() const override { return -100; }  // physics before animation, audio and the rest

  // Pushes moved transforms and edited fields into Bullet; `all` includes objects marked static.
  void syncTransforms(bool all);
  // Nothing may have changed since the last sync (see Transform::changeStamp).
  bool inSync() const { return syncedStamp_ == Transform::changeStamp; }
  size_t colliderCount() const;
  int stepCount() const { return steps_; }
  // How many collider poses the syncs have worked out so far (tests and benchmarks: a query after
  // one object moved costs that object's colliders, not the scene's).
  long long posesChecked() const;

  struct Impl;
  Impl& impl() { return *impl_; }

  // ---- used by colliders, bodies and the controller ----
  void addCollider(Collider* c);
  void removeCollider(Collider* c, bool notify);
  void addBody(Rigidbody* rb);
  void removeBody(Rigidbody* rb);
  // Applies edits of the body's fields (kinematic, mass, ...) now instead of at the next step.
  void refreshBody(Rigidbody* rb);
  void addJoint(ConfigurableJoint* j);
  void removeJoint(ConfigurableJoint* j);
  size_t activeJointCount() const;

 private:
  std::unique_ptr<Impl> impl_;
  int steps_ = 0;
  unsigned long long syncedStamp_ = 0;
};

// The physics world of the current engine world, or null if nothing physical exists yet.
PhysicsWorld* CurrentPhysics();

}  // namespace engine
