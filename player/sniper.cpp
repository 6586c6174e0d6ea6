/*
 * Drives one rifle frame by frame: Update turns input and the player's state into pose, zoom and
 * spread, then decides whether the trigger may fire. Awake resolves the links, Start fixes the
 * magazine size, and Onstart, which DoNormal also runs, puts the rifle into its ready state.
 * Shots, reloads and the grenade and melee hand-offs are coroutines that talk to Update through
 * canaim, canfire, retract and isreloading. A playing clip on myanimation is the common lock:
 * firing, reloading and both hand-offs refuse to start while animating() is true.
 */
#include "player/sniper.h"

#include <algorithm>

#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/particles.h"
#include "engine/util/debug.h"
#include "engine/util/mathf.h"
#include "engine/util/random.h"
#include "packages/grenadethrower.h"
#include "packages/meleehand.h"
#include "packages/sniper/sniperrig.h"
#include "player/camerarotate.h"
#include "player/hudlinks.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"
#include "player/weaponcontroller.h"
#include "player/weaponclips.h"
#include "player/weaponselector.h"

using engine::TouchInput;
using engine::Vector3;

namespace {

using weaponclips::ClipLength;
using weaponclips::PlayClip;

// Read afresh at each call, so zoom and slider handling follow the current mode rather than one
// remembered at Start.
bool SniperMission() { return ApplicationController::modeTypes == GameTypes::Sniper; }

}  // namespace

// True for whichever clip is playing, so the ready, fire, bolt, reload and hide clips block alike.
// A missing Animation counts as not playing.
bool sniper::animating() const { return myanimation && myanimation->isPlaying(); }

// Asked before each sound, so a changed preference applies from the next one. Callers mute the
// source with the result instead of skipping the play call.
bool sniper::sfxOn() const { return engine::PlayerPrefs::GetInt("sfxvolume") != 0; }

playerrotate* sniper::bodyLook() const {
  return player ? player->gameObject().GetComponent<playerrotate>() : nullptr;
}

void sniper::Awake() {
  // A link that is already set is kept; the searches fill in the empty ones. The player comes
  // first because the other searches start from it.
  if (!player)
    if (auto* carrier = GetComponentInParent<weaponselector>()) player = &carrier->transform();
  if (player) {
    engine::GameObject& p = player->gameObject();
    if (!rayfirer)
      if (auto* rf = p.GetComponentInChildren<raycastfire>(true)) rayfirer = &rf->transform();
    if (!grenadethrower)
      if (auto* g = p.GetComponentInChildren<GrenadeThrower>(true)) grenadethrower = &g->transform();
    if (!meleeweapon)
      if (auto* m = p.GetComponentInChildren<MeleeHand>(true)) meleeweapon = &m->transform();
    if (!recoilCamera)
      if (auto* c = p.GetComponentInChildren<camerarotate>(true)) recoilCamera = &c->transform();
  }
  // These component pointers are derived from the transforms above and so must follow the
  // searches. A missing transform leaves a null, which the later code tests for.
  weaponfirer = rayfirer ? rayfirer->gameObject().GetComponent<raycastfire>() : nullptr;
  playercontrol = player ? player->gameObject().GetComponent<playercontroller>() : nullptr;
  myanimation = GetComponent<engine::Animation>();
  cameracontroller = recoilCamera ? recoilCamera->gameObject().GetComponent<camerarotate>() : nullptr;
  // Must be saved before Update runs, because scoping sets recoil to 0 and unscoping restores it
  // from here.
  maxrecoil = recoil;
}

void sniper::Start() {
  // The rounds loaded at the start define the magazine size and replace the clipSize field: with
  // currentammo 5 and clipSize 20, a reload gives at most 5.
  clipSize = currentammo;
  if (weaponselector* carrier = weaponselector::Instance()) carrier->CurrentClipSize(clipSize);
  normalFields();
  if (myanimation) myanimation->Stop();
  Onstart();
  if (SniperMission()) {
    if (aimSlider) {
      // Scoping needs a value below kUnscoped, so starting exactly on it leaves the rifle
      // unscoped.
      aimSlider->setValue(kUnscoped);
      aimSlider->gameObject().SetActive(true);
    }
    if (normelSlider) normelSlider->gameObject().SetActive(false);
  } else {
    if (normelSlider) {
      normelSlider->setValue(45);
      normelSlider->gameObject().SetActive(false);
    }
    if (aimSlider) aimSlider->gameObject().SetActive(false);
  }
}

