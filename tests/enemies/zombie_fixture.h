/*
 * Builds a small physics and navigation scene out of boxes and steps it frame by frame. A test
 * lays the floor and walls, bakes the navmesh from them, places the player and a zombie, and wakes
 * the zombie last, since it is handed over inactive so that its fields can still be changed. From
 * then on the test advances the clock or waits on a condition, and reads the result from the
 * zombie's fields, the kill counters or the debug log. Link hooks, game mode and time scale are
 * global, so they are set before a test and put back after it.
 */
#pragma once
// A small yard built in code: a floor (navmesh baked from it), optional walls on the obstacle layer,
// a player body, and zombies made the way the prefabs make them (agent, animator with a compact
// controller, kinematic root body, capsule, a few ragdoll bones).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/applicationcontroller.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "enemies/vorkazombiestatemanager.h"
#include "enemies/zombielinks.h"
#include "enemies/zombieprops.h"
#include "player/playercontroller.h"
#include "tests/support/test_world.h"

namespace zombie_test {

using namespace engine;

// These are layer indices, not masks. A mask needs a shift, as in zombie(), where 1 <<
// kObstacleLayer gives 2.
inline constexpr int kObstacleLayer = 1;
inline constexpr int kGroundLayer = 8;
inline constexpr int kZombieLayer = 13;

// Tests rely on the clip lengths here: 0.8 s for a hit, 1.2 s for an attack, 0.6 s for a turn.
// DeathID defaults to 1, so the Death trigger alone picks Death1. No transition leads into
// StandUp, so it has to be entered directly, and it is left through the Locomotion trigger. State
// and parameter names are looked up as strings, so renaming one here breaks its users without a
// compile error.
inline const char* kController = R"({
  "parameters": [
    {"name": "Vertical", "type": "Float"}, {"name": "idleAnimation", "type": "Float"},
    {"name": "LocomotionMirror", "type": "Bool"}, {"name": "Locomotion", "type": "Trigger"},
    {"name": "ZombieTurn", "type": "Int"}, {"name": "ZombieIsTurning", "type": "Bool"},
    {"name": "Attack", "type": "Trigger"}, {"name": "isAttacking", "type": "Bool"},
    {"name": "HitReaction", "type": "Trigger"}, {"name": "HitID", "type": "Int"},
    {"name": "DisableMotion", "type": "Bool"}, {"name": "Eating", "type": "Bool"},
    {"name": "Death", "type": "Trigger"}, {"name": "DeathID", "type": "Int", "default": 1},
    {"name": "Vault", "type": "Bool"}
  ],
  "layers": [{
    "name": "Base Layer", "defaultState": "Locomotion", "ikPass": true,
    "states": [
      {"name": "Locomotion", "length": 1, "loop": true},
      {"name": "TurnLeft", "length": 0.6, "hooks": ["ZombieTurnOnSpot"]},
      {"name": "TurnRight", "length": 0.6, "hooks": ["ZombieTurnOnSpot"]},
      {"name": "Attack", "length": 1.2, "hooks": [{"type": "ZombieAttack", "attackStartTime": 0.3, "attackEndTime": 0.6}]},
      {"name": "Hit1", "length": 0.8, "hooks": ["ToggleZombieMotion"]},
      {"name": "Hit2", "length": 0.8, "hooks": ["ToggleZombieMotion"]},
      {"name": "Hit3", "length": 0.8, "hooks": ["ToggleZombieMotion"]},
      {"name": "Biting Loop", "length": 2, "loop": true},
      {"name": "Vault", "length": 1.5},
      {"name": "StandUp", "length": 3.5},
      {"name": "Death1", "length": 2},
      {"name": "Death2", "length": 2}
    ],
    "transitions": [
      {"from": "Any", "to": "Death1", "canTransitionToSelf": false, "conditions": [{"param": "Death", "mode": "If"}, {"param": "DeathID", "mode": "Equals", "threshold": 1}]},
      {"from": "Any", "to": "Death2", "canTransitionToSelf": false, "conditions": [{"param": "Death", "mode": "If"}, {"param": "DeathID", "mode": "Equals", "threshold": 2}]},
      {"from": "Any", "to": "Hit1", "conditions": [{"param": "HitReaction", "mode": "If"}, {"param": "HitID", "mode": "Equals", "threshold": 1}]},
      {"from": "Any", "to": "Hit2", "conditions": [{"param": "HitReaction", "mode": "If"}, {"param": "HitID", "mode": "Equals", "threshold": 2}]},
      {"from": "Any", "to": "Hit3", "conditions": [{"param": "HitReaction", "mode": "If"}, {"param": "HitID", "mode": "Equals", "threshold": 3}]},
      {"from": "Any", "to": "Vault", "canTransitionToSelf": false, "conditions": [{"param": "Vault", "mode": "If"}]},
      {"from": "Vault", "to": "Locomotion", "conditions": [{"param": "Vault", "mode": "IfNot"}]},
      {"from": "Hit1", "to": "Locomotion", "exitTime": 1},
      {"from": "Hit2", "to": "Locomotion", "exitTime": 1},
      {"from": "Hit3", "to": "Locomotion", "exitTime": 1},
      {"from": "Locomotion", "to": "Attack", "conditions": [{"param": "Attack", "mode": "If"}]},
      {"from": "Attack", "to": "Locomotion", "exitTime": 1},
      {"from": "Locomotion", "to": "TurnLeft", "conditions": [{"param": "ZombieTurn", "mode": "Equals", "threshold": -1}]},
      {"from": "Locomotion", "to": "TurnRight", "conditions": [{"param": "ZombieTurn", "mode": "Equals", "threshold": 1}]},
      {"from": "TurnLeft", "to": "Locomotion", "exitTime": 1},
      {"from": "TurnRight", "to": "Locomotion", "exitTime": 1},
      {"from": "Locomotion", "to": "Biting Loop", "conditions": [{"param": "Eating", "mode": "If"}]},
      {"from": "Biting Loop", "to": "Locomotion", "conditions": [{"param": "Eating", "mode": "IfNot"}]},
      {"from": "StandUp", "to": "Locomotion", "conditions": [{"param": "Locomotion", "mode": "If"}]}
    ]
  }]
})";

