// Collider components: their Bullet shapes, their world triangles for navigation, and their
// registration with the physics world.
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <cmath>
#include <mutex>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace physics_detail;

// ---- Bounds ----

bool Bounds::Contains(const Vector3& p) const {
  // The comparison includes the faces, so a point lying exactly on the surface counts as inside,
  // and a box with zero extents still contains its own center.
  Vector3 a = min(), b = max();
  return p.x >= a.x && p.y >= a.y && p.z >= a.z && p.x <= b.x && p.y <= b.y && p.z <= b.z;
}
bool Bounds::Intersects(const Bounds& o) const {
  // Two boxes are apart as soon as one axis separates them, so all three axes must overlap. Boxes
  // that only touch at a face count as intersecting.
  Vector3 a = min(), b = max(), c = o.min(), d = o.max();
  return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
}
void Bounds::Encapsulate(const Vector3& p) {
  // Both corners are taken before center changes, because min() and max() are computed from center
  // and extents. With center 0 and extents 1 on X, adding x = 3 gives corners -1 and 3, so center
  // 1 and extents 2.
  Vector3 a = glm::min(min(), p), b = glm::max(max(), p);
  center = (a + b) * 0.5f;
  extents = (b - a) * 0.5f;
}

// ---- shared helpers ----

namespace physics_detail {

// Works out where a collider's shape sits in the world. `below` is the world pose of the
// collider's own transform, or null for an object without a parent, whose local values already are
// world values. The position is computed before a controller's rotation is reset, so its center
// offset still turns with the transform.
void ColliderPoseFrom(const Collider& c, bool controller, const WorldPose* below, Vector3& pos, Quaternion& rot,
                      Vector3& scale) {
  if (!below) {
    // Most level geometry sits at the root: no matrix there.
    const Transform& t = c.transform();
    scale = t.localScale();
    rot = t.localRotation();
    // The offset is scaled, then rotated, then moved, as the transform's matrix would do. An
    // object at x = 5 with scale 2, no rotation and center x = 1 puts its shape at x = 7.
    pos = t.localPosition() + rot * (c.center * scale);
  } else {
    scale = below->scale;
    rot = below->rot;
    pos = Vector3(below->m * glm::vec4(c.center, 1));
  }
  // A controller's capsule stands upright whatever its transform's rotation.
  if (controller) rot = Quaternion(1, 0, 0, 0);
}

void ColliderPose(const Collider& c, Vector3& pos, Quaternion& rot, Vector3& scale) {
  const Transform& t = c.transform();
  // Once a state exists its flag answers this; the slower cast is only for colliders that have
  // none yet.
  const bool controller = c.state() ? c.state()->isController : dynamic_cast<const CharacterController*>(&c) != nullptr;
  if (!t.parent()) return ColliderPoseFrom(c, controller, nullptr, pos, rot, scale);
  const WorldPose wp = WorldPoseOf(t);
  ColliderPoseFrom(c, controller, &wp, pos, rot, scale);
}

// Looks for the pose in order: the collider's own Bullet object, then its place in a rigidbody's
// compound shape, then the stored pos and rot.
btTransform ColliderState::worldTransform() const {
  if (object) return object->getWorldTransform();
  if (body && body->body) {
    // Entry i of children must stay matched to child i of the compound, since the index found here
    // picks the child transform. That transform is relative to the body, hence the multiplication.
    for (size_t i = 0; i < body->children.size(); ++i)
      if (body->children[i] == this) return body->body->getWorldTransform() * body->compound->getChildTransform(int(i));
  }
  return bt(pos, rot);
}

bool ColliderState::containsPoint(const Vector3& p) const {
  // Shrinks each shape slightly, so a point on the surface is not reported as inside.
  const float eps = 1e-4f;
  // The inverse undoes only rotation and translation, so the sizes compared below must already
  // include the world scale.
  btVector3 l = worldTransform().invXform(bt(p));
  switch (kind) {
    case ShapeKind::Box:
      return std::fabs(l.x()) < half.x - eps && std::fabs(l.y()) < half.y - eps && std::fabs(l.z()) < half.z - eps;
    case ShapeKind::Sphere: return l.length() < radius - eps;
    case ShapeKind::Capsule: {
      // Removes the part of the point that runs along the core segment, leaving its offset from
      // the nearest segment point. With halfSegment 0.5 and radius 0.5, a point 0.8 up the axis
      // leaves 0.3 and is inside.
      btScalar along = l[axis];
      btScalar clamped = std::clamp(along, -btScalar(halfSegment), btScalar(halfSegment));
      btVector3 q = l;
      q[axis] = along - clamped;
      return q.length() < radius - eps;
    }
    // A triangle mesh is treated as a surface with no interior.
    case ShapeKind::Mesh: return false;
  }
  return false;
}

}  // namespace physics_detail

namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Appends a primitive mesh placed by `m` (unit mesh space -> world).
void AppendMesh(const Mesh& mesh, const glm::mat4& m, std::vector<Vector3>& verts, std::vector<int>& tris) {
  // The mesh's indices start at zero, so they are shifted past the vertices already in the list:
  // with 8 present, index 0 becomes 8.
  int base = int(verts.size());
  for (const Vector3& p : mesh.positions) verts.push_back(Vector3(m * glm::vec4(p, 1)));
  // A mirroring scale flips the winding: keep it counter-clockwise seen from outside.
  bool flip = glm::determinant(glm::mat3(m)) < 0;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    tris.push_back(base + int(mesh.indices[i]));
    tris.push_back(base + int(mesh.indices[flip ? i + 2 : i + 1]));
    tris.push_back(base + int(mesh.indices[flip ? i + 1 : i + 2]));
  }
}

// The center offset is applied first, in local space, so the object's scale and rotation act on it
// too.
glm::mat4 ShapeMatrix(const Collider& c) {
  return c.transform().localToWorldMatrix() * glm::translate(glm::mat4(1), c.center);
}

// Bullet's mesh shape only points at its triangle data, so this type owns the data and frees it
// along with the shape.
struct OwnedMeshShape : btBvhTriangleMeshShape {
  std::unique_ptr<btTriangleMesh> data;
  explicit OwnedMeshShape(btTriangleMesh* m) : btBvhTriangleMeshShape(m, true), data(m) {}
};

// Guards the resolver returned by Resolver(), both when it is replaced and when it is copied for
// use.
std::mutex g_resolverMu;
MeshCollider::MeshResolver& Resolver() {
  static MeshCollider::MeshResolver r;
  return r;
}

}  // namespace

// ---- Collider ----

Collider::Collider() { moduleKind_ = kModuleKind; }
// The derived part is already destroyed here, so nothing reached from this call may use makeShape
// or shapeParams, which are pure virtual in Collider.
Collider::~Collider() {
  // Normally OnDisable has already taken us out; this covers a world torn down around us.
  if (state_ && state_->world) state_->world->removeCollider(this, false);
}

Rigidbody* Collider::attachedRigidbody() const {
  // While registered, the body recorded in the state is the answer; otherwise the parents are
  // searched.
  if (state_ && state_->world) return state_->rb;
  Rigidbody* rb = GetComponentInParent<Rigidbody>();
  return rb;
}

Bounds Collider::bounds() const {
  Bounds b;
  if (!state_ || !state_->world || !state_->shape) {
    b.center = transform().position();
    return b;
  }
  btVector3 mn, mx;
  // The box is axis-aligned around the rotated shape, so it grows as the shape turns: a unit cube
  // turned 45 degrees about Y is about 1.41 wide on X and Z.
  state_->shape->getAabb(state_->worldTransform(), mn, mx);
  b.center = gl((mn + mx) * 0.5f);
  b.extents = gl((mx - mn) * 0.5f);
  return b;
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& p) const {
  Bounds b = bounds();
  return glm::clamp(p, b.min(), b.max());
}

void Collider::OnEnable() { gameObject().world().service<PhysicsWorld>().addCollider(this); }
void Collider::OnDisable() {
  if (state_ && state_->world) state_->world->removeCollider(this, true);
}
void Collider::OnDestroy() {
  if (state_ && state_->world) state_->world->removeCollider(this, true);
}

