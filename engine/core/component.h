#pragma once
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;                // engine/physics
struct Collision;              // engine/physics
struct ControllerColliderHit;  // engine/physics

// A piece of behaviour or data attached to a GameObject. Every hook is optional.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  // Enabled flag (Behaviour-like for every component: colliders and renderers have one too).
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  void SendMessage(std::string_view method, const json& arg = nullptr) const;
  void SendMessageUpwards(std::string_view method, const json& arg = nullptr) const;
  void BroadcastMessage(std::string_view method, const json& arg = nullptr) const;

  // Hooks, called by the world in frame order.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionStay(const Collision& c) {}
  virtual void OnCollisionExit(const Collision& c) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit& hit) {}

  // The registered type of this component (set at creation).
  const TypeInfoBase* type() const { return type_; }
  void* self() const { return type_ && type_->fromComponent ? type_->fromComponent(const_cast<Component*>(this)) : nullptr; }

  static void Describe(TypeInfo<Component>& t);

  // A module's marker for its own kinds of component (physics: colliders and bodies), so it can pick
  // them off an object without a cast. 0 for everything else.
  unsigned char moduleKind() const { return moduleKind_; }

 protected:
  unsigned char moduleKind_ = 0;

 private:
  friend GameObject* BuildObject(LoadContext&, const json&, Transform*);
  friend class World;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  const TypeInfoBase* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran without a matching OnDisable
};

// A scripted component: routines and delayed calls.
class Behaviour : public Component {
 public:
  Coroutine StartCoroutine(Routine r);
  void StopCoroutine(Coroutine c);
  void StopAllCoroutines();
  // Calls a registered method of this behaviour after `delay` seconds of game time.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  static void Describe(TypeInfo<Behaviour>& t) { t.inherit<Component>(); }
};

using MonoBehaviour = Behaviour;

// Registration of a component type under its name: scene files, messages and the console find it so.
template <class T>
void RegisterComponent(const char* name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo<T>& t = typeInfo<T>();
  t.name = name;
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    t.create = [] { return std::unique_ptr<Component>(new T()); };
  t.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
  t.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  // A hook named through T has Component as its class only when nothing between Component and T
  // overrides it.
  using Hook = void (Component::*)();
  using TriggerHook = void (Component::*)(Collider&);
  using CollisionHook = void (Component::*)(const Collision&);
  constexpr bool triggers = !(std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook> &&
                              std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook> &&
                              std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>);
  constexpr bool collisions = !(std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHook> &&
                                std::is_same_v<decltype(&T::OnCollisionStay), CollisionHook> &&
                                std::is_same_v<decltype(&T::OnCollisionExit), CollisionHook>);
  t.hooks = (std::is_same_v<decltype(&T::FixedUpdate), Hook> ? 0u : TypeInfoBase::kHookFixedUpdate) |
            (std::is_same_v<decltype(&T::Update), Hook> ? 0u : TypeInfoBase::kHookUpdate) |
            (std::is_same_v<decltype(&T::LateUpdate), Hook> ? 0u : TypeInfoBase::kHookLateUpdate) |
            (triggers ? TypeInfoBase::kHookTrigger : 0u) | (collisions ? TypeInfoBase::kHookCollision : 0u);
  if (t.fields.empty() || t.fields.front().name != "enabled") {
    // Every component type answers to "enabled", whatever its Describe says.
    bool has = false;
    for (auto& f : t.fields) has |= f.name == "enabled";
    if (!has) t.template property<bool>("enabled", [](T& c) { return c.enabled(); }, [](T& c, const bool& v) { c.setEnabled(v); });
  }
  Registry::get().add(&t);
}

}  // namespace engine

#define LS_CAT2(a, b) a##b
#define LS_CAT(a, b) LS_CAT2(a, b)
// In one .cpp per component type: LS_COMPONENT(GameManager);
#define LS_COMPONENT(T) \
  static const bool LS_CAT(ls_registered_, __LINE__) = (::engine::RegisterComponent<T>(#T), true)
// For plain records and assets that the console or content files name by type.
#define LS_RECORD(T) \
  static const bool LS_CAT(ls_registered_, __LINE__) = (::engine::typeInfo<T>().name = #T, true)
