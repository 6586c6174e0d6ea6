/*
 * Runs the mixer each frame and passes its sound to the output device, a WAV recording, both or
 * neither. lateFrame() opens or closes the device, brings the mixer up to date through sync(),
 * then turns elapsed real time into frames to mix or skip. StartRecording() writes a placeholder
 * header, record() appends samples, and StopRecording() adds the cue chunks and rewrites the
 * header with final sizes. Cues are timed by the mixer clock, so stretches skipped while recording
 * are written as silence to keep both in step.
 */
#include "engine/audio/audio_service.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include "engine/util/debug.h"

namespace engine {

namespace {
// Said once per run, whichever world notices first.
bool g_toldSilent = false;
}  // namespace

AudioService::AudioService() = default;
AudioService::~AudioService() {
  // Without this the file would keep its placeholder header, which declares zero bytes of data.
  if (recording_) StopRecording();
}

void AudioService::UseDevice(bool on) {
  useDevice_ = on;
  if (World* w = World::currentOrNull())
    if (AudioService* s = w->findService<AudioService>()) {
      // Clearing the flag allows another attempt after a failed open. With no current world the
      // setting is just stored, and lateFrame() acts on it later.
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
  // Set before the attempt, so a machine without a usable device is not asked again on each frame.
  deviceTried_ = true;
  std::string why;
  device_ = AudioDevice::Open(kRate, &why);
  if (!device_ && !g_toldSilent) {
    g_toldSilent = true;
    Debug::LogWarning("Audio: " + why + "; the game runs silent");
  }
}

namespace {
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* t) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
}

// Gives 44 bytes whatever the sizes, which lets StopRecording() write the final header exactly
// over the placeholder. tailBytes covers the chunks after the data and counts only in the RIFF
// size.
std::vector<uint8_t> WavHeader(int rate, uint32_t dataBytes, uint32_t tailBytes) {
  std::vector<uint8_t> h;
  putTag(h, "RIFF");
  put32(h, 36 + dataBytes + tailBytes);
  putTag(h, "WAVE");
  putTag(h, "fmt ");
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, 2);  // stereo
  put32(h, uint32_t(rate));
  put32(h, uint32_t(rate) * 4);
  put16(h, 4);
  put16(h, 16);
  putTag(h, "data");
  put32(h, dataBytes);
  return h;
}
}  // namespace

std::vector<uint8_t> WavCueChunks(const std::vector<std::pair<int64_t, std::string>>& cues) {
  std::vector<uint8_t> out;
  if (cues.empty()) return out;
  putTag(out, "cue ");
  // A 4-byte count plus 24 bytes per cue: two cues give 52.
  put32(out, uint32_t(4 + 24 * cues.size()));
  put32(out, uint32_t(cues.size()));
  for (size_t i = 0; i < cues.size(); ++i) {
    uint32_t at = uint32_t(std::max<int64_t>(cues[i].first, 0));
    // Ids start at 1 and must match those in the labl chunks below, since the id is what ties a
    // name to its position.
    put32(out, uint32_t(i + 1));
    put32(out, at);
    putTag(out, "data");
    put32(out, 0);
    put32(out, 0);
    put32(out, at);
  }
  std::vector<uint8_t> adtl;
  putTag(adtl, "adtl");
  for (size_t i = 0; i < cues.size(); ++i) {
    const std::string& name = cues[i].second;
    putTag(adtl, "labl");
    // The size covers the id, the name and its terminator, but not the pad. "shot" gives 4 + 4 + 1
    // = 9 and gets a pad byte; "hit" gives 8 and gets none.
    put32(adtl, uint32_t(4 + name.size() + 1));
    put32(adtl, uint32_t(i + 1));
    for (char c : name) adtl.push_back(uint8_t(c));
    adtl.push_back(0);
    if ((name.size() + 1) % 2) adtl.push_back(0);
  }
  putTag(out, "LIST");
  put32(out, uint32_t(adtl.size()));
  for (uint8_t b : adtl) out.push_back(b);
  return out;
}

