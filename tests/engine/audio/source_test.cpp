// Sources, listener and service on the silent device: what plays, for how long, and what the mix holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// A clip of constant level, so a mixed frame reads back the gain directly.
std::shared_ptr<AudioClip> Flat(float seconds, float level = 0.5f, int rate = 48000, std::string name = "flat") {
  // The sample count is rounded, so 0.5 s at 48000 gives exactly 24000 samples. As neighbouring
  // samples are equal, reading between two of them at another rate or pitch still returns the
  // level itself.
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->frequency = rate;
  c->samples.assign(size_t(std::lround(seconds * float(rate))), level);
  return c;
}

// Gives each test its own World, and with it the AudioService that the world hands out. What
// survives from one test to the next is the static state of AudioListener, which is why the
// fixture resets it.
class AudioTest : public ::testing::Test {
 protected:
  // Pause and volume are static on the listener, so they outlive the World. They are reset before
  // and after a test, so one that leaves them changed disturbs neither its successor here nor
  // tests of another fixture.
  void SetUp() override {
    AudioListener::pause = false;
    AudioListener::volume = 1;
  }
  void TearDown() override {
    AudioListener::pause = false;
    AudioListener::volume = 1;
  }
  // The clip is assigned after the component is attached. Passing null gives a source with no main
  // clip, as the one-shot test needs.
  AudioSource* Source(std::shared_ptr<AudioClip> clip, const char* name = "src") {
    GameObject* go = w.CreateGameObject(name);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  AudioService& audio() { return w.service<AudioService>(); }
  // One mixed frame (left, right), after a block that lets any gain change finish its ramp.
  std::pair<float, float> MixOne() {
    // Frames are interleaved left, right, so frame 32 sits at indices 64 and 65. The first block
    // takes up the gain ramp, and the second overwrites it at a settled gain.
    float buf[2 * 64];
    audio().Render(buf, 64);
    audio().Render(buf, 64);
    return {buf[2 * 32], buf[2 * 32 + 1]};
  }
  World w;
};

}  // namespace

TEST_F(AudioTest, HeadlessRunsOnTheSilentDevice) {
  audio();
  w.Frames(2);
  EXPECT_FALSE(audio().hasDevice());
  // Two frames at the default step of 1/60 s come to about 0.0333 s of silent time.
  EXPECT_NEAR(audio().silentSeconds(), 2.0 / 60.0, 1e-4);
}

TEST_F(AudioTest, NonLoopingSourceStopsAfterItsLength) {
  AudioSource* s = Source(Flat(0.5f));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  w.Advance(0.4);
  EXPECT_TRUE(s->isPlaying());
  // The tolerance is a little more than one frame (about 0.0167 s), since playback moves on in
  // whole frames.
  EXPECT_NEAR(s->time(), 0.4f, 0.02f);
  EXPECT_EQ(audio().Playing(), std::vector<std::string>{"flat"});
  // 0.4 + 0.15 = 0.55 s, just past the 0.5 s clip, so the source must have ended by itself without
  // a call to Stop.
  w.Advance(0.15);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(audio().Playing().empty());
}

