#pragma once
// The drone of the sniper missions: hovers between waypoints facing the player, detects the player
// after 10 to 15 s, then fires one damage point every `fireRate` seconds. Sniper rounds that strike
// it (the ballistics report every impact) take 200 health each; the one that empties it brings it
// down and counts it as a killed target of the mission.
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"
#include "packages/sniper/bullettime.h"
#include "player/playerhealthcontroller.h"

struct BallisticHit;

class DroneScript : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> rayPosition;
  float lastShot = 0;
  float fireRate = 20;
  float lerpTime = 1;
  std::vector<engine::Ref<engine::Transform>> waypointPos;
  std::vector<engine::Ref<engine::Transform>> waypointStartPos;
  int posIndex = 0;
  float t = 0;
  float health = 400;
  engine::Ref<engine::Transform> player;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::ParticleSystem> fireParticle;
  std::shared_ptr<engine::Prefab> explosion;
  std::shared_ptr<engine::Prefab> smallExplosion;
  engine::Ref<engine::GameObject> shader;
  engine::Ref<engine::AudioSource> aSource;
  engine::Ref<PlayerHealthController> PlayerHealth;
  std::vector<engine::Ref<BulletTimeTarget>> m_btTargets;
  bool isDetect = false;
  engine::RaycastHit hit;
  bool isDead = false;  // brought down: no more hovering, shots or kills

  void OnAnyHit(const BallisticHit& h);
  void Damage(float h);
  void BulletTimeTargetsActivation(bool activate);
  void Fire();
  void InvokeFire();
  void GameComplete();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  static void Describe(engine::TypeInfo<DroneScript>& t);

 private:
  int listener_ = 0;
};
