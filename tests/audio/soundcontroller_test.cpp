// The sound hub: pool building, clip order, the minimum interval, the effect and music switches, the
// music controls, and the three small companions.
#include <gtest/gtest.h>

#include "audio/sfxenable.h"
#include "audio/sound.h"
#include "audio/soundcontroller.h"
#include "audio/soundsmanager.h"
#include "core/applicationcontroller.h"
#include "engine/core/scene.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

// Gives each test its own world plus a factory for a controller with one music source and one
// extra game source. The source pointers refer to components created in that world and are null
// until make runs.
class SoundTest : public ::testing::Test {
 protected:
  // The mode and time scale are static and outlive a test, so they are reset on both sides of it.
  void SetUp() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    Time::timeScale = 1;
  }
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    Time::timeScale = 1;
  }
  // A controller with a music source and the given pools; created the way a scene creates it.
  SoundController* make(std::vector<AudioPool> pools, int sfx, int music) {
    PlayerPrefs::SetInt("sfxvolume", sfx);
    PlayerPrefs::SetInt("musicvolume", music);
    GameObject* go = tw->CreateGameObject("Sound");
    // The object stays inactive while its components are added and filled in, so the controller
    // wakes with its sources, pools and volume preferences already in place.
    go->SetActive(false);
    music_ = go->AddComponent<AudioSource>();
    music_->playOnAwake = false;
    music_->loop = true;
    music_->clip = AudioClip::Get("synth:music_level");
    extra_ = tw->CreateGameObject("Radio")->AddComponent<AudioSource>();
    extra_->playOnAwake = false;
    auto* sc = go->AddComponent<SoundController>();
    sc->audioMusic = music_;
    // The null entry makes every volume change in these tests also cover an unassigned source.
    sc->gameAudioSources = {extra_, nullptr};
    sc->pool = std::move(pools);
    go->SetActive(true);
    return sc;
  }
  // Builds one pool entry named after its type; a clip given as "death" is fetched as
  // "synth:death".
  static AudioPool Pool(AudioType type, std::vector<std::string> clips, float minInterval) {
    AudioPool p;
    p.name = EnumName(type);
    p.type = type;
    for (auto& c : clips) p.clips.push_back(AudioClip::Get("synth:" + c));
    p.minInterval = minInterval;
    return p;
  }
  lstest::TestWorld tw;
  AudioSource* music_ = nullptr;
  AudioSource* extra_ = nullptr;
};

TEST_F(SoundTest, BuildsOneSourcePerClipUnderAudioPool) {
  auto* sc = make({Pool(AudioType::BodyShot, {"death", "groan"}, 0), Pool(AudioType::HeadShot, {"bullet_hit"}, 0)}, 1, 1);
  GameObject* root = GameObject::Find("AudioPool");
  ASSERT_NE(root, nullptr);
  // Two body shot clips and one head shot clip make three children under the shared root.
  EXPECT_EQ(root->transform().childCount(), 3);
  AudioPool* body = sc->poolOf(AudioType::BodyShot);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->length, 2);
  ASSERT_EQ(body->sources.size(), 2u);
  // The source object carries the clip's name without the "synth:" prefix.
  EXPECT_EQ(body->sources[1]->gameObject().name, "groan");
  EXPECT_EQ(body->sources[1]->clip, body->clips[1]);
  EXPECT_FALSE(body->sources[0]->isPlaying()) << "nothing plays at creation";
  EXPECT_EQ(sc->poolOf(AudioType::Jump), nullptr);
  EXPECT_TRUE(music_->isPlaying()) << "the music starts with the scene";
}

// Both entries stay in the list, and the lookup must return the address of the second, not a copy
// or a merged pool.
TEST_F(SoundTest, ALaterEntryOfTheSameTypeWins) {
  auto* sc = make({Pool(AudioType::BodyShot, {"death"}, 0), Pool(AudioType::BodyShot, {"groan", "hurt"}, 0)}, 1, 1);
  EXPECT_EQ(sc->poolOf(AudioType::BodyShot), &sc->pool[1]);
}

