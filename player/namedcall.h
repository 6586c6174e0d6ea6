#pragma once
// Calls into other controllers by their registered method names. The HUD, the deathmatch controller
// and the weapon carrier are separate components that may not be in the scene (or may not register
// a method yet); a call that finds no receiver is skipped, as the game skips calls to absent
// controllers.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace playercalls {

// True when `c` has a registered method of that name and it was called.
inline bool Call(engine::Component* c, std::string_view method, const engine::json* arg = nullptr) {
  if (!c || !c->type()) return false;
  const engine::MethodInfo* m = c->type()->findMethod(method);
  if (!m) return false;
  if (m->arity == 1 && !arg) {
    engine::json none;
    m->invoke(c->self(), &none);
  } else {
    m->invoke(c->self(), m->arity == 1 ? arg : nullptr);
  }
  return true;
}

inline bool Call(engine::Component* c, std::string_view method, const engine::json& arg) {
  return Call(c, method, &arg);
}

}  // namespace playercalls
