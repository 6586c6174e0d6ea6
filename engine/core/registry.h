#pragma once
// The type registry: every component, plain record and enum describes itself once, and scene loading,
// name-addressed messages, delayed calls, UI event lists and the automation console all go through it.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

using json = nlohmann::json;

class Object;
class GameObject;
class Component;
class Behaviour;
class LoadContext;
struct Cursor;

// A content or console value that does not fit where it was put. A NUL quoted from the content
// would end the message early wherever it is read as C text, so it is written as \0.
struct ContentError : std::runtime_error {
  explicit ContentError(const std::string& what) : std::runtime_error(WithoutNul(what)) {}
  explicit ContentError(const char* what) : std::runtime_error(what) {}
  static std::string WithoutNul(std::string s) {
    for (size_t p = s.find('\0'); p != std::string::npos; p = s.find('\0', p + 2)) s.replace(p, 1, "\\0");
    return s;
  }
};

enum class FieldKind { Bool, Int, Float, Double, String, Vector, Quat, Color, Enum, Handle, Asset, Array, Record, Other };

// Type-erased operations on one C++ type.
struct CodecOps {
  FieldKind kind = FieldKind::Other;
  json (*toJson)(const void*) = nullptr;
  void (*fromJson)(void*, const json&, LoadContext*) = nullptr;
  std::string (*print)(const void*) = nullptr;
  // Step into a record field, an array element or a handle's target; false when there is no such child.
  bool (*child)(void*, std::string_view, Cursor&) = nullptr;
};

// The values a numeric field accepts from content files and the console. It applies to the field's
// number, to every component of a vector and to every element of an array of numbers.
struct NumberRange {
  double lo = 0, hi = 0;
  bool above = false;    // lo itself is refused (speeds, masses: above zero)
  bool integer = false;  // for the message: the field holds integers
  bool contains(double v) const { return (above ? v > lo : v >= lo) && v <= hi; }
  std::string describe() const;  // "from 1 to 64", "above 0 and at most 1000"
};

// Throws ContentError (": expected ..., got ..." or "/3: ..." for an element) when a number in v is
// outside the range. Values that are not numbers are left to the codec.
void CheckRange(const NumberRange& r, const json& v);

// The kind of the numbers a field of type F holds: its own, or its elements' for an array.
template <class F>
struct NumberKindOf;

// A place in memory with the operations of its type: what the console's dotted paths walk.
struct Cursor {
  Cursor() = default;
  Cursor(void* p, const CodecOps* o) : ptr(p), ops(o) {}
  void* ptr = nullptr;
  const CodecOps* ops = nullptr;
  // Set for properties (getter/setter pairs), which have no address.
  std::function<json()> get;
  std::function<void(const json&)> set;
  std::function<std::string()> print;
  // A ranged field's limits. Content files and the console are checked; a copy of a live object is not
  // (its state may have left the range in play, e.g. a health below zero).
  std::optional<NumberRange> range;
  json read() const { return get ? get() : ops->toJson(ptr); }
  void write(const json& v, LoadContext* ctx = nullptr) const;
  std::string show() const { return print ? print() : ops->print(ptr); }
};

template <class T>
struct Codec;  // specialised below and in registry_codecs.h

template <class T>
const CodecOps& codecOf();

// ---- enums -----------------------------------------------------------------------------------
template <class E>
struct EnumTable {
  static inline std::vector<std::pair<std::string, long long>> entries;
};
template <class E>
void RegisterEnum(std::initializer_list<std::pair<const char*, E>> values) {
  EnumTable<E>::entries.clear();
  for (auto& [n, v] : values) EnumTable<E>::entries.emplace_back(n, static_cast<long long>(v));
}
template <class E>
std::string EnumName(E v) {
  for (auto& [n, x] : EnumTable<E>::entries)
    if (x == static_cast<long long>(v)) return n;
  return std::to_string(static_cast<long long>(v));
}

// ---- method invocation -----------------------------------------------------------------------
struct MethodInfo {
  std::string name;
  int arity = 0;
  FieldKind argKind = FieldKind::Other;
  std::optional<NumberRange> argRange;  // checked before every call (console `call`, messages, UI events)
  // obj is the most-derived pointer of the registered type; arg is null for a call without argument.
  std::function<void(void* obj, const json* arg)> invoke;
};

struct FieldInfo {
  std::string name;
  bool isStatic = false;
  FieldKind kind = FieldKind::Other;
  FieldKind numberKind = FieldKind::Other;  // kind, or the element kind of an array
  std::optional<NumberRange> range;
  std::function<Cursor(void* obj)> at;  // obj ignored for static fields
};