void Collider::Describe(TypeInfo<Collider>& t) {
  t.inherit<Component>().field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

// ---- BoxCollider ----

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vector3& scale) const {
  // Half extents must be positive, so a mirroring scale loses its sign: size 1 with scale -2 gives
  // 1. The next line keeps a flat box from having zero thickness.
  Vector3 h = glm::abs(size * scale) * 0.5f;
  h = glm::max(h, Vector3(1e-3f));
  // The margin is at most half the thinnest half extent: 0.02 gives 0.01, while 0.5 keeps the
  // usual 0.04.
  auto s = std::make_unique<btBoxShape>(bt(h));
  // Bullet keeps its margin inside the box; thin boxes need a thinner one.
  s->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
  return s;
}
// Center and scale are left out because neither is a field that makeShape reads: one goes into the
// pose, the other comes in as an argument.
void BoxCollider::shapeParams(std::vector<float>& out) const { out = {size.x, size.y, size.z}; }
void BoxCollider::AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const {
  AppendMesh(*Mesh::Primitive("cube"), ShapeMatrix(*this) * glm::scale(glm::mat4(1), size), verts, tris);
}
void BoxCollider::Describe(TypeInfo<BoxCollider>& t) { t.inherit<Collider>().field("size", &BoxCollider::size).range(0, 1e5); }

// ---- SphereCollider ----

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vector3& scale) const {
  // A Bullet sphere cannot be stretched, so the largest axis decides: radius 0.5 with scale (1, 3,
  // 2) becomes 1.5.
  float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  return std::make_unique<btSphereShape>(std::max(1e-3f, radius * s));
}
void SphereCollider::shapeParams(std::vector<float>& out) const { out = {radius}; }
void SphereCollider::AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const {
  // The world radius follows the largest scale axis, as the shape does.
  Vector3 ls = transform().lossyScale();
  float s = std::max({std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)});
  // Built from position, rotation and one uniform scale instead of the full matrix, which would
  // squash the ball under an uneven scale.
  glm::mat4 m = glm::translate(glm::mat4(1), transform().TransformPoint(center)) * glm::toMat4(transform().rotation()) *
                glm::scale(glm::mat4(1), Vector3(radius * 2 * s));
  AppendMesh(*Mesh::Primitive("sphere"), m, verts, tris);
}
void SphereCollider::Describe(TypeInfo<SphereCollider>& t) {
  t.inherit<Collider>().field("radius", &SphereCollider::radius).above(0, 1e4);
}

// ---- CapsuleCollider ----

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vector3& scale) const {
  // direction is a public field, so it is clamped before it indexes the scale.
  int ax = std::clamp(direction, 0, 2);
  float r = radius * MaxAbs(scale[(ax + 1) % 3], scale[(ax + 2) % 3]);
  float h = height * std::fabs(scale[ax]);
  r = std::max(r, 1e-3f);
  // Bullet's capsule height leaves out the caps: radius 0.5 and height 2 give a segment of 1. A
  // height below the diameter gives 0, which is a sphere.
  float seg = std::max(0.f, h - 2 * r);
  if (ax == 0) return std::make_unique<btCapsuleShapeX>(r, seg);
  if (ax == 2) return std::make_unique<btCapsuleShapeZ>(r, seg);
  return std::make_unique<btCapsuleShape>(r, seg);
}
void CapsuleCollider::shapeParams(std::vector<float>& out) const { out = {radius, height, float(direction)}; }
void CapsuleCollider::AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const {
  // The unit capsule primitive is Y-up, height 2, diameter 1: stretch it, then turn it onto its axis.
  Vector3 ls = transform().lossyScale();
  int ax = std::clamp(direction, 0, 2);
  float r = radius * MaxAbs(ls[(ax + 1) % 3], ls[(ax + 2) % 3]);
  float h = std::max(height * std::fabs(ls[ax]), 2 * r);
  // The capsule is symmetric end to end, so it does not matter which way along the axis its top
  // ends up.
  Quaternion turn(1, 0, 0, 0);
  if (ax == 0) turn = AngleAxis(90, vec3::forward);
  if (ax == 2) turn = AngleAxis(90, vec3::right);
  glm::mat4 m = glm::translate(glm::mat4(1), transform().TransformPoint(center)) * glm::toMat4(transform().rotation()) *
                glm::toMat4(turn) * glm::scale(glm::mat4(1), Vector3(2 * r, h / 2, 2 * r));
  // The primitive's caps are scaled with the cylinder; close enough for walkable-surface baking.
  AppendMesh(*Mesh::Primitive("capsule"), m, verts, tris);
}
void CapsuleCollider::Describe(TypeInfo<CapsuleCollider>& t) {
  t.inherit<Collider>()
      .field("radius", &CapsuleCollider::radius).above(0, 1e4)
      .field("height", &CapsuleCollider::height).range(0, 1e4)
      .field("direction", &CapsuleCollider::direction).range(0, 2);
}