// Sets the zoom targets and leaves the cameras alone; Update eases both toward them over the
// following frames.
void sniper::normalFields() {
  nextField = normalFOV;
  weaponnextfield = weaponnormalFOV;
}

// Stops sounds and clips before anything else, so that animating() does not make the Reload below
// refuse.
void sniper::Onstart() {
  if (myAudioSource) myAudioSource->Stop();
  if (fireAudioSource) fireAudioSource->Stop();
  // Hands this rifle's figures to the raycastfire. WeaponController::onstart writes the same
  // fields for its weapon, so they have to be set again here, and explosion is cleared in case it
  // was left set.
  if (weaponfirer) {
    weaponfirer->range = range;
    weaponfirer->force = force;
    weaponfirer->damage = damage;
    weaponfirer->projectilecount = projectilecount;
    weaponfirer->inaccuracy = inaccuracy;
    weaponfirer->explosion = nullptr;
  }
  if (!inventory && player) inventory = player->gameObject().GetComponent<weaponselector>();
  if (!inventory) inventory = weaponselector::Instance();
  if (inventory) inventory->ShowAim(true);
  if (myanimation) myanimation->Stop();
  if (retract) {
    // A grenade or melee hand-off cut short by a switch: the hands go away with it.
    retract = false;
    if (grenadethrower) grenadethrower->gameObject().SetActive(false);
    if (meleeweapon) meleeweapon->gameObject().SetActive(false);
  }
  // An interrupted reload starts over from its beginning. The flag has to be cleared first, since
  // Reload returns at once while isreloading is set. The ready sound and clip are skipped in this
  // case.
  if (isreloading) {
    isreloading = false;
    Reload();
    return;
  }
  // DeactivateShell hides this model for half a reload; showing it here covers the case where its
  // second half did not run.
  if (clipShell) clipShell->gameObject().SetActive(true);
  if (myAudioSource && readySound) {
    myAudioSource->mute = !sfxOn();
    myAudioSource->PlayOneShot(readySound);
  }
  PlayClip(myanimation.get(), readyAnim);
  canaim = true;
  canfire = true;
}

// Plays the clip and nothing more. The retract flag belongs to the grenade and melee hand-offs and
// stays as it is.
void sniper::DoRetract() { PlayClip(myanimation.get(), hideAnim); }

// Update uses aimFOV for the main camera just outside the missions and without a normelSlider;
// otherwise it reads the slider directly.
void sniper::SetAimFov() {
  if (aimSlider) aimFOV = aimSlider->value();
}

void sniper::SetAimFovNormel() {
  if (normelSlider) aimFOV = normelSlider->value();
}

// Moves at most s per call and lands exactly on the target once it is within reach: from 0.5 away
// with s 0.02 it covers 0.02, from 0.01 away it arrives. The zero-length test keeps the division
// from dividing by 0.
void sniper::moveTowards(const Vector3& target, float s) {
  const Vector3 p = transform().localPosition();
  Vector3 d = target - p;
  float len = glm::length(d);
  transform().setLocalPosition(len <= s || len == 0 ? target : p + d / len * s);
}

// Serves both directions: Update passes kScopedSensitivity while scoped and the stored preference
// when unscoped.
void sniper::scopedSensitivity(float s) {
  if (playerrotate* pr = bodyLook()) pr->normalSens = s;
  if (cameracontroller) cameracontroller->normalSens = s;
  // The missions' own look rig takes the same setting.
  if (SniperMouseLook* look = SniperMouseLook::Instance()) look->sensitivity = s;
}

