/*
 * Maps hook type names to factories, so controller files can name a hook that is then built and
 * filled from JSON.
 */
#include "engine/anim/state_machine_behaviour.h"

#include <map>

namespace engine {

namespace {
// Built on first use, so registrations from other files' static initialisers work in any order.
std::map<std::string, StateBehaviourType, std::less<>>& Types() {
  static std::map<std::string, StateBehaviourType, std::less<>> m;
  return m;
}
}  // namespace

void StateBehaviourRegistry::Add(StateBehaviourType t) {
  // Copied first because the move below may empty it.
  std::string n = t.name;
  Types()[n] = std::move(t);
}

const StateBehaviourType* StateBehaviourRegistry::Find(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : &it->second;
}

std::unique_ptr<StateMachineBehaviour> StateBehaviourRegistry::Create(std::string_view name, const json& fields) {
  const StateBehaviourType* t = Find(name);
  if (!t) throw ContentError(": unknown state hook type \"" + std::string(name) + "\"");
  auto b = t->create();
  b->typeName_ = t->name;
  if (fields.is_object()) t->apply(*b, fields);
  return b;
}

}  // namespace engine
