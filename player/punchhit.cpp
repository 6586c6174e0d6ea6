/*
 * Runs the bare-handed weapon: punching, throwing grenades and moving the hands between poses.
 * Awake resolves the references, and onstart then resets the state and hands the shot settings to
 * the player's raycastfire. Update polls the input every frame and starts either fire or
 * setThrowGrenade, whose waits run as routines beside it. The retract flag links the two: the
 * throw raises it, and Update keeps the hands lowered until it clears.
 */
#include "player/punchhit.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/mathf.h"
#include "engine/util/random.h"
#include "packages/grenadethrower.h"
#include "player/playercontroller.h"
#include "player/weaponselector.h"

using engine::TouchInput;
using engine::Vector3;

void PunchHit::Awake() {
  // The player comes first because the ray fire, the grenade hand and the controller are all
  // looked up from it. References already set in the editor are kept, except playercontrol, which
  // is looked up again whenever there is a player.
  if (!player)
    if (auto* carrier = GetComponentInParent<weaponselector>()) player = &carrier->transform();
  if (player) {
    if (!rayfirer)
      if (auto* rf = player->gameObject().GetComponentInChildren<raycastfire>(true)) rayfirer = &rf->transform();
    if (!grenadethrower)
      if (auto* g = player->gameObject().GetComponentInChildren<GrenadeThrower>(true)) grenadethrower = &g->transform();
    playercontrol = player->gameObject().GetComponent<playercontroller>();
  }
  if (rayfirer) weaponfirer = rayfirer->gameObject().GetComponent<raycastfire>();
  myanimation = GetComponent<engine::Animation>();
  // Unset sources are the fists' children "Audio" and "Punch", so the prefab works wherever it is placed.
  if (!myAudioSource)
    if (auto* t = transform().Find("Audio")) myAudioSource = t->gameObject().GetComponent<engine::AudioSource>();
  if (!fireAudioSource)
    if (auto* t = transform().Find("Punch")) fireAudioSource = t->gameObject().GetComponent<engine::AudioSource>();
}

void PunchHit::Start() {
  if (myanimation) myanimation->Stop();
  onstart();
}

void PunchHit::onstart() {
  if (myAudioSource) myAudioSource->Stop();
  if (fireAudioSource) fireAudioSource->Stop();
  // A retract flag still set at this point means a throw had not finished, so the grenade hand is
  // hidden before the flag is cleared.
  if (retract && grenadethrower) grenadethrower->gameObject().SetActive(false);
  retract = false;
  if (myanimation) myanimation->Stop();
  // The raycastfire sits under the player and is not owned by the hands, so its settings are
  // written again on every onstart.
  if (weaponfirer) {
    weaponfirer->inaccuracy = inaccuracy;
    weaponfirer->range = range;
    weaponfirer->force = force;
    weaponfirer->damage = damage;
    weaponfirer->projectilecount = 1;
    weaponfirer->explosion = nullptr;
  }
  // Looked up again on each onstart for as long as it is unset.
  if (!inventory && player) inventory = player->gameObject().GetComponent<weaponselector>();
  if (inventory) inventory->ShowAim(false);
  if (myAudioSource) {
    myAudioSource->loop = false;
    myAudioSource->mute = engine::PlayerPrefs::GetInt("sfxvolume") == 0;
    myAudioSource->Play();
  }
  isA = true;
}

void PunchHit::doNormal() {
  retract = false;
  onstart();
}

void PunchHit::doRetract() {
  // An empty clip name counts as no clip assigned. The clip is added on first use only, since
  // GetClip finds it afterwards.
  if (isA && myanimation && !hideA.name.empty()) {
    if (!myanimation->GetClip(hideA.name)) myanimation->AddClip(hideA);
    myanimation->Play(hideA.name);
  }
}

void PunchHit::fire() {
  // Update calls this on every frame the button is held, so the strike clip still playing is what
  // spaces the punches.
  if (animating() || !isA) return;
  if (fireAudioSource) {
    // Varies the pitch between 0.98 and 1.08 so repeated punches don't sound identical; a random
    // value of 0.5 gives 1.03.
    fireAudioSource->pitch = 0.98f + 0.1f * engine::Random::value();
    // Read at each punch, so a changed sound setting applies from the next one.
    fireAudioSource->mute = engine::PlayerPrefs::GetInt("sfxvolume") == 0;
    fireAudioSource->Play();
  }
  if (myanimation && !fireAnimsA.name.empty()) {
    myanimation->SetDefaultClip(fireAnimsA);
    myanimation->Play();
  }
  ++punches;
  StartCoroutine(firedelayed(0.3f));
}

engine::Routine PunchHit::firedelayed(float waitTime) {
  co_await engine::WaitForSeconds{waitTime};
  // The punch ray is fixed (3 units, push 500, damage 50): range, force and damage do not apply.
  if (weaponfirer) weaponfirer->MeleeHit();
}

engine::Routine PunchHit::setThrowGrenade() {
  retract = true;
  // The routine keeps its own reference, so the hand it switches on is the one it switches off
  // after the wait.
  engine::Ref<engine::Transform> hand = grenadethrower;
  float wait = 0;
  if (hand) {
    hand->gameObject().SetActive(true);
    hand->gameObject().SendMessage("throwstuff");
    // The wait lasts as long as the throw clip. Without an animation or that clip it stays 0 and
    // the hand is put away without a pause for the throw.
    if (auto* anim = hand->gameObject().GetComponent<engine::Animation>())
      if (const engine::AnimationClip* c = anim->GetClip("throwAnim")) wait = c->Length();
  }
  co_await engine::WaitForSeconds{wait};
  retract = false;
  if (hand) hand->gameObject().SetActive(false);
}