// The order of the steps matters. The pose step turns canfire on again whenever the rifle is
// neither retracted nor carried at a run, so the empty-magazine step must come after it to turn it
// off, and the trigger is read last.
void sniper::Update() {
  float dt = engine::Time::deltaTime;
  bool fireHeld = WeaponFireHeld();

  // 1. reload on request
  if (TouchInput::GetButton("Reload") && currentammo != clipSize && ammo > 0) Reload();

  // 2. zoom
  step = speed * dt;
  // Covers a fraction of the remaining distance per frame: with dt 0.02, k is 0.04, so a view of
  // 65 heading for 45 drops by 0.8. The clamp stops a frame longer than half a second from
  // overshooting.
  float k = engine::Mathf::Clamp01(2 * dt);
  if (engine::Camera* main = engine::Camera::main()) main->fieldOfView += (nextField - main->fieldOfView) * k;
  if (weaponcamera) weaponcamera->fieldOfView += (weaponnextfield - weaponcamera->fieldOfView) * k;

  // 3. HUD count, grenade and melee hand-offs
  if (inventory) inventory->currentammo = currentammo;
  double now = engine::Time::timeSinceLevelLoad;
  // Throws must be more than one second apart: after one at 12.0 the next needs a time past 13.0.
  // The time is stamped before the coroutine starts, so a held button does not start a second
  // throw in the next frame.
  if (TouchInput::GetButton("ThrowGrenade") && !animating() && inventory && inventory->grenade > 0 && canfire &&
      now > double(inventory->lastGrenade) + 1.0) {
    inventory->lastGrenade = float(now);
    StartCoroutine(SetThrowGrenade());
  }
  if (TouchInput::GetButton("Melee") && !animating() && canfire) StartCoroutine(SetMelee());

  // 4. pose
  bool running = playercontrol && playercontrol->running;
  // Lasts until the hand-off coroutine clears retract. Both flags are forced down in each of these
  // frames, and the rifle moves at twice the usual step.
  if (retract) {
    canaim = canfire = false;
    moveTowards(retractPos, 2 * step);
    normalFields();
  } else if (running) {
    // Blocks the trigger while running; canaim is left as it was, since a reload may be holding it
    // down.
    canfire = false;
    moveTowards(runposition, step);
    wantedrotation = Vector3(runXrotation, runYrotation, 0);
    normalFields();
  } else {
    canfire = true;
    wantedrotation = Vector3(0, 0, 0);
    bool scoped;
    if (SniperMission()) {
      // In the missions the slider alone decides: 64 scopes the rifle and becomes the camera's
      // field of view, 65 leaves it unscoped. Without a slider the rifle stays unscoped.
      scoped = aimSlider && aimSlider->value() < kUnscoped;
    } else {
      // Setreload holds canaim down, so outside the missions the scope drops for the whole reload.
      scoped = (TouchInput::GetButton("Fire2") || TouchInput::GetAxis("Aim") > 0.1f) && canaim && !running;
    }
    if (scoped) {
      inaccuracy = spreadAim;
      moveTowards(aimposition, step);
      if (zoomImage) zoomImage->SetActive(true);
      if (scopeOriginal) scopeOriginal->SetActive(false);
      weaponnextfield = weaponaimFOV;
      // shoot() passes this value to dorecoil, so a scoped shot asks for a kick of 0. The unscoped
      // branch brings back maxrecoil.
      recoil = 0;
      isZoom = true;
      if (SniperMission()) {
        scopedSensitivity(kScopedSensitivity);
        if (aimSlider) nextField = aimSlider->value();
      } else {
        // The slider takes precedence over aimFOV and is read in each scoped frame, so dragging it
        // changes the zoom at once.
        if (normelSlider) {
          normelSlider->gameObject().SetActive(true);
          nextField = normelSlider->value();
        } else {
          nextField = aimFOV;
        }
      }
    } else {
      inaccuracy = spreadNormal;
      moveTowards(normalposition, step);
      normalFields();
      if (scopeQuad) scopeQuad->SetActive(false);
      if (zoomImage) zoomImage->SetActive(false);
      if (scopeOriginal) scopeOriginal->SetActive(true);
      isZoom = false;
      recoil = maxrecoil;
      // Puts the player's own look setting back, with 2 as the default.
      if (SniperMission()) scopedSensitivity(engine::PlayerPrefs::GetFloat("TouchSens", 2));
      else if (normelSlider) normelSlider->gameObject().SetActive(false);
    }
  }
  // Comes after the pose step, so a shot later in this same Update uses the spread just chosen.
  if (weaponfirer) weaponfirer->inaccuracy = inaccuracy;

  // 5. tilt
  transform().setLocalRotation(glm::slerp(transform().localRotation(), engine::EulerToQuat(wantedrotation), engine::Mathf::Clamp01(step * 3)));

  // 6. empty magazine
  if (currentammo <= 0) {
    // Reserve and magazine are both empty. A held trigger plays the empty sound when the source is
    // idle; while the source is still playing, the first branch is taken and the sound is not
    // stacked.
    if (ammo <= 0) {
      canfire = canreload = false;
      if (!fireHeld || (myAudioSource && myAudioSource->isPlaying())) {
        canreload = true;
      } else if (myAudioSource && emptySound) {
        myAudioSource->mute = !sfxOn();
        myAudioSource->PlayOneShot(emptySound);
      }
    } else {
      // Asked again in each frame until Reload accepts. After the last round the fire clip makes
      // it refuse, so the reload begins once that clip has ended.
      Reload();
    }
  }

  // 7. crosshair and trigger
  if (isreloading || !canfire) {
    if (inventory) inventory->ShowAim(true);
    return;
  }
  // The zoom target stands in for a scoped flag: with the defaults, 32 against 20 passes true and
  // 20 against 20 passes false. Giving both fields the same value would pass false when unscoped
  // too.
  if (inventory) inventory->ShowAim(weaponnextfield != weaponaimFOV);
  if (fireHeld) Fire();
}

