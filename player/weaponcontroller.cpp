/*
 * Runs a two-muzzle weapon whose tuning and live state sit in a Weapons object, while the
 * component supplies the scene links. Awake restores the starting values and copies the links
 * across, Start fixes the magazine size, and onstart readies the weapon and loads its figures into
 * the raycastfire. Update then reads input, chooses pose, zoom and spread, and calls Fire or
 * reload. Coroutines handle reloads, muzzle flashes, shell cases and the grenade and melee
 * hand-offs, sharing canaim, canfire, retract and isreloading with Update.
 */
#include "player/weaponcontroller.h"

#include <algorithm>

#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/particles.h"
#include "engine/util/debug.h"
#include "engine/util/mathf.h"
#include "engine/util/random.h"
#include "packages/grenadethrower.h"
#include "packages/hitbox.h"
#include "packages/meleehand.h"
#include "player/camerarotate.h"
#include "player/hudlinks.h"
#include "player/playercontroller.h"
#include "player/weaponclips.h"
#include "player/weaponselector.h"

using engine::TouchInput;
using engine::Vector3;

namespace {

// Gives null for an index outside the list as well as for an empty link, so callers need a single
// test. This is what lets a weapon with short per-muzzle lists keep running after bindLinks has
// logged its error.
template <class T>
T* At(const std::vector<engine::Ref<T>>& v, int i) {
  return i >= 0 && size_t(i) < v.size() ? v[size_t(i)].get() : nullptr;
}

using weaponclips::ClipLength;
using weaponclips::PlayClip;

}  // namespace

bool WeaponFireHeld() { return TouchInput::GetButton("Fire2") || TouchInput::GetAxis("Fire1") > 0.1f; }

// ---- Weapons ----------------------------------------------------------------------------------

void Weapons::SaveInitialState() {
  // Has to happen before Start and play change these values, so Awake gets here through
  // RestoreInitialState.
  saved_ = true;
  ammo0_ = ammo;
  currentammo0_ = currentammo;
  clipSize0_ = clipSize;
  inaccuracy0_ = inaccuracy;
}

void Weapons::RestoreInitialState() {
  // The first call records the values and changes nothing; later calls put them back. A weapon
  // recorded with 30 rounds and then emptied returns to 30 for the next object that uses it.
  if (!saved_) return SaveInitialState();
  ammo = ammo0_;
  currentammo = currentammo0_;
  clipSize = clipSize0_;
  inaccuracy = inaccuracy0_;
  // Also clears flags left by an object that went away in the middle of a reload or hand-off,
  // which would otherwise block the new one.
  canaim = canfire = canreload = true;
  retract = isreloading = fireleft = false;
}

