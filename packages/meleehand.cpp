/*
 * Restarts the strike clip and, after a delay, asks the linked ray fire to land the punch.
 */
#include "packages/meleehand.h"

#include "engine/anim/animation.h"
#include "engine/core/world.h"

void MeleeHand::melee() {
  if (auto* anim = GetComponent<engine::Animation>()) {
    anim->Stop();
    anim->Play();
  }
  StartCoroutine(strike());
}

engine::Routine MeleeHand::strike() {
  // The wait follows hitDelay, not the clip, so the strike lands even without an Animation;
  // strikes counts it even with no rayfirer set.
  co_await engine::WaitForSeconds{hitDelay};
  ++strikes;
  if (rayfirer) rayfirer->MeleeHit();
}

void MeleeHand::Describe(engine::TypeInfo<MeleeHand>& t) {
  t.inherit<engine::Behaviour>()
      .field("rayfirer", &MeleeHand::rayfirer)
      .field("hitDelay", &MeleeHand::hitDelay).range(0, 60)
      .field("strikes", &MeleeHand::strikes)
      .method("melee", &MeleeHand::melee);
}

LS_COMPONENT(MeleeHand);
