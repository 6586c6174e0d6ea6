// Footsteps follow the floor: walking across strips of different materials changes the step loop
// that sounds, and a floor without a material of its own keeps the plain loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "tests/player/player_rig.h"

namespace {

using namespace engine;
using namespace player_test;

struct Strip {
  const char* tag;
  float from, to;        // along z
  const char* expected;  // the step loop heard well inside the strip
};

TEST_F(PlayerRig, StepsSoundLikeTheFloorUnderfoot) {
  const std::vector<Strip> strips = {
      {"metal", -5, 5, "steps_run_metal"},
      {"wood", 5, 15, "steps_run_wood"},
      {"glass", 15, 25, "steps_run"},     // a material without steps of its own: the plain loop
      {"Untagged", 25, 35, "steps_run"},  // no material at all
      {"concrete", 35, 60, "steps_run_concrete"},
  };
  for (const Strip& s : strips) Box(w(), s.tag, {0, -0.5f, (s.from + s.to) * 0.5f}, {8, 1, s.to - s.from}, s.tag);
  AudioService& audio = tw->service<AudioService>();
  spawn({0, 0.05f, -4});
  GameObject* feet = w().CreateGameObject("Feet", &body->transform());
  auto* src = feet->AddComponent<AudioSource>();
  src->playOnAwake = false;
  pc->myAudioSource = src;
  pc->walkloop = AudioClip::Get("synth:steps_walk");
  pc->runloop = AudioClip::Get("synth:steps_run");
  pc->crouchloop = AudioClip::Get("synth:steps_crouch");
  src->clip = pc->walkloop;  // as the player prefab starts
  settle();

  std::vector<std::vector<std::string>> heard(strips.size());
  TouchInput::SetScriptedAxis("Vertical", 1);
  for (int i = 0; i < 60 * 16 && this->feet().z < strips.back().to - 1; ++i) {
    tw.frames(1);
    const float z = this->feet().z;
    for (size_t k = 0; k < strips.size(); ++k)
      if (z > strips[k].from + 4 && z < strips[k].to - 1 && heard[k].empty()) heard[k] = audio.Playing();
  }
  TouchInput::SetScriptedAxis("Vertical", 0);
  for (size_t k = 0; k < strips.size(); ++k) {
    SCOPED_TRACE(strips[k].tag);
    ASSERT_FALSE(heard[k].empty()) << "nothing sounded in the strip; feet at z " << this->feet().z;
    EXPECT_EQ(heard[k], std::vector<std::string>{strips[k].expected});
  }
  EXPECT_EQ(pc->groundSurface, "concrete");
  // The variants are different sounds, not the plain loop renamed.
  EXPECT_NE(AudioClip::Get("synth:steps_run_metal")->samples, AudioClip::Get("synth:steps_run_wood")->samples);
  EXPECT_NE(AudioClip::Get("synth:steps_run_metal")->samples, pc->runloop->samples);

  // Standing still silences the steps.
  tw.frames(30);
  EXPECT_TRUE(audio.Playing().empty());
}

}  // namespace
