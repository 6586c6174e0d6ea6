/*
 * Copies the stored switch to the source's volume on enabling: exactly 1 gives full volume, any
 * other value silence.
 */
#include "audio/sfxenable.h"

#include "engine/core/gameobject.h"

#include "engine/prefs/player_prefs.h"

void SfxEnable::OnEnable() {
  if (audioSource) audioSource->volume = engine::PlayerPrefs::GetInt("sfxvolume") == 1 ? 1.f : 0.f;
}

void SfxEnable::Describe(engine::TypeInfo<SfxEnable>& t) {
  t.inherit<engine::Behaviour>().field("audioSource", &SfxEnable::audioSource);
}

LS_COMPONENT(SfxEnable);
