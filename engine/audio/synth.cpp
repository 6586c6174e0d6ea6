/*
 * Computes mono clips from arithmetic instead of recordings. A name picks a row of one static
 * table, whose callback renders a sample vector: stateful parts (oscillators, filters, seeded
 * noise) feed blocks that add into the vector, and recipes layer those blocks. One-shot rows then
 * get a peak level and short end fades, looping rows the level alone. Filters and oscillators
 * advance once per call, so samples have to be produced in time order. Layers sharing a noise
 * generator draw from it in turn, so adding or reordering one changes the noise of those after it.
 */
#include "engine/audio/synth.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.f * kPi;
constexpr float kFs = float(kSynthRate);

// Small deterministic generator: every sound is seeded from its own name.
struct Rng {
  uint32_t s;
  // FNV-1a over the bytes of the name. The cast to an unsigned byte keeps a character above 127
  // from being sign-extended into the upper bits of the hash.
  explicit Rng(std::string_view seed) : s(2166136261u) {
    for (char c : seed) s = (s ^ uint8_t(c)) * 16777619u;
    // The xorshift in u() cannot leave zero, so a zero hash would yield the same value forever.
    if (!s) s = 1;
  }
  uint32_t u() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Keeps the upper 24 bits, which a float holds exactly, so 0 can occur but 1 cannot: the largest
  // result is (2^24 - 1) / 2^24.
  float uni() { return float(u() >> 8) / float(1 << 24); }  // 0..1
  float bi() { return uni() * 2.f - 1.f; }                   // -1..1
};

