/*
 * Sends the touching player this pickup's slot number and then removes the pickup, with taken
 * limiting it to one use.
 */
#include "packages/weaponpickup.h"

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "packages/combatlinks.h"

void WeaponPickup::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& go = other.gameObject();
  if (taken || !go.CompareTag("Player")) return;
  // Returns before taken is set, so a later entry can still collect it.
  if (combat::Links::isReloadTime && combat::Links::isReloadTime()) return;
  // Set before the message so that a repeated entry is ignored.
  taken = true;
  // The carrier sits on the player object (or one of its parents).
  go.SendMessageUpwards("SwitchWeapon", slot);
  engine::Destroy(&gameObject());
}

void WeaponPickup::Describe(engine::TypeInfo<WeaponPickup>& t) {
  t.inherit<engine::Behaviour>().field("slot", &WeaponPickup::slot).field("taken", &WeaponPickup::taken);
}

LS_COMPONENT(WeaponPickup);
