#pragma once
// Clip helpers shared by the held weapons: how long a hand's clip lasts, and playing or checking one
// of a weapon's own clips on its Animation.
#include "engine/anim/animation.h"
#include "engine/core/gameobject.h"

namespace weaponclips {

// Length of `preferred` on the hand's Animation, else of its default clip; 0 without either.
inline float ClipLength(engine::Transform* hand, const char* preferred) {
  if (!hand) return 0;
  auto* anim = hand->gameObject().GetComponent<engine::Animation>();
  if (!anim) return 0;
  if (preferred)
    if (const engine::AnimationClip* c = anim->GetClip(preferred)) return c->Length();
  const engine::AnimationClip* c = anim->defaultClip();
  return c ? c->Length() : 0.f;
}

// Plays `clip` (added to the Animation the first time) at `speed`.
inline void PlayClip(engine::Animation* anim, const engine::AnimationClip& clip, float speed = 1) {
  if (!anim || clip.name.empty()) return;
  if (!anim->GetClip(clip.name)) anim->AddClip(clip);
  if (engine::AnimationState* s = anim->GetState(clip.name)) s->speed = speed;
  anim->Play(clip.name);
}

inline bool ClipPlaying(const engine::Animation* anim, const engine::AnimationClip& clip) {
  return anim && !clip.name.empty() && anim->IsPlaying(clip.name);
}

}  // namespace weaponclips