// Seven plays over three clips go past the end twice, so the order must wrap to 0 after 2.
TEST_F(SoundTest, ClipsPlayInTurn) {
  auto* sc = make({Pool(AudioType::BodyShot, {"death", "groan", "hurt"}, 0)}, 1, 1);
  AudioPool* p = sc->poolOf(AudioType::BodyShot);
  tw.frames(1);
  std::vector<int> order;
  for (int i = 0; i < 7; ++i) {
    sc->playFromPool(AudioType::BodyShot);
    for (int s = 0; s < 3; ++s)
      if (p->sources[size_t(s)]->isPlaying()) order.push_back(s);
    // Stopping all sources leaves only the newly started one to be recorded in the next pass;
    // otherwise a clip still sounding would be counted again.
    for (auto& s : p->sources) s->Stop();
    tw.frames(1);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(SoundTest, PlaysWithinTheMinimumIntervalAreDropped) {
  auto* sc = make({Pool(AudioType::BodyShot, {"death", "groan"}, 0.5f)}, 1, 1);
  AudioPool* p = sc->poolOf(AudioType::BodyShot);
  tw.advance(1.0);
  sc->playFromPool(AudioType::BodyShot);  // first kill
  EXPECT_TRUE(p->sources[0]->isPlaying());
  float first = p->lastPlay;
  tw.advance(0.2);
  sc->playFromPool(AudioType::BodyShot);  // second kill, too soon
  EXPECT_FALSE(p->sources[1]->isPlaying());
  // The dropped request moves neither the clip index nor lastPlay, so it does not lengthen the
  // wait and the second clip is still next.
  EXPECT_EQ(p->index, 1);
  EXPECT_FLOAT_EQ(p->lastPlay, first);
  tw.advance(0.4);
  sc->playFromPool(AudioType::BodyShot);
  EXPECT_TRUE(p->sources[1]->isPlaying());
}

TEST_F(SoundTest, TheIntervalCountsFromTheStartOfTheGameClock) {
  // lastPlay starts at 0, so a pool cannot sound before its interval has passed once.
  auto* sc = make({Pool(AudioType::Grenade, {"explosion"}, 5)}, 1, 1);
  // One second is short of the five-second interval, so even the first request is dropped.
  tw.advance(1);
  sc->playFromPool(AudioType::Grenade);
  EXPECT_FALSE(sc->poolOf(AudioType::Grenade)->sources[0]->isPlaying());
}

// Starts with effects at 0 and music at 1, then turns effects on while the controller is running,
// which must reach the sources that already exist.
TEST_F(SoundTest, EffectsOffSilencesPoolsAndGameSourcesButNotMusic) {
  auto* sc = make({Pool(AudioType::BodyShot, {"death", "groan"}, 0), Pool(AudioType::Realod, {"reload"}, 0)}, 0, 1);
  EXPECT_FLOAT_EQ(sc->sfxVolume, 0.f);
  for (auto& p : sc->pool)
    for (auto& s : p.sources) EXPECT_FLOAT_EQ(s->volume, 0.f);
  EXPECT_FLOAT_EQ(extra_->volume, 0.f);
  EXPECT_FLOAT_EQ(music_->volume, 1.f);
  EXPECT_TRUE(music_->isPlaying());
  sc->sfxVolumeChanged(1);
  for (auto& p : sc->pool)
    for (auto& s : p.sources) EXPECT_FLOAT_EQ(s->volume, 1.f);
  EXPECT_FLOAT_EQ(extra_->volume, 1.f);
}

TEST_F(SoundTest, PauseAndResumeRestoreTheChosenMusicVolume) {
  struct Case {
    int music;
  };
  // Running with music off as well as on catches a resume that simply sets the volume to 1: with 0
  // chosen, the volume must still be 0 afterwards.
  for (Case c : {Case{0}, Case{1}}) {
    SCOPED_TRACE(c.music);
    auto* sc = make({}, 1, c.music);
    EXPECT_FLOAT_EQ(music_->volume, float(c.music));
    sc->gamePaused();
    EXPECT_FLOAT_EQ(music_->volume, 0.f);
    sc->gameResumed();
    EXPECT_FLOAT_EQ(music_->volume, float(c.music));
    sc->FailPlay();
    EXPECT_FLOAT_EQ(music_->volume, 0.f);
    sc->gameRestarted();
    EXPECT_FLOAT_EQ(music_->volume, float(c.music));
    // No check follows CompletePlay itself; what counts is that fadeInAll brings back the chosen
    // volume after it.
    sc->CompletePlay();
    sc->fadeInAll();
    EXPECT_FLOAT_EQ(music_->volume, float(c.music));
    sc->fadeOutAll();
    EXPECT_FLOAT_EQ(music_->volume, 0.f);
    sc->musicVolumeChanged(1);
    EXPECT_FLOAT_EQ(music_->volume, 1.f);
    // Removes this controller so that the next case starts with only its own.
    tw->DestroyImmediate(&sc->gameObject());
  }
}

TEST_F(SoundTest, MusicControlsAndSlowMotion) {
  auto* sc = make({}, 1, 1);
  sc->stopMusic();
  EXPECT_FALSE(music_->isPlaying());
  sc->resumeMusic();
  EXPECT_TRUE(music_->isPlaying());
  Time::timeScale = 0.1f;
  sc->slowDownAudio();
  EXPECT_FLOAT_EQ(music_->pitch, 0.1f);
  // The time scale is still 0.1 here, so the pitch must return to 1 by itself and not be read from
  // the clock again.
  sc->endSlowDownAudio();
  EXPECT_FLOAT_EQ(music_->pitch, 1.f);
}

// In Sniper mode pausing silences the truck and resuming starts it; in Campaign neither call
// touches it.
TEST_F(SoundTest, TheTruckFollowsPauseOnlyInSniperMissions) {
  for (GameTypes mode : {GameTypes::Sniper, GameTypes::Campaign}) {
    SCOPED_TRACE(int(mode));
    ApplicationController::modeTypes = mode;
    auto* sc = make({}, 1, 1);
    auto* truck = tw->CreateGameObject("Truck")->AddComponent<AudioSource>();
    truck->clip = AudioClip::Get("synth:engine");
    truck->loop = true;
    truck->Play();
    sc->MilitaryTruck = truck;
    sc->gamePaused();
    EXPECT_EQ(truck->isPlaying(), mode != GameTypes::Sniper);
    // Stopping by hand gives both modes the same silent start, so a playing truck afterwards can
    // only come from gameResumed.
    truck->Stop();
    sc->gameResumed();
    EXPECT_EQ(truck->isPlaying(), mode == GameTypes::Sniper);
    tw->DestroyImmediate(&sc->gameObject());
  }
}

TEST_F(SoundTest, AMissingPoolIsReportedNotFatal) {
  auto* sc = make({Pool(AudioType::BodyShot, {"death"}, 0)}, 1, 1);
  // Empties the log buffer first, so a match below must come from the playFromPool call.
  Debug::TakeBuffered();
  sc->playFromPool(AudioType::BossComing);
  bool warned = false;
  for (auto& l : Debug::TakeBuffered()) warned |= l.text.find("BossComing") != std::string::npos;
  EXPECT_TRUE(warned);
}

// After the controller is destroyed the accessor must give null, not the pointer it returned
// before.
TEST_F(SoundTest, TheAccessorFindsTheSceneControllerAndForgetsItWithTheScene) {
  auto* sc = make({}, 1, 1);
  EXPECT_EQ(SoundController::Instance(), sc);
  tw->DestroyImmediate(&sc->gameObject());
  EXPECT_EQ(SoundController::Instance(), nullptr);
}

// Covers the content path: the type is written as an enum name in JSON, and the play request
// arrives as a message with a JSON argument.
TEST_F(SoundTest, PoolsLoadFromASceneFileAndPlayByName) {
  PlayerPrefs::SetInt("sfxvolume", 1);
  json obj = json::parse(R"({"name": "Audio", "components": [
    {"type": "SoundController", "fields": {"pool": [
      {"name": "Kill", "type": "BodyShot", "clips": ["synth:death", "synth:groan"], "minInterval": 0.25}]}}]})");
  GameObject* go = InstantiateJson(tw.world(), obj, "test", nullptr);
  auto* sc = go->GetComponent<SoundController>();
  ASSERT_NE(sc, nullptr);
  AudioPool* p = sc->poolOf(AudioType::BodyShot);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->minInterval, 0.25f);
  // Moves the clock past the 0.25 second interval, which counts from 0; without it the first play
  // would be dropped.
  tw.advance(0.5);
  go->SendMessage("playFromPool", json("BodyShot"));
  EXPECT_TRUE(p->sources[0]->isPlaying());
  // The index already points at the clip for the next play.
  EXPECT_EQ(p->index, 1);
}

