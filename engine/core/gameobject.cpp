/*
 * Keeps the transform tree, the active state of objects and the delivery of messages by name. Only
 * local poses are stored: world values are computed by walking up the parents, and world setters
 * convert back to local ones, whose setters mark the transform as moved. Active state is cached
 * per object instead, so a change of flag or parent must refresh the whole subtree before the
 * world is told of the switch.
 */
#include "engine/core/gameobject.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// ---- Transform ----

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  // A cycle would make every walk up the parents endless. With B below A, A.SetParent(B) is
  // refused and nothing changes.
  if (p && (p == this || p->IsChildOf(this))) {
    CoreLogError("SetParent: " + name() + " cannot become a child of its own descendant");
    return;
  }
  // Read before parent_ changes, since these values are derived from the old parent chain.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  Transform* old = parent_;
  if (parent_) {
    std::erase(parent_->children_, this);
    // physicsKids_ is a subset of children_, so a flagged child has to leave both lists.
    if (physicsBelow_) std::erase(parent_->physicsKids_, this);
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (physicsBelow_ && p) {
    // Flags p and its ancestors, but does not list this transform, which was flagged already;
    // hence the separate push.
    p->markPhysicsBelow();
    p->physicsKids_.push_back(this);
  }
  // The world pose of this subtree may change, and its place in the hierarchy does. Listed under its
  // new parent (a listing of the old one no longer reaches it).
  moved();
  // Still the old answer: the cache is not recomputed until the next line.
  bool wasActive = gameObject().activeInHierarchy();
  gameObject().refreshActive();
  if (worldPositionStays) {
    // These setters convert through the new parent, so they must follow the relinking. Without
    // them the local pose stays and the world pose may jump.
    setPosition(wp);
    setRotation(wr);
    Vector3 ps = p ? p->lossyScale() : vec3::one;
    // Per axis, a world scale of 6 under a parent scale of 2 becomes 3 locally. A parent scale of
    // 0 would divide by zero, so that axis takes the world value as it is.
    setLocalScale(Vector3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z));
  }
  gameObject().world().reparented(this, old);
  // Moving under an inactive parent (or out from under one) switches the subtree like SetActive.
  if (wasActive != gameObject().activeInHierarchy() && !gameObject().building_)
    gameObject().world().activationChanged(&gameObject(), gameObject().activeInHierarchy());
}

// Takes one path part per level, looking at direct children only and including inactive ones.
// "A/B" finds A, then B below it. An empty path returns this transform. The first child that
// matches is final: if two are named A and only the second has a B, the result is null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name == part && !c->gameObject().destroyed()) { next = c; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which the cycle check in SetParent covers too.
bool Transform::IsChildOf(const Transform* t) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == t) return true;
  return false;
}

// A root has no parent list, so its index is its place among the world's roots, or 0 if it is not
// found there.
int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
  }
  const auto& roots = gameObject().world().roots();
  for (size_t i = 0; i < roots.size(); ++i)
    if (&roots[i]->transform() == this) return int(i);
  return 0;
}

// The index counts places after the transform has been taken out: moving A to 1 in A, B, C gives
// B, A, C. Roots are left alone.
void Transform::SetSiblingIndex(int i) {
  if (!parent_) return;
  auto& v = parent_->children_;
  std::erase(v, this);
  i = std::clamp(i, 0, int(v.size()));
  v.insert(v.begin() + i, this);
}
// Relies on the clamp in SetSiblingIndex to bring the huge index down to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

glm::mat4 Transform::localMatrix() const {
  // Translation * rotation * scale written out: the rotation's columns scaled, the position as the
  // last column (the same numbers as multiplying the three matrices, without two 4x4 products per
  // level of the hierarchy).
  glm::mat4 m = glm::mat4_cast(localRotation_);
  m[0] *= localScale_.x;
  m[1] *= localScale_.y;
  m[2] *= localScale_.z;
  m[3] = glm::vec4(localPosition_, 1);
  return m;
}

// Nothing is cached, so the cost grows with the depth of the hierarchy on each call.
glm::mat4 Transform::localToWorldMatrix() const {
  return parent_ ? parent_->localToWorldMatrix() * localMatrix() : localMatrix();
}

// Its own rotation and scale cannot move its origin, so only the parent's matrix is needed.
Vector3 Transform::position() const {
  return parent_ ? Vector3(parent_->localToWorldMatrix() * glm::vec4(localPosition_, 1)) : localPosition_;
}

