#pragma once
// The audio service: owns the mixer, keeps every enabled AudioSource's voices in step with its
// settings, and each frame advances the mix by the frame's unscaled time, either into the SDL
// device or, without one, silently (positions, ends and loops are tracked all the same).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/core/world.h"

namespace engine {

class AudioService : public Service {
 public:
  static constexpr int kRate = 48000;
  // Queue kept in the device ring: enough to ride out a slow frame, little enough to feel instant.
  static constexpr double kTargetLatency = 0.06;
  static constexpr double kMaxLatency = 0.2;

  AudioService();
  ~AudioService() override;

  // Whether to open the SDL output device. Off by default, so tests and headless runs never touch
  // the sound card; the windowed app turns it on. Applies to the current world's service at once.
  static void UseDevice(bool on);
  static bool deviceWanted() { return useDevice_; }
  bool hasDevice() const { return device_ != nullptr; }
  AudioDevice* device() { return device_.get(); }  // diagnostics: queue level, underruns

  void lateFrame(float dt) override;
  void sceneUnloading() override;
  int order() const override { return 50; }  // after animation and gameplay services

  Mixer& mixer() { return mixer_; }
  // Brings every source's voices up to date, then mixes `frames` stereo frames into `out`.
  void Render(float* out, int frames);
  // Brings the voices up to date and advances them `seconds` without output.
  void Advance(double seconds);

  // Captures the mix from now on (with or without a device) into `file`, streamed as 16-bit stereo
  // WAV at kRate; StopRecording adds a labelled cue point at the start of every clip that played and
  // closes the file. A recording still open when the service goes away is closed then. False (and a
  // logged error naming the file) when the file cannot be written.
  bool StartRecording(std::filesystem::path file);
  bool StopRecording();
  bool recording() const { return recording_; }
  double recordedSeconds() const { return double(recordedFrames_) / kRate; }

  // Names of the clips sounding now (paused ones left out), for the console.
  std::vector<std::string> Playing() const;
  // Seconds of sound tracked without a device since the service started.
  double silentSeconds() const { return silentSeconds_; }

  // ---- for AudioSource / AudioListener ----
  void Register(AudioSource* s);
  void Unregister(AudioSource* s);
  void Register(AudioListener* l);
  void Unregister(AudioListener* l);
  const AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
  VoiceId PlayAt(std::shared_ptr<const AudioClip> clip, const Vector3& position, float volume);

 private:
  void sync();
  void openOrClose();

  static inline bool useDevice_ = false;
  Mixer mixer_{kRate};
  std::unique_ptr<AudioDevice> device_;
  bool deviceTried_ = false;
  double carry_ = 0;  // fraction of a frame owed from earlier frames
  double silentSeconds_ = 0;
  std::vector<AudioSource*> sources_;      // enabled sources (they unregister when disabled)
  std::vector<AudioListener*> listeners_;  // the first one hears
  std::vector<float> scratch_;
  bool recording_ = false;
  std::filesystem::path recordFile_;
  int64_t recordStart_ = 0;
  int64_t recordedFrames_ = 0;
  std::unique_ptr<std::ofstream> recordOut_;
  std::vector<std::pair<int64_t, std::string>> recordCues_;
  void record(const float* stereo, int64_t frames);  // null: silence
};

// The chunks a WAV recording ends with: a "cue " chunk and a LIST/adtl of "labl" chunks naming the
// cue points (frame positions).
std::vector<uint8_t> WavCueChunks(const std::vector<std::pair<int64_t, std::string>>& cues);

}  // namespace engine
