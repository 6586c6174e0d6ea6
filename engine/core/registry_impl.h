/*
 * Converts C++ values to and from JSON, prints them, and wraps member functions so that they can
 * be called with a JSON argument. Each kind of type has a Codec specialisation, and codecOf
 * reduces it to plain function pointers that a Cursor carries along with an address. Records find
 * their fields through typeInfo, whose accessors return such cursors, so reading a nested value
 * alternates between the two. Codecs throw ContentError with a message starting at ": ", and each
 * container on the way out adds "/key" or "/index" in front, which yields the full path of the bad
 * value.
 */
#pragma once
// Template half of registry.h: codecs for the field kinds and the method invokers.
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Routine;
template <class T>
T* FindComponentOn(GameObject* go, std::string_view typeName);  // gameobject.h
std::string PathOf(const Object* o);                            // scene.cpp: "/A/B", "/A/B#Type" or "null"
// Resolve an object path now (ctx null) or when the scene/prefab being built is complete.
void ResolvePath(LoadContext* ctx, const std::string& path,
                 std::function<void(GameObject*, std::string_view typeName)> assign);
void StartRoutineOn(Behaviour* b, Routine&& r);  // component.cpp
template <class T>
std::shared_ptr<T> LoadAsset(const std::string& ref);  // assets.h
std::string AssetRefOf(const void* p);                 // assets.cpp

std::string QuoteString(const std::string& s);
std::string PrintFloat(double v, bool isFloat);
[[noreturn]] void ThrowExpected(const char* what, const json& got);
// False while a live object is copied: its values are what play made them, not content to check.
bool ContentLimits(const LoadContext* ctx);  // registry.cpp

template <class F>
struct NumberKindOf {
  static FieldKind get() { return codecOf<F>().kind; }
};
// Unwraps nested arrays down to their numbers: std::vector<std::vector<int>> gives Int.
// TypeInfo::limit relies on this to word its messages for integers.
template <class E>
struct NumberKindOf<std::vector<E>> {
  static FieldKind get() { return NumberKindOf<E>::get(); }
};

// True for types with a static Describe that takes their own TypeInfo. It selects the record codec
// below and tells typeInfo whether there is anything to call.
template <class T>
concept Describable = requires(TypeInfo<T>& t) { T::Describe(t); };

template <class T>
const CodecOps& codecOf() {
  // One table per type, built on first use and kept for good, so cursors may hold a pointer to it.
  // The lambdas capture nothing, which lets them become plain function pointers; each casts the
  // void pointer straight back to T, so it must point at exactly a T.
  static const CodecOps ops = [] {
    CodecOps o;
    o.kind = Codec<T>::kind;
    o.toJson = [](const void* p) -> json { return Codec<T>::toJson(*static_cast<const T*>(p)); };
    o.fromJson = [](void* p, const json& j, LoadContext* c) { Codec<T>::fromJson(*static_cast<T*>(p), j, c); };
    o.print = [](const void* p) -> std::string { return Codec<T>::print(*static_cast<const T*>(p)); };
    o.child = [](void* p, std::string_view s, Cursor& out) -> bool {
      // Codecs without a child function, such as those for numbers and strings, end a dotted path
      // here by returning false.
      if constexpr (requires { Codec<T>::child(*static_cast<T*>(p), s, out); })
        return Codec<T>::child(*static_cast<T*>(p), s, out);
      else
        return false;
    };
    return o;
  }();
  return ops;
}

