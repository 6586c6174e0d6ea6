/*
 * Holds the non-template half of the type registry: lookup of types, fields and methods by name,
 * the text forms used in messages, and the checks made before a value is stored. A write through a
 * Cursor first tests the field's range, then goes to the property's setter or to the type's codec.
 * Errors start with ": " or "/" because each enclosing level puts its own path segment in front as
 * the exception passes through.
 */
#include "engine/core/registry.h"

#include <fmt/format.h>

#include "engine/core/component.h"
#include "engine/core/json_limits.h"
#include "engine/core/scene.h"

#include <limits>

namespace engine {

const FieldInfo* TypeInfoBase::findField(std::string_view n) const {
  // The first field registered under a name wins, whereas a method registered later replaces an
  // earlier one of the same name.
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfoBase::findMethod(std::string_view n) const {
  auto it = methods.find(std::string(n));
  return it == methods.end() ? nullptr : &it->second;
}

Registry& Registry::get() {
  // Built on first use, so registration code may run during static initialisation in any order.
  static Registry r;
  return r;
}

void Registry::add(TypeInfoBase* t) {
  // Must run before the map is written, since it tells a new name from a known one; all() lists
  // types in this order.
  if (!byName_.count(t->name)) order_.push_back(t);
  byName_[t->name] = t;
}

const TypeInfoBase* Registry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfoBase* Registry::findFor(const Component* c) const { return c ? c->type() : nullptr; }

std::vector<const TypeInfoBase*> Registry::all() const { return {order_.begin(), order_.end()}; }

std::string QuoteString(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    if (ch == '\n') { out += "\\n"; continue; }
    out += ch;
  }
  return out + "\"";
}

std::string PrintFloat(double v, bool isFloat) {
  // Narrowing first gives the shortest text for a float: 0.1f prints as 0.1, not as the
  // 0.10000000149011612 it becomes when widened.
  if (isFloat) return fmt::format("{}", static_cast<float>(v));
  return fmt::format("{}", v);
}

std::string NumberRange::describe() const {
  // An upper bound of the largest double means no upper limit, and the text then leaves it out.
  const bool noTop = hi >= std::numeric_limits<double>::max();
  if (above) return noTop ? fmt::format("above {}", lo) : fmt::format("above {} and at most {}", lo, hi);
  return noTop ? fmt::format("of at least {}", lo) : fmt::format("from {} to {}", lo, hi);
}

void CheckRange(const NumberRange& r, const json& v) {
  if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      try {
        CheckRange(r, v[i]);
      } catch (const ContentError& e) {
        // Each array level adds its index in front: 99 in [1, [2, 99]] against 1 to 64 is reported
        // as "/1/1: expected a number from 1 to 64, got 99".
        throw ContentError("/" + std::to_string(i) + e.what());
      }
    }
    return;
  }
  if (!v.is_number()) return;
  const double x = v.get<double>();
  if (r.contains(x)) return;
  const char* what = r.integer ? "an integer" : "a number";
  throw ContentError(fmt::format(": expected {} {}, got {}", what, r.describe(), BriefJson(v)));
}

bool ContentLimits(const LoadContext* ctx) { return !ctx || ctx->checkRanges; }

void Cursor::write(const json& v, LoadContext* ctx) const {
  // Checked before anything is stored, so a value out of range leaves the target as it was.
  if (range && ContentLimits(ctx)) CheckRange(*range, v);
  // A property has no address, only a setter, so the setter has to be tried before ptr is used.
  if (set) set(v);
  else ops->fromJson(ptr, v, ctx);
}

void ThrowExpected(const char* what, const json& got) {
  throw ContentError(fmt::format(": expected {}, got {}", what, BriefJson(got)));
}

void Codec<Color>::fromJson(Color& c, const json& j, LoadContext* ctx) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& x : j)
      if (!x.is_number()) ThrowExpected("[r, g, b, a] numbers", j);
    // Alpha stays 1 when three numbers are given. Filling a local array means a bad component
    // leaves c unchanged.
    float rgba[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<float>::fromJson(rgba[i], j[i], ctx);
      } catch (const ContentError& e) {
        throw ContentError("/" + std::to_string(i) + e.what());
      }
    }
    c = Color{rgba[0], rgba[1], rgba[2], rgba[3]};
    return;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      // The digits were checked above, so stoi cannot fail here. "#ff8000" gives 255/255 = 1,
      // 128/255 = about 0.502 and 0, with alpha 1.
      auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.f; };
      c = Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
      return;
    }
  }
  ThrowExpected("a colour [r, g, b, a] or \"#rrggbb\"", j);
}

}  // namespace engine
