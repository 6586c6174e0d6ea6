#pragma once
// The software mixer: one voice per playing source and per one-shot, resampled to the output rate
// and summed into interleaved stereo float. It runs on the main thread only; the device callback
// just drains what it produced.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

using VoiceId = uint64_t;

struct VoiceParams {
  float gain = 1;    // volume after mute, listener volume excluded
  float pan = 0;     // -1 left .. 1 right
  float pitch = 1;   // playback speed, 0..3
  bool loop = false;
  bool paused = false;
  bool ignoreListenerPause = false;
};

class Mixer {
 public:
  struct Voice {
    VoiceId id = 0;
    uint64_t owner = 0;  // the source that started it (0: none)
    bool oneShot = false;
    std::shared_ptr<const AudioClip> clip;
    double pos = 0;  // in clip frames
    VoiceParams p;
    float lastL = -1, lastR = -1;  // gains of the previous block, for click-free changes (-1: fresh)
  };

  explicit Mixer(int outputRate = 48000) : rate_(outputRate) {}
  int rate() const { return rate_; }

  // A new voice at `startSeconds` into the clip; 0 when the clip is empty or missing.
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& p, double startSeconds = 0, uint64_t owner = 0,
               bool oneShot = false);
  void Stop(VoiceId id);
  void StopOwner(uint64_t owner);
  bool Active(VoiceId id) const { return Find(id) != nullptr; }
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  void Set(VoiceId id, const VoiceParams& p);
  double Position(VoiceId id) const;  // seconds into the clip; 0 when gone
  void Seek(VoiceId id, double seconds);

  // Listener state: master volume, and a pause that freezes and silences every voice that does not
  // ignore it.
  float masterGain = 1;
  bool paused = false;

  // Writes `frames` stereo frames (2 × frames floats) and advances the voices by that much; voices
  // that reach their end are removed.
  void Mix(float* out, int frames);
  // Advances by `frames` without producing sound (the silent device, and catching up after a stall).
  void Skip(int64_t frames);

  // Frames mixed or skipped since the mixer was made: the clock a recording counts in.
  int64_t clock() const { return clock_; }
  // While set, every voice started is noted with the clock and its clip's name.
  std::vector<std::pair<int64_t, std::string>>* startLog = nullptr;

  const std::vector<Voice>& voices() const { return voices_; }
  size_t voiceCount() const { return voices_.size(); }
  void Clear() { voices_.clear(); }

 private:
  bool advances(const Voice& v) const { return !v.p.paused && (!paused || v.p.ignoreListenerPause); }
  double step(const Voice& v) const;
  int rate_;
  VoiceId next_ = 1;
  int64_t clock_ = 0;
  std::vector<Voice> voices_;
};

}  // namespace engine
