#include "engine/core/registry.h"

#include <fmt/format.h>

#include "engine/core/component.h"
#include "engine/core/json_limits.h"

namespace engine {

const FieldInfo* TypeInfoBase::findField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfoBase::findMethod(std::string_view n) const {
  auto it = methods.find(std::string(n));
  return it == methods.end() ? nullptr : &it->second;
}

Registry& Registry::get() {
  static Registry r;
  return r;
}

void Registry::add(TypeInfoBase* t) {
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
  if (isFloat) return fmt::format("{}", static_cast<float>(v));
  return fmt::format("{}", v);
}

void ThrowExpected(const char* what, const json& got) {
  throw ContentError(fmt::format(": expected {}, got {}", what, BriefJson(got)));
}

void Codec<Color>::fromJson(Color& c, const json& j, LoadContext*) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& x : j)
      if (!x.is_number()) ThrowExpected("[r, g, b, a] numbers", j);
    c = Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
    return;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.f; };
      c = Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
      return;
    }
  }
  ThrowExpected("a colour [r, g, b, a] or \"#rrggbb\"", j);
}

}  // namespace engine
