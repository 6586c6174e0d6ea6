/*
 * Supplies the default hooks through which zombies reach the HUD and the level director. The
 * director is looked up by registered name at each call, so no pointer to it outlives a scene, and
 * its fields are read by reflection. Without a director, the controller hook gives null and the
 * level hook gives 0.
 */
#include "enemies/zombielinks.h"

#include "engine/core/registry_impl.h"
#include "engine/core/world.h"
#include "player/hudlinks.h"
#include "player/namedcall.h"

namespace zombielinks {

namespace {
// The zombie-mode director when the scene has one (found by its registered name).
engine::Component* Director() {
  const engine::TypeInfoBase* type = engine::Registry::get().find("LevelManager");
  engine::World* w = engine::World::currentOrNull();
  return type && w ? w->FindObjectOfType(*type) : nullptr;
}

void Defaults() {
  Links::bodyShotEvent = [] { hudlinks::Call("BodyShotEvent"); };
  Links::killIndicatorOn = [] { playercalls::Call(Director(), "KillIndicatorOn"); };
  Links::deathController = []() -> std::shared_ptr<engine::AnimatorController> {
    engine::Component* d = Director();
    const engine::FieldInfo* f = d && d->type() ? d->type()->findField("AnimatorController") : nullptr;
    if (!f) return nullptr;
    engine::Cursor c = f->at(d->self());
    // Comparing codec addresses checks the field's real type. Without it, a field of the same name
    // but another type would be misread by the cast below.
    if (c.ops != &engine::codecOf<std::shared_ptr<engine::AnimatorController>>()) return nullptr;
    return *static_cast<std::shared_ptr<engine::AnimatorController>*>(c.ptr);
  };
  Links::currentLevel = []() -> int {
    engine::Component* d = Director();
    const engine::FieldInfo* f = d && d->type() ? d->type()->findField("currentLevel") : nullptr;
    if (!f) return 0;
    engine::json v = f->at(d->self()).read();
    // An integer 3 gives 3, while 3.0 or text gives 0.
    return v.is_number_integer() ? v.get<int>() : 0;
  };
}
}  // namespace

std::function<void()> Links::bodyShotEvent;
std::function<void()> Links::killIndicatorOn;
std::function<std::shared_ptr<engine::AnimatorController>()> Links::deathController;
std::function<int()> Links::currentLevel;

void Links::Reset() { Defaults(); }

// Must stay below the four definitions: statics in one source file initialise in order, so an
// earlier call would have its hooks overwritten by their constructors.
static const bool kInstalled = (Defaults(), true);

}  // namespace zombielinks
