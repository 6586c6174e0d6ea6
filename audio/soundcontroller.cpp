/*
 * Plays a scene's music and its pooled one-shot effects. Awake gives each pool entry one audio
 * source per clip and maps its AudioType to its index; playFromPool then goes through that map to
 * AudioPool::play, which throttles and rotates the sources. Both volumes come from the saved
 * preferences in Awake and are pushed to the sources whenever a switch changes. Pausing and ending
 * a level only silence the music source, and musicVolume keeps the level to return to.
 */
#include "audio/soundcontroller.h"

#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"

// ---- AudioPool ----------------------------------------------------------------------------------

void AudioPool::play() {
  const double now = engine::Time::time;
  // The interval has to be exceeded, not just reached. With minInterval 0.1 and a last play at
  // 5.0, a call at 5.05 is dropped and one at 5.2 plays. A dropped call leaves lastPlay alone, so
  // a stream of calls cannot push the next play further away. As lastPlay begins at 0, the same
  // wait applies from game time 0.
  if (!(minInterval < now - lastPlay)) return;  // too soon after the last one: dropped
  if (length <= 0 || sources.empty()) return;
  lastPlay = float(now);
  // index is also a described field and can hold a value outside the list, so it is brought back
  // before use.
  if (index < 0 || index >= int(sources.size())) index = 0;
  if (engine::AudioSource* s = sources[size_t(index)].get()) {
    // From the start: a pooled sound restarts its source rather than layering copies.
    s->Stop();
    s->Play();
  }
  // Moves on even when the source is gone, so one lost object does not block the rest. Three clips
  // give 0, 1, 2, 0; length is above zero here because of the earlier return.
  index = (index + 1) % length;
}

void AudioPool::setVolume(float newVolume) {
  for (int i = 0; i < length && i < int(sources.size()); ++i)
    if (engine::AudioSource* s = sources[size_t(i)].get()) s->volume = newVolume;
}

void AudioPool::Describe(engine::TypeInfo<AudioPool>& t) {
  t.field("name", &AudioPool::name)
      .field("type", &AudioPool::type)
      .field("sources", &AudioPool::sources)
      .field("clips", &AudioPool::clips)
      .field("index", &AudioPool::index)
      .field("length", &AudioPool::length)
      .field("minInterval", &AudioPool::minInterval).range(0, 3600)
      .field("lastPlay", &AudioPool::lastPlay)
      .method("play", &AudioPool::play)
      .method("setVolume", &AudioPool::setVolume);
}

LS_RECORD(AudioPool);

// ---- SoundController ----------------------------------------------------------------------------

namespace {
bool InSniperMission() { return ApplicationController::modeTypes == GameTypes::Sniper; }
}  // namespace

// Needs the pool's clips filled in; length and sources are rebuilt from them, replacing whatever
// they held.
void SoundController::Awake() {
  using namespace engine;
  GameObject* root = World::current().CreateGameObject("AudioPool");
  poolRoot_ = root;
  audioList.clear();
  for (size_t i = 0; i < pool.size(); ++i) {
    AudioPool& p = pool[i];
    p.length = int(p.clips.size());
    p.sources.assign(p.clips.size(), nullptr);
    for (size_t c = 0; c < p.clips.size(); ++c) {
      const auto& clip = p.clips[c];
      // An empty clip slot still gets its holder and source, which keeps sources and clips matched
      // index by index.
      GameObject* holder = World::current().CreateGameObject(clip ? clip->name : std::string("clip"), &root->transform());
      auto* src = holder->AddComponent<AudioSource>();
      // Pooled sounds wait for play(); building the pool must not start them.
      src->playOnAwake = false;
      src->clip = clip;
      p.sources[c] = src;
    }
    audioList[p.type] = i;  // a later entry of the same type wins
  }
  // Has to follow the loop above, since it sets the volume on the sources made there. Both volumes
  // are in place before the music starts, so it begins at the saved level.
  sfxVolumeChanged(PlayerPrefs::GetInt("sfxvolume"));
  musicVolumeChanged(PlayerPrefs::GetInt("musicvolume"));
  if (audioMusic) audioMusic->Play();
}

// The map holds indexes rather than pointers, so they survive a reallocation of pool; the size
// check covers a pool that has shrunk since Awake. The returned pointer is good only until pool
// changes.
AudioPool* SoundController::poolOf(AudioType audioType) {
  auto it = audioList.find(audioType);
  if (it == audioList.end() || it->second >= pool.size()) return nullptr;
  return &pool[it->second];
}

