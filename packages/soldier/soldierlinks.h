#pragma once
// What the soldier AI needs from game code it does not own: the level's death contracts, the
// weapon carrier's drops and the player's damage entry. Game code installs the hooks at start-up;
// a hook left empty is skipped (a soldier in a bare test world fights and dies on its own).
#include <functional>

#include "engine/core/gameobject.h"

class SoldierAI;

namespace soldier {

struct Links {
  // A soldier other than the companion has died. Called first, before its death animation and its
  // drop, so the level can shrink its roster, bring in the next soldier and count the kill.
  static inline std::function<void(SoldierAI&)> soldierDied;
  // The player's companion has died (instead of soldierDied).
  static inline std::function<void(SoldierAI&)> companionDied;
  // A soldier has touched an object tagged "EnemyCollider" (once per soldier).
  static inline std::function<void(SoldierAI&)> enemyColliderTouched;

  // Drops through the weapon carrier, at the dead soldier's transform (at most one per death).
  static inline std::function<void(engine::Transform& location)> dropWeapon;
  static inline std::function<void(engine::Transform& location)> dropHealth;
  static inline std::function<void(engine::Transform& location)> dropGrenades;

  // A soldier's bullet hit the player: the player's single damage entry. `shooter` becomes the
  // source of the last bullet (the HUD's damage arrow points at it). Without a hook the hit object
  // gets the "Damage" message instead.
  static inline std::function<void(engine::GameObject& player, float damage, engine::Transform& shooter)> damagePlayer;
  // Whether the player can still be fought (alive); without a hook, always.
  static inline std::function<bool(const engine::GameObject& player)> playerAlive;

  static void Clear() {
    soldierDied = nullptr;
    companionDied = nullptr;
    enemyColliderTouched = nullptr;
    dropWeapon = dropHealth = dropGrenades = nullptr;
    damagePlayer = nullptr;
    playerAlive = nullptr;
  }
};

}  // namespace soldier
