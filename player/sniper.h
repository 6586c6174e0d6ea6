#pragma once
// The bolt-action rifle of carrier slot 7: one muzzle, a bolt cycle after every shot but the last of
// a magazine, a stepwise reload, and the full-screen scope. In the sniper missions the zoom slider
// decides: below 65 the rifle is scoped and the slider value is the main camera's field of view
// (recoil off, look sensitivity 0.75); elsewhere the aim controls scope it with its own slider.
// Its tuning lives on the component. Shots go through the ray fire's single-bullet operation with
// the rifle's bullet spawn point, so a scoped kill can start the bullet-time shot.
#include <memory>

#include "engine/anim/animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/selectables.h"
#include "packages/raycastfire.h"

class playercontroller;
class weaponselector;
class camerarotate;
class playerrotate;

class sniper : public engine::Behaviour {
 public:
  static constexpr float kUnscoped = 65;  // zoom slider value at which the scope is down
  static constexpr float kScopedSensitivity = 0.75f;

  // ---- editor fields, in declaration order ----
  engine::Vector3 normalposition{0, 0, 0};
  engine::Vector3 aimposition{0, 0, 0};
  engine::Vector3 retractPos{0, 0, 0};
  float aimFOV = 45;
  float normalFOV = 65;
  float weaponnormalFOV = 32;
  float weaponaimFOV = 20;
  float speed = 1;
  engine::Ref<engine::AudioSource> myAudioSource;
  engine::Ref<engine::AudioSource> fireAudioSource;
  std::shared_ptr<engine::AudioClip> emptySound;
  std::shared_ptr<engine::AudioClip> fireSound;
  std::shared_ptr<engine::AudioClip> readySound;  // also the bolt sound
  std::shared_ptr<engine::AudioClip> reloadSound;
  int projectilecount = 1;
  float inaccuracy = 0.02f;
  float spreadNormal = 0.08f;
  float spreadAim = 0.02f;
  float force = 500;
  float damage = 50;
  float range = 100;
  float recoil = 5;
  float maxrecoil = 5;  // = recoil at creation
  engine::AnimationClip fireAnim;
  engine::AnimationClip reloadAnim;
  engine::AnimationClip readyAnim;
  engine::AnimationClip ejectshellAnim;  // the bolt cycle
  engine::AnimationClip hideAnim;
  std::shared_ptr<engine::Prefab> shell;
  engine::Ref<engine::Transform> shellPos;
  float shellejectdelay = 0;
  int ammo = 200;
  int currentammo = 20;
  int clipSize = 20;
  engine::Ref<engine::Transform> muzzle;
  engine::Ref<engine::Transform> muzzlesmoke;
  engine::Ref<engine::Transform> clipShell;  // magazine model, hidden for the first half of a reload
  engine::Ref<engine::Camera> weaponcamera;
  engine::Ref<engine::Transform> recoilCamera;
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
  engine::Ref<engine::Transform> rayfirer;
  engine::Ref<engine::Transform> player;
  engine::Ref<engine::Transform> meleeweapon;
  engine::Ref<raycastfire> weaponfirer;
  engine::Ref<playercontroller> playercontrol;
  engine::Ref<weaponselector> inventory;
  engine::Ref<camerarotate> cameracontroller;
  engine::Ref<engine::Animation> myanimation;
  engine::Ref<engine::GameObject> scopeOriginal;  // rifle scope model, shown unscoped
  engine::Ref<engine::GameObject> scopeQuad;      // hidden whenever unscoped
  engine::Ref<engine::Slider> aimSlider;          // zoom slider of the sniper missions
  engine::Ref<engine::Slider> normelSlider;       // zoom slider of other modes, shown while aiming
  bool isZoom = false;
  engine::Ref<engine::GameObject> zoomImage;  // full-screen scope overlay
  engine::Ref<engine::Transform> bulletTranform;
  float step = 0;

  // ---- operations ----
  void Onstart();
  void DoNormal() { Onstart(); }
  void DoRetract();
  void PickAmmo(int inventoryAmmo) { ammo = inventoryAmmo; }
  void SetAimFov();
  void SetAimFovNormel();
  void Fire();
  void Reload();
  engine::Routine Setfire();
  engine::Routine Setreload();
  engine::Routine DeactivateShell(float waitTime);
  engine::Routine Flashthemuzzle();
  engine::Routine Ejectshell(float waitTime);
  engine::Routine SetThrowGrenade();
  engine::Routine SetMelee();

  void Awake() override;
  void Start() override;
  void Update() override;
  static void Describe(engine::TypeInfo<sniper>& t);

 private:
  bool animating() const;
  bool sfxOn() const;
  void shoot();
  void moveTowards(const engine::Vector3& target, float s);
  void normalFields();
  void scopedSensitivity(float s);
  playerrotate* bodyLook() const;
};
