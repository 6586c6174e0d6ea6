/*
 * Plays clips as voices, each a read position in clip frames that moves by a step derived from
 * clip rate, output rate and pitch. Mix and Skip advance the clock and the positions alike, so
 * timing is kept whether or not sound is produced. A voice that ends is marked with position -1
 * inside the loop and erased after it, since erasing during the loop would invalidate the
 * iteration.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

VoiceId Mixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& p, double startSeconds, uint64_t owner,
                    bool oneShot) {
  if (!clip || clip->frames() <= 0 || clip->frequency <= 0) return 0;
  Voice v;
  v.id = next_++;
  v.owner = owner;
  v.oneShot = oneShot;
  v.p = p;
  v.pos = std::max(startSeconds, 0.0) * clip->frequency;
  if (v.pos >= clip->frames()) {
    if (!p.loop) return 0;  // started at or past its end: nothing to play
    // A looping start past the end wraps: 5 s into a 2 s clip begins at 1 s.
    v.pos = std::fmod(v.pos, double(clip->frames()));
  }
  // Has to come before the move below, which leaves clip null.
  if (startLog) startLog->emplace_back(clock_, clip->name);
  v.clip = std::move(clip);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

Mixer::Voice* Mixer::Find(VoiceId id) {
  if (!id) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

void Mixer::Stop(VoiceId id) {
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void Mixer::StopOwner(uint64_t owner) {
  std::erase_if(voices_, [owner](const Voice& v) { return v.owner == owner; });
}

void Mixer::Set(VoiceId id, const VoiceParams& p) {
  if (Voice* v = Find(id)) v->p = p;
}

double Mixer::Position(VoiceId id) const {
  const Voice* v = Find(id);
  return v ? v->pos / v->clip->frequency : 0.0;
}

void Mixer::Seek(VoiceId id, double seconds) {
  // The upper bound is the last frame, not the length, so seeking cannot by itself put a voice
  // past its end.
  if (Voice* v = Find(id)) v->pos = std::clamp(seconds * v->clip->frequency, 0.0, double(v->clip->frames() - 1));
}

// Clip frames consumed per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz output moves
// 1.8375. Pitch 0 gives 0, which holds the voice in place without ending it.
double Mixer::step(const Voice& v) const {
  return double(v.clip->frequency) / double(rate_) * double(std::clamp(v.p.pitch, 0.f, 3.f));
}

void Mixer::Skip(int64_t frames) {
  if (frames <= 0) return;
  clock_ += frames;
  for (Voice& v : voices_) {
    if (!advances(v)) continue;
    const double len = v.clip->frames();
    v.pos += step(v) * double(frames);
    if (v.pos >= len) {
      if (v.p.loop) v.pos = std::fmod(v.pos, len);
      else v.pos = -1;  // finished
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.pos < 0; });
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + 2 * size_t(std::max(frames, 0)), 0.f);
  if (frames <= 0) return;
  clock_ += frames;
  const float inv = 1.f / float(frames);
  for (Voice& v : voices_) {
    if (!advances(v)) {
      v.lastL = v.lastR = -1;  // resume at the target gain, not ramping from a stale one
      continue;
    }
    const AudioClip& c = *v.clip;
    const float* s = c.samples.data();
    const int n = c.frames();
    const bool stereo = c.channels == 2;
    // Constant-power pan; centre keeps both sides at the clip's level.
    float pan = std::clamp(v.p.pan, -1.f, 1.f);
    // Maps pan -1..1 to an angle of 0..90 degrees. At the centre the cosine of 45 degrees times
    // the root of 2 is 1; hard left gives about 1.41 and 0.
    float angle = (pan + 1.f) * 0.25f * 3.14159265f;
    float g = std::max(v.p.gain, 0.f) * masterGain;
    float gl = g * std::cos(angle) * 1.41421356f, gr = g * std::sin(angle) * 1.41421356f;
    if (pan == 0) gl = gr = g;
    // The gain ramps from the previous block's value across this one; a fresh or resumed voice
    // starts at its target.
    float l0 = v.lastL < 0 ? gl : v.lastL, r0 = v.lastR < 0 ? gr : v.lastR;
    const float dl = (gl - l0) * inv, dr = (gr - r0) * inv;
    v.lastL = gl;
    v.lastR = gr;
    const double st = step(v);
    double pos = v.pos;
    bool ended = false;
    float* o = out;
    for (int i = 0; i < frames; ++i, o += 2) {
      int i0 = int(pos);
      float frac = float(pos - double(i0));
      int i1 = i0 + 1;
      // Past the last frame a loop interpolates towards its first frame, a one-off towards
      // silence.
      if (i1 >= n) i1 = v.p.loop ? 0 : -1;
      float a, b;
      if (stereo) {
        float al = s[2 * i0], ar = s[2 * i0 + 1];
        float bl = i1 >= 0 ? s[2 * i1] : 0.f, br = i1 >= 0 ? s[2 * i1 + 1] : 0.f;
        a = al + (bl - al) * frac;
        b = ar + (br - ar) * frac;
      } else {
        float x0 = s[i0], x1 = i1 >= 0 ? s[i1] : 0.f;
        a = b = x0 + (x1 - x0) * frac;
      }
      float fi = float(i);
      o[0] += a * (l0 + dl * fi);
      o[1] += b * (r0 + dr * fi);
      pos += st;
      if (pos >= n) {
        if (v.p.loop) {
          pos = std::fmod(pos, double(n));
        } else {
          ended = true;
          break;
        }
      }
    }
    v.pos = ended ? -1 : pos;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.pos < 0; });
}

}  // namespace engine
