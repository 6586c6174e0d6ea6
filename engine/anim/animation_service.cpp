/*
 * Steps the registered players once per late frame, all Animations before all Animators.
 * Components add and remove themselves as they are enabled and disabled; the loops run over copies
 * of the lists, so each entry is checked again just before its step.
 */
#include "engine/anim/animation_service.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/ref_list.h"
#include "engine/core/log.h"

namespace engine {

void AnimationService::add(Animation* a) { AddOnce(animations_, a); }
void AnimationService::remove(Animation* a) { RemoveOne(animations_, a); }
void AnimationService::add(Animator* a) { AddOnce(animators_, a); }
void AnimationService::remove(Animator* a) { RemoveOne(animators_, a); }

void AnimationService::lateFrame(float dt) {
  // Snapshots: hooks and messages may enable, disable or destroy animators while we run.
  std::vector<Ref<Animation>> anims = animations_;
  for (auto& r : anims) {
    Animation* a = r.get();
    if (a && a->isActiveAndEnabled()) a->Advance(dt);
  }
  std::vector<Ref<Animator>> animators = animators_;
  for (auto& r : animators) {
    Animator* a = r.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    // Unscaled animators keep their pace when game time is slowed or paused.
    float step = a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : dt;
    // An exception ends this animator's step for the frame, while the ones after it still run.
    try {
      a->Advance(step);
    } catch (const std::exception& e) {
      CoreLogError("Animator on " + a->gameObject().name + ": " + e.what());
    }
  }
  // Done on the live lists after both loops, to drop entries whose component was destroyed.
  std::erase_if(animations_, [](const Ref<Animation>& r) { return !r; });
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace engine
