#pragma once
// Sounds made at load time from oscillators, noise and envelopes, so the game has a full set of
// effects and music without shipping media. Deterministic: a name always gives the same samples.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

inline constexpr int kSynthRate = 48000;

// The clip named `name` (mono, 48 kHz); throws ContentError naming it when there is no such sound.
AudioClip Synthesize(std::string_view name);
// Every name Synthesize knows, in a stable order.
const std::vector<std::string>& SynthNames();
// Clips meant to be played with loop on (music, flame, engine): they wrap without a seam.
bool SynthIsLoop(std::string_view name);

}  // namespace engine