// Publishes the tuning and the live state by name, with the limits declared for the numbers.
// clipSize starts at 1 while ammo and currentammo may be 0, so an empty weapon is a valid setting
// but a magazine without room is not.
void Weapons::Describe(engine::TypeInfo<Weapons>& t) {
  t.field("WeaponName", &Weapons::WeaponName)
      .field("weaponType", &Weapons::weaponType)
      .field("normalposition", &Weapons::normalposition)
      .field("aimposition", &Weapons::aimposition)
      .field("retractPos", &Weapons::retractPos)
      .field("aimFOV", &Weapons::aimFOV).range(1, 179)
      .field("normalFOV", &Weapons::normalFOV).range(1, 179)
      .field("weaponnormalFOV", &Weapons::weaponnormalFOV).range(1, 179)
      .field("weaponaimFOV", &Weapons::weaponaimFOV).range(1, 179)
      .field("speed", &Weapons::speed).above(0, 100)
      .field("myAudioSource", &Weapons::myAudioSource)
      .field("fireAudioSource", &Weapons::fireAudioSource)
      .field("emptySound", &Weapons::emptySound)
      .field("fireSound", &Weapons::fireSound)
      .field("readySound", &Weapons::readySound)
      .field("reloadSound", &Weapons::reloadSound)
      .field("projectilecount", &Weapons::projectilecount).range(1, 100)
      .field("inaccuracy", &Weapons::inaccuracy).range(0, 10)
      .field("spreadNormal", &Weapons::spreadNormal).range(0, 10)
      .field("spreadAim", &Weapons::spreadAim).range(0, 10)
      .field("force", &Weapons::force).range(0, 1e6)
      .field("damage", &Weapons::damage).range(0, 1e6)
      .field("range", &Weapons::range).above(0, 1e5)
      .field("recoil", &Weapons::recoil).range(0, 1000)
      .field("fireAnimSpeed", &Weapons::fireAnimSpeed).above(0, 100)
      .field("fireAnim", &Weapons::fireAnim)
      .field("reloadAnim", &Weapons::reloadAnim)
      .field("readyAnim", &Weapons::readyAnim)
      .field("hideAnim", &Weapons::hideAnim)
      .field("shell", &Weapons::shell)
      .field("shellPos", &Weapons::shellPos)
      .field("shellejectdelay", &Weapons::shellejectdelay).range(0, 60)
      .field("ammo", &Weapons::ammo).range(0, 1e6)
      .field("currentammo", &Weapons::currentammo).range(0, 1e6)
      .field("clipSize", &Weapons::clipSize).range(1, 10000)
      .field("muzzle", &Weapons::muzzle)
      .field("muzzlesmoke", &Weapons::muzzlesmoke)
      .field("weaponcamera", &Weapons::weaponcamera)
      .field("recoilCamera", &Weapons::recoilCamera)
      .field("runXrotation", &Weapons::runXrotation)
      .field("runYrotation", &Weapons::runYrotation)
      .field("runposition", &Weapons::runposition)
      .field("nextField", &Weapons::nextField)
      .field("weaponnextfield", &Weapons::weaponnextfield)
      .field("wantedrotation", &Weapons::wantedrotation)
      .field("canaim", &Weapons::canaim)
      .field("canfire", &Weapons::canfire)
      .field("canreload", &Weapons::canreload)
      .field("retract", &Weapons::retract)
      .field("isreloading", &Weapons::isreloading)
      .field("grenadethrower", &Weapons::grenadethrower)
      .field("meleeweapon", &Weapons::meleeweapon)
      .field("rayfirer", &Weapons::rayfirer)
      .field("player", &Weapons::player)
      .field("fireleft", &Weapons::fireleft)
      .field("weaponfirer", &Weapons::weaponfirer)
      .field("playercontrol", &Weapons::playercontrol)
      .field("inventory", &Weapons::inventory)
      .field("cameracontroller", &Weapons::cameracontroller)
      .field("myanimation", &Weapons::myanimation)
      .field("autoShootDistance", &Weapons::autoShootDistance)
      .field("explosion", &Weapons::explosion);
}

// ---- WeaponController -------------------------------------------------------------------------

bool WeaponController::animating() const {
  // The lock that Fire, reload and both hand-offs check. It reports a clip of whatever kind, and a
  // missing weapon or Animation counts as idle.
  return weapon && weapon->myanimation && weapon->myanimation->isPlaying();
}

bool WeaponController::sfxOn() const { return engine::PlayerPrefs::GetInt("sfxvolume") != 0; }

