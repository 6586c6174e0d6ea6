/*
 * Builds a complete armed player in code, so weapon tests can run without loading a scene. A test
 * constructs Rig, calls build(), adds guns and fists, then calls start(), which activates the
 * player and lets the first weapon come up. After that it drives input through scripted buttons
 * and simulated time, and reads results from the Gun handles, the labels, the HUD spy and the
 * target dummies. Preferences, scripted input, the game mode and the collision matrix are shared
 * beyond one rig, so the constructor resets them.
 */
#pragma once
// A player weapon rig built in code for the weapon tests: a carrier on a "Player" object, a camera
// with the ray fire, grenade and melee hands, firearms in chosen slots and the fists in slot 8, plus
// a HUD stand-in that records the calls the weapons make into it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/applicationcontroller.h"
#include "engine/anim/animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "level/ingameproperties.h"
#include "packages/grenadethrower.h"
#include "packages/hitbox.h"
#include "packages/meleehand.h"
#include "packages/raycastfire.h"
#include "player/combatprops.h"
#include "player/punchhit.h"
#include "player/weaponcontroller.h"
#include "player/weaponselector.h"
#include "tests/support/test_world.h"

namespace wtest {

using engine::GameObject;
using engine::Vector3;

// Records the HUD calls by name and holds the HUD fields the weapons read and write.
class HudSpy : public InGameProperties {
 public:
  bool isbodyShot = true;
  bool isReloadTime = false;
  std::vector<engine::Ref<engine::GameObject>> autoShootOn, autoShootOff;
  // Counts calls by method name. Reading a name that was not called through operator[] gives 0, so
  // tests can compare counts without checking for the key first.
  std::map<std::string, int> calls;
  // Besides counting, the two reload calls drive isReloadTime, so code that reads the flag sees a
  // reload in progress between them.
  void ReloadStart() { ++calls["ReloadStart"]; isReloadTime = true; }
  void ReloadEnd() { ++calls["ReloadEnd"]; isReloadTime = false; }
  void CrossAimColor() { ++calls["CrossAimColor"]; }
  void CrossAssistColor() { ++calls["CrossAssistColor"]; }
  void CrosshairEnable() { ++calls["CrosshairEnable"]; }
  void CrosshairDisable() { ++calls["CrosshairDisable"]; }
  void HeadShotEvent() { ++calls["HeadShotEvent"]; }
  // Members are registered under string names, so a renamed or added member needs its string
  // updated here as well.
  static void Describe(engine::TypeInfo<HudSpy>& t) {
    t.inherit<engine::Behaviour>()
        .field("isbodyShot", &HudSpy::isbodyShot)
        .field("isReloadTime", &HudSpy::isReloadTime)
        .field("autoShootOn", &HudSpy::autoShootOn)
        .field("autoShootOff", &HudSpy::autoShootOff)
        .method("ReloadStart", &HudSpy::ReloadStart)
        .method("ReloadEnd", &HudSpy::ReloadEnd)
        .method("CrossAimColor", &HudSpy::CrossAimColor)
        .method("CrossAssistColor", &HudSpy::CrossAssistColor)
        .method("CrosshairEnable", &HudSpy::CrosshairEnable)
        .method("CrosshairDisable", &HudSpy::CrosshairDisable)
        .method("HeadShotEvent", &HudSpy::HeadShotEvent);
  }
};

inline engine::AnimationClip Clip(const std::string& name, float length) {
  engine::AnimationClip c;
  c.name = name;
  c.length = length;
  return c;
}

// Builds the prefab in memory; the ref is only a label, for example "asset:test/Shell.json" for
// "Shell". The name overwrites any "name" already in data, and must be written before data is
// moved away.
inline std::shared_ptr<engine::Prefab> PrefabOf(const std::string& name, engine::json data) {
  auto p = std::make_shared<engine::Prefab>();
  p->ref = "asset:test/" + name + ".json";
  data["name"] = name;
  p->data = std::move(data);
  return p;
}

// A firearm's tuning with short clips so tests run in few frames.
inline std::shared_ptr<Weapons> TestWeapon(int magazine = 20, int reserve = 200) {
  // The magazine starts full, since currentammo and clipSize get the same value: 20 loaded and 200
  // in reserve by default. Tests that wait for an action should allow for the clip lengths set
  // below, such as 1 s for a reload at normal speed.
  auto w = std::make_shared<Weapons>();
  w->WeaponName = "Test Gun";
  w->currentammo = magazine;
  w->clipSize = magazine;
  w->ammo = reserve;
  w->normalposition = Vector3(0.2f, -0.2f, 0.4f);
  w->aimposition = Vector3(0, -0.1f, 0.3f);
  w->retractPos = Vector3(0.2f, -0.6f, 0.2f);
  w->speed = 2;
  w->fireAnim = {Clip("fireA", 0.2f), Clip("fireB", 0.2f)};
  w->reloadAnim = Clip("reload", 1.0f);
  w->readyAnim = Clip("ready", 0.3f);
  w->hideAnim = Clip("hide", 0.1f);
  w->fireAnimSpeed = 1;
  w->fireSound = engine::AudioClip::Get("synth:shot");
  w->emptySound = engine::AudioClip::Get("synth:empty_click");
  w->readySound = engine::AudioClip::Get("synth:click");
  w->reloadSound = engine::AudioClip::Get("synth:reload");
  w->shell = PrefabOf("Shell", {{"layer", 2},
                                {"components",
                                 {{{"type", "Rigidbody"}, {"fields", {{"mass", 1}}}},
                                  {{"type", "BoxCollider"}, {"fields", {{"size", {0.02, 0.02, 0.05}}}}},
                                  {{"type", "waitAndDestroy"}, {"fields", {{"waitTime", 2}}}}}}});
  return w;
}

// Handles to the parts of one gun, so tests need not search the scene. The world owns the objects
// and the pointers do not keep them alive; index 0 or 1 picks the same barrel in each array.
struct Gun {
  GameObject* go = nullptr;
  WeaponController* controller = nullptr;
  std::shared_ptr<Weapons> w;
  engine::AudioSource* my = nullptr;
  engine::AudioSource* fire[2] = {nullptr, nullptr};
  GameObject* muzzle[2] = {nullptr, nullptr};
  GameObject* shellPos[2] = {nullptr, nullptr};
};

class Rig {
 public:
  // Declared first, so it is built before the other members and destroyed after them; the Ref
  // members below go away while the world still exists.
  lstest::TestWorld tw;
  GameObject* player = nullptr;
  GameObject* camera = nullptr;
  weaponselector* carrier = nullptr;
  raycastfire* rf = nullptr;
  GameObject* grenadeHand = nullptr;
  GrenadeThrower* thrower = nullptr;
  GameObject* meleeHand = nullptr;
  PunchHit* fists = nullptr;
  HudSpy* hud = nullptr;
  std::map<int, Gun> guns;
  std::vector<engine::Ref<engine::Text>> ammoLabels, sizeLabels;
  engine::Ref<engine::Text> grenadeLabel;