void SoundController::playFromPool(AudioType audioType) {
  if (AudioPool* p = poolOf(audioType)) {
    p->play();
    return;
  }
  // A scene set-up error: every type a scene plays needs its entry.
  engine::Debug::LogWarning("SoundController on \"" + gameObject().name + "\" has no pool for " +
                            engine::EnumName(audioType));
}

void SoundController::sfxVolumeChanged(int newVolume) {
  sfxVolume = float(newVolume);
  for (auto& [type, i] : audioList)
    if (i < pool.size()) pool[i].setVolume(sfxVolume);
  for (auto& s : gameAudioSources)
    if (s) s->volume = sfxVolume;
}

void SoundController::musicVolumeChanged(int newVolume) {
  musicVolume = float(newVolume);
  if (audioMusic) audioMusic->volume = musicVolume;
}

// Drops to silence at once, without a ramp. The source is not stopped, and musicVolume is
// untouched so that fadeInMusicVolume can restore it.
void SoundController::fadeOutMusicVolume() {
  if (audioMusic) audioMusic->volume = 0;
}

void SoundController::fadeInMusicVolume() {
  if (audioMusic) audioMusic->volume = musicVolume;
}

void SoundController::gamePaused() {
  fadeOutMusicVolume();
  // Unlike the music, the truck is really stopped, and gameResumed has to play it again.
  if (InSniperMission() && MilitaryTruck) MilitaryTruck->Stop();
}

void SoundController::FailPlay() { gamePaused(); }
void SoundController::CompletePlay() { gamePaused(); }

void SoundController::gameResumed() {
  fadeInMusicVolume();
  if (InSniperMission() && MilitaryTruck) MilitaryTruck->Play();
}

void SoundController::fadeOutAll() { fadeOutMusicVolume(); }
void SoundController::fadeInAll() { fadeInMusicVolume(); }
void SoundController::gameRestarted() { fadeInMusicVolume(); }

void SoundController::slowDownAudio() {
  // Copies the time scale once: at 0.3 the music plays at pitch 0.3, and a later change of scale
  // needs another call.
  if (audioMusic) audioMusic->pitch = engine::Time::timeScale;
}

void SoundController::endSlowDownAudio() {
  if (audioMusic) audioMusic->pitch = 1;
}

void SoundController::startMusic() {
  if (audioMusic) audioMusic->Play();
}

void SoundController::resumeMusic() {
  if (audioMusic) audioMusic->Play();
}

void SoundController::stopMusic() {
  // Pauses the source instead of stopping it; startMusic and resumeMusic both make the same Play
  // call afterwards.
  if (audioMusic) audioMusic->Pause();
}

// audioList is left out because Awake derives it from pool.
void SoundController::Describe(engine::TypeInfo<SoundController>& t) {
  t.inherit<engine::Behaviour>()
      .field("sfxVolume", &SoundController::sfxVolume)
      .field("musicVolume", &SoundController::musicVolume)
      .field("audioMusic", &SoundController::audioMusic)
      .field("gameAudioSources", &SoundController::gameAudioSources)
      .field("musicSounds", &SoundController::musicSounds)
      .field("pool", &SoundController::pool)
      .staticField("_instance", &SoundController::_instance)
      .field("MilitaryTruck", &SoundController::MilitaryTruck)
      .method("playFromPool", &SoundController::playFromPool)
      .method("sfxVolumeChanged", &SoundController::sfxVolumeChanged)
      .method("musicVolumeChanged", &SoundController::musicVolumeChanged)
      .method("startMusic", &SoundController::startMusic)
      .method("stopMusic", &SoundController::stopMusic)
      .method("resumeMusic", &SoundController::resumeMusic)
      .method("gamePaused", &SoundController::gamePaused)
      .method("gameResumed", &SoundController::gameResumed)
      .method("gameRestarted", &SoundController::gameRestarted)
      .method("fadeOutAll", &SoundController::fadeOutAll)
      .method("fadeInAll", &SoundController::fadeInAll)
      .method("fadeOutMusicVolume", &SoundController::fadeOutMusicVolume)
      .method("fadeInMusicVolume", &SoundController::fadeInMusicVolume)
      .method("slowDownAudio", &SoundController::slowDownAudio)
      .method("endSlowDownAudio", &SoundController::endSlowDownAudio)
      .method("FailPlay", &SoundController::FailPlay)
      .method("CompletePlay", &SoundController::CompletePlay);
}

LS_COMPONENT(SoundController);