// The preference is read when the component is enabled, so the holder is switched off and on again
// for the new value to reach the source.
TEST_F(SoundTest, SfxEnableFollowsTheSwitchWhenEnabled) {
  auto* src = tw->CreateGameObject("Gun")->AddComponent<AudioSource>();
  src->playOnAwake = false;
  GameObject* holder = tw->CreateGameObject("Sfx");
  holder->SetActive(false);
  auto* e = holder->AddComponent<SfxEnable>();
  e->audioSource = src;
  PlayerPrefs::SetInt("sfxvolume", 0);
  holder->SetActive(true);
  EXPECT_FLOAT_EQ(src->volume, 0.f);
  holder->SetActive(false);
  PlayerPrefs::SetInt("sfxvolume", 1);
  holder->SetActive(true);
  EXPECT_FLOAT_EQ(src->volume, 1.f);
}

TEST_F(SoundTest, SoundsManagerPlaysTheFirstClipAndSwapsInTheSecond) {
  GameObject* go = tw->CreateGameObject("Scene sound");
  auto* src = go->AddComponent<AudioSource>();
  src->playOnAwake = false;
  auto* m = go->AddComponent<SoundsManager>();
  m->aSource = src;
  m->soundClips = {AudioClip::Get("synth:music_menu"), AudioClip::Get("synth:alarm")};
  // The first clip is assigned and started within this frame, with no call from the test.
  tw.frames(1);
  EXPECT_EQ(SoundsManager::instance.get(), m);
  EXPECT_EQ(src->clip, m->soundClips[0]);
  EXPECT_TRUE(src->isPlaying());
  // The source is silenced before the swap, so the last check can tell that ChangeSound does not
  // start playback.
  m->StopSound();
  EXPECT_FALSE(src->isPlaying());
  m->ChangeSound();
  EXPECT_EQ(src->clip, m->soundClips[1]);
  EXPECT_FALSE(src->isPlaying()) << "changed, not played";
}

// Reads a Sound through its codec alone, so no world or fixture is needed.
TEST(Sound, IsADescribedRecord) {
  Sound s;
  codecOf<Sound>().fromJson(&s, json::parse(R"({"name": "Alarm", "clip": "synth:alarm", "volume": 0.5, "loop": true})"), nullptr);
  EXPECT_EQ(s.name, "Alarm");
  ASSERT_TRUE(s.clip);
  EXPECT_FLOAT_EQ(s.volume, 0.5f);
  EXPECT_TRUE(s.loop);
  // The misspelled key must raise an error instead of being skipped, so that a typing mistake in
  // content does not pass unnoticed.
  EXPECT_THROW(codecOf<Sound>().fromJson(&s, json::parse(R"({"colume": 1})"), nullptr), ContentError);
}

}  // namespace