void sniper::Fire() {
  if (!animating()) StartCoroutine(Setfire());
  if (currentammo <= 0) Reload();
}

// The visible and physical part of one shot. Ammunition is counted in Setfire, so projectilecount
// bullets still cost one round.
void sniper::shoot() {
  StartCoroutine(Flashthemuzzle());
  if (weaponfirer) {
    weaponfirer->currentMuzzle = muzzle;
    weaponfirer->bulletSpawnPoint = bulletTranform;
    for (int i = 0; i < projectilecount; ++i) weaponfirer->FireOneShot();
  }
  // Pushes the rifle back by 0.01 to 0.05 along z; moveTowards in the next frames returns it to
  // its pose.
  transform().setLocalPosition(transform().localPosition() + (Vector3(0, 0, engine::Random::Range(-0.05f, -0.01f))));
  if (cameracontroller) cameracontroller->dorecoil(recoil);
  else if (SniperMouseLook* look = SniperMouseLook::Instance()) look->dorecoil(recoil);
  if (fireAudioSource && fireSound) {
    fireAudioSource->clip = fireSound;
    // Varies the pitch from shot to shot; a random value of 0.5 gives 0.95.
    fireAudioSource->pitch = 0.9f + 0.1f * engine::Random::value();
    fireAudioSource->mute = !sfxOn();
    fireAudioSource->Play();
  }
}

engine::Routine sniper::Setfire() {
  if (currentammo <= 0) {
    // Nothing in the magazine: the reload comes instead of a shot.
    Reload();
    co_return;
  }
  // Decided before the round is taken off. With 2 rounds the shot leaves 1 and the bolt is worked;
  // with 1 it leaves 0, and the bolt clip is left to the reload.
  bool bolt = currentammo >= 2;
  shoot();
  if (!bolt) engine::Debug::Log("Fire3");
  PlayClip(myanimation.get(), fireAnim);
  currentammo -= 1;
  co_await engine::WaitForSeconds{fireAnim.Length()};
  if (!bolt) co_return;
  if (myAudioSource && readySound) {
    myAudioSource->mute = !sfxOn();
    myAudioSource->PlayOneShot(readySound);
  }
  // The bolt clip keeps animating() true, which holds back the next shot until it is over.
  PlayClip(myanimation.get(), ejectshellAnim);
  StartCoroutine(Ejectshell(shellejectdelay));
  co_await engine::WaitForSeconds{ejectshellAnim.Length()};
}

// Refuses while a clip plays, while canreload is down or while a reload is running. The last test
// matters because a second Setreload would take rounds from the reserve twice.
void sniper::Reload() {
  if (animating() || !canreload || isreloading) return;
  StartCoroutine(Setreload());
  StartCoroutine(DeactivateShell(reloadAnim.Length() * 0.5f));
  if (myAudioSource && reloadSound) {
    myAudioSource->mute = !sfxOn();
    myAudioSource->volume = 1;
    myAudioSource->PlayOneShot(reloadSound);
  }
  PlayClip(myanimation.get(), reloadAnim);
  hudlinks::Call("ReloadStart");
}

// With a 3 second reload clip and a 1 second bolt clip, the rounds arrive at 1.5, the bolt starts
// at 3, and firing and climbing are free again at 4.
engine::Routine sniper::Setreload() {
  isreloading = true;
  if (playercontrol) playercontrol->canclimb = false;
  canaim = false;
  co_await engine::WaitForSeconds{reloadAnim.Length() * 0.5f};
  // What is left in the magazine is dropped, not returned to the reserve.
  int r = std::min(ammo, clipSize);
  // With 50 in reserve, a magazine of 20 and 7 left in it, this gives 20 and leaves 30. With 12 in
  // reserve it gives 12 and leaves 0.
  currentammo = r;
  ammo -= r;
  co_await engine::WaitForSeconds{reloadAnim.Length() * 0.5f};
  if (myAudioSource && readySound) {
    myAudioSource->mute = !sfxOn();
    myAudioSource->volume = 1;
    myAudioSource->PlayOneShot(readySound);
  }
  PlayClip(myanimation.get(), ejectshellAnim);
  co_await engine::WaitForSeconds{ejectshellAnim.Length()};
  if (playercontrol) playercontrol->canclimb = true;
  isreloading = false;
  canaim = true;
  hudlinks::Call("ReloadEnd");
}

