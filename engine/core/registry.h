#pragma once
// The type registry: every component, plain record and enum describes itself once, and scene loading,
// name-addressed messages, delayed calls, UI event lists and the automation console all go through it.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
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

// A content or console value that does not fit where it was put.
struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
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
  json read() const { return get ? get() : ops->toJson(ptr); }
  void write(const json& v, LoadContext* ctx = nullptr) const {
    if (set) set(v); else ops->fromJson(ptr, v, ctx);
  }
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
  // obj is the most-derived pointer of the registered type; arg is null for a call without argument.
  std::function<void(void* obj, const json* arg)> invoke;
};

struct FieldInfo {
  std::string name;
  bool isStatic = false;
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

  const FieldInfo* findField(std::string_view n) const;
  const MethodInfo* findMethod(std::string_view n) const;
};

template <class T>
class TypeInfo : public TypeInfoBase {
 public:
  template <class C, class F>
  TypeInfo& field(const char* n, F C::*m) {
    static_assert(std::is_base_of_v<C, T>);
    fields.push_back({n, false, [m](void* obj) {
                        T* t = static_cast<T*>(obj);
                        return Cursor{&(static_cast<C*>(t)->*m), &codecOf<F>()};
                      }});
    return *this;
  }
  template <class F>
  TypeInfo& staticField(const char* n, F* p) {
    fields.push_back({n, true, [p](void*) { return Cursor{p, &codecOf<F>()}; }});
    return *this;
  }
  // A value reached through a getter and a setter (world position, euler angles, ...).
  template <class F>
  TypeInfo& property(const char* n, std::function<F(T&)> get, std::function<void(T&, const F&)> set) {
    fields.push_back({n, false, [get, set](void* obj) {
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
    methods[n] = MethodInfo{n, int(sizeof...(A)), makeInvoker<C, R, A...>(m)};
    return *this;
  }
  // Copy the base type's fields and methods (it must be registered and a base of T).
  template <class B>
  TypeInfo& inherit();

 private:
  template <class C, class R, class... A>
  static std::function<void(void*, const json*)> makeInvoker(R (C::*m)(A...));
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