// Parsed on the first call and then shared by the zombies of the whole test program, so a change
// made to this object would carry over into later tests.
inline std::shared_ptr<AnimatorController> Controller() {
  static std::shared_ptr<AnimatorController> c = AnimatorController::FromJson(json::parse(kController), "test_zombie");
  return c;
}

// Filled with designated initialisers, as in {.yaw = 180}, which must follow the order of
// declaration; moving a field can break callers that name several.
struct ZombieOptions {
  Vector3 at{0, 0, 0};
  float yaw = 0;  // degrees; 0 looks along +z
  DeathType death = DeathType::Animation;
  bool bones = true;
  std::string name = "Zombie";
};

class ZombieYard : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetCollisionMatrix();
    ApplicationController::modeTypes = GameTypes::Zombie;
    Time::timeScale = 1;
    // The reset comes before the two hooks, or it would remove them again. Both hooks capture this
    // fixture, which is why TearDown resets the links once more before the fixture is destroyed.
    zombielinks::Links::Reset();
    zombielinks::Links::bodyShotEvent = [this] { ++kills; };
    zombielinks::Links::killIndicatorOn = [this] { ++indicators; };
    Debug::TakeBuffered();
  }
  void TearDown() override {
    zombielinks::Links::Reset();
    ApplicationController::modeTypes = GameTypes::Campaign;
    Time::timeScale = 1;
  }
  World& w() { return tw.world(); }

  // pos is the centre of the box, not its base, so a wall 2 high that stands on the floor needs y
  // = 1.
  GameObject* box(const std::string& name, Vector3 pos, Vector3 size, int layer) {
    GameObject* go = w().CreateGameObject(name);
    go->isStatic = true;
    go->layer = layer;
    go->transform().setPosition(pos);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
  }
  // Centred at y = -0.5 and 1 thick, so the walkable top lies at y = 0. The default size of 40
  // covers -20 to 20 in x and z.
  void floor(float size = 40) { box("Floor", {0, -0.5f, 0}, {size, 1, size}, kGroundLayer); }
  GameObject* wall(Vector3 pos, Vector3 size) { return box("Wall", pos, size, kObstacleLayer); }
  // Call this after the floor, walls and links are in place, and again if they change. It returns
  // void because ASSERT_TRUE needs that; a failed bake reports the navigation service's own
  // message.
  void bake() { ASSERT_TRUE(w().service<NavigationService>().Rebake()) << w().service<NavigationService>().lastBakeError(); }

  // The player's body: capsule and hit points; enough for senses and blows.
  playercontroller* player(Vector3 feet) {
    GameObject* body = w().CreateGameObject("Player");
    // Kept inactive until the fields are set, so that the components start with their final
    // values.
    body->SetActive(false);
    body->tag = "Player";
    body->transform().setPosition(feet);
    auto* cc = body->AddComponent<CharacterController>();
    cc->height = 2;
    cc->radius = 0.4f;
    // With a height of 2 and its centre at y = 1 the capsule starts at the object's origin, so the
    // position passed in is that of the feet.
    cc->center = {0, 1, 0};
    auto* pc = body->AddComponent<playercontroller>();
    pc->respondstoInput = false;
    pc->mask = -1;
    body->SetActive(true);
    playerBody = body;
    return pc;
  }

  // Returns the zombie still inactive. Set what the test needs on the manager first and then call
  // wake(), since start-up code reads those fields.
  VorkaZombieStateManager* zombie(const ZombieOptions& o = {}) {
    GameObject* go = w().CreateGameObject(o.name);
    go->SetActive(false);
    go->layer = kZombieLayer;
    go->transform().setPosition(o.at);
    go->transform().setEulerAngles({0, o.yaw, 0});
    auto* agent = go->AddComponent<NavMeshAgent>();
    agent->speed = 2;
    // The agent must not cross links by itself: the zombie's own off-mesh behaviour moves it over
    // and decides when it is released.
    agent->autoTraverseOffMeshLink = false;
    agent->radius = 0.3f;
    auto* anim = go->AddComponent<Animator>();
    anim->runtimeAnimatorController = Controller();
    go->AddComponent<AudioSource>()->playOnAwake = false;
    go->AddComponent<Rigidbody>()->isKinematic = true;
    auto* cap = go->AddComponent<CapsuleCollider>();
    cap->height = 1.8f;
    cap->radius = 0.3f;
    cap->center = {0, 0.9f, 0};
    // The offsets add up to heights of 1, 1.3 and 1.75. The hips get no parent body and so no
    // joint, which makes three bodies but two joints.
    if (o.bones) {
      // Hips (on the root) with a spine and a head above it, each a body with a joint to its parent.
      GameObject* hips = bone(go->transform(), "mixamorig:Hips", {0, 1, 0}, nullptr);
      GameObject* spine = bone(hips->transform(), "mixamorig:Spine", {0, 0.3f, 0}, hips->GetComponent<Rigidbody>());
      bone(spine->transform(), "mixamorig:Head", {0, 0.45f, 0}, spine->GetComponent<Rigidbody>());
    }
    auto* m = go->AddComponent<VorkaZombieStateManager>();
    m->sightBehaviour.Angle = 120;
    m->sightBehaviour.Range = 10;
    // The player is left on layer 0, and food has a layer of its own; a target on another layer is
    // not in this mask.
    m->sightBehaviour.targetMask = (1 << 0) | (1 << zombie::kFoodLayer);
    m->sightBehaviour.obstacleMask = 1 << kObstacleLayer;
    // Priorities by tag, the higher number winning: a zombie after the player (2) refuses an ally
    // (1) but turns to a boss (3).
    m->sightBehaviour.targetsToDetect = {{"Player", 2}, {"Food", 1}, {"Ally", 1}, {"Boss", 3}};
    m->attackBehaviour.Angle = 90;
    // Food is left out here, so it can be seen and chased but is no target for a blow.
    m->attackBehaviour.targetMask = 1 << 0;
    m->attackBehaviour.obstacleMask = 1 << kObstacleLayer;
    m->ZombieHealthStats._DeathType = o.death;
    m->ZombieHealthStats.lookAtCameraOnHit = false;
    return m;
  }
  // local is the offset from the parent, not a world position. Being static, it has no fixture to
  // ask and takes the current world instead. A null parentBody leaves the joint out.
  static GameObject* bone(Transform& parent, const std::string& name, Vector3 local, Rigidbody* parentBody) {
    GameObject* b = World::current().CreateGameObject(name, &parent);
    b->transform().setLocalPosition(local);
    auto* rb = b->AddComponent<Rigidbody>();
    rb->mass = 5;
    auto* box = b->AddComponent<BoxCollider>();
    box->size = {0.3f, 0.3f, 0.3f};
    if (parentBody) {
      auto* j = b->AddComponent<ConfigurableJoint>();
      j->connectedBody = parentBody;
    }
    return b;
  }
  void wake(VorkaZombieStateManager* m) { m->gameObject().SetActive(true); }

  // Frames until pred holds (true) or `seconds` pass (false).
  template <class P>
  bool until(P pred, double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (pred()) return true;
      tw.frames(1);
    }
    return pred();
  }
  // Takes the whole buffer, whether or not the text is found. Lines that do not match are lost, so
  // a second call cannot find a message from the same stretch of time. The text must match in
  // full.
  bool logged(const std::string& text) {
    for (const LogLine& l : Debug::TakeBuffered())
      if (l.text == text) return true;
    return false;
  }

  lstest::TestWorld tw;
  GameObject* playerBody = nullptr;
  int kills = 0;
  int indicators = 0;
};

}  // namespace zombie_test