// Scene links left unset are taken from the weapon's children by their usual names (Audio, Fire0/1,
// Muzzle0/1, Smoke0/1, ShellPos0/1), so a weapon prefab works wherever it is placed.
void WeaponController::bindLinks() {
  Weapons& w = *weapon;
  engine::Transform& me = transform();
  auto child = [&](const std::string& n) { return me.Find(n); };
  if (!myAudioSource)
    if (auto* t = child("Audio")) myAudioSource = t->gameObject().GetComponent<engine::AudioSource>();
  for (int i = 0; i < 2; ++i) {
    std::string k = std::to_string(i);
    // Appends just when the list is exactly i long, which keeps each entry at its own index. If
    // Fire0 is missing the list stays empty, so Fire1 is not put into slot 0. A list that already
    // holds one entry gets its second alone.
    if (fireAudioSource.size() == size_t(i))
      if (auto* t = child("Fire" + k)) fireAudioSource.push_back(t->gameObject().GetComponent<engine::AudioSource>());
    if (muzzle.size() == size_t(i))
      if (auto* t = child("Muzzle" + k)) muzzle.push_back(t);
    if (muzzlesmoke.size() == size_t(i))
      if (auto* t = child("Smoke" + k)) muzzlesmoke.push_back(t);
    if (shellPos.size() == size_t(i))
      if (auto* t = child("ShellPos" + k)) shellPos.push_back(t);
  }
  // The player is found first because the searches below start from it. Links that are already set
  // are left as they are.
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
  // The Weapons object gets this component's scene links on each Awake, replacing those of an
  // earlier weapon object. The copying must follow the searches above, or empty links would be
  // handed over.
  w.myAudioSource = myAudioSource;
  w.fireAudioSource = fireAudioSource;
  w.shellPos = shellPos;
  w.muzzle = muzzle;
  w.muzzlesmoke = muzzlesmoke;
  w.weaponcamera = weaponcamera;
  w.recoilCamera = recoilCamera;
  w.grenadethrower = grenadethrower;
  w.meleeweapon = meleeweapon;
  w.rayfirer = rayfirer;
  w.player = player;
  // Taken from the links just copied; a missing transform gives null, which the users of these
  // pointers test for.
  w.weaponfirer = rayfirer ? rayfirer->gameObject().GetComponent<raycastfire>() : nullptr;
  w.playercontrol = player ? player->gameObject().GetComponent<playercontroller>() : nullptr;
  w.myanimation = GetComponent<engine::Animation>();
  w.cameracontroller = recoilCamera ? recoilCamera->gameObject().GetComponent<camerarotate>() : nullptr;
  // Reports the short lists and carries on. The missing muzzle then has no sound, flash, clip or
  // shell case.
  if (w.fireAudioSource.size() < 2 || w.fireAnim.size() < 2 || w.shellPos.size() < 2 || w.muzzle.size() < 2 ||
      w.muzzlesmoke.size() < 2)
    engine::Debug::LogError("WeaponController " + gameObject().name +
                            ": every per-muzzle list (fireAudioSource, fireAnim, shellPos, muzzle, muzzlesmoke) "
                            "needs two entries");
}

void WeaponController::Awake() {
  // Without its data the component switches itself off. The other entry points also test weapon,
  // since they can still be called by name.
  if (!weapon) {
    engine::Debug::LogError("WeaponController " + gameObject().name + ": no Weapons asset");
    setEnabled(false);
    return;
  }
  // Each new weapon object starts from the magazine and reserve the asset file gives.
  weapon->RestoreInitialState();
  bindLinks();
}

void WeaponController::Start() {
  if (!weapon) return;
  Weapons& w = *weapon;
  // The rounds loaded at the start become the magazine size and replace the recorded clipSize: 12
  // loaded rounds make later reloads stop at 12.
  w.clipSize = w.currentammo;
  if (weaponselector* carrier = weaponselector::Instance()) carrier->CurrentClipSize(w.clipSize);
  engine::PlayerPrefs::SetInt("Totalammo", w.clipSize);
  normalFields();
  if (w.myanimation) w.myanimation->Stop();
  onstart();
  // Limits the auto-shoot probe in Update to 5 units in Zombie mode and leaves it unlimited in the
  // other modes.
  w.autoShootDistance =
      ApplicationController::modeTypes == GameTypes::Zombie ? 5.f : std::numeric_limits<float>::infinity();
}

// Changes the targets alone; step 4 of Update moves the cameras toward them.
void WeaponController::normalFields() {
  weapon->nextField = weapon->normalFOV;
  weapon->weaponnextfield = weapon->weaponnormalFOV;
}

