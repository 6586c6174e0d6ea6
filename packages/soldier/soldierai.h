#pragma once
// The soldier AI: one component on the root of a rigged soldier (tools/rig.py). It stands at its
// post until the level activates its object, notices enemies by sight (a view cone and a clear line
// from the eyes), walks the navigation mesh to a firing position, takes cover behind static level
// geometry when some is near, fires bursts after a reaction time with a spread that the stored
// difficulty tightens or loosens, reloads, flinches when hit, and dies with an animation and at
// most one drop. Its health is fed by its hit boxes (combat::HealthTarget) and by the "Damage"
// message (explosions, punches).
//
// Sides: `team` 0 fights for the enemy, 1 for the player (the player counts as team 1). A soldier
// targets the nearest visible living enemy of the other side; bullets never hurt its own side, and
// the player's shots never hurt a team-1 soldier (blasts hurt whoever stands in them). The companion is a team-1
// soldier with `isCompanion`, who follows the player between fights.
//
// Roaming: a soldier given `roamPoints` (the contested points of a deathmatch arena) walks from
// one to another while it has nobody to fight, instead of holding its post; it fights whoever it
// meets on the way and goes back to roaming when the fight is over.
//
// A shot is a ray from the gun's muzzle towards the target with spread; it stops at the first solid
// thing it meets, and a soldier does not pull the trigger at all while the line from its eyes or
// its muzzle to the target is blocked, so walls stop every bullet.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "packages/combatlinks.h"

namespace engine {
class Animator;
class NavMeshAgent;
class Collider;
class AudioSource;
}  // namespace engine

enum class SoldierState { Guard = 0, Engage = 1, Cover = 2, Dead = 3 };

// How much the stored difficulty ("Difficulty": "Easy", "Medium", "Hard"; anything else reads as
// easy) scales a soldier's reaction time, spread and pause between bursts.
struct SoldierDifficulty {
  float reaction = 1;
  float spread = 1;
  float pause = 1;
  static SoldierDifficulty For(std::string_view difficulty);
};

class SoldierAI : public engine::Behaviour, public combat::HealthTarget {
 public:
  static constexpr int kPlayerTeam = 1;

  // ---- side and role ----
  int team = 0;
  bool isCompanion = false;

  // ---- health and drops ----
  float health = 100;
  float maxHealth = 100;
  bool isWeapons = false;
  bool isHealth = false;
  bool isGrenade = false;
  float corpseSeconds = 10;  // the body is removed this long after death (0: kept)

  // ---- senses ----
  float viewDistance = 45;
  float viewAngle = 130;     // degrees, the whole cone
  float eyeHeight = 1.6f;    // above the root, standing
  float thinkInterval = 0.2f;
  float alertAfter = 6;      // seconds in the field without a sighting before it comes for its enemies
  int sightMask = ~((1 << 2) | (1 << 14));  // what blocks the eyes: all but Ignore Raycast and hit boxes
  int shotMask = ~(1 << 2);

  // ---- movement ----
  float runSpeed = 3.2f;
  float turnSpeed = 360;     // degrees per second while aiming
  float fireRange = 25;      // it closes in to this distance
  float coverRadius = 8;     // static colliders this near may hide it
  float followDistance = 4;  // the companion keeps this close to the player between fights
  std::vector<engine::Ref<engine::Transform>> roamPoints;  // walked between while there is no fight
  int roamIndex = -1;        // the point it is heading for (-1: none yet)
  float roamArrive = 1.5f;   // this near counts as reached

  // ---- gun ----
  float damage = 4;          // per bullet on the player; soldiers take it times the hit box's multiplier
  float fireInterval = 0.12f;
  int burstMin = 3;
  int burstMax = 6;
  float burstPause = 1.1f;
  int magazine = 30;
  float reloadTime = 2;
  float reactionTime = 0.7f;  // from first sight to the first shot (at medium difficulty)
  float spread = 0.05f;       // jitter of the shot direction (at medium difficulty)
  engine::Ref<engine::GameObject> muzzleFlash;
  engine::Ref<engine::AudioSource> fireAudio;

  // ---- run-time state (read by the console and tests) ----
  SoldierState state = SoldierState::Guard;
  engine::Ref<engine::Transform> target;
  bool targetVisible = false;
  int ammo = 30;
  int shotsFired = 0;
  int shotsHit = 0;
  bool dead = false;
  bool reloading = false;
  float currentReaction = 0.7f;  // after the difficulty
  float currentSpread = 0.05f;
  engine::Ref<engine::Transform> lastAttacker;  // the soldier behind the last damage, when it was one
  bool lastHitByPlayer = false;                  // the last damage was the player's
  int roamVisits = 0;                            // roam points reached

  // ---- operations ----
  // Player shots through a hit box (already multiplied).
  void ApplyHitBoxDamage(float amount, bool head) override;
  // The "Damage" message: explosions and punches. A shot sends it too, just before its hit-box
  // damage; that one is counted once, through the hit box.
  void Damage(float amount);
  // Any damage, with the one who dealt it (null: the player).
  void TakeDamage(float amount, engine::Transform* attacker);
  // The next roam point after the one just reached: a uniformly random other one.
  void PickNextRoamPoint();
  void Die();

  bool IsEnemy(const engine::GameObject& other) const;  // a living opponent of this soldier's side
  bool CanSee(engine::Transform& other, bool needCone) const;
  engine::Vector3 eyePosition() const;
  engine::Vector3 aimPoint() const;  // where others aim at this soldier
  // Fires one bullet at the current target now (false when the line is blocked or there is none).
  bool FireShot();
  // The nearest static collider's far side from `threat`, on the navigation mesh; false when none.
  bool FindCover(const engine::Vector3& threat, engine::Vector3& out) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  static void Describe(engine::TypeInfo<SoldierAI>& t);

 private:
  void think();
  void chooseTarget();
  void move(float dt);
  void aimAndFire(float dt);
  void startReload();
  void setDestination(const engine::Vector3& p);
  void stopMoving();
  void flash();
  engine::Transform* player() const;
  engine::Vector3 targetPoint(engine::Transform& t) const;
  bool lineClear(const engine::Vector3& from, const engine::Vector3& to, const engine::Transform* allowed) const;
  bool ownCollider(const engine::Collider& c) const;

  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::NavMeshAgent> agent_;
  engine::Ref<engine::Transform> muzzle_;
  mutable engine::Ref<engine::Transform> player_;
  std::vector<float> pendingMessages_;  // "Damage" messages of this frame not yet matched by a hit box
  double nextThink_ = 0;
  double fieldSince_ = 0;     // activated at
  double seenSince_ = -1;     // the current target has been in sight since
  double nextShot_ = 0;
  double staggerUntil_ = 0;
  double reloadDone_ = 0;
  double flashOff_ = 0;
  double coverRetry_ = 0;
  float burstPauseScale_ = 1;
  int burstLeft_ = 0;
  bool hasCover_ = false;
  bool atCover_ = false;
  bool touchedEnemyCollider_ = false;
  engine::Vector3 cover_{0, 0, 0};
  engine::Vector3 lastDestination_{1e9f, 1e9f, 1e9f};
  bool moving_ = false;
};

// The living, active soldiers of a world (targets for each other).
class SoldierRoster : public engine::Service {
 public:
  std::vector<engine::Ref<SoldierAI>> soldiers;
  void add(SoldierAI* s);
  void remove(SoldierAI* s);
};
