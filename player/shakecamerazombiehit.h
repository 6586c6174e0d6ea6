#pragma once
// What a zombie's hit feels like: the camera shakes, a hand mark lands on the HUD and a hit sound plays.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class ShakeCameraZombieHit : public engine::Behaviour {
 public:
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  engine::Ref<engine::AudioSource> _audio;  // on this object, found at creation

  // Where the hit sound plays: `_audio`, unless that is the footstep loop the player's body pauses on
  // every idle frame (which would silence the hit of a player standing still); then a source of its
  // own on this object.
  engine::AudioSource* oneShotSource();

  // Bound to the zombie attack's event in the scenes.
  void attackIndicator();

  void Awake() override;

  static void Describe(engine::TypeInfo<ShakeCameraZombieHit>& t);

 private:
  engine::Ref<engine::AudioSource> ownSource_;
};