// Sounds and clips are stopped first, so that a clip still playing does not make the reload below
// refuse.
void WeaponController::onstart() {
  if (!weapon) return;
  Weapons& w = *weapon;
  if (w.myAudioSource) w.myAudioSource->Stop();
  for (int i = 0; i < 2; ++i)
    if (auto* s = At(w.fireAudioSource, i)) s->Stop();
  if (!w.weaponfirer && w.rayfirer) w.weaponfirer = w.rayfirer->gameObject().GetComponent<raycastfire>();
  // Loads this weapon's figures into the raycastfire. The sniper writes the same fields in its own
  // Onstart, so they must be written again whenever this weapon is readied.
  if (raycastfire* rf = w.weaponfirer.get()) {
    rf->range = w.range;
    rf->force = w.force;
    rf->damage = w.damage;
    rf->projectilecount = w.projectilecount;
    rf->inaccuracy = w.inaccuracy;
    rf->explosion = w.explosion;
  }
  if (!w.inventory && w.player) w.inventory = w.player->gameObject().GetComponent<weaponselector>();
  if (w.inventory) w.inventory->ShowAim(false);
  if (w.myanimation) w.myanimation->Stop();
  if (w.retract) {
    // A grenade or melee hand-off cut short by a switch: the hands go away with it.
    w.retract = false;
    if (w.grenadethrower) w.grenadethrower->gameObject().SetActive(false);
    if (w.meleeweapon) w.meleeweapon->gameObject().SetActive(false);
  }
  // An interrupted reload begins again from the start. Clearing the flag comes first because
  // reload() returns while it is set, and the early return leaves out the ready sound and clip.
  if (w.isreloading) {
    w.isreloading = false;
    reload();
    return;
  }
  if (w.myAudioSource && w.readySound) {
    w.myAudioSource->mute = !sfxOn();
    w.myAudioSource->PlayOneShot(w.readySound);
  }
  PlayClip(w.myanimation.get(), w.readyAnim);
  w.canaim = true;
  w.canfire = true;
}

// Plays the hide clip and sends the zoom back to normal, so that an aimed view does not stay
// behind. The retract flag is for the hand-offs and is not set here.
void WeaponController::doRetract() {
  if (!weapon) return;
  PlayClip(weapon->myanimation.get(), weapon->hideAnim);
  normalFields();
}

// Replaces the reserve instead of adding to it, so the caller passes the total.
void WeaponController::pickAmmo(int inventoryAmmo) {
  if (weapon) weapon->ammo = inventoryAmmo;
}

// Goes at most step per call and never past the target: 0.3 away with step 0.05 it moves 0.05,
// 0.04 away it arrives. The zero test avoids dividing by a length of 0.
void WeaponController::moveTowards(const Vector3& target, float step) {
  const Vector3 p = transform().localPosition();
  Vector3 d = target - p;
  float len = glm::length(d);
  transform().setLocalPosition(len <= step || len == 0 ? target : p + d / len * step);
}

