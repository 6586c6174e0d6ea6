#pragma once
// State hooks: small objects attached by type name to animator states in a controller file.
// Every animator gets its own instance per state (so per-zombie fields stay per zombie).
//
//   class ZombieAttack : public engine::StateMachineBehaviour {
//    public:
//     float attackStartTime = 0, attackEndTime = 0;
//     void OnStateUpdate(Animator& a, const AnimatorStateInfo& s, int layer) override;
//     static void Describe(engine::TypeInfo<ZombieAttack>& t) { t.field("attackStartTime", ...); }
//   };
//   LS_STATE_BEHAVIOUR(ZombieAttack);   // in the .cpp, at namespace scope
//
// In the controller: "hooks": ["ZombieTurnOnSpot", {"type": "ZombieAttack", "attackStartTime": 0.3}].
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  // Enter: the frame the state starts (the first frame of a transition into it).
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
  // Update: every animator step while the state plays (also while it blends in or out).
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
  // Exit: the frame the state stops (the last frame of a transition out of it).
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}

  const std::string& typeName() const { return typeName_; }

 private:
  friend class Animator;
  friend class StateBehaviourRegistry;
  std::string typeName_;
};

struct StateBehaviourType {
  std::string name;
  std::function<std::unique_ptr<StateMachineBehaviour>()> create;
  // Writes field values from a controller file; throws ContentError ("/field: ...") on a bad one.
  std::function<void(StateMachineBehaviour&, const json& fields)> apply;
};

class StateBehaviourRegistry {
 public:
  static void Add(StateBehaviourType t);
  static const StateBehaviourType* Find(std::string_view name);
  // A configured instance; throws ContentError for an unknown type or a bad field.
  static std::unique_ptr<StateMachineBehaviour> Create(std::string_view name, const json& fields);
};

template <class T>
void RegisterStateBehaviour(const char* name) {
  static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
  TypeInfo<T>& info = typeInfo<T>();
  info.name = name;
  StateBehaviourType t;
  t.name = name;
  t.create = [] { return std::unique_ptr<StateMachineBehaviour>(new T()); };
  t.apply = [](StateMachineBehaviour& b, const json& fields) {
    T& self = static_cast<T&>(b);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (it.key() == "type") continue;
      const FieldInfo* f = typeInfo<T>().findField(it.key());
      if (!f) throw ContentError("/" + it.key() + ": unknown field \"" + it.key() + "\" of " + typeInfo<T>().name);
      try {
        f->at(&self).write(it.value());
      } catch (const ContentError& e) {
        throw ContentError("/" + it.key() + e.what());
      }
    }
  };
  StateBehaviourRegistry::Add(std::move(t));
}

}  // namespace engine

#define LS_STATE_BEHAVIOUR(T) \
  static const bool LS_CAT(ls_state_behaviour_, __LINE__) = (::engine::RegisterStateBehaviour<T>(#T), true)