// ---- scalars ---------------------------------------------------------------------------------
template <>
struct Codec<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static json toJson(bool v) { return v; }
  static void fromJson(bool& v, const json& j, LoadContext*) {
    // Besides true and false the integers 0 and 1 are accepted; 1.0 is not, because it is stored
    // as a float.
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) v = j.get<long long>() == 1;
    else ThrowExpected("true or false", j);
  }
  static std::string print(bool v) { return v ? "true" : "false"; }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  static constexpr FieldKind kind = FieldKind::Int;
  static json toJson(T v) { return v; }
  static void fromJson(T& v, const json& j, LoadContext*) {
    // Every integer is checked against what T holds: 1e300 or 2^40 in an int is an error, not a wrap.
    using L = std::numeric_limits<T>;
    // The unsigned test has to come first: is_number_integer is also true for unsigned values, and
    // reading one above the long long maximum as signed would make it negative.
    if (j.is_number_unsigned()) {
      const auto u = j.get<unsigned long long>();
      if (u <= static_cast<unsigned long long>(L::max())) { v = static_cast<T>(u); return; }
    } else if (j.is_number_integer()) {
      const auto i = j.get<long long>();
      // The cmp functions compare by value whatever the signedness. With plain operators -1 could
      // be converted to a huge unsigned number before it is compared with an unsigned T's limits.
      if (std::cmp_greater_equal(i, L::min()) && std::cmp_less_equal(i, L::max())) { v = static_cast<T>(i); return; }
    } else if (j.is_number_float()) {
      const double d = j.get<double>();
      // 2^digits is exact in a double; the bounds of T are -2^digits (signed) and 2^digits - 1.
      const double top = std::ldexp(1.0, L::digits);
      const double bottom = L::is_signed ? -top : 0.0;
      // Whole floats are accepted, so 3.0 is stored as 3. For a 32-bit int top is 2147483648,
      // hence 2147483647.0 passes and 2147483648.0 does not; the strict d < top matters because
      // top itself is one more than T can hold.
      if (std::floor(d) == d && d >= bottom && d < top) { v = static_cast<T>(d); return; }
      // A fraction such as 2.5 gets the simpler message; a whole number that is merely too large
      // goes on to the one with the limits.
      if (std::floor(d) != d) ThrowExpected("an integer", j);
    } else {
      ThrowExpected("an integer", j);
    }
    throw ContentError(fmt::format(": expected an integer from {} to {}, got {}", L::min(), L::max(), j.dump()));
  }
  static std::string print(T v) { return std::to_string(v); }
};

template <class T>
  requires std::is_floating_point_v<T>
struct Codec<T> {
  static constexpr FieldKind kind = std::is_same_v<T, float> ? FieldKind::Float : FieldKind::Double;
  static json toJson(T v) { return v; }
  static void fromJson(T& v, const json& j, LoadContext* c) {
    if (!j.is_number()) ThrowExpected("a number", j);
    // Converted before the check because the overflow only shows in T: 1e300 is finite as a double
    // but not as a float. When ContentLimits is false, as for a copy of a live object, the
    // infinity is kept.
    const T x = j.get<T>();
    // 1e300 in a float would be infinity, and infinities make every sum that meets them meaningless.
    if (!std::isfinite(x) && ContentLimits(c))
      throw ContentError(fmt::format(": expected a number of at most {} either way, got {}", std::numeric_limits<T>::max(), j.dump()));
    v = x;
  }
  static std::string print(T v) { return PrintFloat(v, std::is_same_v<T, float>); }
};

template <>
struct Codec<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static json toJson(const std::string& v) { return v; }
  // Numbers and booleans are taken as their JSON text, so 5 becomes "5" and true becomes "true".
  // Null, arrays and objects are refused.
  static void fromJson(std::string& v, const json& j, LoadContext*) {
    if (j.is_string()) v = j.get<std::string>();
    else if (j.is_number() || j.is_boolean()) v = j.dump();
    else ThrowExpected("a string", j);
  }
  static std::string print(const std::string& v) { return QuoteString(v); }
};