  Rig() {
    // Clears saved values before any component is created, so nothing left by an earlier test is
    // read during Awake.
    engine::PlayerPrefs::DeleteAll();
    engine::TouchInput::service()->ClearScripted();
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Physics::ResetCollisionMatrix();
    hud = tw->CreateGameObject("HUD")->AddComponent<HudSpy>();
  }
  // The mode is static, so a test that changes it must not pass the change on to the next one.
  ~Rig() { ApplicationController::modeTypes = GameTypes::Campaign; }

  // With a null parent the object is a root, and its local position is then its world position.
  GameObject* make(const std::string& name, GameObject* parent, Vector3 local = Vector3(0)) {
    GameObject* g = tw->CreateGameObject(name, parent ? &parent->transform() : nullptr);
    g->transform().setLocalPosition(local);
    return g;
  }

  // The player object is built inactive and switched on by start(), so every Awake sees its fields.
  void build() {
    player = make("Player", nullptr, Vector3(0, 0, 0));
    player->tag = "Player";
    player->SetActive(false);
    camera = make("Camera", player, Vector3(0, 1.6f, 0));
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>();
    GameObject* firer = make("RayFirer", camera);
    rf = firer->AddComponent<raycastfire>();
    rf->impactPlain = PrefabOf("ImpactPlain", engine::json::object());

    grenadeHand = make("GrenadeHand", camera, Vector3(0.3f, -0.2f, 0.5f));
    auto* ga = grenadeHand->AddComponent<engine::Animation>();
    ga->clips = {Clip("throwAnim", 0.5f)};
    ga->clip = "throwAnim";
    ga->playAutomatically = false;
    thrower = grenadeHand->AddComponent<GrenadeThrower>();
    thrower->grenade = PrefabOf("Grenade", {{"components",
                                             {{{"type", "Rigidbody"}},
                                              {{"type", "SphereCollider"}, {"fields", {{"radius", 0.05}}}},
                                              {{"type", "Grenade"}, {"fields", {{"fuseTime", 3}}}}}}});
    // Switched off on its own account, so it stays off when start() activates the player; the same
    // holds for the melee hand.
    grenadeHand->SetActive(false);

    meleeHand = make("MeleeHand", camera, Vector3(0.3f, -0.2f, 0.5f));
    auto* ma = meleeHand->AddComponent<engine::Animation>();
    ma->clips = {Clip("strike", 0.5f)};
    ma->clip = "strike";
    ma->playAutomatically = false;
    meleeHand->AddComponent<MeleeHand>()->rayfirer = rf;
    meleeHand->SetActive(false);

    carrier = player->AddComponent<weaponselector>();
    for (int k = 0; k < 2; ++k) {
      // The labels are roots, outside the inactive player, so they are active before start().
      ammoLabels.push_back(make("Ammo" + std::to_string(k), nullptr)->AddComponent<engine::Text>());
      sizeLabels.push_back(make("Size" + std::to_string(k), nullptr)->AddComponent<engine::Text>());
    }
    grenadeLabel = make("Grenades", nullptr)->AddComponent<engine::Text>();
    carrier->Ammo = ammoLabels;
    carrier->TotalAmmo = sizeLabels;
    carrier->grenadetext = grenadeLabel;
    // Slots run from 0 to 8. Slots that are not filled keep a null weapon and a magazine size of
    // 0.
    carrier->Weapons.resize(9);
    carrier->weaponsMagSize.assign(9, 0);
  }

