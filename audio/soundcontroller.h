#pragma once
// The per-scene sound hub: the background music source, the pool of one-shot effects addressed by
// AudioType, the effect and music switches, and the music controls for pause, slow motion and the end
// of a level.
#include <map>
#include <memory>
#include <vector>

#include "audio/audiopool.h"
#include "audio/audiotype.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class SoundController : public engine::Behaviour {
 public:
  static inline engine::Ref<SoundController> _instance;

  // Finds the scene's controller only while the cache is empty (or its object is gone).
  static SoundController* Instance() {
    if (!_instance) _instance = engine::FindObjectOfType<SoundController>();
    return _instance.get();
  }

  // ---- editor fields, in declaration order ----
  float sfxVolume = 0;    // 0 or 1
  float musicVolume = 0;  // 0 or 1
  engine::Ref<engine::AudioSource> audioMusic;
  std::vector<engine::Ref<engine::AudioSource>> gameAudioSources;  // follow the effect volume
  std::vector<std::shared_ptr<engine::AudioClip>> musicSounds;
  std::vector<AudioPool> pool;
  std::map<AudioType, size_t> audioList;  // type -> entry of `pool`, built at creation
  engine::Ref<engine::AudioSource> MilitaryTruck;  // sniper missions only

  void playFromPool(AudioType audioType);
  // The pool entry playing this type, or null when the scene has none.
  AudioPool* poolOf(AudioType audioType);

  void sfxVolumeChanged(int newVolume);
  void musicVolumeChanged(int newVolume);
  void startMusic();
  void stopMusic();
  void resumeMusic();
  void gamePaused();
  void gameResumed();
  void gameRestarted();
  void fadeOutAll();
  void fadeInAll();
  void fadeOutMusicVolume();
  void fadeInMusicVolume();
  void slowDownAudio();
  void endSlowDownAudio();
  void FailPlay();
  void CompletePlay();

  void Awake() override;

  static void Describe(engine::TypeInfo<SoundController>& t);

 private:
  engine::Ref<engine::GameObject> poolRoot_;
};