bool AudioService::StartRecording(std::filesystem::path file) {
  if (recording_) StopRecording();
  if (file.has_parent_path()) {
    // The error code is not examined here: if the folder is missing, opening the file fails and is
    // reported below.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  // The stream stays local until the header is written, so a failed start leaves recording_ false.
  auto out = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
  std::vector<uint8_t> h = WavHeader(kRate, 0, 0);
  if (*out) out->write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
  if (!*out) {
    Debug::LogError("Audio: cannot write the recording " + file.string());
    return false;
  }
  recording_ = true;
  recordFile_ = std::move(file);
  recordOut_ = std::move(out);
  recordStart_ = mixer_.clock();
  recordedFrames_ = 0;
  recordCues_.clear();
  // Sounds already playing are part of the recording from its first frame.
  for (const Mixer::Voice& v : mixer_.voices()) recordCues_.emplace_back(mixer_.clock(), v.clip->name);
  // The mixer now holds a pointer to this member, which StopRecording() takes back before it reads
  // and clears the list.
  mixer_.startLog = &recordCues_;
  return true;
}

void AudioService::record(const float* stereo, int64_t frames) {
  if (!recording_ || frames <= 0) return;
  std::vector<uint8_t> buf;
  buf.reserve(size_t(frames) * 4);
  for (int64_t i = 0; i < 2 * frames; ++i) {
    // A null buffer stands for silence of the given length.
    float f = stereo ? std::clamp(stereo[i], -1.f, 1.f) : 0.f;
    // Scaling by 32767 keeps both ends in range without another clamp: 1 gives 32767 and -1 gives
    // -32767.
    put16(buf, uint16_t(int16_t(std::lround(f * 32767.f))));
  }
  recordOut_->write(reinterpret_cast<const char*>(buf.data()), std::streamsize(buf.size()));
  recordedFrames_ += frames;
}

bool AudioService::StopRecording() {
  if (!recording_) {
    Debug::LogError("Audio: no recording to stop");
    return false;
  }
  recording_ = false;
  mixer_.startLog = nullptr;
  std::vector<std::pair<int64_t, std::string>> cues;
  // Mixer clock times become frame offsets from the start: a sound logged at 10500 in a recording
  // begun at 10000 gets its cue at 500.
  for (auto& [at, name] : recordCues_) cues.emplace_back(at - recordStart_, name);
  recordCues_.clear();
  std::vector<uint8_t> tail = WavCueChunks(cues);
  // Four bytes per stereo frame, so the data size is even and the tail can follow without a pad
  // byte.
  const uint32_t dataBytes = uint32_t(recordedFrames_ * 4);
  std::ofstream& f = *recordOut_;
  f.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
  std::vector<uint8_t> h = WavHeader(kRate, dataBytes, uint32_t(tail.size()));
  f.seekp(0);
  f.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
  // Closing flushes the buffered bytes, so the check after it also catches errors that appear only
  // then, such as a full disk.
  f.close();
  bool ok = !f.fail();
  recordOut_.reset();
  if (ok)
    Debug::Log(fmt::format("Audio: recorded {:.2f} s ({} sounds) to {}", recordedSeconds(), cues.size(),
                           recordFile_.string()));
  else
    Debug::LogError("Audio: cannot write the recording " + recordFile_.string());
  return ok;
}

// The list holds plain pointers that sync() follows each time, so a source must be unregistered
// before it is destroyed. Registering twice has no further effect.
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
  // Rounds to the nearest frame and carries no remainder, unlike lateFrame().
  mixer_.Skip(std::llround(seconds * kRate));
}

void AudioService::lateFrame(float) {
  openOrClose();
  sync();
  // Sound runs on real time: a slowed or stopped game keeps its music going.
  double exact = double(Time::unscaledDeltaTime) * kRate + carry_;
  // The fraction is carried over so that rounding does not slow the sound. At 800.4 frames per
  // call, successive calls give 800, 800 and 801.
  long long n = (long long)std::floor(std::max(exact, 0.0));
  carry_ = std::max(exact, 0.0) - double(n);
  if (!device_) {
    // A recording needs real samples even when nothing is heard, so the mix is done in full;
    // otherwise skipping is enough.
    if (recording_) {
      constexpr int kChunk = 4096;
      scratch_.resize(2 * kChunk);
      for (long long left = n; left > 0;) {
        int k = int(std::min<long long>(left, kChunk));
        mixer_.Mix(scratch_.data(), k);
        record(scratch_.data(), k);
        left -= k;
      }
    } else {
      mixer_.Skip(n);
    }
    silentSeconds_ += double(n) / kRate;
    return;
  }
  // The device drains at its own pace; steer the queue toward the target latency so drift between
  // the frame clock and the sound card never builds up, and after a stall skip what cannot be heard
  // in time rather than play it late.
  const long long fill = device_->queued();
  const long long target = (long long)(kTargetLatency * kRate), maxQ = (long long)(kMaxLatency * kRate);
  // Corrects an eighth of the gap per call. With n 800, target 4800 and fill 4000 it writes 900;
  // with fill 5600 it writes 700 and skips 100.
  long long write = n + (target - fill) / 8;
  // Once the queue is at or past its maximum, nothing is written and the whole of n is skipped.
  write = std::clamp(write, 0LL, std::max(0LL, maxQ - fill));
  if (n > write) {
    mixer_.Skip(n - write);
    // Silence takes the place of the skipped frames, so later cues still line up with their
    // sounds.
    record(nullptr, n - write);
  }
  constexpr int kChunk = 1024;
  scratch_.resize(2 * kChunk);
  while (write > 0) {
    int k = int(std::min<long long>(write, kChunk));
    mixer_.Mix(scratch_.data(), k);
    device_->Push(scratch_.data(), k);
    record(scratch_.data(), k);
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
    // Full volume up to distance 1, then falling with distance: 0.1 at 10, and no lower than 0.002
    // from 500 on. It is worked out once here, from where the listener is at the call.
    p.gain *= 1.f / std::clamp(dist, 1.f, 500.f);
    // The dot product is 1 directly to the right and 0 straight ahead, so pan stays within 0.8 of
    // centre. The distance test avoids dividing by zero when the sound is at the listener.
    if (dist > 1e-4f) p.pan = glm::dot(d / dist, l->transform().right()) * 0.8f;
  }
  return mixer_.Play(std::move(clip), p, 0, 0, true);
}

std::vector<std::string> AudioService::Playing() const {
  std::vector<std::string> out;
  for (const Mixer::Voice& v : mixer_.voices()) {
    // A global pause hides a voice unless it ignores listener pause; a voice's own pause hides it
    // regardless. A clip playing on two voices is listed twice.
    if (v.p.paused || (mixer_.paused && !v.p.ignoreListenerPause)) continue;
    out.push_back(v.clip->name);
  }
  return out;
}

}  // namespace engine
