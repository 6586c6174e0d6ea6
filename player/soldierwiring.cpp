// Wires the soldier AI to the player's side of the game: its bullets reach the player only through
// playercontroller's damage entry (after naming the shooter for the HUD's damage arrow), a dead
// player is no target, and dropped items come from the weapon carrier.
#include "packages/soldier/soldierlinks.h"
#include "player/playercontroller.h"
#include "player/weaponselector.h"

namespace {

const bool installed = [] {
  soldier::Links::damagePlayer = [](engine::GameObject& player, float damage, engine::Transform& shooter) {
    auto* pc = player.GetComponent<playercontroller>();
    if (!pc) pc = player.GetComponentInParent<playercontroller>();
    if (!pc) return;
    playercontroller::lastBulletSource = &shooter;
    pc->Damage(damage);
  };
  soldier::Links::playerAlive = [](const engine::GameObject& player) {
    auto* pc = player.GetComponent<playercontroller>();
    return !pc || pc->hitpoints > 0;
  };
  soldier::Links::dropWeapon = [](engine::Transform& at) {
    if (weaponselector* ws = weaponselector::Instance()) ws->DropWeapon(at);
  };
  soldier::Links::dropHealth = [](engine::Transform& at) {
    if (weaponselector* ws = weaponselector::Instance()) ws->DropHealth(at);
  };
  soldier::Links::dropGrenades = [](engine::Transform& at) {
    if (weaponselector* ws = weaponselector::Instance()) ws->DropGrenades(at);
  };
  return true;
}();

}  // namespace
