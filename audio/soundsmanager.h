#pragma once
// Plays a scene's own clip on the first frame (its first clip), and swaps in the second on request.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class SoundsManager : public engine::Behaviour {
 public:
  static inline engine::Ref<SoundsManager> instance;  // set on the first frame

  engine::Ref<engine::AudioSource> aSource;
  std::vector<std::shared_ptr<engine::AudioClip>> soundClips;

  void StopSound();
  void ChangeSound();  // puts the second clip on the source without playing it

  void Start() override;

  static void Describe(engine::TypeInfo<SoundsManager>& t);
};
