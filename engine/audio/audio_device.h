#pragma once
// The SDL2 output: a float32 stereo device whose callback drains a ring that the main thread fills
// with mixed frames. The callback never touches game state, so the mixer needs no locking.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioDevice {
 public:
  // Opens the default output; null (with the reason in `whyNot`) when SDL has no usable device.
  static std::unique_ptr<AudioDevice> Open(int rate, std::string* whyNot);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  int rate() const { return rate_; }
  int capacity() const { return int(ring_.size() / 2); }  // frames
  int queued();                                            // frames not yet played
  // Appends interleaved stereo frames; what does not fit is dropped.
  void Push(const float* frames, int n);
  // What the device asked for that the ring could not give (frames), since the start.
  long long underruns();

 private:
  AudioDevice() = default;
  static void Callback(void* self, unsigned char* stream, int len);
  void Pull(float* out, int frames);

  unsigned dev_ = 0;
  int rate_ = 48000;
  std::mutex m_;
  std::vector<float> ring_;  // interleaved stereo
  size_t head_ = 0;          // next frame to play
  size_t count_ = 0;         // frames queued
  long long underruns_ = 0;
  bool sdlInit_ = false;
};

}  // namespace engine