engine::Routine sniper::DeactivateShell(float waitTime) {
  // Keeps its own reference across the wait and tests it again afterwards, as the model may be
  // gone by then.
  engine::Ref<engine::Transform> c = clipShell;
  if (c) c->gameObject().SetActive(false);
  co_await engine::WaitForSeconds{waitTime};
  if (c) c->gameObject().SetActive(true);
}

engine::Routine sniper::Flashthemuzzle() {
  if (muzzlesmoke)
    if (auto* ps = muzzlesmoke->gameObject().GetComponent<engine::ParticleSystem>()) ps->Emit(1);
  engine::Ref<engine::Transform> m = muzzle;
  if (!m) co_return;
  Vector3 e = m->localEulerAngles();
  e.z = engine::Random::Range(0.f, 360.f);
  // Keeps the roll below a full turn, should the random range return its upper end.
  if (e.z >= 360.f) e.z = 0;
  m->setLocalEulerAngles(e);
  m->gameObject().SetActive(true);
  // Real time, so the flash also ends during bullet time.
  co_await engine::WaitForSecondsRealtime{0.05f};
  if (m) m->gameObject().SetActive(false);
}

// The case appears after the delay and is pushed one frame later, so it is tested again in case it
// was destroyed in between.
engine::Routine sniper::Ejectshell(float waitTime) {
  co_await engine::WaitForSeconds{waitTime};
  if (!shell || !shellPos) co_return;
  engine::Ref<engine::GameObject> s = engine::Instantiate(shell, shellPos->position(), shellPos->rotation());
  co_await engine::NextFrame{};
  if (!s) co_return;
  if (auto* rb = s->GetComponent<engine::Rigidbody>()) {
    rb->AddRelativeForce(Vector3(60, 70, 0));
    rb->AddRelativeTorque(Vector3(500, 20, 800));
  }
  s->transform().setLocalRotation(transform().localRotation() * engine::AngleAxis(engine::Random::Range(-90.f, 90.f), engine::vec3::up));
}

// Raises retract for as long as the throw clip lasts, which makes Update lower the rifle and keep
// canaim and canfire down. A missing hand gives a length of 0, so the rifle comes back almost at
// once.
engine::Routine sniper::SetThrowGrenade() {
  canfire = false;
  retract = true;
  engine::Ref<engine::Transform> hand = grenadethrower;
  if (hand) {
    hand->gameObject().SetActive(true);
    hand->gameObject().SendMessage("throwstuff");
  }
  co_await engine::WaitForSeconds{ClipLength(hand.get(), "throwAnim")};
  retract = false;
  canaim = canfire = true;
  if (hand) hand->gameObject().SetActive(false);
}

engine::Routine sniper::SetMelee() {
  engine::Ref<engine::Transform> hand = meleeweapon;
  // An active hand means a melee is already under way; a second one would switch it off too early.
  if (hand && hand->gameObject().activeSelf()) co_return;
  retract = true;
  canfire = false;
  if (hand) {
    hand->gameObject().SetActive(true);
    hand->gameObject().SendMessage("melee");
  }
  co_await engine::WaitForSeconds{ClipLength(hand.get(), nullptr)};
  retract = false;
  canaim = canfire = true;
  if (hand) hand->gameObject().SetActive(false);
}

