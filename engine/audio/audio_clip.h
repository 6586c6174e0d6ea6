#pragma once
// Sound data: WAV files from content/sounds and clips synthesised by name ("synth:shot") at load.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

class AudioClip {
 public:
  std::string name;        // file stem or synth name
  int channels = 1;        // 1 mono, 2 stereo
  int frequency = 48000;   // sample rate, frames per second
  std::vector<float> samples;  // interleaved, -1..1

  int frames() const { return channels > 0 ? int(samples.size() / size_t(channels)) : 0; }
  int samplesPerChannel() const { return frames(); }
  float length() const { return frequency > 0 ? float(frames()) / float(frequency) : 0.f; }

  // "synth:NAME" synthesises; anything else is a content reference ("asset:sounds/x.wav").
  // Shared like every asset: the same reference gives the same clip.
  static std::shared_ptr<AudioClip> Get(const std::string& ref);

  // Parses a WAV image (PCM 8/16/24/32-bit, IEEE float 32, mono or stereo). `what` names the
  // source in errors; throws ContentError.
  static AudioClip FromWav(const std::vector<uint8_t>& bytes, const std::string& what);
  static AudioClip LoadWav(const std::filesystem::path& file);
  // Encodes as 16-bit PCM (bits 16), 8-bit PCM (bits 8) or 32-bit float (bits 32).
  std::vector<uint8_t> ToWav(int bits = 16) const;
  void SaveWav(const std::filesystem::path& file, int bits = 16) const;

  static void Describe(TypeInfo<AudioClip>& t);
};

template <>
struct AssetLoader<AudioClip> {
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, const std::string& ref);
};

}  // namespace engine