template <int N>
struct VecCodec {
  using V = glm::vec<N, float, glm::defaultp>;
  static constexpr FieldKind kind = FieldKind::Vector;
  static json toJson(const V& v) {
    json a = json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
  static void fromJson(V& v, const json& j, LoadContext* c) {
    if (!j.is_array() || j.size() != size_t(N)) ThrowExpected(N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]", j);
    // Works on a copy, so if the third component is bad the first two are not left half applied.
    // [1, "a", 3] fails with a message that starts at "/1".
    V out = v;
    for (int i = 0; i < N; ++i) {
      try {
        Codec<float>::fromJson(out[i], j[i], c);
      } catch (const ContentError& e) {
        throw ContentError("/" + std::to_string(i) + e.what());
      }
    }
    v = out;
  }
  static std::string print(const V& v) {
    std::string s = "(";
    for (int i = 0; i < N; ++i) s += (i ? ", " : "") + PrintFloat(v[i], true);
    return s + ")";
  }
  // Lets a path end in a component letter: "y" gives a cursor on v[1]. Only the first N letters
  // count, so "w" is no child of a three-component vector.
  static bool child(V& v, std::string_view seg, Cursor& out) {
    static const char* names = "xyzw";
    for (int i = 0; i < N; ++i)
      if (seg.size() == 1 && seg[0] == names[i]) { out = Cursor{&v[i], &codecOf<float>()}; return true; }
    return false;
  }
};
template <> struct Codec<glm::vec2> : VecCodec<2> {};
template <> struct Codec<glm::vec3> : VecCodec<3> {};
template <> struct Codec<glm::vec4> : VecCodec<4> {};

template <>
struct Codec<glm::quat> {
  static constexpr FieldKind kind = FieldKind::Quat;
  // Written as three Euler angles in degrees, which the three-number form of fromJson reads back.
  static json toJson(const glm::quat& q) { return Codec<glm::vec3>::toJson(QuatToEuler(q)); }
  static void fromJson(glm::quat& q, const json& j, LoadContext* c) {
    if (j.is_array() && j.size() == 4) {  // x, y, z, w
      glm::vec4 x(0.f);
      Codec<glm::vec4>::fromJson(x, j, c);
      // The JSON order is x, y, z, w but the glm constructor takes w first.
      q = glm::quat(x.w, x.x, x.y, x.z);
      return;
    }
    // Any other input goes through the three-component codec, so a wrong length or type is
    // reported as a missing [x, y, z].
    glm::vec3 e(0.f);
    Codec<glm::vec3>::fromJson(e, j, c);
    q = EulerToQuat(e);
  }
  static std::string print(const glm::quat& q) { return Codec<glm::vec3>::print(QuatToEuler(q)); }
};

template <>
struct Codec<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
  static json toJson(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
  static void fromJson(Color& c, const json& j, LoadContext*);
  static std::string print(const Color& c) {
    return "(" + PrintFloat(c.r, true) + ", " + PrintFloat(c.g, true) + ", " + PrintFloat(c.b, true) + ", " +
           PrintFloat(c.a, true) + ")";
  }
};

template <class E>
  requires std::is_enum_v<E>
struct Codec<E> {
  static constexpr FieldKind kind = FieldKind::Enum;
  static json toJson(E v) {
    // Compares as long long because that is how EnumTable stores values. If two names share a
    // value, the one registered first is written.
    for (auto& [n, x] : EnumTable<E>::entries)
      if (x == static_cast<long long>(v)) return n;
    return static_cast<long long>(v);
  }
  static void fromJson(E& v, const json& j, LoadContext*) {
    // Integers are taken without a name lookup, so a value that toJson wrote as a number for want
    // of a name can be read back.
    if (j.is_number_integer()) { v = static_cast<E>(j.get<long long>()); return; }
    if (j.is_string()) {
      for (auto& [n, x] : EnumTable<E>::entries)
        if (n == j.get<std::string>()) { v = static_cast<E>(x); return; }
    }
    std::string names;
    for (auto& [n, x] : EnumTable<E>::entries) names += (names.empty() ? "" : ", ") + n;
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // ThrowExpected to copy the text. With no names registered the message stays general.
    ThrowExpected(names.empty() ? "an enum value" : ("one of " + names).c_str(), j);
  }
  static std::string print(E v) { return EnumName(v); }
};

// ---- containers ------------------------------------------------------------------------------
template <class T>
struct Codec<std::vector<T>> {
  static constexpr FieldKind kind = FieldKind::Array;
  static json toJson(const std::vector<T>& v) {
    json a = json::array();
    for (const T& x : v) a.push_back(Codec<T>::toJson(x));
    return a;
  }
  static void fromJson(std::vector<T>& v, const json& j, LoadContext* c) {
    if (!j.is_array()) ThrowExpected("an array", j);
    v.clear();
    // Sized once, before any element is read, and filled in place. A handle element passes its own
    // address to ResolvePath, which may assign it later, so growing the vector step by step or
    // filling a temporary would leave that address dangling.
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::fromJson(v[i], j[i], c);
      } catch (const ContentError& e) {
        throw ContentError("/" + std::to_string(i) + e.what());
      }
    }
  }
  static std::string print(const std::vector<T>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Codec<T>::print(v[i]);
    return s + "]";
  }
  static bool child(std::vector<T>& v, std::string_view seg, Cursor& out) {
    // Only plain digits are an index, so "-1" and "" are not children. With three elements "2"
    // reaches the last one and "3" returns false.
    if (seg.empty() || seg.find_first_not_of("0123456789") != std::string_view::npos) return false;
    size_t i = std::stoul(std::string(seg));
    if (i >= v.size()) return false;
    // The cursor points into the vector's storage and is valid only until the vector is resized.
    out = Cursor{&v[i], &codecOf<T>()};
    return true;
  }
};

// ---- plain records -------------------------------------------------------------------------------
template <class T>
  requires(Describable<T> && !std::is_base_of_v<Object, T>)
