// The capsule character controller: sweep-and-slide with Bullet convex sweeps, in three passes (up by
// the step offset plus any upward motion, sideways with sliding, down by the step plus any fall).
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace physics_detail;

namespace {

// What the controller may run into: solid colliders whose layers collide with its own, other than
// itself and the colliders of its own object tree (weapons, hands and sensors carried by the player).
struct ControllerFilter {
  const btCollisionObject* self = nullptr;
  int layer = 0;
  const Transform* root = nullptr;

  bool acceptsObject(const btCollisionObject* o) const {
    if (o == self) return false;
    auto* ow = static_cast<const Owner*>(o->getUserPointer());
    if (!ow) return false;
    if (ow->collider) {
      const ColliderState* cs = ow->collider;
      if (cs->trigger || !cs->detect || !LayersCollide(layer, cs->layer)) return false;
      return !cs->owner->transform().IsChildOf(root);
    }
    if (ow->body) {
      if (ow->body->members.empty() || !LayersCollide(layer, ow->body->layer)) return false;
      return !ow->body->owner->transform().IsChildOf(root);
    }
    return false;
  }
  bool acceptsCollider(const ColliderState* cs) const {
    return cs && !cs->trigger && cs->detect && LayersCollide(layer, cs->layer) && !cs->owner->transform().IsChildOf(root);
  }
};

struct SweepResult {
  bool hit = false;
  float dist = 0;
  Vector3 normal{0, 1, 0}, point{0, 0, 0};
  ColliderState* collider = nullptr;
};

struct SweepCB : btCollisionWorld::ConvexResultCallback {
  const ControllerFilter* filter;
  Vector3 dir;
  SweepResult out;
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter->acceptsObject(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    btVector3 nrm = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Vector3 n = gl(nrm);
    float l = glm::length(n);
    if (l < 1e-6f) return m_closestHitFraction;
    n /= l;
    // Surfaces we already touch and are moving along or away from do not stop us.
    if (glm::dot(n, dir) > -1e-4f) return m_closestHitFraction;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* cs = PhysicsWorld::Impl::resolve(r.m_hitCollisionObject, nullptr, child);
    if (!filter->acceptsCollider(cs)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    out.hit = true;
    out.normal = n;
    out.point = gl(r.m_hitPointLocal);
    out.collider = cs;
    return r.m_hitFraction;
  }
};

struct PenetrationCB : btCollisionWorld::ContactResultCallback {
  const ControllerFilter* filter;
  float deepest = 0;
  Vector3 push{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter->acceptsObject(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    float d = float(cp.getDistance());
    if (d >= deepest) return 0;
    bool selfIs0 = w0->getCollisionObject() == filter->self;
    const btCollisionObjectWrapper* other = selfIs0 ? w1 : w0;
    ColliderState* cs =
        PhysicsWorld::Impl::resolve(other->getCollisionObject(), other->getCollisionShape(), selfIs0 ? i1 : i0);
    if (!filter->acceptsCollider(cs)) return 0;
    Vector3 n = gl(cp.m_normalWorldOnB);  // from body1 towards body0
    deepest = d;
    push = selfIs0 ? n : -n;
    return 0;
  }
};

struct GroundProbe : btCollisionWorld::ClosestRayResultCallback {
  const ControllerFilter* filter;
  GroundProbe(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter->acceptsObject(static_cast<btCollisionObject*>(p->m_clientObject));
  }
};

struct MoveHit {
  ColliderState* collider;
  Vector3 point, normal;
  float travelled;
};

class Mover {
 public:
  Mover(PhysicsWorld::Impl& w, btConvexShape* shape, const ControllerFilter& f, float skin, float cosSlope,
        float bottom, float stepOffset)
      : world_(w), shape_(shape), filter_(f), skin_(skin), cosSlope_(cosSlope), bottom_(bottom), stepOffset_(stepOffset) {}

