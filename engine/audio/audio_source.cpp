/*
 * Turns a source's settings into mixer voices and keeps the two in step. The source holds voice
 * ids, not voices: main_ for its clip and a list for the one-shots laid over it, so it has to ask
 * the mixer whether an id still lives, because finished voices vanish there. Starting a sound
 * copies the current fields into voice parameters; syncVoices pushes later changes, pausing
 * included, and forgets dead ids.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_service.h"
#include "engine/core/gameobject.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Logarithmic roll-off between min and max distance, blended by how 3D the source is; the pan
// follows the listener's right so a sound on the left is heard more on the left.
void Spatialise(VoiceParams& p, const Vector3& at, float blend, float minD, float maxD, const AudioListener* l) {
  if (!l || blend <= 0) return;
  blend = std::min(blend, 1.f);
  Vector3 d = at - l->transform().position();
  float dist = glm::length(d);
  minD = std::max(minD, 0.01f);
  // With minD 1 and dist 4 this gives 0.25; at blend 0.5 the gain is then scaled by 1 - 0.75 × 0.5
  // = 0.625. The inner max keeps the bounds in order, which std::clamp requires.
  float att = minD / std::clamp(dist, minD, std::max(maxD, minD));
  p.gain *= 1.f + (att - 1.f) * blend;
  // At the listener's own position there is no direction to normalise, so the pan is left alone;
  // the 0.8 stops a sound short of hard left or right.
  if (dist > 1e-4f) p.pan = glm::dot(d / dist, l->transform().right()) * blend * 0.8f;
}

}  // namespace

AudioService* AudioSource::service() const {
  World* w = World::currentOrNull();
  return w ? &w->service<AudioService>() : nullptr;
}

// Volume is held to 0..1 but volumeScale only from below, so a one-shot scaled by 2 can exceed
// full gain. Loop and paused keep their defaults here; callers that need them set them afterwards.
VoiceParams AudioSource::voiceParams(const AudioListener* listener, float volumeScale) const {
  VoiceParams p;
  p.gain = mute ? 0.f : std::clamp(volume, 0.f, 1.f) * std::max(volumeScale, 0.f);
  p.pitch = std::clamp(pitch, 0.f, 3.f);
  p.ignoreListenerPause = ignoreListenerPause;
  Spatialise(p, transform().position(), spatialBlend, minDistance, maxDistance, listener);
  return p;
}

void AudioSource::syncVoices(Mixer& m, const AudioListener* listener) {
  if (main_) {
    const Mixer::Voice* v = m.Find(main_);
    if (!v) {
      main_ = 0;
    } else if (v->clip.get() != clip.get()) {
      m.Stop(main_);  // a new clip was put on a playing source: the old one stops, as in the editor
      main_ = 0;
    } else {
      VoiceParams p = voiceParams(listener, 1);
      p.loop = loop;
      p.paused = paused_;
      m.Set(main_, p);
    }
  }
  std::erase_if(oneShots_, [&](const OneShot& o) { return !m.Active(o.id); });
  for (const OneShot& o : oneShots_) {
    VoiceParams p = voiceParams(listener, o.scale);
    p.paused = o.paused;
    m.Set(o.id, p);
  }
  // With nothing left to hold, the flag is dropped, so pausing an idle source does not linger into
  // its next sound.
  if (!main_ && oneShots_.empty()) paused_ = false;
}

// Replaces the main voice and leaves one-shots sounding. main_ becomes 0 if the mixer refuses, for
// instance when a non-looping clip would begin past its end; startAt_ is spent by one start.
void AudioSource::start(double at) {
  AudioService* s = service();
  if (!s || !clip) return;
  Mixer& m = s->mixer();
  if (main_) m.Stop(main_);
  paused_ = false;
  VoiceParams p = voiceParams(s->listener(), 1);
  p.loop = loop;
  main_ = m.Play(clip, p, at, ownerId());
  startAt_ = 0;
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !clip) return;
  AudioService* s = service();
  if (!s) return;
  // Resuming needs a live paused voice that still carries the current clip; after a clip swap
  // control falls through to a fresh start.
  if (paused_ && main_ && s->mixer().Active(main_)) {
    const Mixer::Voice* v = s->mixer().Find(main_);
    if (v && v->clip.get() == clip.get()) {
      UnPause();
      return;
    }
  }
  start(startAt_);
}

// Loop stays false in these parameters, so the voice ends by itself. The scale is stored because
// syncVoices recomputes the gain from it.
void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  if (!isActiveAndEnabled() || !c) return;
  AudioService* s = service();
  if (!s) return;
  VoiceParams p = voiceParams(s->listener(), volumeScale);
  VoiceId id = s->mixer().Play(std::move(c), p, 0, ownerId(), true);
  if (id) oneShots_.push_back({id, volumeScale, false});
}

// One owner id covers the main voice and the one-shots, so a single StopOwner call removes them
// together.
void AudioSource::Stop() {
  if (World* w = World::currentOrNull())
    if (AudioService* s = w->findService<AudioService>()) s->mixer().StopOwner(ownerId());
  main_ = 0;
  oneShots_.clear();
  paused_ = false;
  startAt_ = 0;
}

void AudioSource::Pause() {
  AudioService* s = service();
  if (!s) return;
  paused_ = true;
  // One-shots carry their own flag, so one started after Pause sounds while the clip stays held.
  for (OneShot& o : oneShots_) o.paused = true;
  syncVoices(s->mixer(), s->listener());
}

void AudioSource::UnPause() {
  AudioService* s = service();
  if (!s) return;
  paused_ = false;
  for (OneShot& o : oneShots_) o.paused = false;
  syncVoices(s->mixer(), s->listener());
}

bool AudioSource::isPlaying() const {
  World* w = World::currentOrNull();
  AudioService* s = w ? w->findService<AudioService>() : nullptr;
  if (!s) return false;
  const Mixer& m = s->mixer();
  if (!paused_ && main_) {
    const Mixer::Voice* v = m.Find(main_);
    if (v && v->clip.get() == clip.get()) return true;
  }
  for (const OneShot& o : oneShots_)
    if (!o.paused && m.Active(o.id)) return true;
  return false;
}

float AudioSource::time() const {
  World* w = World::currentOrNull();
  AudioService* s = w ? w->findService<AudioService>() : nullptr;
  if (s && main_ && s->mixer().Active(main_)) return float(s->mixer().Position(main_));
  return startAt_;
}

void AudioSource::setTime(float seconds) {
  AudioService* s = service();
  if (s && main_ && s->mixer().Active(main_)) s->mixer().Seek(main_, seconds);
  else startAt_ = std::max(seconds, 0.f);
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> c, const Vector3& position, float volume) {
  if (!c) return;
  World::current().service<AudioService>().PlayAt(std::move(c), position, volume);
}

void AudioSource::OnEnable() {
  if (AudioService* s = service()) s->Register(this);
  if (playOnAwake && clip) start(startAt_);
}

// Owner ids are object addresses, so the voices have to go before the source does: a later object
// at the same address would otherwise share them.
void AudioSource::OnDisable() {
  Stop();
  if (World* w = World::currentOrNull())
    if (AudioService* s = w->findService<AudioService>()) s->Unregister(this);
}

void AudioSource::OnDestroy() { OnDisable(); }

// PlayOneShot is bound to the one-argument wrapper, which fixes the scale at 1, and writing
// isPlaying throws instead of being ignored.
void AudioSource::Describe(TypeInfo<AudioSource>& t) {
  t.inherit<Behaviour>()
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume).range(0, 1)
      .field("pitch", &AudioSource::pitch).range(0, 3)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("spatialBlend", &AudioSource::spatialBlend).range(0, 1)
      .field("minDistance", &AudioSource::minDistance).above(0, 1e6)
      .field("maxDistance", &AudioSource::maxDistance).above(0, 1e6)
      .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
      .property<bool>(
          "isPlaying", [](AudioSource& s) { return s.isPlaying(); },
          [](AudioSource&, const bool&) { throw ContentError("AudioSource.isPlaying is read-only (call Play or Stop)"); })
      .property<float>(
          "time", [](AudioSource& s) { return s.time(); }, [](AudioSource& s, const float& v) { s.setTime(v); })
      .method("Play", &AudioSource::Play)
      .method("Stop", &AudioSource::Stop)
      .method("Pause", &AudioSource::Pause)
      .method("UnPause", &AudioSource::UnPause)
      .method("PlayOneShot", &AudioSource::PlayOneShotScaled);
}

void AudioListener::OnEnable() { World::current().service<AudioService>().Register(this); }

void AudioListener::OnDisable() {
  if (World* w = World::currentOrNull())
    if (AudioService* s = w->findService<AudioService>()) s->Unregister(this);
}

void AudioListener::Describe(TypeInfo<AudioListener>& t) {
  t.inherit<Behaviour>().staticField("pause", &AudioListener::pause).staticField("volume", &AudioListener::volume).range(0, 1);
}

}  // namespace engine

using engine::AudioListener;
using engine::AudioSource;
LS_COMPONENT(AudioSource);
LS_COMPONENT(AudioListener);