// The inverse takes the world point into the parent's space, so the parent's matrix must be
// invertible.
void Transform::setPosition(const Vector3& p) {
  setLocalPosition(parent_ ? Vector3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1)) : p);
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// World rotation is parent * local, so local is inverse(parent) * world. Normalizing keeps
// rounding errors from building up over repeated turns.
void Transform::setRotation(const Quaternion& q) {
  setLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q));
}

// Multiplies scales axis by axis and ignores rotations, so the shear of a rotated child under an
// unevenly scaled parent is not represented.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

// In Self space d is turned but not scaled: a length of 2 moves two world units whatever the
// scale.
void Transform::Translate(const Vector3& d, Space s) {
  setPosition(position() + (s == Space::Self ? rotation() * d : d));
}

void Transform::Rotate(const Vector3& e, Space s) {
  Quaternion q = EulerToQuat(e);
  // Multiplying on the right turns about the transform's own axes; the World case multiplies on
  // the left to turn about the world's.
  if (s == Space::Self) setLocalRotation(glm::normalize(localRotation_ * q));
  else setRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space s) {
  Quaternion q = AngleAxis(degrees, axis);
  if (s == Space::Self) setLocalRotation(glm::normalize(localRotation_ * q));
  else setRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = AngleAxis(degrees, axis);
  // Swings the offset from the point: at (3,0,0), half a turn about y around (1,0,0) maps offset
  // (2,0,0) to (-2,0,0), ending at (-1,0,0). The same turn is then applied to the rotation.
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::LookAt(const Vector3& p, const Vector3& up) {
  Vector3 d = p - position();
  // A target at nearly the same place gives no direction, so the rotation is kept.
  if (glm::length(d) > 1e-6f) setRotation(LookRotation(d, up));
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * glm::vec4(p, 1)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1));
}

// Writes go through the setters, so a pose set by property name is also marked as moved. "enabled"
// is not listed because RegisterComponent adds it.
void Transform::Describe(TypeInfo<Transform>& t) {
  t.property<Vector3>("localPosition", [](Transform& x) { return x.localPosition(); },
                      [](Transform& x, const Vector3& v) { x.setLocalPosition(v); })
      .property<Quaternion>("localRotation", [](Transform& x) { return x.localRotation(); },
                            [](Transform& x, const Quaternion& v) { x.setLocalRotation(v); })
      .property<Vector3>("localScale", [](Transform& x) { return x.localScale(); },
                         [](Transform& x, const Vector3& v) { x.setLocalScale(v); })
      .property<Vector3>("position", [](Transform& x) { return x.position(); },
                         [](Transform& x, const Vector3& v) { x.setPosition(v); })
      .property<Vector3>("eulerAngles", [](Transform& x) { return x.eulerAngles(); },
                         [](Transform& x, const Vector3& v) { x.setEulerAngles(v); })
      .property<Vector3>("localEulerAngles", [](Transform& x) { return x.localEulerAngles(); },
                         [](Transform& x, const Vector3& v) { x.setLocalEulerAngles(v); })
      .property<Vector3>("forward", [](Transform& x) { return x.forward(); },
                         [](Transform& x, const Vector3& v) { x.setForward(v); });
}

// Climbs until it meets a flagged ancestor, which is already listed by its own parent, so no child
// is listed twice. For root > A > B, marking B lists B in A and A in root; marking a second child
// of A later lists just that child.
void Transform::markPhysicsBelow() {
  for (Transform* t = this; !t->physicsBelow_; t = t->parent_) {
    t->physicsBelow_ = true;
    if (!t->parent_) break;
    t->parent_->physicsKids_.push_back(t);
  }
}

void Transform::queueMoved() {
  World& w = gameObject().world();
  // The slot is the size before the push. Being 0 or more, it also tells moved() not to queue this
  // transform again.
  movedSlot_ = int(w.moved_.size());
  w.moved_.push_back(this);
}

// ---- GameObject ----

GameObject::GameObject(World* w, std::string n) : name(std::move(n)), world_(w) {}

// Reads the parent's cached value, so the parent must be up to date first; the recursion therefore
// goes from the top down.
void GameObject::refreshActive() {
  Transform* p = transform_->parent_;
  hierActive_ = activeSelf_ && !destroyed_ && (!p || p->gameObject().hierActive_);
  for (Transform* c : transform_->children_) c->gameObject().refreshActive();
}

// Only the root's flag counts; one set on a child has no effect while it has a parent.
bool GameObject::persistent() const { return transform_->root()->gameObject().dontDestroy_; }