  // How far to go towards a hit `dist` away so that the gap left, measured along the surface normal,
  // is the skin width.
  float advance(const SweepResult& s, const Vector3& dir, float L) const {
    float c = std::max(std::fabs(glm::dot(dir, s.normal)), 0.25f);
    return std::clamp(s.dist - skin_ / c, 0.f, L);
  }

  SweepResult sweep(const Vector3& from, const Vector3& delta) const {
    SweepResult r;
    float len = glm::length(delta);
    if (len < 1e-7f) return r;
    Vector3 dir = delta / len;
    // Look a skin further than we go, so touching surfaces are reported (grounded, blocked).
    Vector3 to = from + dir * (len + skin_);
    SweepCB cb;
    cb.filter = &filter_;
    cb.dir = dir;
    btTransform a = bt(from, Quaternion(1, 0, 0, 0)), b = bt(to, Quaternion(1, 0, 0, 0));
    world_.world.convexSweepTest(shape_, a, b, cb, 0);
    if (!cb.out.hit) return r;
    r = cb.out;
    r.dist = float(cb.m_closestHitFraction) * (len + skin_);
    return r;
  }

  // The face under a contact: an edge contact has a tilted normal, the step top under it does not.
  Vector3 surfaceNormal(const SweepResult& s, const Vector3& centre) const {
    Vector3 away(s.point.x - centre.x, 0, s.point.z - centre.z);
    float l = glm::length(away);
    away = l > 1e-4f ? away / l : Vector3(0);
    Vector3 o = s.point + away * 0.01f + Vector3(0, 0.05f, 0);
    Vector3 e = o - Vector3(0, 0.12f, 0);
    GroundProbe cb(bt(o), bt(e));
    cb.filter = &filter_;
    world_.world.rayTest(bt(o), bt(e), cb);
    if (!cb.hasHit()) return s.normal;
    Vector3 n = glm::normalize(gl(cb.m_hitNormalWorld));
    return n.y > s.normal.y ? n : s.normal;
  }

  void depenetrate(btCollisionObject* obj, Vector3& p) const {
    for (int i = 0; i < 4; ++i) {
      obj->setWorldTransform(bt(p, Quaternion(1, 0, 0, 0)));
      PenetrationCB cb;
      cb.filter = &filter_;
      cb.deepest = -1e-3f;
      world_.world.contactTest(obj, cb);
      if (cb.deepest >= -1e-3f) break;
      p += cb.push * (-cb.deepest + 1e-3f);
    }
  }

  struct Attempt {
    Vector3 pos;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<MoveHit> hits;
    bool steepLanding = false;
  };

