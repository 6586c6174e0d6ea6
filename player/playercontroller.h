#pragma once
// The player's first-person body: touch-stick walking, running, crouching, jumping, ladder climbing and
// falling through the character controller; hit points with their HUD, damage feedback, pickups and
// the end of the level when the hit points run out. Also owns the movement-speed settings slider.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "player/playerrotate.h"
#include "player/weaponselector.h"

class playercontroller : public engine::Behaviour {
 public:
  // Where the last enemy bullet came from; the soldier AI writes it when it fires at the player, and
  // the damage arrow points there whatever dealt the damage.
  static inline engine::Ref<engine::Transform> lastBulletSource;

  // ---- editor fields, in declaration order ----
  bool respondstoInput = true;
  engine::Ref<engine::Transform> mycamera;
  engine::Ref<engine::Transform> reference;  // created at creation: the camera's yaw only
  float jumpHeight = 2;
  float jumpinterval = 1.5f;
  float nextjump = 1.2f;
  float maxhitpoints = 1000;
  float hitpoints = 1000;
  engine::Ref<engine::Text> healthtext;
  engine::Ref<engine::Image> HealthBar;
  std::vector<std::shared_ptr<engine::AudioClip>> hurtsounds;  // entry 0: the one played last
  engine::Ref<engine::RawImage> painflashtexture;
  engine::Ref<engine::Transform> recoilCamera;  // carries camerarotate
  float gravity = 20;
  float speed = 0;
  float normalspeed = 0;
  engine::Ref<engine::Slider> MovementSpeedBar;
  engine::Ref<engine::Text> MoveSpeedValue;
  float runspeed = 8;
  float crouchspeed = 1;
  float crouchHeight = 1;
  bool crouching = false;
  float normalHeight = 2;
  float camerahighposition = 1.75f;
  float cameralowposition = 0.9f;
  float cameranewpositionY = 0;
  engine::Vector3 cameranewposition{0, 0, 0};
  float cameranextposition = 0;
  float dampTime = 2;
  engine::Vector3 forward{0, 0, 1};
  engine::Vector3 right{0, 0, 0};
  engine::Vector3 moveDirection{0, 0, 0};
  engine::Vector3 localvelocity{0, 0, 0};
  bool climbladder = false;
  engine::Vector3 ladderposition{0, 0, 0};
  engine::Vector3 ladderforward{0, 0, 0};
  engine::Vector3 climbdirection{0, 0, 0};
  float climbspeed = 2;
  bool canclimb = true;
  engine::Vector3 addVector{0, 0, 0};
  bool running = false;  // read by the weapons; cleared every frame, never set here
  bool canrun = true;
  bool canrun2 = true;
  engine::Ref<engine::AudioSource> myAudioSource;   // footstep / climb loop, jump clip
  engine::Ref<engine::AudioSource> myAudioSource2;  // hurt, land, leave-ground one-shots
  std::shared_ptr<engine::AudioClip> walkloop;
  std::shared_ptr<engine::AudioClip> runloop;
  std::shared_ptr<engine::AudioClip> crouchloop;
  std::shared_ptr<engine::AudioClip> climbloop;
  std::shared_ptr<engine::AudioClip> jumpclip;
  std::shared_ptr<engine::AudioClip> landclip;
  // What the feet stood on at the last step ("metal", "wood"... by the floor's tag; empty for an
  // untagged floor). The step loops follow it: a loop "NAME" has a synthesised variant "NAME_SURFACE"
  // per surface, and an untagged floor or a surface without one keeps the loop itself.
  std::string groundSurface;
  engine::Vector3 targetDirection{0, 0, 0};
  engine::Vector3 targetVelocity{0, 0, 0};
  float falldamage = 0;
  float airTime = 0;
  float falltreshold = 2;
  bool prevGrounded = false;
  engine::Ref<engine::Transform> weaponroot;
  engine::Ref<engine::Transform> head;
  engine::Ref<engine::Animator> weaponanimator;
  engine::Ref<engine::Animator> headanimator;
  int mask = 0;  // layers that block standing up
  engine::Ref<engine::CharacterController> controller;
  engine::Ref<playerrotate> rotatescript;
  engine::Ref<weaponselector> inventory;
  float nextcheck = 0;
  bool gameFail = false;

  // ---- operations ----
  void MovementSpeedApply();
  void crouchcheck();
  void Damage(float damage);
  void HealthPickup();
  engine::Routine PainFlash();

  // The percentage text of a settings slider value: value x 10, halves to even, then "%".
  static std::string PercentLabel(float sliderValue);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnDestroy() override;

  static void Describe(engine::TypeInfo<playercontroller>& t);

 private:
  void collect(engine::GameObject* other);  // a health or grenade pickup touched
  void showSpeedLabel(float value);
  void setAnimatorBool(const char* name, bool v);
  // How strongly the next pain flash shows (its image's renderer alpha), from the damage taken.
  float painStrength_ = 1;
  void footsteps();
  void probeSurface();  // a short ray down from the feet sets groundSurface
  std::shared_ptr<engine::AudioClip> onSurface(const std::shared_ptr<engine::AudioClip>& loop);
  double nextSurfaceProbe = 0;
  std::shared_ptr<engine::AudioClip> stepLoop;  // the gait loop chosen last, before its surface
  std::shared_ptr<engine::AudioClip> stepClip;  // what was put on the source for it
  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> surfaceLoops;  // null: no variant
};
