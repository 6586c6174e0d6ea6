#pragma once
// A target of the sniper missions on the shared character rig: idle on its post or patrolling
// between points (on foot or riding a vehicle it is parented to), health fed by its hit boxes, and at
// death the missions' contract: a target tagged "SniperTargetEnemy" wins the mission at once, any
// other counts down the mission's targets; then the HUD counts the kill.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "packages/combatlinks.h"

// A vehicle driving back and forth between points (in its parent's space), pausing at each end;
// whatever rides on it moves with it.
class MovingPlatform : public engine::Behaviour {
 public:
  std::vector<engine::Vector3> points;
  float speed = 4;
  float pauseTime = 1;
  int index = 0;
  bool stopped = false;  // set to halt it (a cut scene, a test)

  void Update() override;
  static void Describe(engine::TypeInfo<MovingPlatform>& t);

 private:
  float paused_ = 0;
};

class SniperSoldier : public engine::Behaviour, public combat::HealthTarget {
 public:
  float health = 100;
  bool dead = false;
  std::vector<engine::Vector3> patrolPoints;  // in the parent's space; empty: stands still
  float speed = 1.4f;
  float pauseTime = 2;  // seconds at each point
  int patrolIndex = 0;
  int hits = 0;
  int headHits = 0;

  void ApplyHitBoxDamage(float amount, bool head) override;
  // Blasts reach soldiers only through this message; shots also send it, so it is taken (at the end
  // of the frame) only when no hit box has reported in the same frame.
  void Damage(float amount);
  void Die();

  void Update() override;
  void LateUpdate() override;
  static void Describe(engine::TypeInfo<SniperSoldier>& t);

  // The missions' death contract for any target (soldier stand-ins and the soldier AI alike).
  static void DeathContract(engine::GameObject& soldier);

 private:
  long long lastHitFrame_ = -1;
  long long pendingFrame_ = -1;
  float pending_ = 0;
  float paused_ = 0;
};
