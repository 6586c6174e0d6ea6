/*
 * Plays named clips by keeping one run-time state per clip name and posing transforms from the
 * enabled ones. The clip lists are plain fields that can be edited directly, so the queries and
 * commands first call syncStates, which creates the missing states. Play only sets flags and
 * times; the transforms move later, when the animation service calls Advance, or at once through
 * Sample. OnEnable registers with that service, and OnDisable and OnDestroy both unregister.
 */
#include "engine/anim/animation.h"

#include <cmath>

#include "engine/anim/animation_service.h"
#include "engine/core/world.h"

namespace engine {

void Animation::Describe(TypeInfo<Animation>& t) {
  // isPlaying has an empty setter, so writing it does nothing. Play and Stop are overloaded, so
  // the reflected methods point at singly named wrappers instead.
  t.inherit<Behaviour>()
      .field("clip", &Animation::clip)
      .field("clips", &Animation::clips)
      .field("clipAssets", &Animation::clipAssets)
      .field("playAutomatically", &Animation::playAutomatically)
      .field("wrapMode", &Animation::wrapMode)
      .property<bool>("isPlaying", [](Animation& a) { return a.isPlaying(); }, [](Animation&, const bool&) {})
      .method("Play", &Animation::PlayNamed)
      .method("Stop", &Animation::StopAll);
}

// Only adds: a state copies its clip when the name is first seen, and later entries of the same
// name are skipped. Inline clips come before assets, so they win a name clash.
void Animation::syncStates() const {
  auto add = [&](const AnimationClip& c) {
    if (c.name.empty()) return;
    for (auto& s : states_)
      if (s->name == c.name) return;
    auto s = std::make_unique<AnimationState>();
    s->name = c.name;
    s->clip = c;
    s->wrapMode = c.wrapMode;
    states_.push_back(std::move(s));
  };
  for (const AnimationClip& c : clips) add(c);
  for (const auto& p : clipAssets)
    if (p) add(*p);
}

AnimationState* Animation::GetState(std::string_view name) {
  syncStates();
  for (auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
  syncStates();
  for (auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
  const AnimationState* s = GetState(name);
  return s ? &s->clip : nullptr;
}

void Animation::AddClip(const AnimationClip& c, std::string newName) {
  AnimationClip copy = c;
  if (!newName.empty()) copy.name = std::move(newName);
  if (copy.name.empty()) return;
  if (AnimationState* s = GetState(copy.name)) {
    s->clip = copy;  // same name: the new clip replaces the old one
    s->wrapMode = copy.wrapMode;
    return;
  }
  clips.push_back(copy);
  syncStates();
}

// The name must leave both source lists as well as the states, or the next syncStates would create
// the state again.
void Animation::RemoveClip(std::string_view name) {
  std::erase_if(clips, [&](const AnimationClip& c) { return c.name == name; });
  std::erase_if(clipAssets, [&](const std::shared_ptr<AnimationClip>& c) { return c && c->name == name; });
  std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& s) { return s->name == name; });
}

int Animation::GetClipCount() const {
  syncStates();
  return int(states_.size());
}

void Animation::SetDefaultClip(const AnimationClip& c) {
  if (!GetState(c.name)) AddClip(c);
  clip = c.name;
}

bool Animation::Play() { return playByName(clip); }
bool Animation::Play(std::string_view name) { return playByName(name); }
bool Animation::Play(const AnimationClip& c) {
  // A known name plays the clip already stored under it, not the one passed in.
  if (!GetState(c.name)) AddClip(c);
  return playByName(c.name);
}

// Stops and rewinds the other clips before starting the target. An unknown name returns false
// before anything is touched, so the current clip goes on.
bool Animation::playByName(std::string_view name) {
  AnimationState* target = GetState(name);
  if (!target) return false;
  for (auto& s : states_) {
    if (s.get() == target) continue;
    s->enabled = false;
    s->time = 0;
  }
  if (!target->enabled) {
    target->enabled = true;
    // A reversed clip starts from its end: with speed -1 and length 2 it begins at 2 and runs down
    // to 0.
    target->time = target->speed < 0 ? target->length() : 0.f;
  }
  return true;
}

void Animation::Stop() {
  syncStates();
  for (auto& s : states_) {
    s->enabled = false;
    s->time = 0;
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = GetState(name)) {
    s->enabled = false;
    s->time = 0;
  }
}

void Animation::Rewind() {
  syncStates();
  for (auto& s : states_) s->time = 0;
}

void Animation::Rewind(std::string_view name) {
  if (AnimationState* s = GetState(name)) s->time = 0;
}

bool Animation::isPlaying() const {
  syncStates();
  for (auto& s : states_)
    if (s->enabled) return true;
  return false;
}

bool Animation::IsPlaying(std::string_view name) const {
  const AnimationState* s = GetState(name);
  return s && s->enabled;
}

// The state's own mode wins. When both are Default, Advance treats the clip as Once.
WrapMode Animation::effectiveWrap(const AnimationState& s) const {
  return s.wrapMode != WrapMode::Default ? s.wrapMode : wrapMode;
}

void Animation::Advance(float dt) {
  syncStates();
  for (auto& sp : states_) {
    AnimationState& s = *sp;
    if (!s.enabled) continue;
    float len = s.length();
    // The stored time is not wrapped; Loop, PingPong and ClampForever adjust only the pose time
    // below.
    s.time += dt * s.speed;
    float poseTime = s.time;
    switch (effectiveWrap(s)) {
      case WrapMode::Loop:
        // fmod keeps the sign, so the length is added and the result wrapped again: length 2 at
        // time -0.5 gives -0.5, then 1.5.
        if (len > 0) poseTime = std::fmod(std::fmod(s.time, len) + len, len);
        break;
      case WrapMode::PingPong:
        if (len > 0) {
          // One cycle is there and back. With length 2, time 3 gives m = 3 and a pose at 1, on the
          // way back.
          float m = std::fmod(std::fmod(s.time, 2 * len) + 2 * len, 2 * len);
          poseTime = m <= len ? m : 2 * len - m;
        }
        break;
      case WrapMode::ClampForever:
        poseTime = std::clamp(s.time, 0.f, len);
        break;
      case WrapMode::Default:
      case WrapMode::Once:
        // The direction decides which end counts. Speed 0 counts as forward, so a clip of zero
        // length stops on its first step.
        if ((s.speed >= 0 && s.time >= len) || (s.speed < 0 && s.time <= 0)) {
          // Show the final pose, then stop and rewind like the legacy player does.
          s.clip.Sample(transform(), s.speed >= 0 ? len : 0.f);
          s.enabled = false;
          s.time = 0;
          continue;
        }
        break;
    }
    s.clip.Sample(transform(), poseTime);
  }
}

void Animation::Sample() {
  syncStates();
  for (auto& s : states_)
    if (s->enabled) s->clip.Sample(transform(), s->time);
}

void Animation::Awake() { syncStates(); }

void Animation::OnEnable() {
  // Registration comes first, and it happens whether or not there is a default clip to play.
  World::current().service<AnimationService>().add(this);
  if (playAutomatically && !clip.empty()) Play();
}

void Animation::OnDisable() {
  // The world or its service may already be gone, so both are checked.
  if (World* w = World::currentOrNull())
    if (auto* s = w->findService<AnimationService>()) s->remove(this);
  // A deactivated rig starts over when it comes back.
  for (auto& s : states_) {
    s->enabled = false;
    s->time = 0;
  }
}

void Animation::OnDestroy() {
  if (World* w = World::currentOrNull())
    if (auto* s = w->findService<AnimationService>()) s->remove(this);
}

}  // namespace engine

using engine::Animation;
LS_COMPONENT(Animation);
