/*
 * Passes mixed stereo frames to SDL through a fixed-size ring shared by two threads. The main
 * thread appends with Push, while SDL's audio thread enters at Callback and drains through Pull.
 * One mutex guards the read position, fill count and underrun total. Neither side waits for data:
 * a full ring drops the excess and an empty one yields silence.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::Open(int rate, std::string* whyNot) {
  std::unique_ptr<AudioDevice> d(new AudioDevice());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (whyNot) *whyNot = std::string("SDL audio could not start: ") + SDL_GetError();
    return nullptr;
  }
  d->sdlInit_ = true;
  // Half a second of ring: far more than the mixer keeps queued, so a long frame never overflows.
  d->ring_.assign(size_t(rate) / 2 * 2, 0.f);
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &AudioDevice::Callback;
  want.userdata = d.get();
  d->dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if the hardware differs
  if (d->dev_ == 0) {
    if (whyNot) *whyNot = std::string("no audio output device: ") + SDL_GetError();
    return nullptr;  // the destructor quits the subsystem
  }
  d->rate_ = rate;
  // SDL opens a device paused, so callbacks begin only here, once the ring has its size.
  SDL_PauseAudioDevice(d->dev_, 0);
  return d;
}

AudioDevice::~AudioDevice() {
  // Closing comes first so that no callback can run while the ring and mutex are being destroyed.
  if (dev_) SDL_CloseAudioDevice(dev_);
  if (sdlInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Callback(void* self, unsigned char* stream, int len) {
  static_cast<AudioDevice*>(self)->Pull(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

void AudioDevice::Pull(float* out, int frames) {
  std::lock_guard lock(m_);
  const size_t cap = ring_.size() / 2;
  size_t take = std::min(size_t(frames), count_);
  for (size_t i = 0; i < take; ++i) {
    size_t f = (head_ + i) % cap;
    out[2 * i] = ring_[2 * f];
    out[2 * i + 1] = ring_[2 * f + 1];
  }
  head_ = (head_ + take) % cap;
  count_ -= take;
  if (take < size_t(frames)) {
    // SDL plays the whole buffer, so the shortfall must be zeroed: with 200 frames queued and 512
    // asked for, 312 are silent and counted.
    std::memset(out + 2 * take, 0, (size_t(frames) - take) * 2 * sizeof(float));
    underruns_ += (long long)(size_t(frames) - take);
  }
}

int AudioDevice::queued() {
  std::lock_guard lock(m_);
  return int(count_);
}

long long AudioDevice::underruns() {
  std::lock_guard lock(m_);
  return underruns_;
}

void AudioDevice::Push(const float* frames, int n) {
  std::lock_guard lock(m_);
  const size_t cap = ring_.size() / 2;
  // A negative n counts as zero. At 48000 Hz the ring holds 24000 frames, so with 23900 queued
  // only the first 100 pushed fit.
  size_t put = std::min(size_t(std::max(n, 0)), cap - count_);
  for (size_t i = 0; i < put; ++i) {
    size_t f = (head_ + count_ + i) % cap;
    ring_[2 * f] = frames[2 * i];
    ring_[2 * f + 1] = frames[2 * i + 1];
  }
  count_ += put;
}

}  // namespace engine
