#pragma once
// A sound described for the scene files (name, clip and how to play it); nothing plays it by itself.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

class Sound {
 public:
  std::string name;
  std::shared_ptr<engine::AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  engine::Ref<engine::AudioSource> source;

  static void Describe(engine::TypeInfo<Sound>& t) {
    t.field("name", &Sound::name)
        .field("clip", &Sound::clip)
        .field("volume", &Sound::volume)
        .field("pitch", &Sound::pitch)
        .field("loop", &Sound::loop)
        .field("source", &Sound::source);
  }
};