  Attempt run(Vector3 p, const Vector3& motion, float stepUp) const {
    Attempt a;
    float travelled = 0;
    const float startBottom = p.y - bottom_;
    auto record = [&](const SweepResult& s) { a.hits.push_back(MoveHit{s.collider, s.point, s.normal, travelled}); };
    const Vector3 up(0, 1, 0);
    float vy = motion.y;
    Vector3 horiz(motion.x, 0, motion.z);

    // 1. up: the real upward motion and the step offset
    float upWant = std::max(vy, 0.f) + stepUp;
    float rise = 0;
    if (upWant > 0) {
      SweepResult s = sweep(p, up * upWant);
      rise = s.hit ? std::clamp(s.dist - skin_, 0.f, upWant) : upWant;
      if (s.hit) {
        record(s);
        if (vy > 0) a.flags |= CollisionFlags::Above;
      }
      p += up * rise;
      travelled += rise;
    }
    float realUp = std::min(std::max(vy, 0.f), rise);
    float stepRise = rise - realUp;

    // 2. sideways, sliding along what stops us
    Vector3 rem = horiz;
    float hl = glm::length(horiz);
    Vector3 want = hl > 0 ? horiz / hl : Vector3(0);
    for (int i = 0; i < 4; ++i) {
      float L = glm::length(rem);
      if (L < 1e-6f) break;
      SweepResult s = sweep(p, rem);
      if (!s.hit) {
        p += rem;
        travelled += L;
        break;
      }
      Vector3 dir = rem / L;
      float go = advance(s, dir, L);
      p += dir * go;
      travelled += go;
      record(s);
      Vector3 left = dir * (L - go);
      if (s.normal.y >= cosSlope_) {
        // A walkable slope: follow it.
        left -= s.normal * glm::dot(left, s.normal);
      } else {
        a.flags |= CollisionFlags::Sides;
        Vector3 nh(s.normal.x, 0, s.normal.z);
        float nl = glm::length(nh);
        if (nl > 1e-4f) {
          nh /= nl;
          left -= nh * glm::dot(left, nh);
        } else {
          left -= s.normal * glm::dot(left, s.normal);
        }
        left.y = 0;  // walls and steep slopes are not climbed
      }
      if (glm::dot(left, want) <= 1e-6f) break;
      rem = left;
    }

    // 3. down: undo the step and fall
    float downWant = stepRise + std::max(-vy, 0.f);
    Vector3 down = -up * downWant;
    for (int i = 0; i < 3; ++i) {
      float L = glm::length(down);
      if (L < 1e-6f) break;
      SweepResult s = sweep(p, down);
      if (!s.hit) {
        p += down;
        travelled += L;
        break;
      }
      Vector3 dir = down / L;
      float go = advance(s, dir, L);
      p += dir * go;
      travelled += go;
      record(s);
      if (s.normal.y > 1e-3f) a.flags |= CollisionFlags::Below;
      if (s.normal.y >= cosSlope_) break;  // standing
      // On an edge the contact normal leans; it is a step to stand on when the face under it is
      // walkable and the edge is no higher above where the capsule's bottom started than the step offset.
      float edgeHeight = s.point.y - startBottom;
      if (edgeHeight <= stepOffset_ + 1e-3f && surfaceNormal(s, p).y >= cosSlope_) break;
      a.steepLanding = true;
      // Too steep to stand on: slide down along it with what is left of the fall.
      Vector3 left = dir * (L - go);
      left -= s.normal * glm::dot(left, s.normal);
      if (left.y >= -1e-6f) break;
      down = left;
    }
    a.pos = p;
    return a;
  }