// Falls to about 0.37 at t = tau and to about 0.0003 at 8 tau, which is why the blocks below can
// stop rendering after a handful of time constants.
float Exp(float t, float tau) { return t < 0 ? 0.f : std::exp(-t / tau); }
// Attack then exponential decay; zero before t = 0.
float AD(float t, float attack, float tau) {
  // Returning zero here lets a caller delay an envelope by subtracting from t, as the pickup sound
  // does with its second tone.
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  // The decay is counted from the end of the attack, so both pieces meet at 1 and the level has no
  // jump there.
  return std::exp(-(t - attack) / tau);
}
// Linear attack, hold, linear release (a note of `len` seconds).
float ASR(float t, float attack, float len, float release) {
  // The attack lies inside `len` and the release comes after it, so a note occupies len + release
  // seconds. With attack 0.25, len 1.9 and release 0.6 it is full from 0.25 s to 1.9 s and silent
  // from 2.5 s.
  if (t < 0 || t > len + release) return 0;
  if (t < attack) return t / attack;
  if (t < len) return 1;
  return 1.f - (t - len) / release;
}
// Twelve notes double the frequency: 69 gives 440 Hz and 81 gives 880 Hz. Fractions are allowed,
// and Pad uses them to detune its oscillators.
float MidiHz(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

struct OnePole {  // low-pass
  float y = 0;
  float operator()(float x, float hz) {
    // Worked out anew for each sample so the cutoff may sweep while the filter runs. The
    // coefficient stays between 0 and 1, so the output moves towards the input without
    // overshooting; the cap keeps the cutoff under half the sample rate.
    float a = 1.f - std::exp(-kTwoPi * std::min(hz, kFs * 0.45f) / kFs);
    y += a * (x - y);
    return y;
  }
};
struct HighPass {
  OnePole lp;
  // What the low-pass removes is what remains here. The state sits in `lp`, so one filter serves
  // one signal, called once per sample.
  float operator()(float x, float hz) { return x - lp(x, hz); }
};

// RBJ band-pass with 0 dB peak: the formants of voices and the rings of metal parts.
struct BandPass {
  // The last two inputs and outputs. They start at zero, so a new filter begins at rest; reusing
  // one for a second sound would carry its ringing over.
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float operator()(float x, float hz, float q) {
    float w = kTwoPi * std::min(hz, kFs * 0.45f) / kFs;
    // A larger q makes alpha smaller, which narrows the band and lengthens the ring: the metal
    // clicks use 10 and 12, broad noise such as the flame 0.7. It must not be zero.
    float alpha = std::sin(w) / (2.f * q);
    float a0 = 1.f + alpha;
    float b0 = alpha / a0, b2 = -alpha / a0;
    float a1 = -2.f * std::cos(w) / a0, a2 = (1.f - alpha) / a0;
    // This band-pass has no middle input coefficient, which is why x1 is missing from the sum; it
    // is stored so that it can become x2.
    float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct Osc {
  float phase = 0;  // 0..1
  float step(float hz) {
    // Accumulating the phase, instead of computing it from the time, lets hz change between
    // samples without a jump in the wave. Removing the whole cycles keeps the value small, so
    // float precision does not fade over a long sound.
    phase += hz / kFs;
    phase -= std::floor(phase);
    return phase;
  }
  // The waveform methods share one phase and each call advances it, so taking two waves from the
  // same oscillator in one sample would double its pitch. That is why recipes declare one
  // oscillator per tone.
  float sine(float hz) { return std::sin(kTwoPi * step(hz)); }
  float saw(float hz) { return 2.f * step(hz) - 1.f; }
  float square(float hz) { return step(hz) < 0.5f ? 1.f : -1.f; }
  float tri(float hz) {
    float p = step(hz);
    // Phase 0 gives 1, phase 0.5 gives -1, and the line climbs back to 1 at the end of the cycle.
    return 4.f * std::abs(p - 0.5f) - 1.f;
  }
};

struct Buf {
  std::vector<float> s;
  // Rounded to the nearest frame, because a float product can land just under a whole number and
  // truncation would then lose a frame.
  explicit Buf(float seconds) : s(size_t(std::lround(seconds * kFs)), 0.f) {}
  int n() const { return int(s.size()); }
  static float t(int i) { return float(i) / kFs; }
};

void Normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  // A silent buffer is left as it is, since the gain would otherwise divide by zero.
  if (m <= 0) return;
  float g = peak / m;
  for (float& v : s) v *= g;
}

// Short fades at both ends so one-shots never click.
void Declick(std::vector<float>& s, float fadeIn = 0.0005f, float fadeOut = 0.01f) {
  // Limiting both fades to half the buffer stops them from overlapping in a very short sound. The
  // first and last samples end up at exactly zero, and a fade of zero frames skips its loop and
  // with it the division.
  int fi = std::min(int(fadeIn * kFs), int(s.size()) / 2), fo = std::min(int(fadeOut * kFs), int(s.size()) / 2);
  for (int i = 0; i < fi; ++i) s[size_t(i)] *= float(i) / float(fi);
  for (int i = 0; i < fo; ++i) s[s.size() - 1 - size_t(i)] *= float(i) / float(fo);
}

// Renders `extra` seconds past the loop and cross-fades that tail over the start, so a stationary
// sound (flame, engine) loops without a seam.
void FoldTail(std::vector<float>& s, int loopFrames) {
  int tail = int(s.size()) - loopFrames;
  for (int i = 0; i < tail; ++i) {
    float a = float(i) / float(tail);
    // At i = 0 the result is purely the tail, which continues the last kept frame, and by the end
    // of the fade it is nearly all original. The square roots keep the power of unrelated noise
    // level: at a = 0.25 the weights are 0.5 and 0.87, whose squares add up to 1.
    s[size_t(i)] = s[size_t(i)] * std::sqrt(a) + s[size_t(loopFrames + i)] * std::sqrt(1.f - a);
  }
  s.resize(size_t(loopFrames));
}

// ---------------------------------------------------------------------------------------------
// Building blocks

// A gun report: cracking noise through a closing low-pass, and a falling low thump.
std::vector<float> Gunshot(std::string_view seed, float seconds, float decay, float cutHi, float cutLo, float thumpHz,
                           float thumpDecay, float tail) {
  Rng r(seed);
  Buf b(seconds);
  OnePole lp, lp2;
  HighPass hp;
  Osc th;
  for (int i = 0; i < b.n(); ++i) {
    float t = Buf::t(i);
    float nz = r.bi();
    // The low-pass closes from cutHi to cutLo faster than the sound fades, so the report starts
    // bright and ends dull. For "shot" that is 9000 Hz down to 1200 Hz with a time constant of
    // 0.03 s.
    float cut = cutLo + (cutHi - cutLo) * Exp(t, decay * 0.6f);
    // Two low-passes in series cut more steeply than one. `tail` mixes in a second envelope that
    // lasts four times as long, which is the rumble left behind the main report.
    float body = lp2(lp(nz, cut), cut) * (AD(t, 0.0008f, decay) + tail * AD(t, 0.01f, decay * 4.f));
    float crack = hp(nz, 3000.f) * Exp(t, 0.004f) * 0.6f;
    // The pitch starts at three times thumpHz and settles on it within a few hundredths of a
    // second: 210 Hz falling to 70 Hz for "shot".
    float thump = th.sine(thumpHz * (1.f + 2.f * Exp(t, 0.02f))) * AD(t, 0.001f, thumpDecay) * 0.9f;
    // The layers together go well above 1 at the start; tanh folds them back under 1 and thickens
    // the attack, where hard clipping would be harsher.
    b.s[size_t(i)] = std::tanh(1.8f * (body * 2.2f + crack + thump));
  }
  return b.s;
}

// A metallic click: a noise tick ringing two resonances.
void MetalClick(std::vector<float>& out, Rng& r, float at, float gain, float f1, float f2, float ring) {
  BandPass a, c;
  // Eight ring constants plus 10 ms, by which time the click has died away. Whatever would pass
  // the end of the buffer is dropped, so a click placed late is cut short and does not wrap.
  int start = int(at * kFs), len = int((ring * 8.f + 0.01f) * kFs);
  for (int i = 0; i < len && start + i < int(out.size()); ++i) {
    float t = Buf::t(i);
    // A tick with a 1.5 ms time constant only excites the two filters; the ringing heard
    // afterwards is their own response, faded by the envelope on the output.
    float x = r.bi() * Exp(t, 0.0015f);
    float y = a(x, f1, 12.f) * 3.f + c(x, f2, 10.f) * 2.f + x * 0.4f;
    out[size_t(start + i)] += y * gain * Exp(t, ring) * 3.f;
  }
}

// A soft low impact (feet, bodies, fists).
void Thud(std::vector<float>& out, Rng& r, float at, float gain, float hz, float decay, float grit) {
  Osc o;
  OnePole lp;
  HighPass hp;
  int start = int(at * kFs), len = int((decay * 8.f) * kFs);
  for (int i = 0; i < len && start + i < int(out.size()); ++i) {
    float t = Buf::t(i);
    float nz = r.bi();
    // The tone starts near twice `hz` and drops, which gives the knock. A grit of 0 silences the
    // bright noise, but the noise value is still drawn, so the generator's sequence does not
    // depend on grit.
    float y = o.sine(hz * (1.f + Exp(t, 0.015f))) * AD(t, 0.002f, decay) + lp(nz, 500.f) * 2.5f * AD(t, 0.002f, decay * 0.8f) +
              hp(nz, 2500.f) * grit * Exp(t, decay * 0.3f);
    out[size_t(start + i)] += y * gain;
  }
}

// A voice: a falling pulse train through two sweeping formants, with breath and roughness.
struct VoiceShape {
  // Names ending in a and b are start and end values, moved linearly over the length: f0 is the
  // pitch, f1 and f2 the centres of the two formant filters. Recipes fill this by position, so
  // inserting or reordering a field silently changes the existing voices.
  float seconds, f0a, f0b, f1a, f1b, f2a, f2b, attack, decay, rough, breath, vibHz, vibDepth;
};
std::vector<float> Voice(std::string_view seed, const VoiceShape& v) {
  Rng r(seed);
  Buf b(v.seconds);
  Osc glottal, vib;
  BandPass fa, fb, br;
  OnePole jitter, rasp;
  for (int i = 0; i < b.n(); ++i) {
    float t = Buf::t(i), k = t / v.seconds;
    float f0 = v.f0a + (v.f0b - v.f0a) * k;
    // Regular vibrato plus a random wander made from noise below 30 Hz. With `rough` at 0 the
    // wander vanishes and the vibrato alone bends the pitch.
    f0 *= 1.f + v.vibDepth * vib.sine(v.vibHz) + v.rough * 0.3f * jitter(r.bi(), 30.f) * 8.f;
    // The floor of 20 Hz keeps a strong downward wander from stopping the oscillator or running it
    // backwards.
    float src = glottal.saw(std::max(f0, 20.f));
    // Noise below 400 Hz shakes the loudness of the pulses, which adds the rasp of a growl as
    // `rough` rises.
    src *= 1.f + v.rough * rasp(r.bi(), 400.f) * 3.f;
    float y = fa(src, v.f1a + (v.f1b - v.f1a) * k, 5.f) + 0.6f * fb(src, v.f2a + (v.f2b - v.f2a) * k, 7.f);
    y += v.breath * br(r.bi(), 1200.f, 1.2f);
    // An attack of 0 means full level at once and also avoids dividing by zero.
    float env = v.attack > 0 ? std::min(1.f, t / v.attack) : 1.f;
    env *= Exp(std::max(t - v.attack, 0.f), v.decay);
    // The envelope is applied after tanh, so the distortion keeps its character while the voice
    // fades instead of clearing up as it gets quieter.
    b.s[size_t(i)] = std::tanh(2.f * y) * env;
  }
  return b.s;
}

// A bell-like note: a few inharmonic partials, each decaying on its own.
void Bell(std::vector<float>& out, float at, float hz, float gain, float decay, bool wrap = false) {
  static constexpr float ratio[] = {1.f, 2.f, 2.76f, 5.4f};
  static constexpr float amp[] = {1.f, 0.45f, 0.25f, 0.1f};
  // Seven decay constants leave about a thousandth of the level, so stopping there is not heard.
  int start = int(at * kFs), len = int(decay * 7.f * kFs), n = int(out.size());
  for (int i = 0; i < len; ++i) {
    int j = start + i;
    // Without wrap a note is cut at the end of the buffer, as one-shots need; with it the ring
    // continues from the first frame, so a loop carries it over its seam.
    if (j >= n) {
      if (!wrap) break;
      j %= n;
    }
    float t = Buf::t(i), y = 0;
    // Partial p fades p + 1 times as fast: a decay of 0.6 s becomes 0.6, 0.3, 0.2 and 0.15 s, so
    // the tone grows purer as it rings. The phase comes from t directly, so no oscillator state is
    // needed.
    for (int p = 0; p < 4; ++p) y += amp[p] * std::sin(kTwoPi * hz * ratio[p] * t) * Exp(t, decay / (1.f + float(p)));
    out[size_t(j)] += y * gain * std::min(1.f, t / 0.002f);
  }
}

// ---------------------------------------------------------------------------------------------
// Music: a four-bar loop at 120 BPM. Notes that ring past the end wrap to the start, so the loop
// is seamless when the source loops.

constexpr float kBeat = 0.5f;
constexpr float kLoop = 16 * kBeat;  // 8 s

// Calls f once per frame in time order, which lets the callbacks keep oscillators and filters. The
// buffer must not be empty, because its length is the divisor. Notes wrap in one-shots too, so a
// recipe that is not a loop has to leave room for the full note and its release.
void AddWrapped(std::vector<float>& out, float at, float seconds, const std::function<float(float)>& f) {
  int n = int(out.size()), start = int(at * kFs), len = int(seconds * kFs);
  for (int i = 0; i < len; ++i) out[size_t((start + i) % n)] += f(Buf::t(i));
}

void Pad(std::vector<float>& out, float at, float len, const std::vector<float>& notes, float gain, float cutoff) {
  for (size_t v = 0; v < notes.size(); ++v) {
    // Two copies of each note, 0.12 of a semitone apart, drift in and out of phase; near 440 Hz
    // that is about three slow beats a second, which makes the pad sound wide.
    for (float detune : {-0.06f, 0.06f}) {
      Osc o;
      OnePole lp, lp2;
      float hz = MidiHz(notes[v] + detune);
      // Spreading the starting phases keeps the saw edges of the voices from lining up into one
      // loud spike at the start.
      o.phase = 0.13f * float(v) + (detune > 0 ? 0.5f : 0.f);
      // Rendering 0.6 s more than `len` matches the release in the envelope below; change one
      // without the other and the note is cut off or pads itself with silence. The callback
      // finishes before AddWrapped returns, so capturing the filters by reference is sound.
      AddWrapped(out, at, len + 0.6f, [&, hz](float t) {
        float y = lp2(lp(o.saw(hz), cutoff), cutoff);
        return y * ASR(t, 0.25f, len, 0.6f) * gain;
      });
    }
  }
}

void Pluck(std::vector<float>& out, float at, float note, float gain, float decay) {
  Osc o, o2;
  float hz = MidiHz(note);
  // The sine sits an octave above the triangle and brightens the pluck. Six decay constants bring
  // it down to about 0.25 percent of its level.
  AddWrapped(out, at, decay * 6.f, [&, hz](float t) {
    return (o.tri(hz) * 0.7f + o2.sine(hz * 2.f) * 0.3f) * AD(t, 0.003f, decay) * gain;
  });
}

void Bass(std::vector<float>& out, float at, float len, float note, float gain, float cutoff) {
  Osc o, sub;
  OnePole lp;
  float hz = MidiHz(note);
  AddWrapped(out, at, len + 0.05f, [&, hz](float t) {
    // The filter opens at 1.5 times the cutoff and settles at half of it, 600 Hz down to 200 Hz
    // for a cutoff of 400. The sine bypasses the filter, so the fundamental stays firm after it
    // closes.
    float y = lp(o.saw(hz), cutoff * (0.5f + Exp(t, 0.08f))) + 0.6f * sub.sine(hz);
    return y * ASR(t, 0.005f, len, 0.05f) * gain;
  });
}

void Kick(std::vector<float>& out, float at, float gain) {
  Osc o;
  // The pitch drops from 155 Hz to 45 Hz with a time constant of 0.03 s, which is heard as the
  // beater's hit followed by the body of the drum.
  AddWrapped(out, at, 0.4f, [&](float t) { return o.sine(45.f + 110.f * Exp(t, 0.03f)) * AD(t, 0.001f, 0.12f) * gain; });
}

void Snare(std::vector<float>& out, Rng& r, float at, float gain) {
  Osc o;
  HighPass hp;
  AddWrapped(out, at, 0.3f, [&](float t) {
    // Bright noise for the wires over a short 185 Hz tone for the drum head; the tone dies a
    // little sooner.
    return (hp(r.bi(), 1200.f) * AD(t, 0.001f, 0.07f) + 0.5f * o.sine(185.f) * AD(t, 0.001f, 0.05f)) * gain;
  });
}

void Hat(std::vector<float>& out, Rng& r, float at, float gain) {
  HighPass hp, hp2;
  // A second high-pass after the first strips the remaining low noise, leaving a thin tick that
  // does not muddy the bass.
  AddWrapped(out, at, 0.08f, [&](float t) { return hp2(hp(r.bi(), 6000.f), 6000.f) * AD(t, 0.0005f, 0.015f) * gain; });
}

std::vector<float> MusicMenu() {
  Buf b(kLoop);
  // Am - F - C - G, calm: pad, a bass note on each half bar, an arpeggio in eighths.
  const std::vector<std::vector<float>> chords = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  const float roots[] = {45, 41, 48, 43};
  for (int bar = 0; bar < 4; ++bar) {
    float t0 = float(bar) * 4 * kBeat;
    // Held for 1.9 s of the 2 s bar and released over 0.6 s, so a chord overlaps the next bar by
    // 0.5 s. The fourth bar's release falls on the first one through the wrap, which hides the
    // loop point.
    Pad(b.s, t0, 4 * kBeat - 0.1f, chords[size_t(bar)], 0.07f, 1400.f);
    for (int h = 0; h < 2; ++h) Bass(b.s, t0 + float(h) * 2 * kBeat, 2 * kBeat - 0.1f, roots[bar] - 12.f, 0.25f, 400.f);
    // Indices into the bar's three-note chord, one per eighth note: up, back down, then a skip.
    // The plucks play them an octave higher, the even steps louder.
    static constexpr int order[] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e)
      Pluck(b.s, t0 + float(e) * kBeat / 2.f, chords[size_t(bar)][size_t(order[e])] + 12.f, e % 2 ? 0.12f : 0.18f, 0.18f);
  }
  // No Declick here: fading both ends would leave a dip at the loop point.
  Normalise(b.s, 0.6f);
  return b.s;
}

std::vector<float> MusicLevel() {
  Buf b(kLoop);
  Rng r("music_level");
  // Dm - Bb - C - A, driving: four-on-the-floor, off-beat snare, eighth hats and bass.
  const std::vector<std::vector<float>> chords = {{62, 65, 69}, {58, 62, 65}, {60, 64, 67}, {57, 61, 64}};
  const float roots[] = {38, 34, 36, 33};
  for (int bar = 0; bar < 4; ++bar) {
    float t0 = float(bar) * 4 * kBeat;
    for (int beat = 0; beat < 4; ++beat) {
      float tb = t0 + float(beat) * kBeat;
      Kick(b.s, tb, 0.8f);
      // Beats count from zero, so odd ones are the second and fourth of the bar.
      if (beat % 2) Snare(b.s, r, tb, 0.35f);
      for (int e = 0; e < 2; ++e) {
        Hat(b.s, r, tb + float(e) * kBeat / 2, e ? 0.12f : 0.07f);
        // The second eighth of the last beat jumps up an octave and leads into the next bar. Notes
        // last 0.21 s of the 0.25 s slot, so the short release ends at about the next note's
        // start.
        Bass(b.s, tb + float(e) * kBeat / 2, kBeat / 2 - 0.04f, roots[bar] + (e && beat == 3 ? 12.f : 0.f), 0.3f, 700.f);
      }
      // Stabs on the off-beats keep the harmony without covering the effects.
      Pad(b.s, tb + kBeat / 2, 0.12f, chords[size_t(bar)], 0.05f, 2200.f);
    }
  }
  Normalise(b.s, 0.6f);
  return b.s;
}

// ---------------------------------------------------------------------------------------------
// Weapon classes, surfaces, voices and the mode music

// An outdoor slap-back: a darker, later copy of the report.
void Echo(std::vector<float>& s, float delay, float gain, float cutoff) {
  int d = int(delay * kFs);
  OnePole lp;
  // The copy is taken before anything is added, so the delayed signal comes from the dry sound and
  // yields one repeat; reading from `s` would echo the echo.
  std::vector<float> dry = s;
  // Starts `d` frames in, so the index into the copy cannot go below zero; a delay longer than the
  // sound makes the loop do nothing.
  for (size_t i = size_t(d); i < s.size(); ++i) s[i] += lp(dry[i - size_t(d)], cutoff) * gain;
}

struct ShotShape {
  // Filled by position in the table below, in this order, so a new field belongs at the end unless
  // every weapon row is changed with it.
  float seconds, decay, cutHi, cutLo, thumpHz, thumpDecay, tail;
  float mech;       // loudness of the action's click right after the report (0: none)
  float echoDelay;  // 0: no echo
};
std::vector<float> ClassShot(std::string_view seed, const ShotShape& k) {
  std::vector<float> s = Gunshot(seed, k.seconds, k.decay, k.cutHi, k.cutLo, k.thumpHz, k.thumpDecay, k.tail);
  Rng r(seed);
  // The click lands 45 ms after the shot, where the report has begun to fall. It is added before
  // the echo, so it is repeated along with the shot.
  if (k.mech > 0) MetalClick(s, r, 0.045f, k.mech, 2600.f, 4700.f, 0.012f);
  if (k.echoDelay > 0) Echo(s, k.echoDelay, 0.35f, 1800.f);
  return s;
}

// Noise through a sweeping band: slides, pumps, whooshes.
void Sweep(std::vector<float>& out, Rng& r, float at, float len, float hzFrom, float hzTo, float q, float gain) {
  BandPass bp;
  int start = int(at * kFs), n = int(len * kFs);
  for (int i = 0; i < n && start + i < int(out.size()); ++i) {
    float t = Buf::t(i), k = t / len;
    // The envelope scales with the length: for 0.5 s it rises for 0.1 s, holds until 0.3 s and
    // reaches zero at 0.5 s. The band's centre moves linearly from hzFrom to hzTo over the same
    // time.
    out[size_t(start + i)] += bp(r.bi(), hzFrom + (hzTo - hzFrom) * k, q) * gain * ASR(t, len * 0.2f, len * 0.6f, len * 0.4f);
  }
}

// What a surface adds to a foot or a bullet hitting it.
enum class Surface { Concrete, Metal, Wood, Dirt, Water, Glass, Flesh };
// Adds the sound of one contact into `out` at `at` seconds. Concrete, metal and wood answer a
// bullet with a higher and, for metal, longer and louder sound than a foot; dirt, water, glass and
// flesh ignore `bullet`. Layers running past the buffer are cut.
void SurfaceLayer(std::vector<float>& out, Rng& r, float at, float gain, Surface s, bool bullet) {
  switch (s) {
    case Surface::Concrete:
      Thud(out, r, at, gain, bullet ? 140.f : 75.f, bullet ? 0.02f : 0.03f, bullet ? 2.f : 0.6f);
      break;
    case Surface::Metal:
      Thud(out, r, at, gain * 0.5f, 110.f, 0.02f, 0.5f);
      MetalClick(out, r, at + 0.001f, gain * (bullet ? 0.9f : 0.35f), bullet ? 2100.f : 900.f, bullet ? 3300.f : 1700.f,
                 bullet ? 0.06f : 0.03f);
      break;
    case Surface::Wood: {
      Thud(out, r, at, gain, bullet ? 180.f : 110.f, 0.03f, 0.3f);
      BandPass bp;
      int start = int(at * kFs);
      // A noise burst fading within a few milliseconds drives a resonance at 420 Hz, the hollow
      // knock of a board over the thud.
      for (int i = 0; i < int(0.08f * kFs) && start + i < int(out.size()); ++i)
        out[size_t(start + i)] += bp(r.bi() * Exp(Buf::t(i), 0.004f), 420.f, 6.f) * gain * 4.f;
      break;
    }
    case Surface::Dirt: {
      Thud(out, r, at, gain * 0.6f, 60.f, 0.03f, 0.f);
      OnePole lp;
      int start = int(at * kFs);
      for (int i = 0; i < int(0.12f * kFs) && start + i < int(out.size()); ++i) {
        // About 4 percent of the frames carry a strong random spike, the rest a faint hiss; the
        // low-pass then rounds the spikes into crunching grains.
        float grain = r.uni() > 0.96f ? r.bi() : 0.f;
        out[size_t(start + i)] += lp(grain * 3.f + r.bi() * 0.3f, 2500.f) * gain * AD(Buf::t(i), 0.005f, 0.04f);
      }
      break;
    }
    case Surface::Water:
      // A rising sweep followed 50 ms later by a quieter falling one, which overlap into a splash.
      Sweep(out, r, at, 0.18f, 600.f, 2600.f, 1.5f, gain * 1.4f);
      Sweep(out, r, at + 0.05f, 0.2f, 1800.f, 900.f, 3.f, gain * 0.7f);
      break;
    case Surface::Glass:
      MetalClick(out, r, at, gain, 3900.f, 6100.f, 0.05f);
      // Six quieter clicks after the main one, 25 ms apart plus up to 10 ms of chance, with random
      // pitches, so the shards do not sound like an even roll.
      for (int k = 0; k < 6; ++k) MetalClick(out, r, at + 0.03f + 0.025f * float(k) + 0.01f * r.uni(), gain * 0.3f,
                                             3000.f + 3000.f * r.uni(), 5500.f + 2000.f * r.uni(), 0.02f);
      break;
    case Surface::Flesh: {
      Thud(out, r, at, gain, 85.f, 0.04f, 0.2f);
      OnePole lp;
      int start = int(at * kFs);
      for (int i = 0; i < int(0.1f * kFs) && start + i < int(out.size()); ++i)
        out[size_t(start + i)] += lp(r.bi(), 900.f) * gain * 2.f * AD(Buf::t(i), 0.003f, 0.03f);
      break;
    }
  }
}

std::vector<float> Footstep(std::string_view seed, Surface s) {
  Rng r(seed);
  Buf b(0.3f);
  SurfaceLayer(b.s, r, 0.002f, 1.f, s, false);
  // The same surface again 48 ms later at about a third of the strength. Both calls draw from one
  // generator, so the noise of the second differs from the first.
  SurfaceLayer(b.s, r, 0.05f, 0.35f, s, false);  // toe after heel
  return b.s;
}

// A loop of steps: `steps` footfalls spread over `seconds`, alternating a little in weight.
std::vector<float> StepLoop(std::string_view seed, float seconds, int steps, float softness, Surface s) {
  Rng r(seed);
  Buf b(seconds);
  for (int k = 0; k < steps; ++k) {
    // Two steps over 1 s fall at 0.01 s and 0.51 s. The even spacing holds across the loop point
    // as well, since the first step comes 0.5 s after the last. `steps` must be above zero.
    float at = seconds * float(k) / float(steps) + 0.01f;
    float g = (k % 2 ? 0.85f : 1.f) * (1.f - softness);
    SurfaceLayer(b.s, r, at, g, s, false);
    SurfaceLayer(b.s, r, at + 0.045f, g * 0.35f, s, false);
  }
  return b.s;
}

std::vector<float> Impact(std::string_view seed, Surface s) {
  Rng r(seed);
  Buf b(0.45f);
  HighPass hp;
  // Four milliseconds of bright noise mark the moment of arrival before the material answers at 1
  // ms.
  for (int i = 0; i < int(0.004f * kFs); ++i) b.s[size_t(i)] += hp(r.bi(), 4000.f) * 0.5f;  // the arrival snap
  SurfaceLayer(b.s, r, 0.001f, 1.f, s, true);
  return b.s;
}

// A shouted syllable or two: louder, brighter voices than the hurt sounds.
std::vector<float> Shout(std::string_view seed, float seconds, float f0, float f1a, float f1b, float f2a, float f2b,
                         int syllables) {
  Buf b(seconds);
  float len = seconds / float(syllables);
  for (int k = 0; k < syllables; ++k) {
    // Each syllable gets its own seed, such as "shout_alert0" and "shout_alert1", so its roughness
    // and breath are not a copy of the last one. The digit limits this to ten syllables.
    std::string sub = std::string(seed) + char('0' + k);
    // The first syllable starts 8 percent above f0 and later ones 8 percent below, and they all
    // slide to 0.85 of f0, which gives the call a falling melody.
    auto v = Voice(sub, {len, f0 * (k ? 0.92f : 1.08f), f0 * 0.85f, f1a, f1b, f2a, f2b, 0.02f, len * 0.45f, 0.25f, 0.2f, 5.f,
                         0.02f});
    for (size_t i = 0; i < v.size(); ++i) {
      size_t j = size_t(float(k) * len * kFs) + i;
      // Syllable lengths and start positions are rounded separately, so the last one can reach a
      // frame past the buffer; the check drops it.
      if (j < b.s.size()) b.s[j] += v[i];
    }
  }
  return b.s;
}

// One loop of mode music: `bars` bars of four beats; the pattern callback places notes in bar `bar`
// starting at `t0` seconds with beat length `beat`.
std::vector<float> Music(float bpm, int bars, const std::function<void(std::vector<float>&, int, float, float)>& bar) {
  // At 128 beats a minute a beat is 0.46875 s, so four bars make a loop of 7.5 s. The callbacks
  // take their times from this value, so a tempo change moves the notes with it, apart from the
  // offsets they give in seconds.
  float beat = 60.f / bpm;
  Buf b(float(bars) * 4.f * beat);
  for (int k = 0; k < bars; ++k) bar(b.s, k, float(k) * 4.f * beat, beat);
  Normalise(b.s, 0.6f);
  return b.s;
}

std::vector<float> MusicCampaign() {
  Rng r("music_campaign");
  // E minor, driving: kick on the beats, snare on two and four, a pulsing low saw and power stabs.
  const std::vector<std::vector<float>> chords = {{52, 59, 64}, {48, 55, 60}, {50, 57, 62}, {47, 54, 59}};
  const float roots[] = {40, 36, 38, 35};
  return Music(128.f, 4, [&](std::vector<float>& s, int bar, float t0, float beat) {
    for (int q = 0; q < 4; ++q) {
      float tb = t0 + float(q) * beat;
      Kick(s, tb, 0.85f);
      if (q % 2) Snare(s, r, tb, 0.4f);
      // Four steps per beat, so hats and bass run in sixteenths; the bass note stops 20 ms before
      // the next slot, which keeps the pulse separated.
      for (int e = 0; e < 4; ++e) {
        Hat(s, r, tb + float(e) * beat / 4, e % 2 ? 0.05f : 0.09f);
        Bass(s, tb + float(e) * beat / 4, beat / 4 - 0.02f, roots[bar], 0.22f, 600.f);
      }
    }
    // Outside the beat loop: one chord is held for the whole bar under the pulse.
    Pad(s, t0, 4 * beat - 0.2f, chords[size_t(bar)], 0.045f, 1800.f);
  });
}

std::vector<float> MusicZombie() {
  Rng r("music_zombie");
  // C minor, slow and low: a heartbeat kick, a droning pad, a tolling bell a tritone off.
  const std::vector<std::vector<float>> chords = {{48, 51, 55}, {44, 48, 51}, {46, 50, 53}, {43, 47, 50}};
  return Music(80.f, 4, [&](std::vector<float>& s, int bar, float t0, float beat) {
    for (int q = 0; q < 4; ++q) {
      Kick(s, t0 + float(q) * beat, 0.6f);
      // A weaker second kick 0.18 s after each beat makes the double thump of a heart. The gap is
      // in seconds, so it does not stretch with the tempo.
      Kick(s, t0 + float(q) * beat + 0.18f, 0.35f);
    }
    Pad(s, t0, 4 * beat - 0.3f, chords[size_t(bar)], 0.08f, 700.f);
    Bass(s, t0, 4 * beat - 0.2f, chords[size_t(bar)][0] - 12.f, 0.2f, 200.f);
    // The bell alternates between notes 72 and 66, six semitones apart. It rings for 4.2 s; in the
    // last bar it starts at 10.5 s of a 12 s loop, so the wrap carries its end over to 2.7 s.
    Bell(s, t0 + 2 * beat, MidiHz(bar % 2 ? 66.f : 72.f), 0.12f, 0.6f, true);
    // About four in ten eighths get a hat. The choice comes from the seeded generator, so the gaps
    // are the same each time the loop is rendered.
    for (int e = 0; e < 8; ++e)
      if (r.uni() > 0.6f) Hat(s, r, t0 + float(e) * beat / 2.f, 0.04f);
  });
}

std::vector<float> MusicSniper() {
  Rng r("music_sniper");
  // A minor, sparse and tense: ticking hats, a soft pulse, long pads, a few high plucks.
  const std::vector<std::vector<float>> chords = {{57, 60, 64}, {57, 60, 65}, {55, 59, 62}, {56, 59, 64}};
  return Music(90.f, 4, [&](std::vector<float>& s, int bar, float t0, float beat) {
    for (int e = 0; e < 8; ++e) Hat(s, r, t0 + float(e) * beat / 2.f, e % 2 ? 0.04f : 0.07f);
    Kick(s, t0, 0.45f);
    // Placed 2.5 beats into the bar, off the beat, so the pulse feels uneven against the regular
    // hats.
    Kick(s, t0 + 2.5f * beat, 0.3f);
    Pad(s, t0, 4 * beat - 0.2f, chords[size_t(bar)], 0.06f, 1100.f);
    // The plucks take the third and then the second note of the bar's chord, an octave up, so they
    // follow the harmony when a chord is edited.
    Pluck(s, t0 + 1.5f * beat, chords[size_t(bar)][2] + 12.f, 0.12f, 0.3f);
    Pluck(s, t0 + 3.f * beat, chords[size_t(bar)][1] + 12.f, 0.09f, 0.3f);
  });
}

std::vector<float> MusicArena() {
  Rng r("music_arena");
  // F# minor, fast: double-time hats, syncopated bass, stabs.
  const std::vector<std::vector<float>> chords = {{54, 57, 61}, {50, 54, 57}, {52, 56, 59}, {49, 53, 56}};
  const float roots[] = {42, 38, 40, 37};
  return Music(140.f, 4, [&](std::vector<float>& s, int bar, float t0, float beat) {
    // Positions in beats within the bar. The entries at 0.75, 1.5, 2.75 and 3.5 fall between the
    // kicks and make the syncopation; each note lasts 0.4 of a beat.
    static constexpr float bassAt[] = {0.f, 0.75f, 1.5f, 2.f, 2.75f, 3.5f};
    for (int q = 0; q < 4; ++q) {
      float tb = t0 + float(q) * beat;
      Kick(s, tb, 0.8f);
      if (q % 2) Snare(s, r, tb, 0.45f);
      for (int e = 0; e < 4; ++e) Hat(s, r, tb + float(e) * beat / 4, e % 2 ? 0.05f : 0.08f);
    }
    for (float a : bassAt) Bass(s, t0 + a * beat, beat * 0.4f, roots[bar], 0.3f, 900.f);
    Pad(s, t0 + 0.5f * beat, 0.15f, chords[size_t(bar)], 0.06f, 2600.f);
    Pad(s, t0 + 2.5f * beat, 0.15f, chords[size_t(bar)], 0.06f, 2600.f);
  });
}

// ---------------------------------------------------------------------------------------------
// The catalogue

struct Recipe {
  const char* name;
  // Reported by SynthIsLoop; it does not change how a sound is rendered. A looping row has to
  // avoid Finish itself, because the end fades would be heard at each repeat.
  bool loop;
  // Runs again on each request and starts from its own seed, so nothing is shared between two
  // renderings.
  std::function<std::vector<float>()> make;
};

// The level is set first; the fades can only lower samples, so the peak is not exceeded
// afterwards.
std::vector<float> Finish(std::vector<float> s, float peak) {
  Normalise(s, peak);
  Declick(s);
  return s;
}

// A gait's step loop on one surface, levelled like the plain loops.
std::vector<float> StepLoopClip(std::string_view seed, float seconds, float softness, Surface s, float peak) {
  // Two steps, one per foot, so the slight difference in weight between left and right repeats
  // with the loop.
  auto out = StepLoop(seed, seconds, 2, softness, s);
  Normalise(out, peak);
  return out;
}

// Built on the first call and kept until the program ends, so pointers to its rows stay valid.
const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> list = {
      {"shot", false, [] { return Finish(Gunshot("shot", 0.45f, 0.05f, 9000.f, 1200.f, 70.f, 0.07f, 0.15f), 0.9f); }},
      {"shot_heavy", false,
       [] { return Finish(Gunshot("shot_heavy", 0.75f, 0.09f, 6000.f, 600.f, 50.f, 0.14f, 0.25f), 0.95f); }},
      {"shotgun", false,
       [] {
         auto s = Gunshot("shotgun", 0.85f, 0.12f, 5000.f, 500.f, 45.f, 0.16f, 0.3f);
         return Finish(std::move(s), 0.95f);
       }},
      {"rocket", false,
       [] {
         Rng r("rocket");
         Buf b(1.4f);
         BandPass bp;
         OnePole lp;
         Osc rum;
         for (int i = 0; i < b.n(); ++i) {
           float t = Buf::t(i), k = t / 1.4f;
           // Rises from 600 Hz to 2000 Hz over the first quarter, then falls back to 600 Hz at the
           // end. Both formulas give 2000 at k = 0.25, so the band does not jump.
           float centre = k < 0.25f ? 600.f + 5600.f * k : 2000.f - 1400.f * (k - 0.25f) / 0.75f;
           float nz = r.bi();
           float whoosh = bp(nz, centre, 1.5f) * 2.5f * ASR(t, 0.06f, 0.7f, 0.7f);
           float launch = lp(nz, 1500.f) * AD(t, 0.002f, 0.08f) * 2.f;
           // Noise varies the strength of the 55 Hz tone between 0 and 1, which roughens it like
           // exhaust. The envelope is over at 1.3 s, inside the 1.4 s buffer.
           float rumble = rum.sine(55.f) * (0.5f + 0.5f * nz) * ASR(t, 0.05f, 0.5f, 0.8f) * 0.4f;
           b.s[size_t(i)] = std::tanh(whoosh + launch + rumble);
         }
         return Finish(b.s, 0.9f);
       }},
      {"reload", false,
       [] {
         Rng r("reload");
         Buf b(0.75f);
         MetalClick(b.s, r, 0.02f, 0.5f, 2400.f, 4100.f, 0.02f);  // magazine out
         BandPass bp;
         for (int i = int(0.12f * kFs); i < int(0.38f * kFs); ++i) {  // magazine slides
           // Time is counted from the start of the slide, so the envelope begins at zero; it ends
           // after 0.23 s, just before the loop does.
           float t = Buf::t(i) - 0.12f;
           b.s[size_t(i)] += bp(r.bi(), 1500.f + 2000.f * t, 2.f) * 0.25f * ASR(t, 0.03f, 0.18f, 0.05f);
         }
         MetalClick(b.s, r, 0.40f, 0.9f, 1800.f, 3500.f, 0.03f);  // magazine seated
         MetalClick(b.s, r, 0.58f, 1.0f, 1300.f, 2900.f, 0.035f);  // bolt released
         return Finish(b.s, 0.8f);
       }},
      {"empty_click", false,
       [] {
         Rng r("empty_click");
         Buf b(0.12f);
         MetalClick(b.s, r, 0.002f, 1.f, 3000.f, 5200.f, 0.01f);
         return Finish(b.s, 0.6f);
       }},
      {"click", false,
       [] {
         Buf b(0.08f);
         Osc a, c;
         for (int i = 0; i < b.n(); ++i) {
           float t = Buf::t(i);
           b.s[size_t(i)] = (a.sine(1400.f) + 0.3f * c.sine(2800.f)) * AD(t, 0.001f, 0.012f);
         }
         return Finish(b.s, 0.5f);
       }},
      {"footstep", false,
       [] {
         Rng r("footstep");
         Buf b(0.2f);
         Thud(b.s, r, 0.002f, 1.f, 70.f, 0.03f, 0.4f);
         Thud(b.s, r, 0.045f, 0.4f, 90.f, 0.02f, 0.6f);  // toe after heel
         return Finish(b.s, 0.5f);
       }},
      {"jump", false,
       [] {
         Rng r("jump");
         Buf b(0.3f);
         Thud(b.s, r, 0.f, 0.5f, 80.f, 0.025f, 0.5f);  // push-off
         auto v = Voice("jump", {0.3f, 210.f, 260.f, 650.f, 750.f, 1100.f, 1300.f, 0.02f, 0.06f, 0.1f, 0.4f, 0.f, 0.f});
         // Voice is asked for the same 0.3 s as the buffer, so both have the same number of
         // samples; a different length here would read past the end of v.
         for (size_t i = 0; i < b.s.size(); ++i) b.s[i] += 0.5f * v[i];
         return Finish(b.s, 0.6f);
       }},
      {"land", false,
       [] {
         Rng r("land");
         Buf b(0.35f);
         Thud(b.s, r, 0.f, 1.f, 55.f, 0.07f, 0.8f);
         Thud(b.s, r, 0.03f, 0.5f, 75.f, 0.04f, 0.5f);
         return Finish(b.s, 0.7f);
       }},
      {"hurt", false,
       [] {
         // Read by position in VoiceShape: 0.45 s long, pitch falling from 230 to 150 Hz, formants
         // sliding from 700 to 550 and from 1150 to 950 Hz, then attack, decay, roughness, breath
         // and vibrato.
         return Finish(Voice("hurt", {0.45f, 230.f, 150.f, 700.f, 550.f, 1150.f, 950.f, 0.015f, 0.12f, 0.15f, 0.15f, 6.f, 0.02f}),
                       0.8f);
       }},
      {"death", false,
       [] {
         return Finish(Voice("death", {1.2f, 190.f, 70.f, 750.f, 420.f, 1250.f, 780.f, 0.03f, 0.4f, 0.25f, 0.2f, 5.f, 0.03f}),
                       0.85f);
       }},
      {"groan", false,
       [] {
         auto s = Voice("groan", {1.5f, 88.f, 78.f, 480.f, 560.f, 850.f, 950.f, 0.35f, 0.6f, 0.5f, 0.25f, 4.5f, 0.06f});
         return Finish(std::move(s), 0.8f);
       }},
      {"zombie_attack", false,
       [] {
         auto s = Voice("zombie_attack", {0.7f, 150.f, 105.f, 800.f, 650.f, 1500.f, 1200.f, 0.01f, 0.2f, 0.9f, 0.5f, 9.f, 0.05f});
         return Finish(std::move(s), 0.9f);
       }},
      {"explosion", false,
       [] {
         Rng r("explosion");
         Buf b(2.2f);
         OnePole lp, lp2, brown, rumbleLp;
         HighPass hp;
         for (int i = 0; i < b.n(); ++i) {
           float t = Buf::t(i);
           float nz = r.bi();
           // The blast opens at 3650 Hz and closes to 150 Hz, so the bright part is gone within a
           // few tenths of a second and the low rumble carries the rest.
           float cut = 150.f + 3500.f * Exp(t, 0.15f);
           float blast = lp2(lp(nz, cut), cut) * AD(t, 0.003f, 0.35f) * 3.f;
           // Two low-passes at 40 and 90 Hz leave very little of the noise, hence the factor of 60
           // to bring it level with the blast.
           float rumble = rumbleLp(brown(nz, 40.f), 90.f) * 60.f * AD(t, 0.02f, 0.8f);
           float crack = hp(nz, 2000.f) * Exp(t, 0.01f);
           b.s[size_t(i)] = std::tanh(1.5f * (blast + rumble + crack));
         }
         return Finish(b.s, 0.95f);
       }},
      {"pickup", false,
       [] {
         Buf b(0.35f);
         Osc a, c;
         for (int i = 0; i < b.n(); ++i) {
           float t = Buf::t(i);
           // The second tone, half as high again, begins 70 ms in as the first lets go. Its
           // oscillator runs from the start, but the envelope is zero until then.
           float y = a.tri(880.f) * ASR(t, 0.003f, 0.06f, 0.02f) + c.tri(1320.f) * AD(t - 0.07f, 0.003f, 0.08f);
           b.s[size_t(i)] = y;
         }
         return Finish(b.s, 0.6f);
       }},
      {"typing", false,
       [] {
         Rng r("typing");
         Buf b(0.6f);
         static constexpr float at[] = {0.f, 0.11f, 0.24f, 0.35f, 0.48f};
         for (float t0 : at) {
           // Drawn once per key, so the click and the thud under it move together by up to 15 ms
           // and the typing does not sound mechanical.
           float j = r.uni() * 0.015f;
           MetalClick(b.s, r, t0 + j, 0.5f + 0.3f * r.uni(), 2200.f + 900.f * r.uni(), 4200.f, 0.006f);
           Thud(b.s, r, t0 + j + 0.004f, 0.2f, 300.f, 0.01f, 0.f);
         }
         return Finish(b.s, 0.5f);
       }},
      {"punch", false,
       [] {
         Rng r("punch");
         Buf b(0.25f);
         Thud(b.s, r, 0.f, 1.f, 65.f, 0.05f, 1.2f);
         return Finish(b.s, 0.85f);
       }},
      {"flame", true,
       [] {
         Rng r("flame");
         // Renders 1.65 s and folds the last 0.15 s over the start. The recipe's noise never
         // repeats at the seam by itself, so cutting at 1.5 s would be heard as a tick.
         const float loop = 1.5f, fold = 0.15f;
         Buf b(loop + fold);
         BandPass bp;
         OnePole lp, flicker;
         for (int i = 0; i < b.n(); ++i) {
           float nz = r.bi();
           float roar = bp(nz, 450.f, 0.7f) * 1.5f + lp(nz, 1800.f) * 0.5f;
           // Noise below 6 Hz leaves a small slow wander; scaled by 8 around 0.7 it makes the roar
           // swell and sink.
           float mod = 0.7f + 8.f * flicker(r.bi(), 6.f);
           float crackle = r.uni() > 0.9993f ? r.bi() * 3.f : 0.f;
           b.s[size_t(i)] = roar * mod + crackle;
         }
         // Folding comes before the levelling, because the mix of head and tail can change which
         // sample is the loudest.
         FoldTail(b.s, int(loop * kFs));
         Normalise(b.s, 0.7f);
         return b.s;
       }},
      {"reward", false,
       [] {
         Buf b(1.1f);
         static constexpr float notes[] = {84, 88, 91, 96};  // C E G C
         // Notes start 90 ms apart and keep ringing over one another; the last and highest is the
         // loudest.
         for (int k = 0; k < 4; ++k) Bell(b.s, 0.09f * float(k), MidiHz(notes[k]), k == 3 ? 1.f : 0.7f, 0.3f);
         return Finish(b.s, 0.6f);
       }},
      {"star", false,
       [] {
         Buf b(0.7f);
         Bell(b.s, 0.f, MidiHz(91), 1.f, 0.25f);
         Bell(b.s, 0.05f, MidiHz(98), 0.6f, 0.2f);
         Bell(b.s, 0.1f, MidiHz(103), 0.4f, 0.15f);
         return Finish(b.s, 0.6f);
       }},
      {"music_menu", true, [] { return MusicMenu(); }},
      {"music_level", true, [] { return MusicLevel(); }},
      // A few more for the scene's sound pools (boss alarm, hits, results, pickups).
      {"alarm", false,
       [] {
         Buf b(1.6f);
         Osc o, lfo;
         OnePole lp;
         for (int i = 0; i < b.n(); ++i) {
           float t = Buf::t(i);
           // Swings between 700 and 1000 Hz at 1.25 Hz, so the 1.6 s clip holds exactly two
           // swings.
           float hz = 700.f + 300.f * (0.5f + 0.5f * lfo.sine(1.25f));
           b.s[size_t(i)] = lp(o.square(hz), 3000.f) * ASR(t, 0.02f, 1.5f, 0.1f);
         }
         return Finish(b.s, 0.5f);
       }},
      {"bullet_hit", false,
       [] {
         Rng r("bullet_hit");
         Buf b(0.2f);
         Thud(b.s, r, 0.f, 0.8f, 110.f, 0.025f, 1.5f);
         MetalClick(b.s, r, 0.001f, 0.3f, 1900.f, 3700.f, 0.01f);
         return Finish(b.s, 0.7f);
       }},
      {"level_complete", false,
       [] {
         Buf b(1.8f);
         static constexpr float notes[] = {72, 76, 79, 84, 79, 84};
         // The wider gap before the fifth note sets the last two apart as a closing phrase; the
         // final one also rings twice as long.
         static constexpr float at[] = {0.f, 0.15f, 0.3f, 0.45f, 0.75f, 0.9f};
         for (int k = 0; k < 6; ++k) Bell(b.s, at[k], MidiHz(notes[k]), 0.8f, k == 5 ? 0.5f : 0.25f);
         return Finish(b.s, 0.6f);
       }},
      {"level_fail", false,
       [] {
         Buf b(1.8f);
         static constexpr float notes[] = {67, 66, 65, 62};
         for (int k = 0; k < 4; ++k) {
           Osc o;
           OnePole lp;
           // The last note starts at 0.9 s and holds for 0.9 s, right up to the end of the 1.8 s
           // buffer, so the fade in Finish is what closes it.
           float hz = MidiHz(notes[k]), t0 = 0.3f * float(k), len = k == 3 ? 0.9f : 0.25f;
           // Runs to the end of the buffer for each note; the envelope returns zero once the note
           // is over.
           for (int i = int(t0 * kFs); i < b.n(); ++i) {
             float t = Buf::t(i) - t0;
             b.s[size_t(i)] += lp(o.saw(hz), 1500.f) * ASR(t, 0.01f, len, 0.15f);
           }
         }
         return Finish(b.s, 0.55f);
       }},
      {"heal", false,
       [] {
         Buf b(0.6f);
         Osc o;
         for (int i = 0; i < b.n(); ++i) {
           float t = Buf::t(i);
           // The pitch climbs from 500 Hz to about 1040 Hz at the end of the buffer.
           b.s[size_t(i)] = o.sine(500.f + 900.f * t) * ASR(t, 0.05f, 0.35f, 0.2f);
         }
         Bell(b.s, 0.3f, MidiHz(88), 0.3f, 0.15f);
         return Finish(b.s, 0.5f);
       }},
      {"engine", true,
       [] {
         Rng r("engine");
         const float loop = 2.f, fold = 0.2f;
         Buf b(loop + fold);
         Osc o, sub;
         OnePole lp;
         for (int i = 0; i < b.n(); ++i) {
           // Tones of 42 and 21 Hz complete 84 and 42 cycles in the 2 s loop, so they meet
           // themselves in phase and the fold has only the noise to hide. Other pitches should
           // keep whole cycles.
           float y = o.saw(42.f) * (0.6f + 0.4f * r.bi()) + sub.sine(21.f);
           b.s[size_t(i)] = lp(y, 300.f);
         }
         FoldTail(b.s, int(loop * kFs));
         Normalise(b.s, 0.6f);
         return b.s;
       }},
      // ---- weapon classes ----
      {"shot_pistol", false,
       [] { return Finish(ClassShot("shot_pistol", {0.45f, 0.035f, 10000.f, 1500.f, 95.f, 0.05f, 0.1f, 0.25f, 0.f}), 0.9f); }},
      {"shot_rifle", false,
       [] { return Finish(ClassShot("shot_rifle", {0.6f, 0.05f, 9000.f, 1100.f, 65.f, 0.08f, 0.18f, 0.2f, 0.11f}), 0.92f); }},
      {"shot_battle", false,
       [] { return Finish(ClassShot("shot_battle", {0.8f, 0.07f, 8000.f, 800.f, 55.f, 0.11f, 0.22f, 0.2f, 0.13f}), 0.95f); }},
      {"shot_mg", false,
       [] { return Finish(ClassShot("shot_mg", {0.6f, 0.06f, 7000.f, 800.f, 55.f, 0.1f, 0.2f, 0.3f, 0.f}), 0.93f); }},
      {"shot_minigun", false,
       [] { return Finish(ClassShot("shot_minigun", {0.22f, 0.025f, 8000.f, 1300.f, 75.f, 0.035f, 0.05f, 0.f, 0.f}), 0.85f); }},
      {"shot_sniper", false,
       [] { return Finish(ClassShot("shot_sniper", {1.6f, 0.12f, 9500.f, 500.f, 42.f, 0.2f, 0.35f, 0.f, 0.32f}), 0.97f); }},
      {"shot_flame_start", false,
       [] {
         Rng r("shot_flame_start");
         Buf b(0.5f);
         Sweep(b.s, r, 0.f, 0.45f, 300.f, 1400.f, 0.8f, 2.f);
         MetalClick(b.s, r, 0.f, 0.4f, 1800.f, 3000.f, 0.01f);  // the igniter
         return Finish(b.s, 0.8f);
       }},
      {"reload_pistol", false,
       [] {
         Rng r("reload_pistol");
         Buf b(0.9f);
         MetalClick(b.s, r, 0.02f, 0.6f, 2600.f, 4400.f, 0.015f);  // magazine release
         Sweep(b.s, r, 0.1f, 0.12f, 1800.f, 2600.f, 2.f, 0.2f);
         MetalClick(b.s, r, 0.42f, 0.9f, 2000.f, 3800.f, 0.025f);  // new magazine home
         Sweep(b.s, r, 0.62f, 0.08f, 2500.f, 1500.f, 2.f, 0.3f);   // slide back
         MetalClick(b.s, r, 0.72f, 1.f, 1500.f, 3100.f, 0.03f);    // slide forward
         return Finish(b.s, 0.8f);
       }},
      {"reload_rifle", false,
       [] {
         Rng r("reload_rifle");
         Buf b(1.3f);
         MetalClick(b.s, r, 0.03f, 0.6f, 2300.f, 4000.f, 0.02f);
         Sweep(b.s, r, 0.12f, 0.2f, 1400.f, 3000.f, 2.f, 0.25f);
         MetalClick(b.s, r, 0.6f, 1.f, 1700.f, 3300.f, 0.03f);
         Sweep(b.s, r, 0.9f, 0.1f, 2600.f, 1200.f, 2.f, 0.35f);  // charging handle
         MetalClick(b.s, r, 1.0f, 1.f, 1200.f, 2700.f, 0.04f);
         return Finish(b.s, 0.8f);
       }},
      {"reload_shotgun", false,
       [] {
         Rng r("reload_shotgun");
         Buf b(1.2f);
         for (int k = 0; k < 3; ++k) {  // shells pushed into the tube
           // The three shells start 0.3 s apart, and each click comes 70 ms after its slide
           // begins, just as the slide has died away.
           Sweep(b.s, r, 0.05f + 0.3f * float(k), 0.06f, 1200.f, 2200.f, 3.f, 0.3f);
           MetalClick(b.s, r, 0.12f + 0.3f * float(k), 0.7f, 1400.f, 2600.f, 0.02f);
         }
         Sweep(b.s, r, 0.95f, 0.08f, 900.f, 1800.f, 1.5f, 0.6f);  // pump
         MetalClick(b.s, r, 1.04f, 1.f, 1000.f, 2300.f, 0.035f);
         return Finish(b.s, 0.85f);
       }},
      {"reload_mg", false,
       [] {
         Rng r("reload_mg");
         Buf b(2.f);
         MetalClick(b.s, r, 0.05f, 0.8f, 1500.f, 2900.f, 0.04f);  // cover up
         Sweep(b.s, r, 0.3f, 0.5f, 700.f, 1500.f, 1.2f, 0.3f);     // belt pulled through
         // Five light ticks from 0.35 s to 0.71 s, inside the sweep that runs from 0.3 s to 0.8 s,
         // so the links seem to pass during the pull.
         for (int k = 0; k < 5; ++k) MetalClick(b.s, r, 0.35f + 0.09f * float(k), 0.25f, 2800.f, 5000.f, 0.008f);
         MetalClick(b.s, r, 1.2f, 1.f, 1300.f, 2500.f, 0.05f);  // cover down
         MetalClick(b.s, r, 1.6f, 0.9f, 1100.f, 2400.f, 0.04f);  // charged
         return Finish(b.s, 0.8f);
       }},
      {"reload_sniper", false,
       [] {
         Rng r("reload_sniper");
         Buf b(1.45f);
         MetalClick(b.s, r, 0.05f, 0.7f, 1900.f, 3400.f, 0.03f);  // bolt up
         Sweep(b.s, r, 0.12f, 0.15f, 2800.f, 1400.f, 2.f, 0.3f);   // bolt back
         // Three rounds go in at 0.45, 0.63 and 0.81 s, in the pause between the bolt's two
         // sweeps.
         for (int k = 0; k < 3; ++k) MetalClick(b.s, r, 0.45f + 0.18f * float(k), 0.5f, 2600.f, 4600.f, 0.015f);
         Sweep(b.s, r, 1.15f, 0.12f, 1400.f, 2800.f, 2.f, 0.3f);  // bolt forward
         MetalClick(b.s, r, 1.3f, 1.f, 1500.f, 3000.f, 0.035f);    // bolt down
         return Finish(b.s, 0.8f);
       }},
      {"reload_rocket", false,
       [] {
         Rng r("reload_rocket");
         Buf b(1.6f);
         Sweep(b.s, r, 0.1f, 0.6f, 400.f, 1100.f, 1.f, 0.5f);  // the rocket slides in
         // The slide ends at 0.7 s, the weight lands just after it and the latch rings 30 ms
         // later; keep these three in order when changing the timing.
         Thud(b.s, r, 0.75f, 0.8f, 90.f, 0.05f, 0.4f);
         MetalClick(b.s, r, 0.78f, 0.9f, 900.f, 1900.f, 0.05f);
         MetalClick(b.s, r, 1.25f, 0.7f, 1500.f, 2800.f, 0.03f);
         return Finish(b.s, 0.8f);
       }},
      {"bolt", false,
       [] {
         Rng r("bolt");
         Buf b(0.7f);
         MetalClick(b.s, r, 0.02f, 0.7f, 1900.f, 3400.f, 0.03f);
         Sweep(b.s, r, 0.08f, 0.14f, 2800.f, 1400.f, 2.f, 0.35f);
         Sweep(b.s, r, 0.3f, 0.12f, 1400.f, 2800.f, 2.f, 0.35f);
         MetalClick(b.s, r, 0.45f, 1.f, 1500.f, 3000.f, 0.035f);
         return Finish(b.s, 0.8f);
       }},
      {"pump", false,
       [] {
         Rng r("pump");
         Buf b(0.5f);
         Sweep(b.s, r, 0.f, 0.1f, 900.f, 1800.f, 1.5f, 0.6f);
         MetalClick(b.s, r, 0.1f, 0.9f, 1000.f, 2300.f, 0.03f);
         // The return stroke runs the same band downwards. Each stroke lasts 0.1 s and a click
         // marks its end, at 0.1 s and 0.28 s.
         Sweep(b.s, r, 0.18f, 0.1f, 1800.f, 900.f, 1.5f, 0.6f);
         MetalClick(b.s, r, 0.28f, 1.f, 1200.f, 2500.f, 0.035f);
         return Finish(b.s, 0.85f);
       }},
      {"weapon_draw", false,
       [] {
         Rng r("weapon_draw");
         Buf b(0.45f);
         Sweep(b.s, r, 0.f, 0.2f, 700.f, 2400.f, 1.2f, 0.4f);  // cloth and leather
         MetalClick(b.s, r, 0.24f, 0.8f, 2000.f, 3800.f, 0.02f);
         return Finish(b.s, 0.7f);
       }},
      // ---- grenades and explosions ----
      {"grenade_pin", false,
       [] {
         Rng r("grenade_pin");
         Buf b(0.4f);
         MetalClick(b.s, r, 0.01f, 0.8f, 3400.f, 5600.f, 0.02f);
         Bell(b.s, 0.12f, 2900.f, 0.2f, 0.04f);  // the spoon springs off
         MetalClick(b.s, r, 0.13f, 0.5f, 2400.f, 4300.f, 0.015f);
         return Finish(b.s, 0.7f);
       }},
      {"grenade_throw", false,
       [] {
         Rng r("grenade_throw");
         Buf b(0.4f);
         Sweep(b.s, r, 0.f, 0.35f, 400.f, 1600.f, 1.f, 1.f);
         return Finish(b.s, 0.6f);
       }},
      {"grenade_bounce", false,
       [] {
         Rng r("grenade_bounce");
         Buf b(0.3f);
         Thud(b.s, r, 0.f, 0.8f, 140.f, 0.02f, 0.6f);
         MetalClick(b.s, r, 0.001f, 0.5f, 1600.f, 2900.f, 0.02f);
         return Finish(b.s, 0.7f);
       }},
      {"explosion_small", false,
       [] {
         Rng r("explosion_small");
         Buf b(1.3f);
         OnePole lp, lp2, brown, rl;
         for (int i = 0; i < b.n(); ++i) {
           float t = Buf::t(i), nz = r.bi();
           // Starts brighter than the large explosion, at 4700 Hz against 3650 Hz, and closes
           // about twice as fast, which makes the blast sound smaller and nearer.
           float cut = 200.f + 4500.f * Exp(t, 0.08f);
           float blast = lp2(lp(nz, cut), cut) * AD(t, 0.002f, 0.2f) * 3.f;
           float rumble = rl(brown(nz, 60.f), 130.f) * 50.f * AD(t, 0.01f, 0.4f);
           b.s[size_t(i)] = std::tanh(1.6f * (blast + rumble));
         }
         return Finish(b.s, 0.93f);
       }},
      // ---- impacts and steps per surface ----
      {"impact_concrete", false, [] { return Finish(Impact("impact_concrete", Surface::Concrete), 0.7f); }},
      {"impact_metal", false, [] { return Finish(Impact("impact_metal", Surface::Metal), 0.7f); }},
      {"impact_wood", false, [] { return Finish(Impact("impact_wood", Surface::Wood), 0.7f); }},
      {"impact_dirt", false, [] { return Finish(Impact("impact_dirt", Surface::Dirt), 0.7f); }},
      {"impact_water", false, [] { return Finish(Impact("impact_water", Surface::Water), 0.6f); }},
      {"impact_glass", false, [] { return Finish(Impact("impact_glass", Surface::Glass), 0.65f); }},
      {"impact_flesh", false, [] { return Finish(Impact("impact_flesh", Surface::Flesh), 0.75f); }},
      {"footstep_concrete", false, [] { return Finish(Footstep("footstep_concrete", Surface::Concrete), 0.5f); }},
      {"footstep_metal", false, [] { return Finish(Footstep("footstep_metal", Surface::Metal), 0.5f); }},
      {"footstep_wood", false, [] { return Finish(Footstep("footstep_wood", Surface::Wood), 0.5f); }},
      {"footstep_dirt", false, [] { return Finish(Footstep("footstep_dirt", Surface::Dirt), 0.5f); }},
      {"footstep_water", false, [] { return Finish(Footstep("footstep_water", Surface::Water), 0.5f); }},
      {"steps_walk", true,
       [] {
         // Two steps over 1 s, so half a second apart; the running loop gives 0.32 s and the
         // crouching one 0.7 s. Speed is set by the loop length alone.
         auto s = StepLoop("steps_walk", 1.f, 2, 0.f, Surface::Concrete);
         Normalise(s, 0.5f);
         return s;
       }},
      {"steps_run", true,
       [] {
         auto s = StepLoop("steps_run", 0.64f, 2, 0.f, Surface::Concrete);
         Normalise(s, 0.6f);
         return s;
       }},
      {"steps_crouch", true,
       [] {
         auto s = StepLoop("steps_crouch", 1.4f, 2, 0.4f, Surface::Dirt);
         Normalise(s, 0.35f);
         return s;
       }},
      // the same gaits on each surface the player can stand on
      {"steps_walk_concrete", true, [] { return StepLoopClip("steps_walk_concrete", 1.f, 0.f, Surface::Concrete, 0.5f); }},
      {"steps_walk_metal", true, [] { return StepLoopClip("steps_walk_metal", 1.f, 0.f, Surface::Metal, 0.5f); }},
      {"steps_walk_wood", true, [] { return StepLoopClip("steps_walk_wood", 1.f, 0.f, Surface::Wood, 0.5f); }},
      {"steps_walk_dirt", true, [] { return StepLoopClip("steps_walk_dirt", 1.f, 0.f, Surface::Dirt, 0.5f); }},
      {"steps_walk_water", true, [] { return StepLoopClip("steps_walk_water", 1.f, 0.f, Surface::Water, 0.5f); }},
      {"steps_run_concrete", true, [] { return StepLoopClip("steps_run_concrete", 0.64f, 0.f, Surface::Concrete, 0.6f); }},
      {"steps_run_metal", true, [] { return StepLoopClip("steps_run_metal", 0.64f, 0.f, Surface::Metal, 0.6f); }},
      {"steps_run_wood", true, [] { return StepLoopClip("steps_run_wood", 0.64f, 0.f, Surface::Wood, 0.6f); }},
      {"steps_run_dirt", true, [] { return StepLoopClip("steps_run_dirt", 0.64f, 0.f, Surface::Dirt, 0.6f); }},
      {"steps_run_water", true, [] { return StepLoopClip("steps_run_water", 0.64f, 0.f, Surface::Water, 0.6f); }},
      {"steps_crouch_concrete", true, [] { return StepLoopClip("steps_crouch_concrete", 1.4f, 0.4f, Surface::Concrete, 0.35f); }},
      {"steps_crouch_metal", true, [] { return StepLoopClip("steps_crouch_metal", 1.4f, 0.4f, Surface::Metal, 0.35f); }},
      {"steps_crouch_wood", true, [] { return StepLoopClip("steps_crouch_wood", 1.4f, 0.4f, Surface::Wood, 0.35f); }},
      {"steps_crouch_dirt", true, [] { return StepLoopClip("steps_crouch_dirt", 1.4f, 0.4f, Surface::Dirt, 0.35f); }},
      {"steps_crouch_water", true, [] { return StepLoopClip("steps_crouch_water", 1.4f, 0.4f, Surface::Water, 0.35f); }},
      {"ladder_climb", true,
       [] {
         auto s = StepLoop("ladder_climb", 1.f, 2, 0.f, Surface::Metal);
         Normalise(s, 0.5f);
         return s;
       }},
      // ---- voices ----
      {"groan2", false,
       [] { return Finish(Voice("groan2", {1.8f, 72.f, 95.f, 420.f, 600.f, 780.f, 1000.f, 0.4f, 0.7f, 0.6f, 0.3f, 3.5f, 0.08f}), 0.8f); }},
      {"groan3", false,
       [] { return Finish(Voice("groan3", {1.2f, 110.f, 80.f, 600.f, 450.f, 1000.f, 820.f, 0.15f, 0.45f, 0.7f, 0.35f, 6.f, 0.05f}), 0.8f); }},
      {"zombie_scream", false,
       [] { return Finish(Voice("zombie_scream", {1.1f, 240.f, 170.f, 900.f, 700.f, 1700.f, 1300.f, 0.05f, 0.45f, 1.f, 0.6f, 11.f, 0.06f}), 0.9f); }},
      {"zombie_death", false,
       [] {
         auto s = Voice("zombie_death", {1.4f, 120.f, 50.f, 560.f, 380.f, 950.f, 700.f, 0.05f, 0.5f, 0.8f, 0.4f, 4.f, 0.05f});
         // A seed of its own, since reusing the voice's name would replay the same noise the voice
         // has just been built from.
         Rng r("zombie_death_fall");
         // The body lands at 0.9 s, over the fading end of the voice. It is added before Finish so
         // that the peak level covers both.
         SurfaceLayer(s, r, 0.9f, 0.6f, Surface::Flesh, false);
         return Finish(std::move(s), 0.85f);
       }},
      {"shout_alert", false, [] { return Finish(Shout("shout_alert", 0.7f, 190.f, 750.f, 650.f, 1250.f, 1100.f, 2), 0.85f); }},
      {"shout_cover", false, [] { return Finish(Shout("shout_cover", 0.8f, 175.f, 600.f, 720.f, 1000.f, 1250.f, 2), 0.85f); }},
      {"shout_grenade", false, [] { return Finish(Shout("shout_grenade", 0.9f, 205.f, 700.f, 560.f, 1350.f, 1000.f, 3), 0.85f); }},
      {"shout_reload", false, [] { return Finish(Shout("shout_reload", 0.6f, 180.f, 650.f, 600.f, 1150.f, 1000.f, 2), 0.8f); }},
      {"shout_hit", false, [] { return Finish(Shout("shout_hit", 0.35f, 220.f, 780.f, 600.f, 1300.f, 1000.f, 1), 0.85f); }},
      {"female_death", false,
       [] { return Finish(Voice("female_death", {1.f, 330.f, 180.f, 850.f, 600.f, 1600.f, 1100.f, 0.03f, 0.35f, 0.2f, 0.25f, 6.f, 0.03f}), 0.85f); }},
      {"snowman_death", false,
       [] {
         Rng r("snowman_death");
         Buf b(0.9f);
         SurfaceLayer(b.s, r, 0.f, 1.f, Surface::Dirt, false);
         SurfaceLayer(b.s, r, 0.12f, 0.7f, Surface::Dirt, false);
         Bell(b.s, 0.05f, MidiHz(79), 0.4f, 0.15f);
         Bell(b.s, 0.2f, MidiHz(74), 0.4f, 0.15f);
         Bell(b.s, 0.35f, MidiHz(67), 0.5f, 0.25f);
         return Finish(b.s, 0.7f);
       }},
      // ---- interface ----
      {"click2", false,
       [] {
         Buf b(0.1f);
         Osc a;
         // Slides from 900 Hz towards 600 Hz at the end of the 0.1 s buffer, though the envelope
         // has made it faint well before that.
         for (int i = 0; i < b.n(); ++i) b.s[size_t(i)] = a.sine(900.f - 3000.f * Buf::t(i)) * AD(Buf::t(i), 0.001f, 0.02f);
         return Finish(b.s, 0.5f);
       }},
      {"click3", false,
       [] {
         Buf b(0.15f);
         Bell(b.s, 0.f, 1760.f, 0.6f, 0.03f);
         Bell(b.s, 0.04f, 2637.f, 0.4f, 0.03f);
         return Finish(b.s, 0.5f);
       }},
      {"buy", false,
       [] {
         Rng r("buy");
         Buf b(0.8f);
         MetalClick(b.s, r, 0.f, 0.6f, 2500.f, 4200.f, 0.02f);
         // Four quick notes two semitones apart, 88 to 94, with 96 following as the longer goal at
         // 0.35 s.
         for (int k = 0; k < 4; ++k) Bell(b.s, 0.08f + 0.06f * float(k), MidiHz(88.f + 2.f * float(k)), 0.5f, 0.08f);
         Bell(b.s, 0.35f, MidiHz(96), 0.8f, 0.2f);
         return Finish(b.s, 0.6f);
       }},
      {"card_open", false,
       [] {
         Rng r("card_open");
         Buf b(0.5f);
         Sweep(b.s, r, 0.f, 0.2f, 1500.f, 5000.f, 1.2f, 0.5f);
         Bell(b.s, 0.15f, MidiHz(91), 0.5f, 0.15f);
         return Finish(b.s, 0.6f);
       }},
      {"rank_up", false,
       [] {
         Buf b(1.8f);
         static constexpr float notes[] = {67, 72, 76, 79, 84};
         for (int k = 0; k < 5; ++k) Bell(b.s, 0.1f * float(k), MidiHz(notes[k]), 0.7f, k == 4 ? 0.45f : 0.2f);
         // Pad wraps, so it has to fit: 0.4 s plus 0.6 s held and 0.6 s released ends at 1.6 s of
         // 1.8 s. A longer chord would spill onto the first bell.
         Pad(b.s, 0.4f, 0.6f, {60, 64, 67, 72}, 0.1f, 2500.f);
         return Finish(b.s, 0.6f);
       }},
      {"game_start", false,
       [] {
         Rng r("game_start");
         Buf b(1.6f);
         Snare(b.s, r, 0.f, 0.6f);
         Snare(b.s, r, 0.12f, 0.6f);
         Kick(b.s, 0.25f, 1.f);
         // Ends at 1.35 s of the 1.6 s buffer, release included, so nothing wraps back under the
         // opening snares.
         Pad(b.s, 0.25f, 0.5f, {50, 57, 62}, 0.2f, 2000.f);
         return Finish(b.s, 0.7f);
       }},
      {"boss_dead", false,
       [] {
         Buf b(2.f);
         static constexpr float notes[] = {62, 69, 74};
         for (int k = 0; k < 3; ++k) Bell(b.s, 0.18f * float(k), MidiHz(notes[k]), 0.7f, 0.35f);
         // Ends at 1.9 s of 2 s; there is hardly any room to hold it longer before it wraps.
         Pad(b.s, 0.5f, 0.8f, {62, 66, 69}, 0.12f, 1800.f);
         return Finish(b.s, 0.6f);
       }},
      {"bullet_time", false,
       [] {
         Rng r("bullet_time");
         Buf b(1.6f);
         Sweep(b.s, r, 0.f, 1.5f, 2500.f, 180.f, 1.3f, 1.6f);  // the world slows down
         Osc o;
         for (int i = 0; i < b.n(); ++i) {
           float t = Buf::t(i);
           // Added on top of the sweep already in the buffer. The tone sinks from 220 Hz towards
           // 100 Hz and its release is over at 1.5 s, together with the sweep.
           b.s[size_t(i)] += o.sine(220.f - 120.f * t / 1.6f) * ASR(t, 0.2f, 1.f, 0.5f) * 0.25f;
         }
         return Finish(b.s, 0.8f);
       }},
      {"whoosh", false,
       [] {
         Rng r("whoosh");
         Buf b(0.6f);
         Sweep(b.s, r, 0.f, 0.55f, 300.f, 3500.f, 1.5f, 1.5f);
         return Finish(b.s, 0.7f);
       }},
      {"drone", true,
       [] {
         Rng r("drone");
         const float loop = 1.f, fold = 0.1f;
         Buf b(loop + fold);
         Osc blade, motor;
         BandPass bp;
         for (int i = 0; i < b.n(); ++i) {
           // A 60 Hz swing between 0 and 1 chops the noise like rotor blades. It and the 240 Hz
           // motor complete whole cycles in the 1 s loop, so the seam stays in phase.
           float chop = 0.5f + 0.5f * blade.sine(60.f);
           b.s[size_t(i)] = bp(r.bi(), 900.f, 1.f) * chop * 1.5f + motor.saw(240.f) * 0.15f;
         }
         FoldTail(b.s, int(loop * kFs));
         Normalise(b.s, 0.6f);
         return b.s;
       }},
      {"music_campaign", true, [] { return MusicCampaign(); }},
      {"music_zombie", true, [] { return MusicZombie(); }},
      {"music_sniper", true, [] { return MusicSniper(); }},
      {"music_arena", true, [] { return MusicArena(); }},
  };
  return list;
}

