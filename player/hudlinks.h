#pragma once
// The weapons' calls into the in-level HUD (InGameProperties) by its registered names: crosshair
// colours, reload indicator, head/body-shot flag, the auto-shoot toggle faces. The HUD may be absent
// (menus, tests) or may not have registered a name yet; such calls are skipped.
#include <string_view>
#include <vector>

#include "engine/core/gameobject.h"

namespace hudlinks {

engine::Component* Hud();  // InGameProperties through its accessor, or null
void Call(std::string_view method);
void SetBool(std::string_view field, bool value);
bool GetBool(std::string_view field, bool fallback);
// A field holding a list of scene objects (autoShootOn, autoShootOff); empty when absent.
std::vector<engine::GameObject*> Objects(std::string_view field);

}  // namespace hudlinks
