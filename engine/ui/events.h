#pragma once
// Event lists of the UI widgets: calls wired in scene files (target object, component type, method,
// optional fixed argument) plus listeners added from C++. Scene form:
//   "onClick": {"calls": [{"target": "/Canvas/X", "component": "GameManager", "method": "Pause"}]}
//   "argument": 3 passes a fixed value; without it a value-carrying event (a slider's) passes its value.
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace engine {

// A fixed argument of a wired call, any JSON value; absent (null) means "pass the event's value".
struct EventArgument {
  json value;
};
template <>
struct Codec<EventArgument> {
  static constexpr FieldKind kind = FieldKind::Other;
  static json toJson(const EventArgument& a) { return a.value; }
  static void fromJson(EventArgument& a, const json& j, LoadContext*) { a.value = j; }
  static std::string print(const EventArgument& a) { return a.value.is_null() ? "null" : a.value.dump(); }
};

struct EventCall {
  Ref<GameObject> target;
  std::string component;  // registered type name
  std::string method;
  EventArgument argument;
  static void Describe(TypeInfo<EventCall>& t);
};

namespace detail {
template <class F>
struct CallableArgs : CallableArgs<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct CallableArgs<R (C::*)(A...) const> {
  using args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct CallableArgs<R (C::*)(A...)> {
  using args = std::tuple<std::decay_t<A>...>;
};
template <class R, class... A>
struct CallableArgs<R (*)(A...)> {
  using args = std::tuple<std::decay_t<A>...>;
};
}  // namespace detail

class EventList {
 public:
  std::vector<EventCall> calls;

  // A listener taking nothing, or one value (float, int, bool, string, Vector2, json...); returns an id
  // for RemoveListener.
  template <class F>
  int AddListener(F f) {
    using Args = typename detail::CallableArgs<std::decay_t<F>>::args;
    static_assert(std::tuple_size_v<Args> <= 1, "listeners take at most one argument");
    if constexpr (std::tuple_size_v<Args> == 0) {
      return add([f](const json*) mutable { f(); });
    } else {
      using A = std::tuple_element_t<0, Args>;
      return add([f](const json* v) mutable {
        if constexpr (std::is_same_v<A, json>) {
          f(v ? *v : json());
        } else {
          A a{};
          if (v && !v->is_null()) codecOf<A>().fromJson(&a, *v, nullptr);
          f(a);
        }
      });
    }
  }
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  int GetPersistentEventCount() const { return int(calls.size()); }
  size_t listenerCount() const { return listeners_.size(); }

  // `owner` names the widget in error lines ("onClick of /Canvas/Pause").
  void Invoke(const std::string& owner = "") const { invoke(nullptr, owner); }
  template <class T>
  void Invoke(const T& value, const std::string& owner = "") const {
    json v = codecOf<T>().toJson(&value);
    invoke(&v, owner);
  }
  void InvokeJson(const json& value, const std::string& owner = "") const { invoke(&value, owner); }

  static void Describe(TypeInfo<EventList>& t);

 private:
  int add(std::function<void(const json*)> f);
  void invoke(const json* value, const std::string& owner) const;
  struct Listener {
    int id;
    std::function<void(const json*)> f;
  };
  std::vector<Listener> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
