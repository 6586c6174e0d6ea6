/*
 * Independent components for effects and props, which share no state with one another. A blast
 * does its work in one pass in Start: it picks a sound, pushes bodies and deals damage, then waits
 * for its timed removal. Lightflicker instead works on every frame, and Respawn reacts to trigger
 * contact.
 */
#include "player/combatprops.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/mathf.h"
#include "engine/util/random.h"
#include "packages/combatlinks.h"

// ---- explosionForce ----

void explosionForce::Awake() {
  if (!myaudio) myaudio = GetComponent<engine::AudioSource>();
}

void explosionForce::Start() {
  transform().setEulerAngles(myrotation);
  // If the audio source sits on this object, waitTime has to outlast the clip, since the removal
  // takes the source with it.
  engine::Destroy(&gameObject(), waitTime);

  if (!explodeSounds.empty()) {
    int a = engine::Random::Range(0, int(explodeSounds.size()));
    std::shared_ptr<engine::AudioClip> played = explodeSounds[size_t(a)];
    if (myaudio && played) {
      myaudio->pitch = 0.9f + 0.1f * engine::Random::value();
      myaudio->PlayOneShot(played);
    }
    // The clip just played goes to the front so the next blast picks among the others first.
    explodeSounds[size_t(a)] = explodeSounds[0];
    explodeSounds[0] = played;
  }

  engine::Vector3 centre = transform().position();
  // Works per collider: an object with several colliders in the sphere is pushed and damaged once
  // for each. Damage has no falloff, so the edge gets the same amount as the centre.
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, radius)) {
    if (!c) continue;
    if (engine::Rigidbody* rb = c->attachedRigidbody()) rb->AddExplosionForce(power, centre, radius, 3.f);
    engine::GameObject& go = c->gameObject();
    // Layer 14 holds the hit boxes; the message climbs from there to a Damage handler above, such
    // as the soldier's.
    if (go.layer == 14) {
      engine::Debug::Log("Send Message");
      go.SendMessageUpwards("Damage", damage);
    } else if (auto* zombie = combat::FindOn<combat::ZombieTarget>(go)) {
      // A zombie target outside that layer gets both the message and a direct call.
      go.SendMessageUpwards("Damage", damage);
      zombie->onDamage(damage, engine::Vector3(0, 0, 0));
    }
  }
}

void explosionForce::Describe(engine::TypeInfo<explosionForce>& t) {
  t.inherit<engine::Behaviour>()
      .field("radius", &explosionForce::radius).above(0, 1e4)
      .field("power", &explosionForce::power).range(0, 1e7)
      .field("waitTime", &explosionForce::waitTime).range(0, 3600)
      .field("damage", &explosionForce::damage).range(0, 1e6)
      .field("myaudio", &explosionForce::myaudio)
      .field("explodeSounds", &explosionForce::explodeSounds)
      .field("myrotation", &explosionForce::myrotation);
}

// ---- waitAndDestroy ----

void waitAndDestroy::Awake() {
  // The setting is read once, so changing it later doesn't affect an effect that already exists.
  if (auto* src = GetComponent<engine::AudioSource>())
    if (engine::PlayerPrefs::GetInt("sfxvolume") == 0) src->volume = 0;
}

void waitAndDestroy::Start() { engine::Destroy(&gameObject(), waitTime); }

void waitAndDestroy::Describe(engine::TypeInfo<waitAndDestroy>& t) {
  t.inherit<engine::Behaviour>().field("waitTime", &waitAndDestroy::waitTime).range(0, 1e6);
}

// ---- Lightflicker ----

void Lightflicker::Awake() {
  if (!mylight) mylight = GetComponent<engine::Light>();
}

void Lightflicker::Start() {
  // Overwrites any value set in the editor. The number picks the line through the noise that
  // Update follows over time, so lights with different numbers flicker differently.
  randomintensity = engine::Random::Range(0.f, 6.f);
  if (randomintensity >= 6.f) randomintensity = 0;
}

void Lightflicker::Update() {
  if (!mylight) return;
  // The clamp keeps the result between the two limits: with the defaults, noise 0.25 gives 0.5 +
  // 0.25 * 2 = 1.
  float noise = engine::Mathf::Clamp01(engine::Mathf::PerlinNoise(randomintensity, float(engine::Time::time)));
  mylight->intensity = minFlickerIntensity + noise * (maxFlickerIntensity - minFlickerIntensity);
}

void Lightflicker::Describe(engine::TypeInfo<Lightflicker>& t) {
  t.inherit<engine::Behaviour>()
      .field("minFlickerIntensity", &Lightflicker::minFlickerIntensity).range(0, 1000)
      .field("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity).range(0, 1000)
      .field("mylight", &Lightflicker::mylight)
      .field("randomintensity", &Lightflicker::randomintensity);
}

// ---- SquadMemberSetter ----

void SquadMemberSetter::Awake() {
  if (captain) captain->SetSquad(squadMembers);
}

void SquadMemberSetter::Describe(engine::TypeInfo<SquadMemberSetter>& t) {
  t.inherit<engine::Behaviour>()
      .field("captain", &SquadMemberSetter::captain)
      .field("squadMembers", &SquadMemberSetter::squadMembers);
}

// ---- Respawn ----

void Respawn::OnTriggerEnter(engine::Collider& other) {
  // Moves the object holding the collider, not its parent, and sets only the position. There is no
  // tag check.
  if (RespawnNode) other.gameObject().transform().setPosition(RespawnNode->position());
}

void Respawn::Describe(engine::TypeInfo<Respawn>& t) {
  t.inherit<engine::Behaviour>().field("RespawnNode", &Respawn::RespawnNode);
}

// ---- CursorChanger ----

void CursorChanger::Start() { engine::Device::SetCursorImage(cursor); }

void CursorChanger::Describe(engine::TypeInfo<CursorChanger>& t) {
  t.inherit<engine::Behaviour>().field("cursor", &CursorChanger::cursor);
}

LS_COMPONENT(explosionForce);
LS_COMPONENT(waitAndDestroy);
LS_COMPONENT(Lightflicker);
LS_COMPONENT(SquadMemberSetter);
LS_COMPONENT(Respawn);
LS_COMPONENT(CursorChanger);
