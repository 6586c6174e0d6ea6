/*
 * Runs the player's held flamethrower: it burns fuel from the tank (currentammo), refills it from
 * the reserve (ammo), and moves, tilts and zooms the weapon. Awake finds the linked objects and
 * onstart resets the flags. Update then goes through steps whose order matters: the probe sets
 * autoFire, the pose sets canfire, the empty-tank check may clear it, and the last step reads them
 * to choose fire() or idle(). Coroutines for refill, grenade and melee span several frames and
 * steer Update through isreloading, retract and canaim.
 */
#include "player/flamethrower.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/particles.h"
#include "engine/util/debug.h"
#include "engine/util/mathf.h"
#include "packages/grenadethrower.h"
#include "packages/hitbox.h"
#include "packages/meleehand.h"
#include "player/hudlinks.h"
#include "player/playercontroller.h"
#include "player/weaponcontroller.h"
#include "player/weaponclips.h"
#include "player/weaponselector.h"

using engine::TouchInput;
using engine::Vector3;

using weaponclips::ClipLength;
using weaponclips::ClipPlaying;
using weaponclips::PlayClip;

// 2.5 gives 2 and 3.5 gives 4. A reserve of 0.5 therefore counts as 0 for the Reload button,
// though an empty tank still draws it in by itself.
int flamethrower::RoundFuel(float fuel) {
  // Halves go to the even neighbour whatever the floating-point rounding mode is.
  double f = std::floor(double(fuel));
  double frac = double(fuel) - f;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  return int(f);
}

bool flamethrower::sfxOn() const { return engine::PlayerPrefs::GetInt("sfxvolume") != 0; }

// Serves as the test for whether the weapon is firing: fire() sets this speed and idle() puts it
// back to 0. Update allows a grenade or melee blow only at 0, which is also the answer without an
// animation or state.
float flamethrower::fireAnimPlaybackSpeed() const {
  if (!myanimation || fireAnim.name.empty()) return 0;
  const engine::AnimationState* s = myanimation->GetState(fireAnim.name);
  return s ? s->speed : 0.f;
}

void flamethrower::Awake() {
  // Links already set are kept and only empty ones are searched for. The player comes first, since
  // both hands are looked up below it.
  if (!player)
    if (auto* carrier = GetComponentInParent<weaponselector>()) player = &carrier->transform();
  if (player) {
    engine::GameObject& p = player->gameObject();
    if (!grenadethrower)
      if (auto* g = p.GetComponentInChildren<GrenadeThrower>(true)) grenadethrower = &g->transform();
    if (!meleeweapon)
      if (auto* m = p.GetComponentInChildren<MeleeHand>(true)) meleeweapon = &m->transform();
  }
  playercontrol = player ? player->gameObject().GetComponent<playercontroller>() : nullptr;
  myanimation = GetComponent<engine::Animation>();
}

void flamethrower::Start() {
  normalFields();
  if (myanimation) myanimation->Stop();
  if (weaponselector* carrier = weaponselector::Instance()) carrier->CurrentClipSize(clipSize);
  onstart();
  autoShootDistance = std::numeric_limits<float>::infinity();
}

void flamethrower::normalFields() {
  nextField = normalFOV;
  weaponnextfield = weaponnormalFOV;
}

void flamethrower::onstart() {
  if (myAudioSource) myAudioSource->Stop();
  if (fireAudioSource) fireAudioSource->Stop();
  if (!inventory && player) inventory = player->gameObject().GetComponent<weaponselector>();
  if (!inventory) inventory = weaponselector::Instance();
  if (myanimation) myanimation->Stop();
  if (retract) {
    // A grenade or melee hand-off cut short by a switch: the hands go away with it.
    retract = false;
    if (grenadethrower) grenadethrower->gameObject().SetActive(false);
    if (meleeweapon) meleeweapon->gameObject().SetActive(false);
  }
  if (isreloading) {
    // A refill cut short by a switch starts again.
    isreloading = false;
    // isreloading had to be cleared first, because reload() returns while it is set. The early
    // return skips the ready sound and clip, which would compete with the reload ones; setreload
    // gives canaim back at its end.
    reload();
    return;
  }
  if (myAudioSource && readySound) {
    myAudioSource->mute = !sfxOn();
    myAudioSource->PlayOneShot(readySound);
  }
  PlayClip(myanimation.get(), readyAnim);
  canaim = true;
  canfire = true;
}

