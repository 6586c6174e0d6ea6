#pragma once
// The bare hands: a punch on "Knife" plays the strike clip and lands the ray fire's punch ray 0.3 s
// later. No ammunition, aim or zoom; run and lowered poses and the grenade hand-off like the guns.
#include <memory>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "packages/raycastfire.h"

class playercontroller;
class weaponselector;

class PunchHit : public engine::Behaviour {
 public:
  // ---- editor fields, in declaration order ----
  engine::Vector3 normalposition{0, 0, 0};
  float speed = 2;
  engine::Ref<engine::Transform> player;
  engine::Ref<engine::AudioSource> myAudioSource;
  engine::Ref<engine::AudioSource> fireAudioSource;
  engine::AnimationClip fireAnimsA;
  engine::AnimationClip hideA;
  float normalFOV = 65;
  float weaponnormalFOV = 32;
  bool isA = true;
  float inaccuracy = 0.02f;
  float force = 500;
  float damage = 50;
  float range = 2;
  engine::Vector3 retractPos{0, 0, 0};
  bool retract = false;
  engine::Ref<engine::Transform> rayfirer;
  engine::Ref<engine::Transform> grenadethrower;
  engine::Vector3 wantedrotation{0, 0, 0};
  float runXrotation = 20;
  float runYrotation = 0;
  engine::Vector3 runposition{0, 0, 0};
  engine::Ref<raycastfire> weaponfirer;
  engine::Ref<weaponselector> inventory;
  engine::Ref<engine::Camera> weaponcamera;
  engine::Ref<playercontroller> playercontrol;
  engine::Ref<engine::Animation> myanimation;
  int punches = 0;  // punches thrown (the console and tests read it)

  void onstart();
  void doNormal();
  void doRetract();
  void fire();
  engine::Routine firedelayed(float waitTime);
  engine::Routine setThrowGrenade();

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(engine::TypeInfo<PunchHit>& t);

 private:
  bool animating() const { return myanimation && myanimation->isPlaying(); }
  void moveTowards(const engine::Vector3& target, float step);
};