TEST_F(AudioTest, RealTimeDrivesPlaybackNotGameTime) {
  AudioSource* s = Source(Flat(0.5f));
  s->Play();
  // With the scale at 0 game time stands still, so only real time can carry the clip past its end.
  // The fixture resets just the listener, so the test puts the scale back itself.
  Time::timeScale = 0;
  w.Advance(0.6);
  Time::timeScale = 1;
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, LoopingSourceKeepsPlayingAndWraps) {
  AudioSource* s = Source(Flat(0.5f));
  s->loop = true;
  s->Play();
  // 1.3 s is two full passes of 0.5 s plus 0.3 s, and time() reports the place within the current
  // pass, not the total.
  w.Advance(1.3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.3f, 0.02f);
  s->loop = false;  // turning loop off lets it run out at the end of this pass
  // The pass was 0.3 s in, so another 0.25 s takes it to 0.55 s, beyond the end of the clip.
  w.Advance(0.25);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseKeepsPositionAndPlayOrUnPauseResumes) {
  AudioSource* s = Source(Flat(1.f));
  s->Play();
  w.Advance(0.3);
  s->Pause();
  float at = s->time();
  EXPECT_FALSE(s->isPlaying());
  // A wait as long as the whole clip: had the pause not held the position, the source would have
  // run out instead of staying at the same time.
  w.Advance(1.0);
  EXPECT_FLOAT_EQ(s->time(), at);
  EXPECT_EQ(MixOne().first, 0.f);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  w.Advance(0.2);
  EXPECT_NEAR(s->time(), at + 0.2f, 0.02f);
  s->Pause();
  s->Play();  // a paused source resumes rather than restarting
  EXPECT_NEAR(s->time(), at + 0.2f, 0.02f);
  // Stop drops the position as well as the sound, which sets it apart from Pause: UnPause then has
  // nothing to act on, and the next Play begins at 0.
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  s->UnPause();  // nothing to resume after a stop
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FLOAT_EQ(s->time(), 0.f);
}

TEST_F(AudioTest, PlayWhilePlayingRestartsAndTimeSetsTheStart) {
  AudioSource* s = Source(Flat(1.f));
  s->Play();
  w.Advance(0.5);
  s->Play();
  EXPECT_LT(s->time(), 0.01f);
  s->Stop();
  // The time is set while the source is stopped, and Play must start from it instead of rewinding.
  // From 0.75 s a further 0.3 s reaches 1.05 s, past the end of the 1 s clip.
  s->setTime(0.75f);
  s->Play();
  EXPECT_NEAR(s->time(), 0.75f, 1e-3);
  w.Advance(0.3);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapOnOneSource) {
  auto shot = Flat(0.5f, 0.25f, 48000, "shot");
  // No main clip here, so isPlaying() can be true only through the one-shots.
  AudioSource* s = Source(nullptr);
  s->PlayOneShot(shot);
  w.Advance(0.1);
  s->PlayOneShot(shot);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(audio().Playing(), (std::vector<std::string>{"shot", "shot"}));
  EXPECT_NEAR(MixOne().first, 0.5f, 1e-5);  // both at once
  // The first shot runs from 0 to 0.5 s and the second from 0.1 to 0.6 s. At about 0.55 s one is
  // left, and at about 0.65 s none. While they overlap their levels add: 0.25 + 0.25 = 0.5.
  w.Advance(0.45);                          // the first has ended
  EXPECT_EQ(audio().Playing().size(), 1u);
  EXPECT_NEAR(MixOne().first, 0.25f, 1e-5);
  w.Advance(0.1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsRideAlongTheMainClipAndStopWithIt) {
  AudioSource* s = Source(Flat(2.f, 0.1f, 48000, "music"));
  s->loop = true;
  s->Play();
  // The second argument scales this shot alone: 0.2 * 0.5 = 0.1, added to the music's 0.1.
  s->PlayOneShot(Flat(1.f, 0.2f, 48000, "hit"), 0.5f);
  EXPECT_NEAR(MixOne().first, 0.1f + 0.1f, 1e-5);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  // Counted in the mixer and not by the source, so a one-shot voice left running after Stop would
  // show up here.
  EXPECT_EQ(audio().mixer().voiceCount(), 0u);
}

// One row of the gain table. The expected level is 0.5 times the source volume (at most 1) times
// the listener volume, or 0 when muted; ListenerHalf gives 0.5 * 1 * 0.5 = 0.25.
struct GainCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters,
  // digits or underscores.
  const char* label;
  float volume;
  bool mute;
  float listenerVolume;
  float expected;  // per channel, for a 0.5 clip
};

class MixGain : public AudioTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(MixGain, VolumeMuteAndListenerVolumeReachTheMix) {
  const GainCase& k = GetParam();
  AudioSource* s = Source(Flat(1.f, 0.5f));
  s->Play();
  // No frame runs between these assignments and the render, so the new values must reach the mix
  // without one.
  s->volume = k.volume;  // changed after Play: the mix follows
  s->mute = k.mute;
  AudioListener::volume = k.listenerVolume;
  auto [l, r] = MixOne();
  EXPECT_NEAR(l, k.expected, 1e-5);
  EXPECT_NEAR(r, k.expected, 1e-5);
  EXPECT_TRUE(s->isPlaying());  // muted still plays (and keeps time)
}

