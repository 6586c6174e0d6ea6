// A recording of the range's sound: the player walks, fires and reloads headless, the mix goes to a
// WAV file, and the file holds the footsteps, the shot and the reload where its cue points say.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "core/applicationcontroller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_service.h"
#include "engine/core/assets.h"
#include "engine/core/time.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "level/range/range_hud.h"
#include "player/playercontroller.h"
#include "player/weaponselector.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

struct Cue {
  uint32_t frame;
  std::string name;
};

// The cue points of a WAV file with their labels.
std::vector<Cue> ReadCues(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t o) {
    uint32_t v;
    std::memcpy(&v, b.data() + o, 4);
    return v;
  };
  std::map<uint32_t, uint32_t> at;
  std::map<uint32_t, std::string> label;
  auto chunks = [&](size_t from, size_t to, auto&& self) -> void {
    for (size_t o = from; o + 8 <= to;) {
      std::string id(reinterpret_cast<const char*>(&b[o]), 4);
      uint32_t len = u32(o + 4);
      size_t body = o + 8;
      if (id == "cue ")
        for (uint32_t i = 0, n = u32(body); i < n; ++i) at[u32(body + 4 + 24 * i)] = u32(body + 4 + 24 * i + 20);
      if (id == "LIST" && std::memcmp(&b[body], "adtl", 4) == 0) self(body + 4, body + len, self);
      if (id == "labl") label[u32(body)] = std::string(reinterpret_cast<const char*>(&b[body + 4]));
      o = body + len + (len & 1);
    }
  };
  if (b.size() < 12) return {};
  chunks(12, b.size(), chunks);
  std::vector<Cue> out;
  for (auto& [id, frame] : at) out.push_back({frame, label[id]});
  return out;
}

// How well the recording at `frame` matches the clip played at some pitch near 1 (the game varies
// shot pitch a little): the best normalised correlation over the clip's first quarter second.
double Match(const AudioClip& rec, uint32_t frame, const AudioClip& clip) {
  const int n = std::min(clip.frames(), clip.frequency / 4);
  double best = 0;
  for (double pitch = 0.85; pitch <= 1.05; pitch += 0.0005) {
    double xy = 0, xx = 0, yy = 0;
    const double step = pitch * double(clip.frequency) / double(rec.frequency);
    for (int i = 0; i < n; ++i) {
      size_t r = size_t(frame) + size_t(i);
      if (r >= size_t(rec.frames())) break;
      double pos = double(i) * step;
      int k = int(pos);
      if (k + 1 >= clip.frames()) break;
      double y = clip.samples[size_t(k)] + (clip.samples[size_t(k) + 1] - clip.samples[size_t(k)]) * (pos - k);
      double x = 0.5 * (rec.samples[2 * r] + rec.samples[2 * r + 1]);
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
  }
  return best;
}

TEST(RangeAudio, ARecordingOfTheRangeHoldsStepsShotAndReload) {
  Physics::ResetCollisionMatrix();
  ApplicationController::modeTypes = GameTypes::Campaign;
  Time::timeScale = 1;
  TouchControlsVisibility::ResetForTests();
  lstest::TestWorld tw;
  PlayerPrefs::SetInt("sfxvolume", 1);
  tw->LoadBuildTable(Assets::ContentRoot() / "build.json");
  int index = -1;
  for (auto& s : tw->buildTable())
    if (s.name == "range") index = s.buildIndex;
  ASSERT_GE(index, 0);
  tw->LoadSceneNow(index);
  tw.frames(60);
  weaponselector* ws = weaponselector::Instance();
  ASSERT_TRUE(ws);

  const std::filesystem::path file = tw.dataDir() / "range.wav";
  AudioService& audio = tw->service<AudioService>();
  ASSERT_TRUE(audio.StartRecording(file));
  TouchInput::SetScriptedAxis("Vertical", 1);  // walk forward
  tw.advance(1.5);
  TouchInput::SetScriptedAxis("Vertical", 0);
  tw.advance(0.6);
  TouchInput::SetScriptedAxis("Fire1", 1);  // one shot
  tw.frames(2);
  TouchInput::SetScriptedAxis("Fire1", 0);
  tw.advance(1.0);
  TouchInput::SetScriptedButton("Reload", true);
  tw.frames(2);
  TouchInput::SetScriptedButton("Reload", false);
  tw.advance(3.0);
  ASSERT_TRUE(audio.StopRecording());
  EXPECT_NEAR(audio.recordedSeconds(), 6.1 + 4 / 60.0, 0.05);

  AudioClip rec = AudioClip::LoadWav(file);
  EXPECT_EQ(rec.channels, 2);
  EXPECT_EQ(rec.frequency, AudioService::kRate);
  std::vector<Cue> cues = ReadCues(file);
  auto* pc = FindObjectOfType<playercontroller>();
  ASSERT_TRUE(pc && pc->runloop);
  // Walking forward at full tilt runs (the step loop of a run, on the range's floor).
  const std::string steps = pc->groundSurface.empty() ? pc->runloop->name : pc->runloop->name + "_" + pc->groundSurface;
  const std::vector<std::string> wanted = {steps, "shot_pistol", "reload_pistol"};
  for (const std::string& name : wanted) {
    SCOPED_TRACE(name);
    auto it = std::find_if(cues.begin(), cues.end(), [&](const Cue& c) { return c.name == name; });
    ASSERT_NE(it, cues.end()) << "no cue for " << name << " among " << cues.size();
    auto clip = AudioClip::Get("synth:" + name);
    EXPECT_GT(Match(rec, it->frame, *clip), 0.8) << "at frame " << it->frame;
    // The same clip does not match a stretch of the recording where it did not start.
    EXPECT_LT(Match(rec, it->frame + uint32_t(rec.frequency / 8), *clip), 0.6);
  }
}

TEST(RangeAudio, StoppingWithoutARecordingOrAnUnwritableFileFailsClearly) {
  lstest::TestWorld tw;
  AudioService& audio = tw->service<AudioService>();
  EXPECT_FALSE(audio.StopRecording());
  std::filesystem::create_directories(tw.dataDir() / "dir.wav");
  EXPECT_FALSE(audio.StartRecording(tw.dataDir() / "dir.wav"));
  EXPECT_FALSE(audio.recording());
}

}  // namespace
