#pragma once
// One pooled one-shot sound: its clips, one audio source per clip (made once at scene start), played
// in turn and throttled by a minimum interval.
#include <memory>
#include <string>
#include <vector>

#include "audio/audiotype.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

class AudioPool {
 public:
  std::string name;  // label in the scene file
  AudioType type = AudioType::Grenade;
  std::vector<engine::Ref<engine::AudioSource>> sources;  // built at creation, one per clip
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  int index = 0;       // next source to play
  int length = 0;      // number of clips
  float minInterval = 0;  // seconds of game time between two plays
  float lastPlay = 0;     // game time of the last play

  // Restarts the next source, unless the last play is less than minInterval ago.
  void play();
  void setVolume(float newVolume);

  static void Describe(engine::TypeInfo<AudioPool>& t);
};