// Muted and Zero reach silence by separate inputs. AboveOneClamped would read 1.5 if a volume of 3
// were applied as it stands; clamped to 1 it reads 0.5.
INSTANTIATE_TEST_SUITE_P(Cases, MixGain,
                         ::testing::Values(GainCase{"Full", 1, false, 1, 0.5f}, GainCase{"Half", 0.5f, false, 1, 0.25f},
                                           GainCase{"Muted", 1, true, 1, 0.f}, GainCase{"Zero", 0, false, 1, 0.f},
                                           GainCase{"ListenerHalf", 1, false, 0.5f, 0.25f},
                                           GainCase{"AboveOneClamped", 3, false, 1, 0.5f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioTest, ListenerPauseSilencesAndFreezesUnlessIgnored) {
  AudioSource* a = Source(Flat(1.f, 0.5f), "a");
  AudioSource* menu = Source(Flat(1.f, 0.25f), "menu");
  menu->ignoreListenerPause = true;
  a->Play();
  menu->Play();
  w.Advance(0.2);
  AudioListener::pause = true;
  float at = a->time();
  w.Advance(0.5);
  EXPECT_FLOAT_EQ(a->time(), at);
  // The menu source counts both waits, 0.2 + 0.5 = 0.7 s, while the other one stays where the
  // pause caught it.
  EXPECT_NEAR(menu->time(), 0.7f, 0.02f);
  EXPECT_NEAR(MixOne().first, 0.25f, 1e-5);  // only the source that ignores the pause
  AudioListener::pause = false;
  // Both are heard again, 0.5 + 0.25, with no call on either source: the listener's pause is
  // separate from a source's own Pause.
  EXPECT_NEAR(MixOne().first, 0.75f, 1e-5);
}

TEST_F(AudioTest, PitchAndSampleRateSetTheSpeed) {
  // Read at 48 kHz these 24000 samples would be used up in 0.5 s, so a source still playing at 0.6
  // s proves that the clip's own rate counts. The other clip, at pitch 2, needs just 0.5 s for its
  // 1 s of sound.
  AudioSource* half = Source(Flat(1.f, 0.5f, 24000), "half");  // 1 s at 24 kHz
  AudioSource* fast = Source(Flat(1.f, 0.5f), "fast");
  fast->pitch = 2;
  half->Play();
  fast->Play();
  w.Advance(0.6);
  EXPECT_TRUE(half->isPlaying());
  EXPECT_FALSE(fast->isPlaying());
  EXPECT_NEAR(half->time(), 0.6f, 0.02f);
  half->pitch = 0;  // frozen, still "playing"
  w.Advance(1.0);
  EXPECT_TRUE(half->isPlaying());
}

TEST_F(AudioTest, DisabledOrInactiveSourcesAreSilentAndPlayOnAwakeStartsOnEnable) {
  AudioSource* s = Source(Flat(1.f));
  s->Play();
  // Deactivating ends the playback at once, with no frame in between. It isn't a pause: what
  // sounds after reactivation is a new start caused by playOnAwake.
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();  // ignored while inactive
  EXPECT_FALSE(s->isPlaying());
  s->gameObject().SetActive(true);  // playOnAwake is on by default
  EXPECT_TRUE(s->isPlaying());
  // With playOnAwake off, the same disable and enable leaves the source silent, which shows that
  // enabling doesn't resume what was playing before.
  s->playOnAwake = false;
  s->setEnabled(false);
  s->setEnabled(true);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ChangingTheClipStopsTheOldOne) {
  AudioSource* s = Source(Flat(1.f, 0.5f, 48000, "walk"));
  s->loop = true;
  s->Play();
  // The old clip loops and would never end by itself, so the assignment has to stop it. The new
  // clip doesn't start until Play is called.
  s->clip = Flat(1.f, 0.5f, 48000, "run");
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  w.Frames(1);
  EXPECT_EQ(audio().Playing(), std::vector<std::string>{"run"});
}

TEST_F(AudioTest, DestroyingTheSourceEndsItsSounds) {
  AudioSource* s = Source(Flat(1.f));
  s->Play();
  s->PlayOneShot(Flat(1.f));
  // The test runs a frame before it looks, then asks the mixer, because s must not be touched once
  // its object is gone. Both the main clip and the one-shot have to be released.
  Destroy(&s->gameObject());
  w.Frames(1);
  EXPECT_EQ(audio().mixer().voiceCount(), 0u);
}

TEST_F(AudioTest, DistanceAttenuatesAndPansTowardTheSide) {
  GameObject* ear = w.CreateGameObject("ear");
  ear->AddComponent<AudioListener>();
  AudioSource* s = Source(Flat(1.f, 0.5f));
  s->spatialBlend = 1;
  s->transform().setPosition({10, 0, 0});  // 10 m to the listener's right
  s->Play();
  // Fully to the right, constant power would give l = 0 and r = 0.05 * 1.414 = 0.0707, and the
  // root of the mean square is still 0.05. That is why the check below combines the channels and
  // doesn't name a level for each.
  auto [l, r] = MixOne();
  EXPECT_GT(r, l);
  // Constant-power pan keeps the overall level at gain 1/10 of a 0.5 clip.
  EXPECT_NEAR(std::sqrt((l * l + r * r) / 2.f), 0.05f, 0.005f);
  s->spatialBlend = 0;  // 2D: distance does not matter
  auto [l2, r2] = MixOne();
  EXPECT_NEAR(l2, 0.5f, 1e-5);
  EXPECT_NEAR(r2, 0.5f, 1e-5);
}

TEST_F(AudioTest, ClipAtPointPlaysWithoutASource) {
  // The clip must count as playing straight after the call, with no frame run, and end by itself
  // after 0.2 s.
  AudioSource::PlayClipAtPoint(Flat(0.2f, 0.5f, 48000, "boom"), {0, 0, 0});
  EXPECT_EQ(audio().Playing(), std::vector<std::string>{"boom"});
  w.Advance(0.3);
  EXPECT_TRUE(audio().Playing().empty());
}

TEST_F(AudioTest, ConsoleReachesSourceFieldsAndMethods) {
  AudioSource* s = Source(Flat(1.f));
  const TypeInfoBase* t = Registry::get().find("AudioSource");
  // An ASSERT, since the lines below dereference t and would crash if the type weren't registered.
  ASSERT_TRUE(t);
  t->findMethod("Play")->invoke(s, nullptr);
  EXPECT_TRUE(t->findField("isPlaying")->at(s).read().get<bool>());
  t->findField("volume")->at(s).write(json(0.25));
  EXPECT_FLOAT_EQ(s->volume, 0.25f);
  const TypeInfoBase* lt = Registry::get().find("AudioListener");
  ASSERT_TRUE(lt);
  // A static field belongs to no object, so it is reached through null. The pause stays on at the
  // end of the test, and TearDown clears it.
  lt->findField("pause")->at(nullptr).write(json(true));
  EXPECT_TRUE(AudioListener::pause);
}

// ---- the mixer alone ----

TEST(Mixer, StereoClipsKeepTheirChannelsAndInterpolate) {
  auto c = std::make_shared<AudioClip>();
  c->channels = 2;
  c->frequency = 24000;  // half the output rate: every other output frame falls between samples
  // Three interleaved frames: (0, 1), (1, 0), (0, 1). At half speed output frame 0 reads the
  // first, frame 1 the middle of the first two, and frame 2 the second. The clip is spent after
  // six output frames, so frame 7 (out[14]) is silent.
  c->samples = {0.f, 1.f, 1.f, 0.f, 0.f, 1.f};
  Mixer m(48000);
  m.Play(c, {});
  float out[2 * 8] = {};
  m.Mix(out, 8);
  EXPECT_FLOAT_EQ(out[0], 0.f);
  EXPECT_FLOAT_EQ(out[1], 1.f);
  EXPECT_FLOAT_EQ(out[2], 0.5f);  // half-way to the next frame
  EXPECT_FLOAT_EQ(out[3], 0.5f);
  EXPECT_FLOAT_EQ(out[4], 1.f);
  EXPECT_FLOAT_EQ(out[5], 0.f);
  EXPECT_EQ(m.voiceCount(), 0u);  // three frames at half speed: done within eight
  EXPECT_FLOAT_EQ(out[14], 0.f);
}

TEST(Mixer, GainChangesRampAcrossOneBlock) {
  auto c = std::make_shared<AudioClip>();
  // At a constant level of 1, each output value is the gain itself.
  c->samples.assign(48000, 1.f);
  Mixer m(48000);
  VoiceParams p;
  VoiceId id = m.Play(c, p);
  std::vector<float> out(2 * 100);
  m.Mix(out.data(), 100);
  p.gain = 0;
  // The voice is at gain 1 after the first block, so the next one has to fall from 1 to 0 over its
  // 100 frames. A straight ramp would stand near 0.01 at the last frame, inside the 0.02 limit.
  m.Set(id, p);
  m.Mix(out.data(), 100);
  EXPECT_FLOAT_EQ(out[0], 1.f);              // starts where it was
  EXPECT_LT(out[2 * 99], 0.02f);             // and ends near the new gain
  EXPECT_GT(out[2 * 50], out[2 * 60]);       // falling smoothly, no step
  m.Mix(out.data(), 100);
  EXPECT_FLOAT_EQ(out[0], 0.f);
}

TEST(Mixer, EmptyClipOrStartPastTheEndPlaysNothing) {
  Mixer m;
  // Play returns id 0 when no voice was started, so 0 is never the id of a real voice.
  EXPECT_EQ(m.Play(nullptr, {}), 0u);
  auto c = std::make_shared<AudioClip>();
  EXPECT_EQ(m.Play(c, {}), 0u);
  c->samples.assign(480, 1.f);
  EXPECT_EQ(m.Play(c, {}, 0.5), 0u);
  VoiceParams looping;
  looping.loop = true;
  // The 480 samples last 0.01 s. A looping voice wraps a start past the end, 0.015 to 0.005, where
  // the same kind of start without loop is refused.
  VoiceId id = m.Play(c, looping, 0.015);
  ASSERT_NE(id, 0u);
  EXPECT_NEAR(m.Position(id), 0.005, 1e-6);
}

// ---- the SDL device path, on SDL's dummy driver (no sound card needed, nothing audible) ----

TEST_F(AudioTest, DeviceOutputIsFedAndPlaybackStillTracked) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioService::UseDevice(true);
  // The destructor also runs when GTEST_SKIP returns early, so the static device switch and the
  // environment variable don't leak into later tests.
  struct Restore {
    ~Restore() {
      AudioService::UseDevice(false);
      ::unsetenv("SDL_AUDIODRIVER");
    }
  } restore;
  AudioSource* s = Source(Flat(0.5f));
  w.Frames(1);
  if (!audio().hasDevice()) GTEST_SKIP() << "this SDL build has no dummy audio driver";
  s->Play();
  w.Frames(1);
  // Either sound is still waiting in the queue or the device has already run dry; each shows that
  // the output was opened and is being drained.
  EXPECT_GT(audio().device()->queued() + audio().device()->underruns(), 0);
  // The queue runs at most kMaxLatency ahead of the frame clock.
  w.Advance(0.2);
  EXPECT_TRUE(s->isPlaying());
  w.Advance(0.5);
  EXPECT_FALSE(s->isPlaying());
  // The queue is counted in frames, so the limit in seconds is multiplied by the rate.
  EXPECT_LE(audio().device()->queued(), int(AudioService::kMaxLatency * AudioService::kRate));
  AudioService::UseDevice(false);
  EXPECT_FALSE(audio().hasDevice());
}