// Only plays the clip and leaves the retract flag alone; the jet stays off meanwhile because
// Update's last step checks for hideAnim.
void flamethrower::doRetract() { PlayClip(myanimation.get(), hideAnim); }

void flamethrower::reload() {
  // Update calls this on each frame with an empty tank and some reserve; the isreloading check
  // keeps a second refill from starting over the first.
  if (!canreload || isreloading) return;
  StartCoroutine(setreload(reloadAnim.Length()));
  if (myAudioSource && reloadSound) {
    myAudioSource->mute = !sfxOn();
    myAudioSource->PlayOneShot(reloadSound);
  }
  PlayClip(myanimation.get(), reloadAnim);
}

// Fuel moves halfway through the wait. With clipSize 100, a reserve of 250 becomes 150 and the
// tank 100; a reserve of 30 becomes 0 and the tank 30. Climbing and aiming stay off until the
// second half is over.
engine::Routine flamethrower::setreload(float waitTime) {
  if (playercontrol) playercontrol->canclimb = false;
  isreloading = true;
  canaim = false;
  co_await engine::WaitForSeconds{waitTime * 0.5f};
  // Fuel left in the tank is dropped, not returned to the reserve.
  float r = std::min(ammo, float(clipSize));
  ammo -= r;
  currentammo = r;
  co_await engine::WaitForSeconds{waitTime * 0.5f};
  isreloading = false;
  canaim = true;
  if (playercontrol) playercontrol->canclimb = true;
}

void flamethrower::setEmission(float rate) {
  if (!flames) return;
  for (engine::ParticleSystem* ps : flames->gameObject().GetComponentsInChildren<engine::ParticleSystem>(true))
    ps->emissionRate = rate;
}

void flamethrower::fire() {
  // Scaled by frame time, so a second of fire costs kBurnRate at any frame rate. The last frame
  // may take the tank slightly below zero, so the empty test in Update must be <= 0, not == 0.
  currentammo -= kBurnRate * engine::Time::deltaTime;
  setEmission(kJetRate);
  // Started only when silent; calling Play on each frame would keep restarting the loop.
  if (fireAudioSource && !fireAudioSource->isPlaying()) {
    fireAudioSource->clip = fireSound;
    fireAudioSource->loop = true;
    fireAudioSource->mute = !sfxOn();
    fireAudioSource->Play();
  }
  if (myanimation && !fireAnim.name.empty()) {
    if (!myanimation->GetClip(fireAnim.name)) myanimation->AddClip(fireAnim);
    if (engine::AnimationState* s = myanimation->GetState(fireAnim.name)) s->speed = fireAnimSpeed;
    // Keep a running loop going; start it when it is not playing.
    if (!myanimation->IsPlaying(fireAnim.name)) myanimation->Play(fireAnim.name);
  }
}

// Freezes the firing loop instead of stopping it, so the next fire() carries on from the same
// pose. The zero speed also tells the grenade and melee checks that the weapon is at rest.
void flamethrower::idle() {
  setEmission(kPilotRate);
  if (fireAudioSource) fireAudioSource->Stop();
  if (myanimation && !fireAnim.name.empty())
    if (engine::AnimationState* s = myanimation->GetState(fireAnim.name)) s->speed = 0;
}

void flamethrower::autoFireProbe() {
  // The ray starts at the nozzle but follows the weapon's forward, the same line the aim command
  // corrects for.
  const engine::Transform* from = flames ? flames.get() : &transform();
  // Trigger volumes (the zombies' sight spheres, waypoints) are not aimed at.
  if (!engine::Physics::Raycast(from->position(), transform().forward(), hit, autoShootDistance,
                                engine::Physics::AllLayers, engine::QueryTriggerInteraction::Ignore)) {
    lastProbeTarget_.clear();
    return;  // nothing in sight: autoFire keeps its value
  }
  // Auto-fire is dropped during a refill and whenever time runs at other than normal speed, a
  // pause included.
  if (engine::PlayerPrefs::GetInt("AutoShoot") != 1 || isreloading || engine::Time::timeScale != 1) {
    autoFire = false;
    return;
  }
  engine::GameObject& target = hit.collider->gameObject();
  if ((target.CompareTag("HitBox") && target.layer == HitBox::kLayer) || target.CompareTag("VorkaZombie")) {
    if (target.name != lastProbeTarget_) {
      lastProbeTarget_ = target.name;
      engine::Debug::Log(target.name);
    }
    if (currentammo != 0) {
      autoFire = true;
      hudlinks::Call("CrossAssistColor");
    } else {
      autoFire = false;
      reload();
    }
  } else {
    lastProbeTarget_.clear();
    autoFire = false;
    hudlinks::Call("CrossAimColor");
  }
}