// Later steps rely on earlier ones: step 8 turns canfire on again in an ordinary pose, step 10
// turns it off for an empty weapon, and step 11 acts on the result.
void WeaponController::Update() {
  if (!weapon) return;
  Weapons& w = *weapon;
  float dt = engine::Time::deltaTime;
  bool fireHeld = WeaponFireHeld();

  // 1. reload on request
  if (TouchInput::GetButton("Reload") && w.currentammo != w.clipSize && w.ammo > 0) reload();

  // 2. auto-shoot probe
  if (engine::Transform* m0 = At(w.muzzle, 0)) {
    // The probe runs from the first muzzle along the weapon's forward direction, up to
    // autoShootDistance. Its result counts just when the AutoShoot preference is 1.
    if (engine::Physics::Raycast(m0->position(), transform().forward(), hit, w.autoShootDistance) &&
        engine::PlayerPrefs::GetInt("AutoShoot") == 1) {
      engine::GameObject& target = hit.collider->gameObject();
      // Tag and layer must both match before the weapon shoots by itself. Fire refuses while a
      // clip plays, so a target kept in line is shot at the pace of the fire clip.
      if (target.CompareTag("HitBox") && target.layer == HitBox::kLayer) {
        if (w.currentammo != 0) {
          Fire();
          hudlinks::Call("CrossAssistColor");
        } else {
          reload();
        }
      } else {
        hudlinks::Call("CrossAimColor");
      }
    }
  }

  // 3. spread
  if (w.weaponfirer) w.weaponfirer->inaccuracy = w.inaccuracy;

  // 4. zoom
  float k = engine::Mathf::Clamp01(2 * dt);
  if (engine::Camera* main = engine::Camera::main()) main->fieldOfView += (w.nextField - main->fieldOfView) * k;
  if (w.weaponcamera) w.weaponcamera->fieldOfView += (w.weaponnextfield - w.weaponcamera->fieldOfView) * k;

  // 5. HUD count
  if (w.inventory) w.inventory->currentammo = w.currentammo;

  // 6. grenade
  double now = engine::Time::timeSinceLevelLoad;
  // Needs a grenade in stock, a weapon that may fire and more than one second since the last
  // throw: after 40.0 the next waits for a time past 41.0. Stamping lastGrenade here keeps a held
  // button from starting another at once.
  if (TouchInput::GetButton("ThrowGrenade") && !animating() && w.inventory && w.inventory->grenade > 0 && w.canfire &&
      now > double(w.inventory->lastGrenade) + 1.0) {
    w.inventory->lastGrenade = float(now);
    StartCoroutine(setThrowGrenade());
  }

  // 7. melee
  if (TouchInput::GetButton("Melee") && !animating() && w.canfire) StartCoroutine(setMelee());

  // 8. pose
  float step = w.speed * dt;
  bool running = w.playercontrol && w.playercontrol->running;
  if (w.retract) {
    // Repeated in each frame until the hand-off coroutine clears retract, so nothing else in
    // Update can raise the flags meanwhile.
    w.canaim = w.canfire = false;
    moveTowards(w.retractPos, step);
    normalFields();
  } else if (running) {
    // Stops firing at a run but leaves canaim alone, because a running reload may be holding it
    // down.
    w.canfire = false;
    moveTowards(w.runposition, step);
    w.wantedrotation = Vector3(w.runXrotation, w.runYrotation, 0);
    normalFields();
  } else {
    // Also happens during a reload, which is why step 11 tests isreloading separately.
    w.canfire = true;
    w.wantedrotation = Vector3(0, 0, 0);
    // canaim is down for the length of a reload, so the weapon returns to its normal pose and zoom
    // until setreload ends.
    if ((TouchInput::GetButton("Fire2") || TouchInput::GetAxis("Aim") > 0.1f) && w.canaim) {
      // Step 3 has already passed the spread on by this point, so this value reaches the
      // raycastfire in the next Update.
      w.inaccuracy = w.spreadAim;
      moveTowards(w.aimposition, step);
      w.weaponnextfield = w.weaponaimFOV;
      w.nextField = w.aimFOV;
    } else {
      w.inaccuracy = w.spreadNormal;
      moveTowards(w.normalposition, step);
      normalFields();
    }
  }

  // 9. weapon tilt
  transform().setLocalRotation(glm::slerp(transform().localRotation(), engine::EulerToQuat(w.wantedrotation), engine::Mathf::Clamp01(step * 3)));

  // 10. empty magazine
  if (w.currentammo <= 0) {
    // No reserve is left. The empty sound plays on a held trigger when the source is idle; while
    // it is still playing, the first branch runs instead and the sound does not pile up.
    if (w.ammo <= 0) {
      w.canfire = w.canreload = false;
      if (!fireHeld || (w.myAudioSource && w.myAudioSource->isPlaying())) {
        w.canreload = true;
      } else if (w.myAudioSource && w.emptySound) {
        w.myAudioSource->mute = !sfxOn();
        w.myAudioSource->PlayOneShot(w.emptySound);
      }
    } else {
      // Tried in each frame while the magazine is empty. reload() turns it down until the fire
      // clip of the last round has finished.
      reload();
    }
  }

  // 11. fire
  if (w.inventory) w.inventory->ShowAim(true);
  if (!w.isreloading && w.canfire && fireHeld) Fire();
}

