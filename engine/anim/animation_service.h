#pragma once
// Advances every enabled Animation and Animator once per frame, after LateUpdate.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

class Animation;
class Animator;

class AnimationService : public Service {
 public:
  void add(Animation* a);
  void remove(Animation* a);
  void add(Animator* a);
  void remove(Animator* a);

  void lateFrame(float dt) override;
  int order() const override { return 0; }

  size_t animatorCount() const { return animators_.size(); }
  size_t animationCount() const { return animations_.size(); }

 private:
  std::vector<Ref<Animation>> animations_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