struct Codec<T> {
  static constexpr FieldKind kind = FieldKind::Record;
  static json toJson(const T& v) {
    json o = json::object();
    for (auto& f : typeInfo<T>().fields)
      if (!f.isStatic) o[f.name] = f.at(const_cast<T*>(&v)).read();
    return o;
  }
  static void fromJson(T& v, const json& j, LoadContext* c) {
    if (!j.is_object()) ThrowExpected("an object", j);
    // Walks the JSON and not the field list, so fields that are not mentioned keep the value they
    // had, usually their default.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const FieldInfo* f = typeInfo<T>().findField(it.key());
      // An unknown key is an error, which makes a misspelt field name show up at load instead of
      // being ignored.
      if (!f) throw ContentError("/" + it.key() + ": unknown field \"" + it.key() + "\" of " + typeInfo<T>().name);
      try {
        // Goes through Cursor::write so that the field's range and any property setter apply. A
        // failure in field b of record a ends up as "/a/b: ...".
        f->at(&v).write(it.value(), c);
      } catch (const ContentError& e) {
        throw ContentError("/" + it.key() + e.what());
      }
    }
  }
  static std::string print(const T& v) {
    std::string s = "{";
    bool first = true;
    for (auto& f : typeInfo<T>().fields) {
      if (f.isStatic) continue;
      s += (first ? "" : ", ") + f.name + ": " + f.at(const_cast<T*>(&v)).show();
      first = false;
    }
    return s + "}";
  }
  static bool child(T& v, std::string_view seg, Cursor& out) {
    const FieldInfo* f = typeInfo<T>().findField(seg);
    if (!f) return false;
    // The cursor brings the field's range with it, so a later write through it is checked as well.
    out = f->at(&v);
    return true;
  }
};

// ---- handles to scene objects and components -------------------------------------------------
template <class T>
struct Codec<Ref<T>> {
  static constexpr FieldKind kind = FieldKind::Handle;
  static json toJson(const Ref<T>& r) { return r ? json(PathOf(r.get())) : json(nullptr); }
  static void fromJson(Ref<T>& r, const json& j, LoadContext* c) {
    if (j.is_null()) { r = nullptr; return; }
    if (!j.is_string()) ThrowExpected("an object path or null", j);
    // The callback may run only once the scene or prefab is complete, so it keeps the handle's
    // address. The handle must not move or be freed before then.
    Ref<T>* slot = &r;
    ResolvePath(c, j.get<std::string>(), [slot](GameObject* go, std::string_view typeName) {
      if constexpr (std::is_same_v<T, GameObject>) {
        *slot = go;
      } else {
        // The type name from the path is passed on to the search. For a GameObject handle it plays
        // no part, and the object itself is assigned.
        T* comp = FindComponentOn<T>(go, typeName);
        if (!comp) throw ContentError(": the object has no component of the expected type");
        *slot = comp;
      }
    });
  }
  static std::string print(const Ref<T>& r) { return r ? PathOf(r.get()) : "null"; }
};

// ---- data assets (shared records loaded once from content files) -----------------------------------
template <class T>
struct Codec<std::shared_ptr<T>> {
  static constexpr FieldKind kind = FieldKind::Asset;
  static json toJson(const std::shared_ptr<T>& p) { return p ? json(AssetRefOf(p.get())) : json(nullptr); }
  static void fromJson(std::shared_ptr<T>& p, const json& j, LoadContext*) {
    if (j.is_null()) { p.reset(); return; }
    if (!j.is_string()) ThrowExpected("an asset reference \"asset:...\"", j);
    try {
      p = LoadAsset<T>(j.get<std::string>());
    } catch (const ContentError& e) {
      // Said of this field: the asset's own message starts with its file path, not a pointer.
      throw ContentError(": \"" + j.get<std::string>() + "\" does not load: " + e.what());
    }
  }
  static std::string print(const std::shared_ptr<T>& p) { return p ? QuoteString(AssetRefOf(p.get())) : "null"; }
  // Steps through the pointer into the record itself. That record is shared, so a write through
  // the resulting cursor is seen by every holder of the same pointer.
  static bool child(std::shared_ptr<T>& p, std::string_view seg, Cursor& out) {
    if (!p) return false;
    if constexpr (requires { Codec<T>::child(*p, seg, out); }) return Codec<T>::child(*p, seg, out);
    else return false;
  }
};