// Shoots from one muzzle and then switches to the other. The playing fire clip is what limits the
// rate, so a higher fireAnimSpeed shoots faster.
void WeaponController::Fire() {
  if (!weapon || animating()) return;
  Weapons& w = *weapon;
  transform().setLocalPosition(transform().localPosition() + (Vector3(0, 0, engine::Random::Range(-0.05f, -0.01f))));
  // Chosen once and used for the flash, ray, sound, clip and shell case, so they agree on the
  // muzzle. Starting from fireleft false, the shots go 0, 1, 0, 1.
  int i = w.fireleft ? 1 : 0;
  if (w.cameracontroller) w.cameracontroller->dorecoil(w.recoil);
  StartCoroutine(i == 0 ? flashthemuzzle1() : flashthemuzzle2());
  if (w.weaponfirer) {
    w.weaponfirer->currentMuzzle = At(w.muzzle, i);
    w.weaponfirer->Fire();
  }
  if (engine::AudioSource* src = At(w.fireAudioSource, i)) {
    src->clip = w.fireSound;
    src->pitch = 0.9f + 0.1f * engine::Random::value();
    src->mute = !sfxOn();
    src->Play();
  }
  if (size_t(i) < w.fireAnim.size()) PlayClip(w.myanimation.get(), w.fireAnim[size_t(i)], w.fireAnimSpeed);
  // One round per shot, whatever projectilecount is.
  w.currentammo -= 1;
  StartCoroutine(i == 0 ? ejectshell1(w.shellejectdelay) : ejectshell2(w.shellejectdelay));
  w.fireleft = i == 0;
  // Usually refused at this moment, as the fire clip has just begun; step 10 of Update then asks
  // again.
  if (w.currentammo <= 0) reload();
}

void WeaponController::reload() {
  if (!weapon) return;
  Weapons& w = *weapon;
  // A second setreload running beside the first would draw on the reserve twice, so isreloading is
  // tested along with the clip lock and canreload.
  if (animating() || !w.canreload || w.isreloading) return;
  StartCoroutine(setreload(w.reloadAnim.Length()));
  if (w.myAudioSource && w.reloadSound) {
    w.myAudioSource->mute = !sfxOn();
    w.myAudioSource->PlayOneShot(w.reloadSound);
  }
  PlayClip(w.myanimation.get(), w.reloadAnim);
  hudlinks::Call("ReloadStart");
}

engine::Routine WeaponController::setreload(float waitTime) {
  // The reference is used after the waits as well, so the Weapons object has to outlive the
  // coroutine.
  Weapons& w = *weapon;
  if (w.playercontrol) w.playercontrol->canclimb = false;
  w.isreloading = true;
  w.canaim = false;
  co_await engine::WaitForSeconds{waitTime * 0.5f};
  // What is left in the magazine is dropped, not returned to the reserve.
  int r = std::min(w.ammo, w.clipSize);
  // The refill lands halfway through the clip. With 100 in reserve, a magazine of 30 and 4 left,
  // it gives 30 and leaves 70; with 10 in reserve it gives 10 and leaves 0.
  w.currentammo = r;
  w.ammo -= r;
  co_await engine::WaitForSeconds{waitTime * 0.5f};
  w.isreloading = false;
  w.canaim = true;
  if (w.playercontrol) w.playercontrol->canclimb = true;
  hudlinks::Call("ReloadEnd");
}

engine::Routine WeaponController::flash(int i) {
  Weapons& w = *weapon;
  if (engine::Transform* smoke = At(w.muzzlesmoke, i))
    if (auto* ps = smoke->gameObject().GetComponent<engine::ParticleSystem>()) ps->Emit(1);
  // Held in a Ref and tested again after the wait, because the weapon may have been destroyed by
  // then.
  engine::Ref<engine::Transform> m = At(w.muzzle, i);
  if (!m) co_return;
  Vector3 e = m->localEulerAngles();
  e.z = engine::Random::Range(0.f, 360.f);
  // Keeps the roll below a full turn if the range returns 360.
  if (e.z >= 360.f) e.z = 0;
  m->setLocalEulerAngles(e);
  m->gameObject().SetActive(true);
  // This wait runs on game time, while the sniper's flash uses real time.
  co_await engine::WaitForSeconds{0.05f};
  if (m) m->gameObject().SetActive(false);
}

