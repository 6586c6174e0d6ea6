/*
 * Turns a zombie's hit into feedback: attackIndicator() shakes the camera, starts the HUD's
 * indicator and plays a random clip, and a missing camera shake, HUD or audio source skips its own
 * part without stopping the others.
 */
#include "player/shakecamerazombiehit.h"

#include "engine/core/gameobject.h"

#include "engine/prefs/player_prefs.h"
#include "engine/util/random.h"
#include "level/ingameproperties.h"
#include "packages/camerashake/camerashake.h"
#include "player/namedcall.h"

void ShakeCameraZombieHit::Awake() { _audio = GetComponent<engine::AudioSource>(); }

void ShakeCameraZombieHit::attackIndicator() {
  if (CameraShake* shake = CameraShake::Instance()) shake->Shake();
  // A routine of the HUD: the registry starts it on the HUD, so it lives and dies with the HUD.
  if (InGameProperties* hud = InGameProperties::Instance()) playercalls::Call(hud, "EnemyAttackIndicator");
  // Sound needs the preference to be exactly 1; another value keeps the hit silent.
  if (engine::PlayerPrefs::GetInt("sfxvolume") == 1 && _audio && !clips.empty()) {
    const auto& clip = clips[size_t(engine::Random::Range(0, int(clips.size())))];
    // An empty slot in the list can be drawn, and that hit then has no sound.
    if (clip) _audio->PlayOneShot(clip);
  }
}

void ShakeCameraZombieHit::Describe(engine::TypeInfo<ShakeCameraZombieHit>& t) {
  t.inherit<engine::Behaviour>()
      .field("clips", &ShakeCameraZombieHit::clips)
      .field("_audio", &ShakeCameraZombieHit::_audio)
      .method("attackIndicator", &ShakeCameraZombieHit::attackIndicator);
}

LS_COMPONENT(ShakeCameraZombieHit);