void flamethrower::moveTowards(const Vector3& target, float step) {
  const Vector3 p = transform().localPosition();
  Vector3 d = target - p;
  float len = glm::length(d);
  // A remainder within one step snaps to the target instead of overshooting: 0.5 away with a step
  // of 0.2, it moves 0.2, 0.2 and then the last 0.1.
  transform().setLocalPosition(len <= step || len == 0 ? target : p + d / len * step);
}

void flamethrower::Update() {
  const float dt = engine::Time::deltaTime;

  // 1. auto-fire probe
  autoFireProbe();

  // 2. refill on request
  if (TouchInput::GetButton("Reload") && currentammo != float(clipSize) && RoundFuel(ammo) > 0) reload();

  // 3. zoom
  float k = engine::Mathf::Clamp01(2 * dt);
  // Closes a share of the remaining gap: at 0.02 s k is 0.04, so a view of 60 heading for 40 goes
  // to 59.2 first. nextField still holds what the previous frame's pose step chose.
  if (engine::Camera* main = engine::Camera::main()) main->fieldOfView += (nextField - main->fieldOfView) * k;
  if (weaponcamera) weaponcamera->fieldOfView += (weaponnextfield - weaponcamera->fieldOfView) * k;

  // 4. HUD count
  if (!inventory) inventory = weaponselector::Instance();
  if (inventory) inventory->currentammo = RoundFuel(currentammo);

  // 5. grenade (the count is the thrower's business)
  double now = engine::Time::timeSinceLevelLoad;
  // The time of the last grenade lives on the carrier, not on this weapon, and is stamped before
  // the throw starts, so a held button gives at most one throw a second.
  if (TouchInput::GetButton("ThrowGrenade") && fireAnimPlaybackSpeed() == 0 && inventory &&
      now > double(inventory->lastGrenade) + 1.0) {
    inventory->lastGrenade = float(now);
    StartCoroutine(setThrowGrenade());
  }

  // 6. melee
  if (TouchInput::GetButton("Melee") && fireAnimPlaybackSpeed() == 0) StartCoroutine(setMelee());

  // 7. pose
  float step = speed * dt;
  bool running = playercontrol && playercontrol->running;
  // A hand-off wins over running, and running over aiming. canfire is written in each branch and
  // so recovers by itself once retract ends; canaim does not, so the coroutines restore it.
  if (retract) {
    canaim = canfire = false;
    moveTowards(retractPos, 2 * step);
    normalFields();
  } else if (running) {
    canfire = false;
    moveTowards(runposition, step);
    wantedrotation = Vector3(runXrotation, runYrotation, 0);
    normalFields();
  } else {
    canfire = true;
    wantedrotation = Vector3(0, 0, 0);
    if ((TouchInput::GetButton("Fire2") || TouchInput::GetAxis("Aim") > 0.1f) && canaim) {
      moveTowards(aimposition, step);
      nextField = aimFOV;
      weaponnextfield = weaponaimFOV;
    } else {
      moveTowards(normalposition, step);
      normalFields();
    }
  }

  // 8. tilt
  transform().setLocalRotation(glm::slerp(transform().localRotation(), engine::EulerToQuat(wantedrotation), engine::Mathf::Clamp01(step * 3)));

  // 9. empty tank
  if (currentammo <= 0) {
    if (ammo <= 0) {
      // Has to come after the pose step, which may just have set canfire to true. The click sound
      // repeats only once the last one has ended.
      canfire = canreload = false;
      if (!(TouchInput::GetAxis("Fire1") > 0.1f)) {
        canreload = true;
      } else if (myAudioSource && emptySound && !myAudioSource->isPlaying()) {
        myAudioSource->mute = !sfxOn();
        myAudioSource->PlayOneShot(emptySound);
      }
    } else {
      reload();
    }
  }

  // 10. fire or idle on the pilot flame
  bool blocked = !canfire || isreloading || ClipPlaying(myanimation.get(), readyAnim) ||
                 ClipPlaying(myanimation.get(), hideAnim);
  // The ready and hide clips also block the jet, so it can't burn while the weapon is being drawn
  // or put away. The grenade and melee checks run earlier in Update and so see this choice on the
  // next frame.
  if (!blocked && (WeaponFireHeld() || autoFire)) {
    fire();
  } else {
    idle();
  }
}

