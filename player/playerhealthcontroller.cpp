/*
 * Health counter: Damage lowers currentHealth and sets isDead, while Describe registers the fields
 * and both methods with their ranges.
 */
#include "player/playerhealthcontroller.h"

#include "engine/core/gameobject.h"

void PlayerHealthController::Damage(float damage) {
  // The result is not clamped, so health can end below zero; isDead is set by the next call that
  // finds none left.
  if (currentHealth > 0) currentHealth -= damage;
  else if (!isDead) isDead = true;
}

void PlayerHealthController::Describe(engine::TypeInfo<PlayerHealthController>& t) {
  t.inherit<engine::Behaviour>()
      .field("currentHealth", &PlayerHealthController::currentHealth).range(0, 1e9)
      .field("_maxHealth", &PlayerHealthController::_maxHealth).above(0, 1e9)
      .field("isDead", &PlayerHealthController::isDead)
      .method("Damage", &PlayerHealthController::Damage).range(0, 1e9)
      .method("PlayerKilled", &PlayerHealthController::PlayerKilled);
}

LS_COMPONENT(PlayerHealthController);
