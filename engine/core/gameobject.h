#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;

// Position, rotation and scale, local to the parent; the world values are derived on demand.
class Transform : public Component {
 public:
  // The local pose. Every change goes through the setters (or the methods below), so the engine
  // knows which transforms moved: physics pushes only those into Bullet before a query.
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    moved();
  }
  void setLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    moved();
  }
  void setLocalScale(const Vector3& s) {
    localScale_ = s;
    moved();
  }

  Transform* parent() const { return parent_; }
  // Keeps the world pose by default, like re-parenting in the editor.
  void SetParent(Transform* p, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return int(children_.size()); }
  // An index out of range throws std::out_of_range; a negative one turns into a huge size_t and
  // throws too.
  Transform* GetChild(int i) const { return children_.at(size_t(i)); }
  Transform* Find(std::string_view path) const;  // "A/B" below this transform
  Transform* root() const;
  // Counts the transform as its own child, so t.IsChildOf(&t) is true; SetParent's loop check
  // depends on that.
  bool IsChildOf(const Transform* t) const;
  int GetSiblingIndex() const;
  // Moves the transform within its parent's list and clamps the index; it has no effect on a root.
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();

  glm::mat4 localMatrix() const;  // translation * rotation * scale of the local pose
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return QuatToEuler(rotation()); }
  void setEulerAngles(const Vector3& e) { setRotation(EulerToQuat(e)); }
  Vector3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(EulerToQuat(e)); }
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * vec3::forward; }
  Vector3 right() const { return rotation() * vec3::right; }
  Vector3 up() const { return rotation() * vec3::up; }
  // Only a direction is given, so any earlier roll around the forward axis is not kept.
  void setForward(const Vector3& f) { setRotation(LookRotation(f)); }

  enum class Space { Self, World };
  void Translate(const Vector3& d, Space s = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space s = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space s = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldPoint, const Vector3& up = vec3::up);
  void LookAt(const Transform& target, const Vector3& up = vec3::up) { LookAt(target.position(), up); }

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  // Applies rotation only. Unlike TransformPoint it ignores position and scale, so the length of
  // the direction is kept.
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

  static void Describe(TypeInfo<Transform>& t);

  // A stamp that moves on whenever something physics cares about may have changed: every pose
  // change (see moved() below), and (from the world) around every hook, routine step, delayed call
  // and service phase. Physics queries skip their sync while the stamp stands still.
  static inline unsigned long long changeStamp = 1;
  static void MarkChanged() { ++changeStamp; }

  // Whether this transform is on its world's list of moved transforms (see World::takeMoved).
  bool queuedAsMoved() const { return movedSlot_ >= 0; }

 private:
  friend class GameObject;
  friend class World;
  friend class PhysicsWorld;
  // A local value changed: the stamp moves and this transform joins its world's moved list (once,
  // until the list is taken), unless its parent is on it already. Everything below a listed transform
  // moved too; readers walk the subtree.
  void moved() {
    ++changeStamp;
    if (movedSlot_ < 0 && !(parent_ && parent_->movedSlot_ >= 0)) queueMoved();
  }
  void queueMoved();
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  int movedSlot_ = -1;          // place in the world's moved list, -1 when not on it
  // Physics: the sync that last pushed this subtree, whether a collider or body was ever put on this
  // transform or below it, and the children for which that holds (the only ones a sync walks).
  unsigned long long visit_ = 0;
  bool physicsBelow_ = false;
  std::vector<Transform*> physicsKids_;
  void markPhysicsBelow();
};

class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool isStatic = false;  // static level geometry: baked into the navigation mesh

  Transform& transform() const { return *transform_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return hierActive_; }
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }
  World& world() const { return *world_; }
  bool persistent() const;  // kept across scene loads

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T, class... A>
  T* AddComponent(A&&... args);
  // By registered type name; null if the type is unknown.
  Component* AddComponent(std::string_view typeName);

  template <class T>
  T* GetComponent() const {
    // The dynamic_cast lets T be a base class or an interface. The first live match in list order
    // wins.
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // An inactive object ends the search for its whole subtree, since nothing below it can be
    // active in the hierarchy.
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    // The object itself comes first, then each child's subtree in full before the next child, so a
    // deep match under the first child beats a direct one on the second.
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_->children_)
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    // Results are appended and out is not cleared, which lets the recursion fill one vector; clear
    // it first when reusing one.
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : transform_->children_) c->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    // Starts at this object and climbs to the root without looking at the active state.
    for (const GameObject* g = this; g; g = g->transform_->parent_ ? &g->transform_->parent_->gameObject() : nullptr)
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponent(std::string_view typeName) const;

  // Name-addressed messages: every registered method of that name on the components reached.
  // No receiver is required. Objects inactive in the hierarchy receive nothing.
  void SendMessage(std::string_view method, const json& arg = nullptr);
  void SendMessageUpwards(std::string_view method, const json& arg = nullptr);
  void BroadcastMessage(std::string_view method, const json& arg = nullptr);

  // Scene-wide lookups over active objects.
  static GameObject* Find(std::string_view nameOrPath);
  // Returns the first match in the world's object order, or null if no active object has the tag.
  static GameObject* FindWithTag(std::string_view tag);
  static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend GameObject* BuildObject(LoadContext&, const json&, Transform*);
  friend class World;
  friend class Transform;
  friend class PhysicsWorld;
  explicit GameObject(World* w, std::string n);
  void attach(std::unique_ptr<Component> c, const TypeInfoBase* type);
  World* world_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool hierActive_ = true;  // cached: active itself and every parent active
  void refreshActive();     // recomputes the cache for this subtree
  bool dontDestroy_ = false;
  bool building_ = false;  // under construction from a file: hooks wait until it is complete
  size_t slot_ = 0;        // where the world keeps it (renumbered when the world compacts)
  std::vector<Component*> physicsParts_;  // colliders and bodies of this object in a physics world
};

// Defined here because component.h only declares GameObject, and these bodies need the full class.
inline Transform& Component::transform() const { return gameObject_->transform(); }
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return gameObject_->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

template <class T>
T* FindComponentOn(GameObject* go, std::string_view typeName) {
  if (!typeName.empty()) {
    Component* c = go->GetComponent(typeName);
    // A given name picks the first component of that type, and the cast gives null if it is not a
    // T; no second component is tried. Without a name the first T is returned.
    return c ? dynamic_cast<T*>(c) : nullptr;
  }
  return go->GetComponent<T>();
}

}  // namespace engine