  // Needs build() first and a slot from 0 to 8, which is not checked. The default weapon is made
  // anew for each call, but passing one pointer to two guns makes them share their ammo. The
  // returned reference stays valid when guns are added to other slots, because map entries do not
  // move.
  Gun& addGun(int slot, std::shared_ptr<Weapons> w = TestWeapon()) {
    Gun g;
    g.w = w;
    g.go = make("Gun" + std::to_string(slot), camera, w->normalposition);
    g.go->AddComponent<engine::Animation>()->playAutomatically = false;
    g.my = g.go->AddComponent<engine::AudioSource>();
    g.my->playOnAwake = false;
    WeaponController* c = g.go->AddComponent<WeaponController>();
    c->weapon = w;
    c->myAudioSource = g.my;
    for (int i = 0; i < 2; ++i) {
      // Barrel 0 lies to the right and barrel 1 to the left: muzzles at x 0.1 and -0.1, shell
      // ports at four times that, 0.4 and -0.4. The controller's lists are filled in the same
      // pass, so one index means one barrel in all of them.
      float side = i == 0 ? 0.1f : -0.1f;
      GameObject* src = make("Fire" + std::to_string(i), g.go);
      g.fire[i] = src->AddComponent<engine::AudioSource>();
      g.fire[i]->playOnAwake = false;
      g.muzzle[i] = make("Muzzle" + std::to_string(i), g.go, Vector3(side, 0, 0.5f));
      g.muzzle[i]->SetActive(false);
      GameObject* smoke = make("Smoke" + std::to_string(i), g.go, Vector3(side, 0, 0.5f));
      smoke->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
      g.shellPos[i] = make("ShellPos" + std::to_string(i), g.go, Vector3(side * 4, 0.05f, 0.1f));
      c->fireAudioSource.push_back(g.fire[i]);
      c->muzzle.push_back(&g.muzzle[i]->transform());
      c->muzzlesmoke.push_back(&smoke->transform());
      c->shellPos.push_back(&g.shellPos[i]->transform());
    }
    g.controller = c;
    carrier->Weapons[size_t(slot)] = &g.go->transform();
    carrier->weaponsMagSize[size_t(slot)] = w->clipSize;
    return guns[slot] = g;
  }

  // Call after build(), which creates the camera and sizes the slots. The fists get no entry in
  // guns; tests reach them through the fists pointer.
  void addFists() {
    GameObject* go = make("Fists", camera);
    auto* anim = go->AddComponent<engine::Animation>();
    anim->playAutomatically = false;
    fists = go->AddComponent<PunchHit>();
    fists->fireAnimsA = Clip("punch", 0.5f);
    fists->hideA = Clip("hideFists", 0.1f);
    carrier->Weapons[weaponselector::kNoWeaponSlot] = &go->transform();
  }

  // Switches the player on and runs until the start slot is drawn (selectWeapon waits 0.1 s).
  void start() {
    player->SetActive(true);
    // Half a second covers the 0.1 s wait plus the 0.3 s ready clip of TestWeapon, 0.4 s in all; a
    // weapon with a longer ready clip may need more time.
    tw.advance(0.5);
  }

  void button(const std::string& name, bool down) { engine::TouchInput::SetScriptedButton(name, down); }
  void frames(int n) { tw.frames(n); }
  void advance(double s) { tw.advance(s); }

  // A target with one hit box of the given name, `distance` metres ahead of the camera.
  TargetDummy* target(float distance, const std::string& boxName = "Spine", bool head = false, float multiplier = 1) {
    // Height 1.6 matches the camera, so the box is centred on the view line while the player
    // stands at the origin facing +Z. The box is 0.2 deep, so for a distance of 10 its front face
    // is at 9.9. The dummy sits on the root and the HitBox on the child, so hits on the box are
    // read from the returned dummy.
    GameObject* root = make("Dummy", nullptr, Vector3(0, 1.6f, distance));
    auto* dummy = root->AddComponent<TargetDummy>();
    GameObject* box = make(boxName, root);
    box->AddComponent<engine::BoxCollider>()->size = Vector3(1, 1, 0.2f);
    auto* hb = box->AddComponent<HitBox>();
    hb->isHead = head;
    hb->damageMultiplier = multiplier;
    return dummy;
  }
};

}  // namespace wtest
