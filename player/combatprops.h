#pragma once
// Small components of the combat effect templates and props: the blast of an explosion, timed
// removal of effects, a flickering light, the squad hand-over, a respawn volume and a custom cursor.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/components.h"
#include "packages/squad.h"

// The blast spawned where a grenade, barrel or rocket goes off.
class explosionForce : public engine::Behaviour {
 public:
  float radius = 5;
  float power = 200;
  float waitTime = 5;
  float damage = 150;
  engine::Ref<engine::AudioSource> myaudio;
  std::vector<std::shared_ptr<engine::AudioClip>> explodeSounds;  // entry 0: the one played last
  engine::Vector3 myrotation{0, 0, 0};

  void Awake() override;
  void Start() override;
  static void Describe(engine::TypeInfo<explosionForce>& t);
};

class waitAndDestroy : public engine::Behaviour {
 public:
  float waitTime = 1.5f;
  void Awake() override;
  void Start() override;
  static void Describe(engine::TypeInfo<waitAndDestroy>& t);
};

class Lightflicker : public engine::Behaviour {
 public:
  float minFlickerIntensity = 0.5f;
  float maxFlickerIntensity = 2.5f;
  engine::Ref<engine::Light> mylight;
  float randomintensity = 0;
  void Awake() override;
  void Start() override;
  void Update() override;
  static void Describe(engine::TypeInfo<Lightflicker>& t);
};

class SquadMemberSetter : public engine::Behaviour {
 public:
  engine::Ref<SquadCaptain> captain;
  std::vector<engine::Ref<FormationFollower>> squadMembers;
  void Awake() override;
  static void Describe(engine::TypeInfo<SquadMemberSetter>& t);
};

// Puts whatever falls into its trigger back at the respawn point.
class Respawn : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> RespawnNode;
  void OnTriggerEnter(engine::Collider& other) override;
  static void Describe(engine::TypeInfo<Respawn>& t);
};

class CursorChanger : public engine::Behaviour {
 public:
  std::string cursor;  // texture reference
  void Start() override;
  static void Describe(engine::TypeInfo<CursorChanger>& t);
};
