/*
 * Runs a drone that glides between waypoints facing the player, and after a random delay changes
 * to a second route and opens fire. Update drives movement and shooting, while damage comes in
 * through a subscription to the shared ballistic hits. Once isDead is set, Update and Damage both
 * return at once, so the death steps happen a single time. The level controller then hears of the
 * loss through GameComplete.
 */
#include "enemies/dronescript.h"

#include "core/applicationcontroller.h"
#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/util/debug.h"
#include "engine/util/mathf.h"
#include "engine/util/random.h"
#include "level/levelscontrollersniper.h"
#include "packages/sniper/ballistics.h"
#include "player/playercontroller.h"

using engine::Vector3;

void DroneScript::OnEnable() {
  // The callback holds a Ref rather than a bare pointer and tests it on each hit, so a report that
  // comes after the drone is gone is dropped.
  engine::Ref<DroneScript> self = this;
  listener_ = SniperBallistics::Subscribe([self](const BallisticHit& h) {
    if (self) self->OnAnyHit(h);
  });
}

void DroneScript::OnDisable() {
  if (listener_) SniperBallistics::Unsubscribe(listener_);
  // Zero marks "not subscribed", so a repeated disable does not unsubscribe twice.
  listener_ = 0;
}

void DroneScript::Start() {
  rb = GetComponent<engine::Rigidbody>();
  m_btTargets.clear();
  for (engine::GameObject* go : engine::World::current().allObjects())
    if (go->transform().IsChildOf(&transform()))
      if (auto* bt = go->GetComponent<BulletTimeTarget>()) m_btTargets.push_back(bt);
  // Detection depends on time alone: 10 to 15 s after Start, whatever the drone can see.
  Invoke("InvokeFire", engine::Random::Range(10.f, 15.f));
  if (aSource) aSource->Play();
}

void DroneScript::InvokeFire() {
  isDetect = true;
  engine::Debug::Log("detected");
}

void DroneScript::Update() {
  if (isDead) return;
  engine::Transform& me = transform();
  // This also aims the gun, because Fire casts its ray along the drone's forward direction.
  if (player) me.LookAt(player->position());
  const auto& list = isDetect ? waypointPos : waypointStartPos;
  if (!list.empty()) {
    // The two routes may differ in length. Index 4 from a five-point route becomes 1 on a
    // three-point one.
    posIndex %= int(list.size());
    if (engine::Transform* wp = list[size_t(posIndex)].get()) {
      float f = engine::Mathf::Clamp01(lerpTime * engine::Time::deltaTime);
      me.setPosition(me.position() + (wp->position() - me.position()) * f);
      // Grows by the same rule as the move, so from 0 it tracks the share of the leg covered. With
      // f at 0.02 it passes 0.4 after 26 frames and 0.9 after 114, so the drone turns off much
      // earlier once it has detected the player.
      t += (1 - t) * f;
    }
    if (t > (isDetect ? 0.4f : 0.9f)) {
      posIndex = (posIndex + 1) % int(list.size());
      t = 0;
    }
  }
  if (isDetect) Fire();
}

void DroneScript::Fire() {
  // fireRate is the pause between shots in seconds, so a larger value means slower fire.
  if (engine::Time::time < double(lastShot) + double(fireRate)) return;
  Vector3 from = rayPosition ? rayPosition->position() : transform().position();
  // A ray that meets nothing returns before lastShot is set, so the next frame tries again without
  // waiting.
  if (!engine::Physics::Raycast(from, transform().forward(), hit)) return;
  lastShot = float(engine::Time::time);
  if (health <= 1) return;
  // Sniper mode hurts the assigned PlayerHealth; the other modes look for a playercontroller on
  // the player or its parents. Each shot costs 1 point.
  if (ApplicationController::modeTypes == GameTypes::Sniper) {
    if (PlayerHealth) PlayerHealth->Damage(1);
  } else if (player) {
    if (auto* pc = player->gameObject().GetComponentInParent<playercontroller>()) pc->Damage(1);
  }
  if (fireParticle) {
    fireParticle->gameObject().SetActive(true);
    fireParticle->Play();
  }
}

void DroneScript::OnAnyHit(const BallisticHit& h) {
  // Only a strike on this drone counts (each drone hears every impact).
  if (!h.hitTransform || !h.hitTransform->IsChildOf(&transform())) return;
  if (!h.hitTransform->gameObject().CompareTag("Drone")) return;
  // A drone with 500 health goes to 300, then 100, and dies on the third hit.
  Damage(200);
  BulletTimeTargetsActivation(false);
}

void DroneScript::BulletTimeTargetsActivation(bool activate) {
  for (auto& bt : m_btTargets)
    if (bt) bt->m_isActive = activate;
}

// Exactly 0 health counts as dead. The small explosion and the stopped sound follow every hit that
// gets past the guard, so a fatal one spawns both effects.
void DroneScript::Damage(float h) {
  if (isDead) return;
  health -= h;
  engine::Transform& me = transform();
  if (health <= 0) {
    isDead = true;
    if (fireParticle) fireParticle->gameObject().SetActive(false);
    if (explosion) engine::Instantiate(explosion, me.position(), me.rotation());
    // Hands the body to physics; Update no longer sets its position, as isDead is already true.
    if (rb) rb->isKinematic = false;
    me.Rotate(engine::vec3::up, 1200.f * engine::Time::deltaTime, engine::Transform::Space::World);
    if (shader) shader->SetActive(false);
    Invoke("GameComplete", 0);
  }
  if (aSource) aSource->Stop();
  if (smallExplosion) engine::Instantiate(smallExplosion, me.position(), me.rotation());
}

void DroneScript::GameComplete() {
  if (LevelsControllerSniper* lc = LevelsControllerSniper::Instance()) lc->EnemyCount();
}

// InvokeFire and GameComplete are started by name through Invoke, so these strings must stay in
// step with those calls.
void DroneScript::Describe(engine::TypeInfo<DroneScript>& t) {
  t.inherit<engine::Behaviour>()
      .field("rayPosition", &DroneScript::rayPosition)
      .field("lastShot", &DroneScript::lastShot)
      .field("fireRate", &DroneScript::fireRate).range(0, 3600)
      .field("lerpTime", &DroneScript::lerpTime).above(0, 600)
      .field("waypointPos", &DroneScript::waypointPos)
      .field("waypointStartPos", &DroneScript::waypointStartPos)
      .field("posIndex", &DroneScript::posIndex)
      .field("t", &DroneScript::t)
      .field("health", &DroneScript::health).range(0, 1e9)
      .field("player", &DroneScript::player)
      .field("rb", &DroneScript::rb)
      .field("fireParticle", &DroneScript::fireParticle)
      .field("explosion", &DroneScript::explosion)
      .field("smallExplosion", &DroneScript::smallExplosion)
      .field("shader", &DroneScript::shader)
      .field("aSource", &DroneScript::aSource)
      .field("PlayerHealth", &DroneScript::PlayerHealth)
      .field("m_btTargets", &DroneScript::m_btTargets)
      .field("isDetect", &DroneScript::isDetect)
      .field("isDead", &DroneScript::isDead)
      .method("Damage", &DroneScript::Damage).range(0, 1e9)
      .method("BulletTimeTargetsActivation", &DroneScript::BulletTimeTargetsActivation)
      .method("Fire", &DroneScript::Fire)
      .method("InvokeFire", &DroneScript::InvokeFire)
      .method("GameComplete", &DroneScript::GameComplete);
}

LS_COMPONENT(DroneScript);