// ---- MeshCollider ----

void MeshCollider::SetMeshResolver(MeshResolver r) {
  std::lock_guard lock(g_resolverMu);
  Resolver() = std::move(r);
}

// Only a successful lookup is reused. After a failure cached_ stays null, so the next call tries
// again and can pick up a resolver installed later.
std::shared_ptr<const Mesh> MeshCollider::resolvedMesh() const {
  if (sharedMesh) return sharedMesh;
  if (mesh.empty()) return nullptr;
  if (cached_ && cachedName_ == mesh) return cached_;
  cachedName_ = mesh;
  cached_ = Mesh::Primitive(mesh);
  if (!cached_) {
    // The resolver is copied under the lock but called outside it, so a slow load does not block
    // other threads and a resolver that calls SetMeshResolver does not deadlock.
    MeshResolver r;
    {
      std::lock_guard lock(g_resolverMu);
      r = Resolver();
    }
    if (r) {
      try {
        cached_ = r(mesh);
      } catch (const std::exception& e) {
        CoreLogError("MeshCollider on \"" + name() + "\": mesh \"" + mesh + "\": " + e.what());
      }
    }
    if (!cached_) CoreLogError("MeshCollider on \"" + name() + "\": unknown mesh \"" + mesh + "\"");
  }
  return cached_;
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const Vector3& scale) const {
  auto m = resolvedMesh();
  if (!m || m->indices.size() < 3) return nullptr;
  auto* tm = new btTriangleMesh(true, false);
  const auto& p = m->positions;
  for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
    uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
    // A triangle that refers to a missing vertex is dropped, and the rest of the mesh is kept.
    if (a >= p.size() || b >= p.size() || c >= p.size()) continue;
    // The scale is baked into the vertices, so a new scale needs a new shape.
    tm->addTriangle(bt(p[a] * scale), bt(p[b] * scale), bt(p[c] * scale), false);
  }
  if (tm->getNumTriangles() == 0) {
    delete tm;
    return nullptr;
  }
  return std::make_unique<OwnedMeshShape>(tm);
}
void MeshCollider::shapeParams(std::vector<float>& out) const {
  // A different mesh object or name means a different shape.
  auto m = resolvedMesh();
  // A float holds whole numbers exactly only up to 24 bits, so the address is split into pieces of
  // 24, 24 and 16 bits. Stored as one float, two nearby addresses could round to the same value.
  uintptr_t id = reinterpret_cast<uintptr_t>(m.get());
  out = {float(id & 0xffffff), float((id >> 24) & 0xffffff), float(id >> 48)};
}
void MeshCollider::AppendWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const {
  if (auto m = resolvedMesh()) AppendMesh(*m, ShapeMatrix(*this), verts, tris);
}
void MeshCollider::Describe(TypeInfo<MeshCollider>& t) { t.inherit<Collider>().field("mesh", &MeshCollider::mesh); }

// ---- RaycastHit ----

Transform* RaycastHit::transform() const {
  // A hit on a child collider of a body reports the body's transform. With neither a body nor a
  // collider the result is null.
  if (rigidbody) return &rigidbody->transform();
  return collider ? &collider->transform() : nullptr;
}
GameObject* RaycastHit::gameObject() const {
  Transform* t = transform();
  return t ? &t->gameObject() : nullptr;
}

}  // namespace engine

using namespace engine;
LS_COMPONENT(Collider);
LS_COMPONENT(BoxCollider);
LS_COMPONENT(SphereCollider);
LS_COMPONENT(CapsuleCollider);
LS_COMPONENT(MeshCollider);
