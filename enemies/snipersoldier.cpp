#include "enemies/snipersoldier.h"

#include <glm/geometric.hpp>

#include "core/applicationcontroller.h"
#include "engine/anim/animator.h"
#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/util/debug.h"
#include "level/levelscontrollersniper.h"
#include "player/hudlinks.h"

using engine::Vector3;

void SniperSoldier::DeathContract(engine::GameObject& soldier) {
  if (ApplicationController::modeTypes != GameTypes::Sniper) return;
  if (LevelsControllerSniper* lc = LevelsControllerSniper::Instance()) {
    if (soldier.CompareTag("SniperTargetEnemy")) lc->levelComplete();
    else lc->EnemyCount();
  }
  // A mission kill pays as a kill whatever part of the body took the round: a head hit was already
  // counted and paid by its hit box, so a head-shot kill pays both (the ray fire clears the body-shot
  // flag on a head hit; in the missions that must not cancel the kill's pay).
  hudlinks::SetBool("isbodyShot", true);
  hudlinks::Call("BodyShotEvent");
}

void SniperSoldier::ApplyHitBoxDamage(float amount, bool head) {
  if (dead) return;
  lastHitFrame_ = engine::Time::frameCount;
  ++hits;
  if (head) ++headHits;
  health -= amount;
  if (health <= 0) Die();
}

void SniperSoldier::Damage(float amount) {
  if (dead) return;
  // A shot sends this just before its hit-box damage: held to the end of the frame and dropped
  // when a hit box reported in the same frame.
  pending_ += amount;
  pendingFrame_ = engine::Time::frameCount;
}

void SniperSoldier::LateUpdate() {
  if (pending_ <= 0) return;
  float amount = pending_;
  pending_ = 0;
  if (dead || lastHitFrame_ == pendingFrame_) return;
  health -= amount;
  if (health <= 0) Die();
}

void SniperSoldier::Die() {
  if (dead) return;
  dead = true;
  health = 0;
  DeathContract(gameObject());
  if (auto* anim = GetComponentInChildren<engine::Animator>()) {
    anim->setEnabled(true);
    anim->SetFloat("Speed", 0);
    anim->SetBool("Dead", true);
  }
  // The body no longer takes shots.
  for (engine::GameObject* go : engine::World::current().allObjects())
    if (go->transform().IsChildOf(&transform()))
      if (auto* c = go->GetComponent<engine::BoxCollider>()) c->setEnabled(false);
}

void SniperSoldier::Update() {
  if (dead || patrolPoints.empty()) return;
  auto* anim = GetComponentInChildren<engine::Animator>();
  if (paused_ > 0) {
    paused_ -= engine::Time::deltaTime;
    if (anim) anim->SetFloat("Speed", 0);
    return;
  }
  engine::Transform& me = transform();
  patrolIndex %= int(patrolPoints.size());
  Vector3 goal = patrolPoints[size_t(patrolIndex)];
  Vector3 d = goal - me.localPosition();
  d.y = 0;
  float l = glm::length(d);
  float stepLen = speed * engine::Time::deltaTime;
  if (l <= stepLen) {
    me.setLocalPosition(Vector3(goal.x, me.localPosition().y, goal.z));
    patrolIndex = (patrolIndex + 1) % int(patrolPoints.size());
    paused_ = pauseTime;
    return;
  }
  me.setLocalPosition(me.localPosition() + (d / l * stepLen));
  me.setLocalRotation(engine::LookRotation(d));
  if (anim) anim->SetFloat("Speed", speed);
}

void SniperSoldier::Describe(engine::TypeInfo<SniperSoldier>& t) {
  t.inherit<engine::Behaviour>()
      .field("health", &SniperSoldier::health).range(0, 1e9)
      .field("dead", &SniperSoldier::dead)
      .field("patrolPoints", &SniperSoldier::patrolPoints)
      .field("speed", &SniperSoldier::speed).range(0, 100)
      .field("pauseTime", &SniperSoldier::pauseTime).range(0, 3600)
      .field("patrolIndex", &SniperSoldier::patrolIndex)
      .field("hits", &SniperSoldier::hits)
      .field("headHits", &SniperSoldier::headHits)
      .method("Damage", &SniperSoldier::Damage).range(0, 1e9)
      .method("Die", &SniperSoldier::Die);
}

void MovingPlatform::Update() {
  if (stopped || points.size() < 2) return;
  if (paused_ > 0) {
    paused_ -= engine::Time::deltaTime;
    return;
  }
  engine::Transform& me = transform();
  index %= int(points.size());
  Vector3 d = points[size_t(index)] - me.localPosition();
  float l = glm::length(d);
  float stepLen = speed * engine::Time::deltaTime;
  if (l <= stepLen) {
    me.setLocalPosition(points[size_t(index)]);
    index = (index + 1) % int(points.size());
    paused_ = pauseTime;
    return;
  }
  me.setLocalPosition(me.localPosition() + (d / l * stepLen));
  Vector3 flat(d.x, 0, d.z);
  if (glm::length(flat) > 1e-4f) me.setLocalRotation(engine::LookRotation(flat));
}

void MovingPlatform::Describe(engine::TypeInfo<MovingPlatform>& t) {
  t.inherit<engine::Behaviour>()
      .field("points", &MovingPlatform::points)
      .field("speed", &MovingPlatform::speed).range(0, 1e4)
      .field("pauseTime", &MovingPlatform::pauseTime).range(0, 3600)
      .field("index", &MovingPlatform::index)
      .field("stopped", &MovingPlatform::stopped);
}

LS_COMPONENT(SniperSoldier);
LS_COMPONENT(MovingPlatform);
