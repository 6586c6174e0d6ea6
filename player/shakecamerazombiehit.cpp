/*
 * Answers a zombie's hit with camera shake, a HUD mark and a random sound. attackIndicator drives
 * all three, and each is skipped on its own when its target is absent. Awake must have found the
 * audio source, because oneShotSource starts from it.
 */
#include "player/shakecamerazombiehit.h"

#include "engine/core/gameobject.h"

#include "engine/prefs/player_prefs.h"
#include "engine/util/random.h"
#include "level/ingameproperties.h"
#include "packages/camerashake/camerashake.h"
#include "player/namedcall.h"
#include "player/playercontroller.h"

void ShakeCameraZombieHit::Awake() { _audio = GetComponent<engine::AudioSource>(); }

engine::AudioSource* ShakeCameraZombieHit::oneShotSource() {
  engine::AudioSource* src = _audio.get();
  auto* body = GetComponent<playercontroller>();
  if (!src || !body || body->myAudioSource.get() != src) return src;
  // Created on the first hit that needs it and reused afterwards. Volume and spatial blend are
  // copied once, so later changes to the original source do not carry over.
  if (!ownSource_) {
    auto* own = gameObject().AddComponent<engine::AudioSource>();
    own->playOnAwake = false;
    own->loop = false;
    own->spatialBlend = src->spatialBlend;
    own->volume = src->volume;
    ownSource_ = own;
  }
  return ownSource_.get();
}

void ShakeCameraZombieHit::attackIndicator() {
  if (CameraShake* shake = CameraShake::Instance()) shake->Shake();
  // A routine of the HUD: the registry starts it on the HUD, so it lives and dies with the HUD.
  if (InGameProperties* hud = InGameProperties::Instance()) playercalls::Call(hud, "EnemyAttackIndicator");
  engine::AudioSource* src = oneShotSource();
  // The empty check comes before an index is drawn. A null entry in the list just makes that hit
  // silent.
  if (engine::PlayerPrefs::GetInt("sfxvolume") == 1 && src && !clips.empty()) {
    const auto& clip = clips[size_t(engine::Random::Range(0, int(clips.size())))];
    if (clip) src->PlayOneShot(clip);
  }
}

void ShakeCameraZombieHit::Describe(engine::TypeInfo<ShakeCameraZombieHit>& t) {
  t.inherit<engine::Behaviour>()
      .field("clips", &ShakeCameraZombieHit::clips)
      .field("_audio", &ShakeCameraZombieHit::_audio)
      .method("attackIndicator", &ShakeCameraZombieHit::attackIndicator);
}

LS_COMPONENT(ShakeCameraZombieHit);
