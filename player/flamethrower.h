#pragma once
// The zombie mode's flamethrower (carrier slot 6): a continuous-fire weapon that burns fuel while
// the trigger is held, turns its flame emitters up from a pilot light to a full jet and loops the
// fire sound. The flame particles do the damage themselves where they touch (FlameParticles on the
// emitters under `flames`). Fuel and reserve are floats; the HUD shows the fuel rounded half to even.
// Poses, zoom, grenade and melee hand-offs and the refill follow the firearms; it fires by itself
// while its aim ray meets an enemy hit box or a zombie (with "AutoShoot" on), at any distance.
#include <limits>
#include <memory>

#include "engine/anim/animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

class playercontroller;
class weaponselector;

class flamethrower : public engine::Behaviour {
 public:
  static constexpr float kBurnRate = 5;    // fuel units per second while firing
  static constexpr float kJetRate = 50;    // particles per second of every emitter, firing
  static constexpr float kPilotRate = 5;   // ... and idle (the pilot flame)

  // ---- editor fields, in declaration order ----
  engine::Vector3 normalposition{0, 0, 0};
  engine::Vector3 aimposition{0, 0, 0};
  engine::Vector3 retractPos{0, 0, 0};
  float aimFOV = 45;
  float normalFOV = 65;
  float weaponnormalFOV = 32;
  float weaponaimFOV = 20;
  float speed = 2;
  engine::Ref<engine::AudioSource> myAudioSource;    // one-shots
  engine::Ref<engine::AudioSource> fireAudioSource;  // the looping fire sound
  std::shared_ptr<engine::AudioClip> emptySound;
  std::shared_ptr<engine::AudioClip> fireSound;
  std::shared_ptr<engine::AudioClip> readySound;
  std::shared_ptr<engine::AudioClip> reloadSound;
  engine::Ref<engine::Transform> flames;  // root of the emitters; start of the auto-fire ray
  float ammo = 200;         // reserve fuel
  float currentammo = 40;   // fuel in the tank
  int clipSize = 40;        // tank size
  engine::AnimationClip fireAnim;  // looping; playback speed 0 marks the weapon as not firing
  float fireAnimSpeed = 1.1f;
  engine::AnimationClip reloadAnim;
  engine::AnimationClip readyAnim;
  engine::AnimationClip hideAnim;
  engine::Ref<engine::Camera> weaponcamera;
  float runXrotation = 20;
  float runYrotation = 0;
  engine::Vector3 runposition{0, 0, 0};
  float nextField = 65;
  float weaponnextfield = 32;
  engine::Vector3 wantedrotation{0, 0, 0};
  bool canaim = true;
  bool canfire = true;
  bool canreload = true;
  bool retract = false;
  bool isreloading = false;
  engine::Ref<engine::Transform> grenadethrower;
  engine::Ref<engine::Transform> meleeweapon;
  engine::Ref<engine::Transform> player;
  engine::Ref<playercontroller> playercontrol;
  engine::Ref<weaponselector> inventory;
  engine::Ref<engine::Animation> myanimation;
  float autoShootDistance = std::numeric_limits<float>::infinity();
  engine::RaycastHit hit;  // the auto-fire probe's last hit
  bool autoFire = false;   // the probe found a target

  // ---- operations ----
  void onstart();
  void DoNormal() { onstart(); }
  void doRetract();
  void pickAmmo(int inventoryAmmo) { ammo = float(inventoryAmmo); }
  void reload();
  // One frame of firing: burns fuel, full jet, fire loop, fire animation.
  void fire();
  engine::Routine setreload(float waitTime);
  engine::Routine setThrowGrenade();
  engine::Routine setMelee();

  // The fuel as the HUD shows it: rounded to the nearest integer, halves to even.
  static int RoundFuel(float fuel);
  // Playback speed of the fire animation (0 until it first plays).
  float fireAnimPlaybackSpeed() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  static void Describe(engine::TypeInfo<flamethrower>& t);

 private:
  bool sfxOn() const;
  void autoFireProbe();
  void idle();
  void setEmission(float rate);
  void moveTowards(const engine::Vector3& target, float step);
  void normalFields();
  std::string lastProbeTarget_;  // the debug line names each new target once
};