// Scans the table for an exact, case-sensitive match. The pointer refers to a row of the static
// list, so it outlives the call; an unknown name gives null and the callers decide what that
// means.
const Recipe* Find(std::string_view name) {
  for (const Recipe& r : Recipes())
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace

// Renders the named sound afresh on each call, so a caller that plays it often should keep the
// clip. An unknown name throws a ContentError that lists the known ones; that list is built only
// on this path.
AudioClip Synthesize(std::string_view name) {
  const Recipe* r = Find(name);
  if (!r) {
    std::string known;
    for (const Recipe& x : Recipes()) known += (known.empty() ? "" : ", ") + std::string(x.name);
    throw ContentError(fmt::format("synth:{}: there is no synthesised sound of that name (known: {})", name, known));
  }
  AudioClip c;
  c.name = std::string(name);
  // The recipes write one channel; the mixer plays such a clip at the same level on both sides
  // until it is panned.
  c.channels = 1;
  c.frequency = kSynthRate;
  c.samples = r->make();
  return c;
}

// Copies the names once, in table order, and hands out a reference that stays valid until the
// program ends.
const std::vector<std::string>& SynthNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Recipe& r : Recipes()) v.emplace_back(r.name);
    return v;
  }();
  return names;
}

// An unknown name answers false here, where Synthesize would throw.
bool SynthIsLoop(std::string_view name) {
  const Recipe* r = Find(name);
  return r && r->loop;
}

}  // namespace engine
