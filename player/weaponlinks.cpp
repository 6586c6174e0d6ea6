// Wires the combat packages to the game's controllers (HUD, level controller, weapon carrier).
#include "engine/core/registry.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/range/range_hud.h"
#include "packages/combatlinks.h"
#include "player/hudlinks.h"
#include "player/namedcall.h"
#include "player/weaponselector.h"

namespace hudlinks {

// Can be null where no level HUD exists. The helpers below accept that, so combat code may call
// them in a scene without one.
engine::Component* Hud() { return InGameProperties::Instance(); }

void Call(std::string_view method) { playercalls::Call(Hud(), method); }

// Resolves a field by its registered name on the component's run-time type. When found comes back
// false the cursor is empty and must not be read or written.
static engine::Cursor fieldOf(engine::Component* c, std::string_view field, bool& found) {
  found = false;
  if (!c || !c->type()) return {};
  const engine::FieldInfo* f = c->type()->findField(field);
  if (!f) return {};
  found = true;
  return f->at(c->self());
}

void SetBool(std::string_view field, bool value) {
  bool found;
  engine::Cursor cur = fieldOf(Hud(), field, found);
  // The kind check keeps a bool from being written into a field of another type; a wrong name or
  // type leaves everything unchanged.
  if (found && cur.ops && cur.ops->kind == engine::FieldKind::Bool) cur.write(value);
}

bool GetBool(std::string_view field, bool fallback) {
  bool found;
  engine::Cursor cur = fieldOf(Hud(), field, found);
  if (!found || !cur.ops || cur.ops->kind != engine::FieldKind::Bool) return fallback;
  return cur.read().get<bool>();
}

// Yields an empty list when the HUD or the field is absent. Entries are not filtered, so positions
// match the field's and callers must check each pointer.
std::vector<engine::GameObject*> Objects(std::string_view field) {
  using List = std::vector<engine::Ref<engine::GameObject>>;
  std::vector<engine::GameObject*> out;
  bool found;
  engine::Cursor cur = fieldOf(Hud(), field, found);
  // Comparing codec addresses proves the exact element type, which the static_cast below relies
  // on.
  if (!found || cur.ops != &engine::codecOf<List>() || !cur.ptr) return out;
  for (auto& r : *static_cast<List*>(cur.ptr)) out.push_back(r.get());
  return out;
}

}  // namespace hudlinks

namespace {

// The initialiser runs at static initialisation just to fill the hooks. Each hook looks its target
// up when called, so none holds a pointer across level changes.
const bool installed = [] {
  combat::Links::actionCamActive = [] {
    weaponselector* ws = weaponselector::Instance();
    return ws && ws->actionCamActive;
  };
  combat::Links::setBodyShot = [](bool body) { hudlinks::SetBool("isbodyShot", body); };
  combat::Links::headShotEvent = [] { hudlinks::Call("HeadShotEvent"); };
  // The level HUD's marker, or the practice range's where there is no level HUD.
  combat::Links::hitMarker = [] {
    if (!playercalls::Call(hudlinks::Hud(), "HitMarkerFlash"))
      if (RangeHud* range = engine::FindObjectOfType<RangeHud>()) range->HitMarkerFlash();
  };
  combat::Links::isReloadTime = [] { return hudlinks::GetBool("isReloadTime", false); };
  combat::Links::indicatorDisable = [] {
    if (GameManager* gm = GameManager::Instance()) gm->IndicatorDisable();
  };
  combat::Links::takeGrenade = [] {
    weaponselector* ws = weaponselector::Instance();
    if (!ws) return true;  // a hand without a carrier (a prop, a test rig) has nothing to count
    // With one grenade left the call returns true and leaves 0; the next returns false and the
    // count stays 0.
    if (ws->grenade <= 0) return false;
    ws->grenade -= 1;
    return true;
  };
  return true;
}();

}  // namespace
