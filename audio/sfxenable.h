#pragma once
// Puts one audio source on the sound-effects switch ("sfxvolume") whenever it is enabled.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class SfxEnable : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> audioSource;

  void OnEnable() override;

  static void Describe(engine::TypeInfo<SfxEnable>& t);
};