// ---- method invokers --------------------------------------------------------------------------------
template <class... A>
struct FirstArg {
  using type = void;
};
// Strips reference and const, so a method taking const std::string& gets a std::string that the
// invoker can create and fill.
template <class A>
struct FirstArg<A> {
  using type = std::decay_t<A>;
};
template <class T>
template <class C, class R, class... A>
std::function<void(void*, const json*)> TypeInfo<T>::makeInvoker(R (C::*m)(A...)) {
  return [m](void* obj, const json* arg) {
    // obj was made from a T pointer, so it has to be cast back to T first; the second cast then
    // moves it to the base C, which may lie at a different address.
    C* self = static_cast<C*>(static_cast<T*>(obj));
    auto call = [&]() -> R {
      if constexpr (sizeof...(A) == 0) {
        return (self->*m)();
      } else {
        using Arg = typename FirstArg<A...>::type;
        // Value-initialised, so a call without an argument, or with null, passes 0, false or an
        // empty string to such a parameter.
        Arg a{};
        // The null context means that object paths are resolved right away and number limits
        // apply.
        if (arg && !arg->is_null()) codecOf<Arg>().fromJson(&a, *arg, nullptr);
        return (self->*m)(a);
      }
    };
    // A method returning a Routine has to be handed over to be run, with the object as its owner.
    // The results of other methods are dropped.
    if constexpr (std::is_same_v<R, Routine>) {
      StartRoutineOn(static_cast<Behaviour*>(self), call());
    } else {
      call();
    }
  };
}

template <class T>
template <class B>
TypeInfo<T>& TypeInfo<T>::inherit() {
  static_assert(std::is_base_of_v<B, T>);
  // Builds the base's description if this is its first use. It is never freed, so keeping its
  // address in base is fine.
  const TypeInfo<B>& b = typeInfo<B>();
  base = &b;
  for (const FieldInfo& f : b.fields) {
    FieldInfo copy = f;
    auto at = f.at;
    // The base's accessor expects a B pointer while callers pass a T. The wrapper converts between
    // them, which matters when B does not sit at the start of T. A range set on the base field is
    // already inside the copied accessor and still applies.
    copy.at = [at](void* obj) { return at(static_cast<B*>(static_cast<T*>(obj))); };
    fields.push_back(copy);
  }
  for (auto& [n, mi] : b.methods) {
    MethodInfo copy = mi;
    auto inv = mi.invoke;
    copy.invoke = [inv](void* obj, const json* a) { inv(static_cast<B*>(static_cast<T*>(obj)), a); };
    // Replaces a method already registered under this name, so a type that wants its own version
    // must register it after calling inherit.
    methods[n] = copy;
  }
  return *this;
}

template <class T>
TypeInfo<T>& TypeInfo<T>::limit(const NumberRange& r) {
  // lastMethod_ is set by method() and cleared by the field functions, so it tells whether the
  // limit belongs to an argument or to the last field.
  if (!lastMethod_.empty()) {
    MethodInfo& m = methods[lastMethod_];
    m.argRange = r;
    // The old invoker is copied before it is replaced; the wrapper calls this copy and would
    // otherwise call itself.
    auto inv = m.invoke;
    m.argRange->integer = m.argKind == FieldKind::Int;
    m.invoke = [inv, r = *m.argRange](void* obj, const json* arg) {
      // Runs before the method, so a refused argument has no effect on the object. A missing or
      // null argument is not checked, and the method gets its default value.
      if (arg && !arg->is_null()) CheckRange(r, *arg);
      inv(obj, arg);
    };
    return *this;
  }
  if (fields.empty()) throw std::logic_error(name + ": a range must follow the field it limits");
  FieldInfo& f = fields.back();
  f.range = r;
  // Uses the number kind and not the field's own kind, so that a limited std::vector<int> also
  // reports "expected an integer".
  f.range->integer = f.numberKind == FieldKind::Int;
  auto at = f.at;
  // Wraps the accessor so that every cursor it returns carries the limits. The check itself
  // happens later, in Cursor::write; reading is not affected.
  f.at = [at, r = *f.range](void* obj) {
    Cursor c = at(obj);
    c.range = r;
    return c;
  };
  return *this;
}

template <class T>
TypeInfo<T>& typeInfo() {
  // Allocated once and never deleted, so pointers to it held by the registry and by derived types
  // stay valid until the program ends.
  static TypeInfo<T>* info = [] {
    auto* t = new TypeInfo<T>();
    if constexpr (requires { T::TypeName; }) t->name = T::TypeName;
    // Runs inside the initialiser of info, so Describe must work on the reference it is given.
    // Calling typeInfo<T>() for the same T from there would enter this initialiser again, which is
    // undefined behaviour.
    if constexpr (Describable<T>) T::Describe(*t);
    return t;
  }();
  return *info;
}

}  // namespace engine

// LoadAsset's definition must be seen wherever an asset field's codec is instantiated.
#include "engine/core/assets.h"