void PunchHit::moveTowards(const Vector3& target, float step) {
  const Vector3 p = transform().localPosition();
  Vector3 d = target - p;
  float len = glm::length(d);
  // Lands exactly on the target once it is within reach, which avoids jitter around it, and never
  // divides by a zero length. At distance 1 a step of 0.25 covers a quarter of the way; at
  // distance 0.1 it arrives.
  transform().setLocalPosition(len <= step || len == 0 ? target : p + d / len * step);
}

namespace {
// A dead player's hands go limp: the carrier leaves the bare hands out when the player dies, and
// they must neither punch nor throw from there.
bool CanFight(const PunchHit& hands) {
  const playercontroller* pc =
      hands.playercontrol ? hands.playercontrol.get() : hands.GetComponentInParent<playercontroller>();
  // Hands with no playercontroller anywhere above them may fight, since there are no hit points to
  // check.
  return !pc || (pc->hitpoints > 0 && !pc->gameFail);
}
}  // namespace

void PunchHit::Update() {
  float dt = engine::Time::deltaTime;
  const bool canFight = CanFight(*this);
  if (inventory) inventory->currentammo = 0;

  // Each view closes the fraction 2 * dt of its remaining gap. At dt 0.02, going from 45 to 65
  // moves 0.8 degrees in the first frame, then less and less. The clamp keeps frames over half a
  // second from overshooting.
  float k = engine::Mathf::Clamp01(2 * dt);
  if (engine::Camera* main = engine::Camera::main()) main->fieldOfView += (normalFOV - main->fieldOfView) * k;
  if (weaponcamera) weaponcamera->fieldOfView += (weaponnormalFOV - weaponcamera->fieldOfView) * k;

  double now = engine::Time::timeSinceLevelLoad;
  if (canFight && TouchInput::GetButton("ThrowGrenade") && !animating() && inventory && inventory->grenade > 0 &&
      now > double(inventory->lastGrenade) + 1.0) {
    // Stamped before the routine starts, so a button held down cannot begin another throw on the
    // next frame. A throw at 10.0 s blocks the next until after 11.0 s. The time is kept on the
    // inventory, not on the hands.
    inventory->lastGrenade = float(now);
    StartCoroutine(setThrowGrenade());
  }

  float step = speed * dt;
  // Lowering for a throw takes priority over running and moves at double speed. It leaves
  // wantedrotation alone, so the hands keep the tilt they were last heading for.
  if (retract) {
    moveTowards(retractPos, 2 * step);
  } else if (playercontrol && playercontrol->running) {
    moveTowards(runposition, step);
    wantedrotation = Vector3(runXrotation, runYrotation, 0);
  } else {
    wantedrotation = Vector3(0, 0, 0);
    moveTowards(normalposition, step);
  }
  // Turns by a fraction of the remaining angle: speed 2 at dt 0.02 gives a step of 0.04, so 12
  // percent per frame.
  transform().setLocalRotation(glm::slerp(transform().localRotation(), engine::EulerToQuat(wantedrotation), engine::Mathf::Clamp01(step * 3)));

  // Knife counts either as a button or as an axis past 0.1, so a slight axis reading does not
  // punch.
  if (canFight && (TouchInput::GetButton("Knife") || TouchInput::GetAxis("Knife") > 0.1f)) fire();
}

void PunchHit::Describe(engine::TypeInfo<PunchHit>& t) {
  t.inherit<engine::Behaviour>()
      .field("normalposition", &PunchHit::normalposition)
      .field("speed", &PunchHit::speed).above(0, 100)
      .field("player", &PunchHit::player)
      .field("myAudioSource", &PunchHit::myAudioSource)
      .field("fireAudioSource", &PunchHit::fireAudioSource)
      .field("fireAnimsA", &PunchHit::fireAnimsA)
      .field("hideA", &PunchHit::hideA)
      .field("normalFOV", &PunchHit::normalFOV).range(1, 179)
      .field("weaponnormalFOV", &PunchHit::weaponnormalFOV).range(1, 179)
      .field("isA", &PunchHit::isA)
      .field("inaccuracy", &PunchHit::inaccuracy).range(0, 10)
      .field("force", &PunchHit::force).range(0, 1e6)
      .field("damage", &PunchHit::damage).range(0, 1e6)
      .field("range", &PunchHit::range).above(0, 1e5)
      .field("retractPos", &PunchHit::retractPos)
      .field("retract", &PunchHit::retract)
      .field("rayfirer", &PunchHit::rayfirer)
      .field("grenadethrower", &PunchHit::grenadethrower)
      .field("wantedrotation", &PunchHit::wantedrotation)
      .field("runXrotation", &PunchHit::runXrotation)
      .field("runYrotation", &PunchHit::runYrotation)
      .field("runposition", &PunchHit::runposition)
      .field("weaponfirer", &PunchHit::weaponfirer)
      .field("inventory", &PunchHit::inventory)
      .field("weaponcamera", &PunchHit::weaponcamera)
      .field("playercontrol", &PunchHit::playercontrol)
      .field("myanimation", &PunchHit::myanimation)
      .field("punches", &PunchHit::punches)
      .method("onstart", &PunchHit::onstart)
      .method("doNormal", &PunchHit::doNormal)
      .method("doRetract", &PunchHit::doRetract)
      .method("fire", &PunchHit::fire);
}

LS_COMPONENT(PunchHit);