void GameObject::SetActive(bool v) {
  if (activeSelf_ == v) return;
  Transform::MarkChanged();
  bool before = activeInHierarchy();
  activeSelf_ = v;
  refreshActive();
  bool after = activeInHierarchy();
  // Under an inactive parent the own flag flips but the effective state does not, so there is
  // nothing to report.
  if (before != after && !building_) world_->activationChanged(this, after);
}

// The object takes ownership, and the back pointers are set before the world sees the component.
void GameObject::attach(std::unique_ptr<Component> c, const TypeInfoBase* type) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // A type that cannot convert from Component is stored as null, and messages then skip the
  // component.
  raw->type_ = type && type->fromComponent ? type : nullptr;
  components_.push_back(std::move(c));
  world_->registerComponent(raw);
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const TypeInfoBase* t = Registry::get().find(typeName);
  // Null also for a known type without a factory, such as an abstract one.
  if (!t || !t->create) return nullptr;
  auto c = t->create();
  Component* raw = c.get();
  attach(std::move(c), t);
  return raw;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  const TypeInfoBase* t = Registry::get().find(typeName);
  if (!t || !t->isInstance) return nullptr;
  // isInstance is a dynamic cast, so a base type's name also finds components derived from it.
  for (auto& c : components_)
    if (!c->destroyed_ && t->isInstance(c.get())) return c.get();
  return nullptr;
}

namespace {
void Deliver(GameObject& go, std::string_view method, const json& arg) {
  // Copy: a receiver may add components.
  size_t n = go.components().size();
  // The count is fixed beforehand, so components added by a receiver do not get this message.
  // Indexing anew each time survives a reallocation, and the second bound a shrinking list.
  for (size_t i = 0; i < n && i < go.components().size(); ++i) {
    Component* c = go.components()[i].get();
    if (c->destroyed()) continue;
    const TypeInfoBase* t = c->type();
    if (!t) continue;
    const MethodInfo* m = t->findMethod(method);
    if (!m) continue;
    // Caught per component, so one that throws does not keep the message from the rest.
    try {
      Transform::MarkChanged();
      // A JSON null reaches the method as no argument at all.
      m->invoke(c->self(), arg.is_null() ? nullptr : &arg);
    } catch (const std::exception& e) {
      std::string what = e.what();
      if (what.rfind(": ", 0) == 0) what.erase(0, 2);  // a codec's ": expected ..."
      CoreLogError(std::string("message ") + std::string(method) + " to " + go.name + ": " + what);
    }
  }
}
void Broadcast(GameObject& go, std::string_view method, const json& arg) {
  if (!go.activeInHierarchy()) return;
  Deliver(go, method, arg);
  // A copy of the list, since a receiver may change the children during the walk.
  auto kids = go.transform().children();
  for (Transform* c : kids) Broadcast(c->gameObject(), method, arg);
}
}  // namespace

void GameObject::SendMessage(std::string_view method, const json& arg) {
  if (activeInHierarchy()) Deliver(*this, method, arg);
}

// Inactive objects are skipped but the climb goes on, so active ancestors of an inactive start
// still receive it.
void GameObject::SendMessageUpwards(std::string_view method, const json& arg) {
  for (GameObject* g = this; g; g = g->transform_->parent_ ? &g->transform_->parent_->gameObject() : nullptr)
    if (g->activeInHierarchy()) Deliver(*g, method, arg);
}

void GameObject::BroadcastMessage(std::string_view method, const json& arg) { Broadcast(*this, method, arg); }

// A name with a slash is a path from a root: "/A/B" tries each active root named A and looks for B
// below it. Without a slash, an object at any depth can match, and the first in the world's list
// wins.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  World& w = World::current();
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view p = nameOrPath;
    if (p.front() == '/') p.remove_prefix(1);
    size_t slash = p.find('/');
    std::string_view rootName = p.substr(0, slash);
    for (GameObject* r : w.roots()) {
      if (r->name != rootName || !r->activeInHierarchy()) continue;
      Transform* t = slash == std::string_view::npos ? &r->transform() : r->transform().Find(p.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  for (GameObject* g : w.allObjects())
    if (g->name == nameOrPath && g->activeInHierarchy()) return g;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (GameObject* g : World::current().allObjects())
    if (g->tag == tag && g->activeInHierarchy()) return g;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* g : World::current().allObjects())
    if (g->tag == tag && g->activeInHierarchy()) out.push_back(g);
  return out;
}

}  // namespace engine

// Runs during static initialization. LS_COMPONENT(engine::Transform) would put the namespace into
// the registered name; written out, it is plain "Transform".
static const bool ls_transform_registered = (engine::RegisterComponent<engine::Transform>("Transform"), true);