engine::Routine WeaponController::eject(float waitTime, int i) {
  Weapons& w = *weapon;
  co_await engine::WaitForSeconds{waitTime};
  // Looked up after the delay, so the case appears where the weapon is now and not where it was
  // when the shot was fired.
  engine::Transform* at = At(w.shellPos, i);
  if (!w.shell || !at) co_return;
  engine::Ref<engine::GameObject> shell = engine::Instantiate(w.shell, at->position(), at->rotation());
  // The push comes a frame after creation, and the case is tested again in case it was destroyed
  // meanwhile.
  co_await engine::NextFrame{};
  if (!shell) co_return;
  if (auto* rb = shell->GetComponent<engine::Rigidbody>()) {
    rb->AddRelativeForce(Vector3(60, 70, 0));
    rb->AddRelativeTorque(Vector3(500, 20, 800));
  }
  shell->transform().setLocalRotation(transform().localRotation() * engine::AngleAxis(engine::Random::Range(-90.f, 90.f), engine::vec3::up));
}

engine::Routine WeaponController::setThrowGrenade() {
  Weapons& w = *weapon;
  w.canfire = false;
  // Makes step 8 of Update lower the weapon until the throw clip is over. Without a hand or clip
  // the length is 0 and the weapon is released almost at once.
  w.retract = true;
  engine::Ref<engine::Transform> hand = w.grenadethrower;
  if (hand) {
    hand->gameObject().SetActive(true);
    hand->gameObject().SendMessage("throwstuff");
  }
  co_await engine::WaitForSeconds{ClipLength(hand.get(), "throwAnim")};
  w.retract = false;
  w.canaim = w.canfire = true;
  if (hand) hand->gameObject().SetActive(false);
}

engine::Routine WeaponController::setMelee() {
  Weapons& w = *weapon;
  engine::Ref<engine::Transform> hand = w.meleeweapon;
  // A hand that is still active belongs to a melee in progress; starting another would let the
  // first one's ending hide it early.
  if (hand && hand->gameObject().activeSelf()) co_return;
  w.retract = true;
  w.canfire = false;
  if (hand) {
    hand->gameObject().SetActive(true);
    hand->gameObject().SendMessage("melee");
  }
  co_await engine::WaitForSeconds{ClipLength(hand.get(), nullptr)};
  w.retract = false;
  // Raised here as well as by step 8, because step 8 restores canfire but not canaim.
  w.canaim = w.canfire = true;
  if (hand) hand->gameObject().SetActive(false);
}

// Lists just the data object, the scene links and the operations; the tuning is published by
// Weapons::Describe. onstart and doNormal are separate names, so both must stay registered for
// callers that use either string.
void WeaponController::Describe(engine::TypeInfo<WeaponController>& t) {
  t.inherit<engine::Behaviour>()
      .field("weapon", &WeaponController::weapon)
      .field("myAudioSource", &WeaponController::myAudioSource)
      .field("fireAudioSource", &WeaponController::fireAudioSource)
      .field("shellPos", &WeaponController::shellPos)
      .field("muzzle", &WeaponController::muzzle)
      .field("muzzlesmoke", &WeaponController::muzzlesmoke)
      .field("weaponcamera", &WeaponController::weaponcamera)
      .field("recoilCamera", &WeaponController::recoilCamera)
      .field("grenadethrower", &WeaponController::grenadethrower)
      .field("meleeweapon", &WeaponController::meleeweapon)
      .field("rayfirer", &WeaponController::rayfirer)
      .field("player", &WeaponController::player)
      .method("onstart", &WeaponController::onstart)
      .method("doNormal", &WeaponController::doNormal)
      .method("doRetract", &WeaponController::doRetract)
      .method("pickAmmo", &WeaponController::pickAmmo).range(0, 1e6)
      .method("Fire", &WeaponController::Fire)
      .method("reload", &WeaponController::reload);
}

// The bool gives the lambda a place to run during static initialization. The strings are the names
// by which a weaponType value can be given as text, so changing one breaks data that uses it.
static const bool weaponTypesRegistered = [] {
  engine::RegisterEnum<WeaponType>({{"Pistol", WeaponType::Pistol},
                                    {"Assault", WeaponType::Assault},
                                    {"ShotGun", WeaponType::ShotGun},
                                    {"Sniper", WeaponType::Sniper},
                                    {"Rpg", WeaponType::Rpg}});
  return true;
}();

LS_RECORD(Weapons);
LS_COMPONENT(WeaponController);
