#pragma once
// Sound emitters and the ear: AudioSource plays a clip (and one-shots on top of it), AudioListener
// marks where the player hears from and holds the global pause and volume.
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class AudioService;
class AudioListener;

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;          // 0..1
  float pitch = 1;           // playback speed, 0..3
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;   // plays `clip` whenever the source becomes enabled
  float spatialBlend = 0;    // 0: 2D; 1: fully attenuated by distance to the listener
  float minDistance = 1;     // no attenuation closer than this
  float maxDistance = 500;   // no further attenuation past this
  bool ignoreListenerPause = false;

  // Plays `clip` from the start; a paused source resumes instead. Does nothing while the source is
  // disabled or inactive, or without a clip.
  void Play();
  // Plays `c` once on top of whatever this source plays, at volume × volumeScale; it follows the
  // source's pitch, mute and pause, and stops with it.
  void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();
  // True while the clip or a one-shot sounds (false when paused, stopped or finished).
  bool isPlaying() const;
  // Seconds into `clip`; setting it before Play starts there.
  float time() const;
  void setTime(float seconds);

  // A fire-and-forget sound at a world position (heard with full distance attenuation).
  static void PlayClipAtPoint(std::shared_ptr<AudioClip> c, const Vector3& position, float volume = 1);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // What the mixer needs from this source now (gain includes mute and distance, not the listener).
  VoiceParams voiceParams(const AudioListener* listener, float volumeScale) const;
  // Pushes the current settings into this source's voices and forgets the finished ones.
  void syncVoices(Mixer& m, const AudioListener* listener);
  uint64_t ownerId() const { return reinterpret_cast<uintptr_t>(this); }

  static void Describe(TypeInfo<AudioSource>& t);

 private:
  AudioService* service() const;
  void start(double at);
  void PlayOneShotScaled(std::shared_ptr<AudioClip> c) { PlayOneShot(std::move(c), 1); }

  struct OneShot {
    VoiceId id;
    float scale;
    bool paused;
  };
  VoiceId main_ = 0;
  std::vector<OneShot> oneShots_;
  bool paused_ = false;
  float startAt_ = 0;
};

class AudioListener : public Behaviour {
 public:
  // Freezes and silences every source (except those that ignore it), like a pause menu does.
  static inline bool pause = false;
  // Master volume, 0..1.
  static inline float volume = 1;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

  static void Describe(TypeInfo<AudioListener>& t);
};

}  // namespace engine
