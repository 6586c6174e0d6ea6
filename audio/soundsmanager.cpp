/*
 * Publishes the instance and plays the first clip at Start, if both clip and source exist.
 * ChangeSound only swaps the clip, so a caller that wants to hear it must start the source itself;
 * with fewer than two clips it does nothing.
 */
#include "audio/soundsmanager.h"

#include "engine/core/gameobject.h"

void SoundsManager::Start() {
  instance = this;
  if (!soundClips.empty() && soundClips[0] && aSource) {
    aSource->clip = soundClips[0];
    aSource->Play();
  }
}

void SoundsManager::StopSound() {
  if (aSource) aSource->Stop();
}

void SoundsManager::ChangeSound() {
  if (aSource && soundClips.size() > 1) aSource->clip = soundClips[1];
}

void SoundsManager::Describe(engine::TypeInfo<SoundsManager>& t) {
  t.inherit<engine::Behaviour>()
      .field("aSource", &SoundsManager::aSource)
      .field("soundClips", &SoundsManager::soundClips)
      .staticField("instance", &SoundsManager::instance)
      .method("StopSound", &SoundsManager::StopSound)
      .method("ChangeSound", &SoundsManager::ChangeSound);
}

LS_COMPONENT(SoundsManager);
