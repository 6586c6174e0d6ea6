#pragma once
// The legacy clip player: weapons (fire, reload, draw), grenade and melee rigs, doors and props.
//
// Clips are listed in the component's fields (or referenced as clip assets). Play(name) stops every
// other clip; a clip already playing keeps its time. A Once/Default clip stops and rewinds at its end;
// Loop and PingPong run until stopped; ClampForever holds its last pose and keeps "playing".
// Clips advance on scaled time in the animation service (after LateUpdate).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"

namespace engine {

// The run-time state of one clip in an Animation.
class AnimationState {
 public:
  std::string name;
  AnimationClip clip;
  float time = 0;   // seconds into the clip
  float speed = 1;  // playback speed; 0 freezes the clip (it still counts as playing)
  float weight = 1;
  bool enabled = false;  // playing
  WrapMode wrapMode = WrapMode::Default;

  float length() const { return clip.Length(); }
  float normalizedTime() const {
    float l = length();
    return l > 0 ? time / l : 0.f;
  }
  void setNormalizedTime(float t) { time = t * length(); }
};

class Animation : public Behaviour {
 public:
  std::string clip;  // name of the default clip (Play() with no name)
  std::vector<AnimationClip> clips;
  std::vector<std::shared_ptr<AnimationClip>> clipAssets;
  bool playAutomatically = true;  // play the default clip whenever the component is enabled
  WrapMode wrapMode = WrapMode::Default;  // for clips whose own wrap mode is Default

  // Play the default clip / a clip by name; false when there is no such clip.
  bool Play();
  bool Play(std::string_view name);
  // Adds the clip under its name if it is not known yet, then plays it.
  bool Play(const AnimationClip& c);
  // No blending here: a cross-fade is a Play.
  bool CrossFade(std::string_view name, float fadeLength = 0.3f) { (void)fadeLength; return Play(name); }
  void Stop();  // every clip stops and rewinds
  void Stop(std::string_view name);
  void Rewind();
  void Rewind(std::string_view name);

  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;

  // The state of a clip, or null when there is no clip of that name.
  AnimationState* GetState(std::string_view name);
  const AnimationState* GetState(std::string_view name) const;
  AnimationState* operator[](std::string_view name) { return GetState(name); }
  const AnimationClip* GetClip(std::string_view name) const;
  // The default clip, or null.
  const AnimationClip* defaultClip() const { return GetClip(clip); }
  // Makes `c` the default clip (adding it when it is new).
  void SetDefaultClip(const AnimationClip& c);
  void AddClip(const AnimationClip& c, std::string newName = {});
  void RemoveClip(std::string_view name);
  int GetClipCount() const;

  // Advances the playing clips by dt seconds and poses the keyed transforms (the service calls it).
  void Advance(float dt);
  // Poses the keyed transforms at the current times without advancing.
  void Sample();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(TypeInfo<Animation>& t);

 private:
  void syncStates() const;  // states for clips added to the fields since the last call
  WrapMode effectiveWrap(const AnimationState& s) const;
  // Mutable so that const queries see clips edited into the fields.
  // A clip listed both inline and as an asset gets one state (the first by name).
  mutable std::vector<std::unique_ptr<AnimationState>> states_;
  bool playByName(std::string_view name);
  bool PlayDefault() { return Play(); }
  bool PlayNamed(const std::string& n) { return Play(n); }
  void StopAll() { Stop(); }
};

}  // namespace engine
