// Mixing cost: 32 voices (the game's worst case: music, a pool of effects, zombies, gunfire) mixed at
// 48 kHz in device-sized blocks. "core_pct" is the share of one core that real-time output needs;
// the budget is 5 %.
#include <benchmark/benchmark.h>

#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"

using namespace engine;

namespace {

void MixVoices(benchmark::State& state) {
  const int voices = int(state.range(0));
  const int block = 1024;
  // Real clips: mono 48 kHz effects and music, plus a 44.1 kHz stereo one to exercise resampling.
  std::vector<std::shared_ptr<const AudioClip>> clips = {
      std::make_shared<AudioClip>(Synthesize("music_level")), std::make_shared<AudioClip>(Synthesize("flame")),
      std::make_shared<AudioClip>(Synthesize("groan")), std::make_shared<AudioClip>(Synthesize("shot"))};
  auto stereo = std::make_shared<AudioClip>();
  stereo->channels = 2;
  stereo->frequency = 44100;
  stereo->samples.assign(44100 * 2 * 2, 0.1f);
  clips.push_back(stereo);

  Mixer m(48000);
  for (int i = 0; i < voices; ++i) {
    VoiceParams p;
    p.loop = true;  // keep every voice alive for the whole run
    p.gain = 0.3f;
    p.pitch = 0.9f + 0.01f * float(i % 20);
    p.pan = float(i % 5) * 0.4f - 0.8f;
    m.Play(clips[size_t(i) % clips.size()], p, 0.01 * i);
  }
  std::vector<float> out(2 * block);
  for (auto _ : state) {
    m.Mix(out.data(), block);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (m.voiceCount() != size_t(voices)) state.SkipWithError("voices ended early");
  // Seconds of sound produced per iteration, over 100: the inverted rate reads as percent of a core.
  state.counters["core_pct"] =
      benchmark::Counter(double(block) / 48000.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * block * voices);
}

}  // namespace

BENCHMARK(MixVoices)->Arg(1)->Arg(8)->Arg(32);
