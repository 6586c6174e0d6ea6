#pragma once
// One hand-held firearm: fire, aim, reload, empty click, poses and zoom, alternating muzzles,
// shells, camera kick, auto-shoot at enemy hit boxes, and the grenade and melee hand-offs. Tuning and
// run-time state live in the weapon's `Weapons` data asset (content/weapons/*.json), shared by every
// holder; the component only points at it.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "packages/raycastfire.h"

class playercontroller;
class weaponselector;
class camerarotate;

enum class WeaponType { Pistol, Assault, ShotGun, Sniper, Rpg };

// The per-firearm data asset. Fields marked "state" change at run time.
class Weapons {
 public:
  std::string WeaponName;
  WeaponType weaponType = WeaponType::Pistol;
  engine::Vector3 normalposition{0, 0, 0};
  engine::Vector3 aimposition{0, 0, 0};
  engine::Vector3 retractPos{0, 0, 0};
  float aimFOV = 45;
  float normalFOV = 65;
  float weaponnormalFOV = 32;
  float weaponaimFOV = 20;
  float speed = 1;
  engine::Ref<engine::AudioSource> myAudioSource;
  std::vector<engine::Ref<engine::AudioSource>> fireAudioSource;
  std::shared_ptr<engine::AudioClip> emptySound;
  std::shared_ptr<engine::AudioClip> fireSound;
  std::shared_ptr<engine::AudioClip> readySound;
  std::shared_ptr<engine::AudioClip> reloadSound;
  int projectilecount = 1;
  float inaccuracy = 0.02f;  // state
  float spreadNormal = 0.08f;
  float spreadAim = 0.02f;
  float force = 500;
  float damage = 50;
  float range = 100;
  float recoil = 0;
  float fireAnimSpeed = 1.1f;
  std::vector<engine::AnimationClip> fireAnim;
  engine::AnimationClip reloadAnim;
  engine::AnimationClip readyAnim;
  engine::AnimationClip hideAnim;
  std::shared_ptr<engine::Prefab> shell;
  std::vector<engine::Ref<engine::Transform>> shellPos;
  float shellejectdelay = 0;
  int ammo = 200;         // state: reserve
  int currentammo = 20;   // state: magazine
  int clipSize = 20;      // state: re-derived at start
  std::vector<engine::Ref<engine::Transform>> muzzle;
  std::vector<engine::Ref<engine::Transform>> muzzlesmoke;
  engine::Ref<engine::Camera> weaponcamera;
  engine::Ref<engine::Transform> recoilCamera;
  float runXrotation = 20;
  float runYrotation = 0;
  engine::Vector3 runposition{0, 0, 0};
  float nextField = 65;        // state
  float weaponnextfield = 32;  // state
  engine::Vector3 wantedrotation{0, 0, 0};  // state
  bool canaim = true;     // state
  bool canfire = true;    // state
  bool canreload = true;  // state
  bool retract = false;   // state
  bool isreloading = false;  // state
  engine::Ref<engine::Transform> grenadethrower;
  engine::Ref<engine::Transform> meleeweapon;
  engine::Ref<engine::Transform> rayfirer;
  engine::Ref<engine::Transform> player;
  bool fireleft = false;  // state: next shot uses muzzle 1
  engine::Ref<raycastfire> weaponfirer;
  engine::Ref<playercontroller> playercontrol;
  engine::Ref<weaponselector> inventory;
  engine::Ref<camerarotate> cameracontroller;
  engine::Ref<engine::Animation> myanimation;
  float autoShootDistance = std::numeric_limits<float>::infinity();
  // Explosive rounds (rocket launcher): a blast template handed to the ray fire; null for bullets.
  std::shared_ptr<engine::Prefab> explosion;

  // The run-time state as the asset file gave it (restored when a new weapon object binds it).
  void SaveInitialState();
  void RestoreInitialState();

  static void Describe(engine::TypeInfo<Weapons>& t);

 private:
  bool saved_ = false;
  int ammo0_ = 0, currentammo0_ = 0, clipSize0_ = 0;
  float inaccuracy0_ = 0;
};

class WeaponController : public engine::Behaviour {
 public:
  std::shared_ptr<Weapons> weapon;
  engine::RaycastHit hit;  // the auto-shoot probe's last hit

  // Scene links of the weapon, copied into the asset at creation (a content file cannot point into
  // a scene). Unset player-side links are found on the carrier's object.
  engine::Ref<engine::AudioSource> myAudioSource;
  std::vector<engine::Ref<engine::AudioSource>> fireAudioSource;
  std::vector<engine::Ref<engine::Transform>> shellPos;
  std::vector<engine::Ref<engine::Transform>> muzzle;
  std::vector<engine::Ref<engine::Transform>> muzzlesmoke;
  engine::Ref<engine::Camera> weaponcamera;
  engine::Ref<engine::Transform> recoilCamera;
  engine::Ref<engine::Transform> grenadethrower;
  engine::Ref<engine::Transform> meleeweapon;
  engine::Ref<engine::Transform> rayfirer;
  engine::Ref<engine::Transform> player;

  void onstart();
  void doNormal() { onstart(); }
  void doRetract();
  void pickAmmo(int inventoryAmmo);
  void Fire();
  void reload();
  engine::Routine setreload(float waitTime);
  engine::Routine flashthemuzzle1() { return flash(0); }
  engine::Routine flashthemuzzle2() { return flash(1); }
  engine::Routine ejectshell1(float waitTime) { return eject(waitTime, 0); }
  engine::Routine ejectshell2(float waitTime) { return eject(waitTime, 1); }
  engine::Routine setThrowGrenade();
  engine::Routine setMelee();

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(engine::TypeInfo<WeaponController>& t);

 private:
  engine::Routine flash(int i);
  engine::Routine eject(float waitTime, int i);
  bool animating() const;
  bool sfxOn() const;
  void bindLinks();
  void moveTowards(const engine::Vector3& target, float step);
  void normalFields();
};

// Fire held: the "Fire2" button or the "Fire1" axis past 0.1 (shared by the firearms and the fists).
bool WeaponFireHeld();