engine::Routine flamethrower::setThrowGrenade() {
  retract = true;
  // A local copy, so the hand switched off after the wait is the one switched on here, even if the
  // field changes meanwhile.
  engine::Ref<engine::Transform> hand = grenadethrower;
  if (hand) {
    hand->gameObject().SetActive(true);
    hand->gameObject().SendMessage("throwstuff");
  }
  co_await engine::WaitForSeconds{ClipLength(hand.get(), "throwAnim")};
  retract = false;
  canaim = true;
  if (hand) hand->gameObject().SetActive(false);
}

engine::Routine flamethrower::setMelee() {
  engine::Ref<engine::Transform> hand = meleeweapon;
  // An active hand means a blow is in progress. Update can start this routine on each frame the
  // button is held, and without the check the message would be sent again each time.
  if (hand && hand->gameObject().activeSelf()) co_return;
  retract = true;
  if (hand) {
    hand->gameObject().SetActive(true);
    hand->gameObject().SendMessage("melee");
  }
  co_await engine::WaitForSeconds{ClipLength(hand.get(), nullptr)};
  retract = false;
  canaim = true;
  if (hand) hand->gameObject().SetActive(false);
}

// Messages find their method by the names registered at the end, so renaming a C++ method must
// leave its string as it is.
void flamethrower::Describe(engine::TypeInfo<flamethrower>& t) {
  t.inherit<engine::Behaviour>()
      .field("normalposition", &flamethrower::normalposition)
      .field("aimposition", &flamethrower::aimposition)
      .field("retractPos", &flamethrower::retractPos)
      .field("aimFOV", &flamethrower::aimFOV)
      .field("normalFOV", &flamethrower::normalFOV)
      .field("weaponnormalFOV", &flamethrower::weaponnormalFOV)
      .field("weaponaimFOV", &flamethrower::weaponaimFOV)
      .field("speed", &flamethrower::speed)
      .field("myAudioSource", &flamethrower::myAudioSource)
      .field("fireAudioSource", &flamethrower::fireAudioSource)
      .field("emptySound", &flamethrower::emptySound)
      .field("fireSound", &flamethrower::fireSound)
      .field("readySound", &flamethrower::readySound)
      .field("reloadSound", &flamethrower::reloadSound)
      .field("flames", &flamethrower::flames)
      .field("ammo", &flamethrower::ammo)
      .field("currentammo", &flamethrower::currentammo)
      .field("clipSize", &flamethrower::clipSize)
      .field("fireAnim", &flamethrower::fireAnim)
      .field("fireAnimSpeed", &flamethrower::fireAnimSpeed)
      .field("reloadAnim", &flamethrower::reloadAnim)
      .field("readyAnim", &flamethrower::readyAnim)
      .field("hideAnim", &flamethrower::hideAnim)
      .field("weaponcamera", &flamethrower::weaponcamera)
      .field("runXrotation", &flamethrower::runXrotation)
      .field("runYrotation", &flamethrower::runYrotation)
      .field("runposition", &flamethrower::runposition)
      .field("nextField", &flamethrower::nextField)
      .field("weaponnextfield", &flamethrower::weaponnextfield)
      .field("wantedrotation", &flamethrower::wantedrotation)
      .field("canaim", &flamethrower::canaim)
      .field("canfire", &flamethrower::canfire)
      .field("canreload", &flamethrower::canreload)
      .field("retract", &flamethrower::retract)
      .field("isreloading", &flamethrower::isreloading)
      .field("grenadethrower", &flamethrower::grenadethrower)
      .field("meleeweapon", &flamethrower::meleeweapon)
      .field("player", &flamethrower::player)
      .field("playercontrol", &flamethrower::playercontrol)
      .field("inventory", &flamethrower::inventory)
      .field("myanimation", &flamethrower::myanimation)
      .field("autoShootDistance", &flamethrower::autoShootDistance)
      .field("autoFire", &flamethrower::autoFire)
      .method("onstart", &flamethrower::onstart)
      // The carrier sends "doNormal"; the draw sequence answers either spelling.
      .method("DoNormal", &flamethrower::DoNormal)
      .method("doNormal", &flamethrower::DoNormal)
      .method("doRetract", &flamethrower::doRetract)
      .method("pickAmmo", &flamethrower::pickAmmo)
      .method("reload", &flamethrower::reload)
      .method("fire", &flamethrower::fire);
}

LS_COMPONENT(flamethrower);
