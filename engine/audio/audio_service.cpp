#include "engine/audio/audio_service.h"

#include <algorithm>
#include <cmath>

#include "engine/util/debug.h"

namespace engine {

namespace {
// Said once per run, whichever world notices first.
bool g_toldSilent = false;
}  // namespace

AudioService::AudioService() = default;
AudioService::~AudioService() = default;

void AudioService::UseDevice(bool on) {
  useDevice_ = on;
  if (World* w = World::currentOrNull())
    if (AudioService* s = w->findService<AudioService>()) {
      s->deviceTried_ = false;
      s->openOrClose();
    }
}

void AudioService::openOrClose() {
  if (!useDevice_) {
    device_.reset();
    if (!g_toldSilent) {
      g_toldSilent = true;
      Debug::Log("Audio: no output device in use; sounds are mixed silently (play times are still tracked)");
    }
    return;
  }
  if (device_ || deviceTried_) return;
  deviceTried_ = true;
  std::string why;
  device_ = AudioDevice::Open(kRate, &why);
  if (!device_ && !g_toldSilent) {
    g_toldSilent = true;
    Debug::LogWarning("Audio: " + why + "; the game runs silent");
  }
}

void AudioService::Register(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioService::Unregister(AudioSource* s) { std::erase(sources_, s); }
void AudioService::Register(AudioListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void AudioService::Unregister(AudioListener* l) { std::erase(listeners_, l); }

void AudioService::sync() {
  mixer_.paused = AudioListener::pause;
  mixer_.masterGain = std::clamp(AudioListener::volume, 0.f, 1.f);
  const AudioListener* l = listener();
  for (AudioSource* s : sources_) s->syncVoices(mixer_, l);
}

void AudioService::Render(float* out, int frames) {
  sync();
  mixer_.Mix(out, frames);
}

void AudioService::Advance(double seconds) {
  sync();
  mixer_.Skip(std::llround(seconds * kRate));
}

void AudioService::lateFrame(float) {
  openOrClose();
  sync();
  // Sound runs on real time: a slowed or stopped game keeps its music going.
  double exact = double(Time::unscaledDeltaTime) * kRate + carry_;
  long long n = (long long)std::floor(std::max(exact, 0.0));
  carry_ = std::max(exact, 0.0) - double(n);
  if (!device_) {
    mixer_.Skip(n);
    silentSeconds_ += double(n) / kRate;
    return;
  }
  // The device drains at its own pace; steer the queue toward the target latency so drift between
  // the frame clock and the sound card never builds up, and after a stall skip what cannot be heard
  // in time rather than play it late.
  const long long fill = device_->queued();
  const long long target = (long long)(kTargetLatency * kRate), maxQ = (long long)(kMaxLatency * kRate);
  long long write = n + (target - fill) / 8;
  write = std::clamp(write, 0LL, std::max(0LL, maxQ - fill));
  if (n > write) mixer_.Skip(n - write);
  constexpr int kChunk = 1024;
  scratch_.resize(2 * kChunk);
  while (write > 0) {
    int k = int(std::min<long long>(write, kChunk));
    mixer_.Mix(scratch_.data(), k);
    device_->Push(scratch_.data(), k);
    write -= k;
  }
}

void AudioService::sceneUnloading() {
  // Clips played at a point belong to the scene they were played in.
  mixer_.StopOwner(0);
}

VoiceId AudioService::PlayAt(std::shared_ptr<const AudioClip> clip, const Vector3& position, float volume) {
  VoiceParams p;
  p.gain = std::clamp(volume, 0.f, 1.f);
  if (const AudioListener* l = listener()) {
    Vector3 d = position - l->transform().position();
    float dist = glm::length(d);
    p.gain *= 1.f / std::clamp(dist, 1.f, 500.f);
    if (dist > 1e-4f) p.pan = glm::dot(d / dist, l->transform().right()) * 0.8f;
  }
  return mixer_.Play(std::move(clip), p, 0, 0, true);
}

std::vector<std::string> AudioService::Playing() const {
  std::vector<std::string> out;
  for (const Mixer::Voice& v : mixer_.voices()) {
    if (v.p.paused || (mixer_.paused && !v.p.ignoreListenerPause)) continue;
    out.push_back(v.clip->name);
  }
  return out;
}

}  // namespace engine