 private:
  PhysicsWorld::Impl& world_;
  btConvexShape* shape_;
  const ControllerFilter& filter_;
  float skin_, cosSlope_;
  float bottom_;  // capsule centre to its lowest point
  float stepOffset_;
};

}  // namespace

CharacterController::CharacterController() = default;

std::unique_ptr<btCollisionShape> CharacterController::makeShape(const Vector3& scale) const {
  float r = std::max(radius * std::max(std::fabs(scale.x), std::fabs(scale.z)), 1e-3f);
  float h = std::max(height * std::fabs(scale.y), 2 * r);
  return std::make_unique<btCapsuleShape>(r, h - 2 * r);
}
void CharacterController::shapeParams(std::vector<float>& out) const { out = {radius, height}; }

CollisionFlags CharacterController::Move(const Vector3& motion) {
  ColliderState* cs = state();
  PhysicsWorld* pw = cs ? cs->world : nullptr;
  if (!pw) {
    CoreLogWarning("CharacterController.Move called on inactive controller \"" + name() + "\"");
    return CollisionFlags::None;
  }
  PhysicsWorld::Impl& I = pw->impl();
  // Height and centre may have changed since the last move (crouching), and the object may have been
  // placed by game code: bring Bullet up to date first.
  if (Physics::autoSyncTransforms && (!World::InFrame() || !pw->inSync())) pw->syncTransforms(false);
  {
    // Our own fields and pose in any case (a query sync inside a frame checks only what moved).
    bool dirty = false;
    I.syncCollider(*cs, dirty);
  }
  if (!cs->object || !cs->shape) return CollisionFlags::None;

  Transform& t = transform();
  const Vector3 feetOffset = t.position() - cs->pos;  // capsule centre -> transform position
  const Vector3 start = cs->pos;
  float dt = Time::deltaTime;

  if (glm::length(motion) < minMoveDistance) {
    velocity_ = Vector3(0);
    return flags_;
  }

  ControllerFilter filter;
  filter.self = cs->object.get();
  filter.layer = gameObject().layer;
  filter.root = &t;
  float skin = std::max(skinWidth, 0.001f);
  float cosSlope = std::cos(glm::radians(std::clamp(slopeLimit, 0.f, 90.f)));
  Mover mover(I, static_cast<btConvexShape*>(cs->shape.get()), filter, skin, cosSlope,
              cs->halfSegment + cs->radius, std::max(stepOffset, 0.f));

  Vector3 p = start;
  mover.depenetrate(cs->object.get(), p);

  bool sideways = motion.x * motion.x + motion.z * motion.z > 1e-12f;
  float stepUp = sideways && grounded_ ? std::max(stepOffset, 0.f) : 0.f;
  Mover::Attempt a = mover.run(p, motion, stepUp);
  // A step that only got us onto something too steep to stand on is no step: go again without it.
  if (stepUp > 0 && a.steepLanding) a = mover.run(p, motion, 0);

  t.setPosition(a.pos + feetOffset);
  {
    // Re-read the pose the way sync does, so the next sync sees no change.
    Vector3 sc;
    ColliderPose(*this, cs->pos, cs->rot, sc);
    I.placeStandalone(*cs);
  }

  velocity_ = dt > 0 ? (a.pos - start) / dt : Vector3(0);
  flags_ = a.flags;
  grounded_ = HasFlag(a.flags, CollisionFlags::Below);

  // Tell our components what we touched, once per collider per move, after the move is complete.
  std::vector<ControllerColliderHit> hits;
  std::vector<ColliderState*> seen;
  float ml = glm::length(motion);
  for (const MoveHit& h : a.hits) {
    if (!h.collider || std::find(seen.begin(), seen.end(), h.collider) != seen.end()) continue;
    seen.push_back(h.collider);
    ControllerColliderHit hit;
    hit.controller = this;
    hit.collider = h.collider->owner;
    hit.rigidbody = h.collider->rb;
    hit.gameObject = &h.collider->owner->gameObject();
    hit.transform = &h.collider->owner->transform();
    hit.point = h.point;
    hit.normal = h.normal;
    hit.moveDirection = ml > 0 ? motion / ml : Vector3(0);
    hit.moveLength = h.travelled;
    hits.push_back(hit);
  }
  if (!hits.empty()) {
    std::vector<Ref<Collider>> refs;
    for (auto& h : hits) refs.emplace_back(h.collider);
    Ref<CharacterController> me(this);
    std::vector<Ref<Component>> receivers;
    for (auto& c : gameObject().components()) receivers.emplace_back(c.get());
    for (size_t i = 0; i < hits.size(); ++i) {
      if (!me) break;
      if (!refs[i]) continue;  // destroyed by an earlier handler
      for (auto& r : receivers) {
        Component* c = r.get();
        if (!c || c->destroyed() || !refs[i]) continue;
        try {
          c->OnControllerColliderHit(hits[i]);
        } catch (const std::exception& e) {
          CoreLogError("OnControllerColliderHit on \"" + c->name() + "\" failed: " + e.what());
        }
      }
    }
  }
  return a.flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
  float dt = Time::deltaTime;
  if (grounded_) fallSpeed_ = 0;
  fallSpeed_ += Physics::gravity.y * dt;
  Move(Vector3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
  return grounded_;
}

void CharacterController::Describe(TypeInfo<CharacterController>& t) {
  t.inherit<Collider>()
      .field("radius", &CharacterController::radius).above(0, 100)
      .field("height", &CharacterController::height).above(0, 100)
      .field("slopeLimit", &CharacterController::slopeLimit).range(0, 180)
      .field("stepOffset", &CharacterController::stepOffset).range(0, 100)
      .field("skinWidth", &CharacterController::skinWidth).range(0, 10)
      .field("minMoveDistance", &CharacterController::minMoveDistance).range(0, 10)
      .field("detectCollisions", &CharacterController::detectCollisions);
}

}  // namespace engine

using namespace engine;
LS_COMPONENT(CharacterController);