class TypeInfoBase {
 public:
  std::string name;
  std::vector<FieldInfo> fields;
  std::unordered_map<std::string, MethodInfo> methods;
  const TypeInfoBase* base = nullptr;
  // Component types only:
  std::function<std::unique_ptr<Component>()> create;
  void* (*fromComponent)(Component*) = nullptr;
  bool (*isInstance)(const Component*) = nullptr;
  // Which hooks the type overrides: the world calls only those per frame, and physics delivers trigger
  // and collision callbacks only to types with one of them. Unregistered types get all.
  static constexpr unsigned kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4, kHookTrigger = 8,
                            kHookCollision = 16, kAllHooks = 31;
  unsigned hooks = kAllHooks;

  const FieldInfo* findField(std::string_view n) const;
  const MethodInfo* findMethod(std::string_view n) const;
};

template <class T>
class TypeInfo : public TypeInfoBase {
 public:
  template <class C, class F>
  TypeInfo& field(const char* n, F C::*m) {
    static_assert(std::is_base_of_v<C, T>);
    fields.push_back({n, false, codecOf<F>().kind, NumberKindOf<F>::get(), std::nullopt, [m](void* obj) {
                        T* t = static_cast<T*>(obj);
                        return Cursor{&(static_cast<C*>(t)->*m), &codecOf<F>()};
                      }});
    lastMethod_.clear();
    return *this;
  }
  template <class F>
  TypeInfo& staticField(const char* n, F* p) {
    fields.push_back({n, true, codecOf<F>().kind, NumberKindOf<F>::get(), std::nullopt,
                      [p](void*) { return Cursor{p, &codecOf<F>()}; }});
    lastMethod_.clear();
    return *this;
  }
  // A value reached through a getter and a setter (world position, euler angles, ...).
  template <class F>
  TypeInfo& property(const char* n, std::function<F(T&)> get, std::function<void(T&, const F&)> set) {
    lastMethod_.clear();
    fields.push_back({n, false, codecOf<F>().kind, NumberKindOf<F>::get(), std::nullopt, [get, set](void* obj) {
                        T* t = static_cast<T*>(obj);
                        Cursor c;
                        c.ops = &codecOf<F>();
                        c.get = [t, get] { F v = get(*t); return codecOf<F>().toJson(&v); };
                        c.set = [t, set](const json& j) {
                          F v{};
                          codecOf<F>().fromJson(&v, j, nullptr);
                          set(*t, v);
                        };
                        c.print = [t, get] { F v = get(*t); return codecOf<F>().print(&v); };
                        return c;
                      }});
    return *this;
  }
  template <class C, class R, class... A>
  TypeInfo& method(const char* n, R (C::*m)(A...)) {
    static_assert(sizeof...(A) <= 1, "registered methods take at most one argument");
    FieldKind argKind = FieldKind::Other;
    if constexpr (sizeof...(A) == 1) argKind = codecOf<std::decay_t<A>...>().kind;
    methods[n] = MethodInfo{n, int(sizeof...(A)), argKind, std::nullopt, makeInvoker<C, R, A...>(m)};
    lastMethod_ = n;
    return *this;
  }
  // Limits of the number last registered: the field's value, or the method's argument.
  // range(lo, hi) accepts lo to hi; above(lo, hi) accepts more than lo, up to hi.
  TypeInfo& range(double lo, double hi) { return limit(NumberRange{lo, hi, false}); }
  TypeInfo& above(double lo, double hi) { return limit(NumberRange{lo, hi, true}); }
  // Copy the base type's fields and methods (it must be registered and a base of T).
  template <class B>
  TypeInfo& inherit();

 private:
  template <class C, class R, class... A>
  static std::function<void(void*, const json*)> makeInvoker(R (C::*m)(A...));
  TypeInfo& limit(const NumberRange& r);
  std::string lastMethod_;  // set while the last thing registered is a method
};

// Looks up types by name (component types and records).
class Registry {
 public:
  static Registry& get();
  void add(TypeInfoBase* t);
  const TypeInfoBase* find(std::string_view name) const;
  const TypeInfoBase* findFor(const Component* c) const;  // most-derived registered type
  std::vector<const TypeInfoBase*> all() const;

 private:
  std::unordered_map<std::string, TypeInfoBase*> byName_;
  std::vector<TypeInfoBase*> order_;
};

// The one TypeInfo of a type with a static Describe(TypeInfo<T>&).
template <class T>
TypeInfo<T>& typeInfo();

}  // namespace engine

#include "engine/core/registry_impl.h"