// Publishes fields and methods by name. DoNormal, DoRetract and PickAmmo are also listed in the
// lower-case spelling that WeaponController registers, so the same name reaches either weapon.
// Renaming an entry breaks whatever refers to it by its string.
void sniper::Describe(engine::TypeInfo<sniper>& t) {
  t.inherit<engine::Behaviour>()
      .field("normalposition", &sniper::normalposition)
      .field("aimposition", &sniper::aimposition)
      .field("retractPos", &sniper::retractPos)
      .field("aimFOV", &sniper::aimFOV).range(1, 179)
      .field("normalFOV", &sniper::normalFOV).range(1, 179)
      .field("weaponnormalFOV", &sniper::weaponnormalFOV).range(1, 179)
      .field("weaponaimFOV", &sniper::weaponaimFOV).range(1, 179)
      .field("speed", &sniper::speed).above(0, 100)
      .field("myAudioSource", &sniper::myAudioSource)
      .field("fireAudioSource", &sniper::fireAudioSource)
      .field("emptySound", &sniper::emptySound)
      .field("fireSound", &sniper::fireSound)
      .field("readySound", &sniper::readySound)
      .field("reloadSound", &sniper::reloadSound)
      .field("projectilecount", &sniper::projectilecount).range(1, 100)
      .field("inaccuracy", &sniper::inaccuracy).range(0, 10)
      .field("spreadNormal", &sniper::spreadNormal).range(0, 10)
      .field("spreadAim", &sniper::spreadAim).range(0, 10)
      .field("force", &sniper::force).range(0, 1e6)
      .field("damage", &sniper::damage).range(0, 1e6)
      .field("range", &sniper::range).above(0, 1e5)
      .field("recoil", &sniper::recoil).range(0, 1000)
      .field("maxrecoil", &sniper::maxrecoil).range(0, 1000)
      .field("fireAnim", &sniper::fireAnim)
      .field("reloadAnim", &sniper::reloadAnim)
      .field("readyAnim", &sniper::readyAnim)
      .field("ejectshellAnim", &sniper::ejectshellAnim)
      .field("hideAnim", &sniper::hideAnim)
      .field("shell", &sniper::shell)
      .field("shellPos", &sniper::shellPos)
      .field("shellejectdelay", &sniper::shellejectdelay).range(0, 60)
      .field("ammo", &sniper::ammo).range(0, 1e6)
      .field("currentammo", &sniper::currentammo).range(0, 1e6)
      .field("clipSize", &sniper::clipSize).range(1, 10000)
      .field("muzzle", &sniper::muzzle)
      .field("muzzlesmoke", &sniper::muzzlesmoke)
      .field("clipShell", &sniper::clipShell)
      .field("weaponcamera", &sniper::weaponcamera)
      .field("recoilCamera", &sniper::recoilCamera)
      .field("runXrotation", &sniper::runXrotation)
      .field("runYrotation", &sniper::runYrotation)
      .field("runposition", &sniper::runposition)
      .field("nextField", &sniper::nextField)
      .field("weaponnextfield", &sniper::weaponnextfield)
      .field("wantedrotation", &sniper::wantedrotation)
      .field("canaim", &sniper::canaim)
      .field("canfire", &sniper::canfire)
      .field("canreload", &sniper::canreload)
      .field("retract", &sniper::retract)
      .field("isreloading", &sniper::isreloading)
      .field("grenadethrower", &sniper::grenadethrower)
      .field("rayfirer", &sniper::rayfirer)
      .field("player", &sniper::player)
      .field("meleeweapon", &sniper::meleeweapon)
      .field("weaponfirer", &sniper::weaponfirer)
      .field("playercontrol", &sniper::playercontrol)
      .field("inventory", &sniper::inventory)
      .field("cameracontroller", &sniper::cameracontroller)
      .field("myanimation", &sniper::myanimation)
      .field("scopeOriginal", &sniper::scopeOriginal)
      .field("scopeQuad", &sniper::scopeQuad)
      .field("aimSlider", &sniper::aimSlider)
      .field("normelSlider", &sniper::normelSlider)
      .field("isZoom", &sniper::isZoom)
      .field("zoomImage", &sniper::zoomImage)
      .field("bulletTranform", &sniper::bulletTranform)
      .field("step", &sniper::step)
      .method("Onstart", &sniper::Onstart)
      .method("DoNormal", &sniper::DoNormal)
      .method("doNormal", &sniper::DoNormal)
      .method("DoRetract", &sniper::DoRetract)
      .method("doRetract", &sniper::DoRetract)
      .method("PickAmmo", &sniper::PickAmmo).range(0, 1e6)
      .method("pickAmmo", &sniper::PickAmmo).range(0, 1e6)
      .method("SetAimFov", &sniper::SetAimFov)
      .method("SetAimFovNormel", &sniper::SetAimFovNormel)
      .method("Fire", &sniper::Fire)
      .method("Reload", &sniper::Reload);
}

LS_COMPONENT(sniper);
