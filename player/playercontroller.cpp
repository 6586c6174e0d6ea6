/*
 * Drives the player's body: turns the stick and the camera's yaw into movement, handles crouching,
 * jumping, ladders and footstep sounds, and keeps the health. Update is the hub: it reads the
 * motion left by the previous Move, builds moveDirection on the ladder or on foot, moves the
 * capsule and then compares ground contact with the frame before. Damage and the pickups change
 * hitpoints, while death and the health display are handled in Update. Awake has to come first,
 * because it fetches the character controller without which Update returns at once. The HUD, the
 * match controller and the weapon carrier may be absent, so calls to them are guarded.
 */
#include "player/playercontroller.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "core/applicationcontroller.h"
#include "engine/audio/synth.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/mathf.h"
#include "engine/util/random.h"
#include "engine/util/text.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/teamdeathmanager.h"
#include "packages/surfacetag.h"
#include "player/camerarotate.h"
#include "player/namedcall.h"

using engine::Vector3;

namespace {

// Unit vector, or zero for a (near) zero input, as the game's vector maths expects.
Vector3 SafeNormalize(const Vector3& v) {
  // The small threshold keeps a resting stick or a reached target from dividing by almost zero,
  // which would put NaN or a random direction into the movement.
  float len = glm::length(v);
  return len > 0.00001f ? v / len : Vector3(0);
}

// |local velocity| / speed: how hard the body is moving compared with the speed chosen.
float MoveRatio(const Vector3& localvelocity, float speed) {
  // Callers treat 0.1 as the border between standing and moving: at speed 5 that is a velocity of
  // 0.5. With speed 0 the division is avoided, and the slightest motion counts as moving.
  float len = glm::length(localvelocity);
  if (speed > 0) return len / speed;
  return len > 0 ? std::numeric_limits<float>::infinity() : 0.f;
}

bool SfxOn() { return engine::PlayerPrefs::GetInt("sfxvolume") == 1; }

}  // namespace

std::string playercontroller::PercentLabel(float sliderValue) {
  // The slider value is a tenth of the percentage, so 5 reads "50%". Halves go to the even
  // neighbour: 4.25 gives 42.5 and reads "42%".
  return engine::ToStringDefault(static_cast<long long>(engine::RoundHalfEven(double(sliderValue) * 10.0))) + "%";
}

void playercontroller::showSpeedLabel(float value) {
  if (MoveSpeedValue) MoveSpeedValue->text = PercentLabel(value);
}

void playercontroller::Awake() {
  using engine::PlayerPrefs;
  // The yaw carrier: movement follows the camera's heading, never its pitch.
  reference = &engine::World::current().CreateGameObject("reference")->transform();
  if (weaponroot) weaponanimator = weaponroot->GetComponent<engine::Animator>();
  if (head) headanimator = head->GetComponent<engine::Animator>();
  controller = GetComponent<engine::CharacterController>();
  rotatescript = GetComponent<playerrotate>();
  inventory = GetComponent<weaponselector>();

  // Until MovementSpeedApply has set "SettingChange", each Awake writes the default 5 again, so
  // the read below always finds a value.
  if (!PlayerPrefs::HasKey("SettingChange")) PlayerPrefs::SetFloat("PlayerMove_Speed", 5.f);
  float s = PlayerPrefs::GetFloat("PlayerMove_Speed");
  // One setting feeds all three speeds; crouchspeed keeps its own value. MovementSpeedApply
  // assigns the same three, so the two places must stay in step.
  normalspeed = speed = runspeed = s;
  // Without notifying: showing the stored value is not the player moving the slider.
  if (MovementSpeedBar) MovementSpeedBar->SetValueWithoutNotify(s);
  showSpeedLabel(s);
}

void playercontroller::Start() {
  if (painflashtexture) painflashtexture->CrossFadeAlpha(0, 0, true);
  // Update eases the camera towards this height from its first frame, and the grounded branch that
  // normally sets it may not have run by then if the player starts in the air.
  cameranextposition = camerahighposition;
  if (HealthBar) HealthBar->fillAmount = 1;
}

void playercontroller::OnDestroy() {
  // Awake made the yaw carrier as a separate object in the world, not under the player, so it has
  // to be destroyed explicitly or it would outlive the player.
  if (reference) engine::Destroy(&reference->gameObject());
}

void playercontroller::MovementSpeedApply() {
  if (!MovementSpeedBar) return;
  float v = MovementSpeedBar->value();
  engine::PlayerPrefs::SetFloat("PlayerMove_Speed", v);
  normalspeed = speed = runspeed = v;
  // Marks the speed as the player's own choice; without this the next Awake would overwrite the
  // stored value with the default.
  engine::PlayerPrefs::SetInt("SettingChange", 1);
  showSpeedLabel(v);
}

// Flips the crouching flag and nothing else. The capsule size and the camera target follow from it
// in Update's grounded branch.
void playercontroller::crouchcheck() {
  using namespace engine;
  // Anything on `mask` within 2.2 above the feet refuses the toggle either way. The body's own
  // capsule and trigger volumes (ladders, pickups' areas) are not cover.
  auto hits = Physics::RaycastAll(transform().position(), vec3::up, 2.2f, mask, QueryTriggerInteraction::Ignore);
  // One foreign collider is enough to return before the toggle. The body itself has to be skipped
  // because the ray starts at its feet and runs up through it.
  for (const RaycastHit& h : hits) {
    if (!h.collider) continue;
    if (&h.collider->transform() == &transform() || h.collider->transform().IsChildOf(&transform())) continue;
    return;
  }
  crouching = !crouching;
}

void playercontroller::setAnimatorBool(const char* name, bool v) {
  if (weaponanimator) weaponanimator->SetBool(name, v);
  if (headanimator) headanimator->SetBool(name, v);
}

// Plays the reactions to a hit and then lowers the health. Death is not decided here: Update tests
// hitpoints, so a fatal fall, which is applied late in Update, is acted on in the following frame.
void playercontroller::Damage(float damage) {
  using namespace engine;
  camerarotate* kick = recoilCamera ? recoilCamera->GetComponent<camerarotate>() : nullptr;

  if (InGameProperties* hud = InGameProperties::Instance()) {
    // The arrow is decoration, so an exception from the HUD's handler is logged and the hit still
    // costs health.
    try {
      // The HUD receives the shooter's scene path as a string, or a JSON null when no source is
      // known.
      json src = lastBulletSource ? json(PathOf(lastBulletSource.get())) : json(nullptr);
      playercalls::Call(hud, "IndicatorArrow", src);
    } catch (const std::exception& e) {
      Debug::LogWarning(std::string("damage arrow: ") + e.what());
    }
  }
  // A graze shows a faint flash, a heavy hit a full one.
  painStrength_ = std::clamp(0.4f + damage / 50.f, 0.4f, 1.f);
  // painStrength_ has to be set before this, since the coroutine reads it. Damage 10 gives 0.4 +
  // 0.2 = 0.6, and from 30 upwards it stays at 1.
  if (ApplicationController::modeTypes != GameTypes::Zombie) StartCoroutine(PainFlash());
  // The camera kick grows with the hit: damage 30 sends 10.
  if (kick) kick->SendMessage("dorecoil", json(damage / 3.f));

  AudioSource* loopSrc = myAudioSource.get();
  AudioSource* shotSrc = myAudioSource2.get();
  // The pick leaves slot 0 out: the clip heard last is never heard twice in a row.
  if (shotSrc && (!loopSrc || !loopSrc->isPlaying()) && hitpoints >= 0 && hurtsounds.size() >= 2) {
    int a = Random::Range(1, int(hurtsounds.size()));
    std::shared_ptr<AudioClip> played = hurtsounds[size_t(a)];
    shotSrc->clip = played;
    shotSrc->pitch = 0.9f + Random::value() * 0.1f;
    if (SfxOn()) shotSrc->volume = 0.02f;
    shotSrc->Play();
    // Swaps the played clip into slot 0, which the next pick leaves out. With clips A, B, C and
    // slot 2 picked, the order becomes C, B, A. This is also why at least two clips are required.
    hurtsounds[size_t(a)] = hurtsounds[0];
    hurtsounds[0] = played;
  }
  // Comes last, so the hurt-sound test above sees the health from before this hit. The result may
  // fall below zero, which is why Update tests for zero or less.
  hitpoints -= damage;
}

engine::Routine playercontroller::PainFlash() {
  co_await engine::WaitForSeconds{0};
  if (painflashtexture) {
    painflashtexture->gameObject().SetActive(true);
    // Start() faded the image to nothing; each flash starts at its strength and fades in 0.6 s
    // (game time, so slow motion stretches it) while the object stays shown for the 2 s.
    painflashtexture->SetCanvasAlpha(painStrength_);
    painflashtexture->CrossFadeAlpha(0, 0.6f, false);
  }
  co_await engine::WaitForSeconds{2};
  // The reference is tested again because the image may have gone during the wait, for instance on
  // a scene change.
  if (painflashtexture) painflashtexture->gameObject().SetActive(false);
}

void playercontroller::HealthPickup() {
  hitpoints += 25;
  // Healing stops at the maximum: with maxhitpoints 100, a player at 90 ends at 100, not 115.
  if (hitpoints > maxhitpoints) hitpoints = maxhitpoints;
  engine::Debug::Log("Current Health " + engine::ToStringDefault(hitpoints));
}

void playercontroller::OnControllerColliderHit(const engine::ControllerColliderHit& hit) { collect(hit.gameObject); }

// Pickups dropped by soldiers are triggers, which the capsule passes through without a contact: they
// are collected on entering them instead.
void playercontroller::OnTriggerEnter(engine::Collider& other) { collect(&other.gameObject()); }

void playercontroller::collect(engine::GameObject* other) {
  using namespace engine;
  // Contacts can be reported repeatedly for one object, so one that is already destroyed is
  // ignored and not collected again.
  if (!other || other->destroyed()) return;
  // Floors and walls arrive here too, through the capsule's contacts. Anything without one of the
  // two pickup tags falls through untouched.
  if (other->CompareTag("Health")) {
    if (InGameProperties* hud = InGameProperties::Instance()) playercalls::Call(hud, "CollectItem");
    HealthPickup();
    Destroy(other);
  } else if (other->CompareTag("Gernade")) {
    if (InGameProperties* hud = InGameProperties::Instance()) playercalls::Call(hud, "CollectItem");
    if (weaponselector* ws = weaponselector::Instance()) ws->grenade += 1;
    Debug::Log("Grenade Pickup");
    Destroy(other);
  }
}

void playercontroller::probeSurface() {
  using namespace engine;
  // Cleared first, so that finding no floor leaves an empty name, which onSurface answers with the
  // plain loop.
  groundSurface.clear();
  const Vector3 up = vec3::up;
  // From a little above the soles to half a metre below them; the body's own capsule and what it
  // carries are looked through.
  for (const RaycastHit& h : Physics::RaycastAll(transform().position() + up * 0.3f, -up, 0.8f, Physics::AllLayers,
                                                 QueryTriggerInteraction::Ignore)) {
    if (!h.collider) continue;
    const Transform& t = h.collider->transform();
    if (t.IsChildOf(&transform())) continue;
    // The first hit in the returned list that does not belong to the body decides, and the rest
    // are not looked at.
    groundSurface = std::string(combat::SurfaceOfTag(h.collider->gameObject().tag));
    return;
  }
}

std::shared_ptr<engine::AudioClip> playercontroller::onSurface(const std::shared_ptr<engine::AudioClip>& loop) {
  if (!loop || groundSurface.empty()) return loop;
  // The variant is found purely by name: a loop called "walk" on a surface called "wood" looks for
  // "walk_wood". Renaming a clip or a surface therefore silently brings back the plain loop.
  const std::string name = loop->name + "_" + groundSurface;
  auto it = surfaceLoops.find(name);
  if (it == surfaceLoops.end()) {
    std::shared_ptr<engine::AudioClip> variant;
    const auto& known = engine::SynthNames();
    if (std::find(known.begin(), known.end(), name) != known.end()) variant = engine::AudioClip::Get("synth:" + name);
    // A missing variant is stored as null as well, so the list of names is searched once per
    // combination and not on each call.
    it = surfaceLoops.emplace(name, std::move(variant)).first;
  }
  return it->second ? it->second : loop;
}

void playercontroller::footsteps() {
  engine::AudioSource* src = myAudioSource.get();
  if (!src) return;
  // This runs before Update picks the new speed, so the ratio uses the speed chosen in the frame
  // before, which matches the velocity being measured.
  if (MoveRatio(localvelocity, speed) >= 0.1f) {
    // The gait picks the loop (a climb loop left on the source keeps going until the gait changes).
    const std::shared_ptr<engine::AudioClip> current = (stepClip && src->clip == stepClip) ? stepLoop : src->clip;
    // The source may hold a surface variant, which equals none of the gait loops. The line above
    // maps it back to its base loop, so that the comparisons below can recognise the current gait.
    std::shared_ptr<engine::AudioClip> loop = current;
    // Exact float comparison works because Update copies speed straight from these fields. The
    // order settles ties: if normalspeed equals runspeed, this branch handles both.
    if (speed == runspeed) {
      if (current == walkloop || current == crouchloop) loop = runloop;
    } else if (speed != crouchspeed) {
      loop = walkloop;
    } else {
      if (current == walkloop || current == runloop) loop = crouchloop;
    }
    // The floor is looked at once a step (each loop holds two).
    const double now = engine::Time::time;
    if (now >= nextSurfaceProbe) {
      probeSurface();
      // A loop of 1.2 s is probed again after 0.6 s. Without a usable length the fixed half second
      // keeps the raycast from running each frame.
      const float step = loop && loop->length() > 0 ? loop->length() * 0.5f : 0.5f;
      nextSurfaceProbe = now + step;
    }
    // Surface variants apply to the three gait loops. The climb loop, or no clip at all, goes back
    // to the source as it is, and stepLoop and stepClip keep their last pair.
    if (loop && (loop == walkloop || loop == runloop || loop == crouchloop)) {
      stepLoop = loop;
      stepClip = onSurface(loop);
      src->clip = stepClip;
    } else {
      src->clip = loop;
    }
    src->loop = true;
    // Starting it only when silent lets the loop run on; a Play in each frame would keep
    // restarting it.
    if (!src->isPlaying()) src->Play();
  } else {
    src->Pause();
    nextSurfaceProbe = 0;  // the first step after standing still looks again
  }
}

void playercontroller::Update() {
  using namespace engine;
  CharacterController* cc = controller.get();
  if (!cc) return;  // nothing to move
  const float dt = Time::deltaTime;
  const double now = Time::time;

  // 1. Heading from the camera's yaw only.
  if (mycamera && reference) {
    reference->setRotation(EulerToQuat({0, mycamera->eulerAngles().y, 0}));
    forward = reference->forward();
  }
  // This is forward turned a quarter about the vertical axis: forward (0, 0, 1) gives right (1, 0,
  // 0).
  right = Vector3(forward.z, 0, -forward.x);

  // 2. Stick and current motion.
  const float h = TouchInput::GetAxisRaw("Horizontal");
  const float v = TouchInput::GetAxisRaw("Vertical");
  // Motion left by the previous Move, in the body's own axes, so z is the speed straight ahead.
  // The speed choice, the footsteps and the animators all use it.
  localvelocity = transform().InverseTransformDirection(cc->velocity());
  const bool grounded = cc->isGrounded();
  playerrotate* rot = rotatescript.get();

  // canclimb was last set on the ground and is false while crouched, so leaving the ground
  // crouched does not start a climb. Touching the ground returns control to the foot branch even
  // within the ladder's area.
  if (climbladder && !grounded && canclimb) {
    // 3. Ladder: the stick climbs along the ladder and a pull keeps the body on its line.
    airTime = 0;
    crouching = false;
    if (AudioSource* src = myAudioSource.get()) {
      if (MoveRatio(localvelocity, speed) >= 0.1f) {
        if (src->clip != climbloop) src->clip = climbloop;
        src->loop = true;
        if (!src->isPlaying()) src->Play();
      } else {
        src->Stop();
      }
    }
    Vector3 d = ladderposition - transform().position();
    // The pull has the same strength at any distance, so it is switched off within 0.05 of the
    // line; otherwise it would overshoot and shake the body to and fro.
    addVector = glm::length(d) > 0.05f ? SafeNormalize(d) : Vector3(0);
    if (rot) {
      rot->climbing = true;
      rot->ladderforward = ladderforward;
    }
    // Normalising leaves just the sign of the stick: 0.3 and 1 climb equally fast, and a negative
    // value climbs down.
    targetDirection = SafeNormalize(climbdirection * v) + addVector;
    moveDirection = targetDirection * climbspeed;  // the vertical part replaces gravity
  } else {
    // 4. On foot.
    if (rot) rot->climbing = false;
    if (InGameProperties* hud = InGameProperties::Instance())
      playercalls::Call(hud, (h != 0 || v != 0) ? "CrossHairZoomOut" : "CrossHairZoomIn");
    // Normalising keeps diagonals from being faster: stick (1, 1) would otherwise have length
    // 1.41. The result is a pure direction, and the pace is applied further down.
    targetDirection = SafeNormalize(right * h + forward * v);
    targetVelocity = targetDirection;

    if (grounded) {
      airTime = 0;
      // Tested before the sizing below, so a crouch toggle changes the capsule in the same frame.
      if (TouchInput::GetButtonDown("Crouch")) crouchcheck();
      if (crouching) {
        canrun = canrun2 = canclimb = false;
        // A centre at half the height keeps the soles at the body's origin, so changing height
        // neither lifts the player nor sinks the capsule into the floor.
        cc->center = Vector3(0, crouchHeight * 0.5f, 0);
        cc->height = crouchHeight;
        cameranextposition = cameralowposition;
      } else {
        canrun = canrun2 = canclimb = true;
        cc->center = Vector3(0, normalHeight * 0.5f, 0);
        cc->height = normalHeight;
        cameranextposition = camerahighposition;
      }
      // Reads the held button, so keeping it down jumps again after landing, once the interval has
      // passed.
      if (TouchInput::GetButton("Jump") && nextjump < now) {
        nextjump = float(now + jumpinterval);
        // Used as an upward speed, not a distance. With jumpHeight 8 and gravity 20 the rise is
        // about 8 * 8 / (2 * 20) = 1.6 units.
        moveDirection.y = jumpHeight;
        if (myAudioSource && jumpclip) myAudioSource->PlayOneShot(jumpclip);
        setAnimatorBool("jump", true);
        // The capsule was already sized above, so it keeps the crouched height until the next
        // grounded frame.
        if (crouching) crouchcheck();  // a jump stands up when there is room
      } else {
        setAnimatorBool("jump", false);
      }
      footsteps();
    } else {
      airTime += dt;
      // Gravity accumulates in moveDirection.y from frame to frame, which is why the horizontal
      // parts further down are set separately and y is left alone.
      moveDirection.y -= gravity * dt;
      nextjump = float(now + jumpinterval);  // no jump within the interval of leaving the ground
      if (myAudioSource) myAudioSource->Pause();
    }

    const bool run = TouchInput::GetButton("Fire2") && canrun && canrun2;
    if (localvelocity.z > 0.5f || run) speed = runspeed;
    else if (crouching) speed = crouchspeed;
    else speed = normalspeed;
    running = false;

    // With input switched off the body stops sideways, but a jump or fall in progress still runs
    // its course.
    if (respondstoInput) {
      moveDirection.x = targetVelocity.x * speed;
      moveDirection.z = targetVelocity.z * speed;
    } else {
      moveDirection.x = moveDirection.z = 0;
    }
  }

  // 5. Death.
  if (hitpoints <= 0) {
    // In multiplayer the component stays enabled, so this call repeats in each frame while
    // hitpoints is zero or less.
    if (ApplicationController::modeTypes == GameTypes::Multiplayer) {
      // The match controller ignores repeats while the player is down.
      if (TeamDeathManager* tdm = TeamDeathManager::Instance()) playercalls::Call(tdm, "PlayerDead");
    } else {
      gameFail = true;
      if (GameManager* gm = GameManager::Instance()) gm->GameFail();
      if (weaponselector* ws = weaponselector::Instance()) playercalls::Call(ws, "SwitchWeapon", json(8));
      if (GameManager* gm = GameManager::Instance())
        if (gm->reference.size() > 1 && gm->reference[1]) gm->reference[1]->SetActive(false);
      // Ends the updates, so the failure steps run once. The rest of this Update still completes,
      // including the move and the HUD.
      setEnabled(false);
      Debug::Log("PlayerDead");
    }
  }

  // 6. Camera height eases towards standing or crouching.
  if (mycamera) {
    Vector3 lp = mycamera->localPosition();
    // Closes a share of the remaining gap per frame: at 60 frames per second dt * 4 is about
    // 0.067. The clamp keeps a frame longer than 0.25 s from overshooting the target.
    cameranewpositionY = lp.y + (cameranextposition - lp.y) * Mathf::Clamp01(dt * 4);
    cameranewposition = Vector3(lp.x, cameranewpositionY, lp.z);
    mycamera->setLocalPosition(cameranewposition);
  }

  // 7. Animators.
  const float lv = glm::length(localvelocity);
  for (Animator* a : {weaponanimator.get(), headanimator.get()}) {
    if (!a) continue;
    a->SetBool("grounded", grounded);
    a->SetFloat("speed", lv, dampTime, 0.1f);
  }

  // 8. Move.
  cc->Move(moveDirection * dt);
  // Read again after the move, because grounded above describes the state before it. The
  // transitions below compare this with the value saved at the end of the previous frame.
  const bool nowGrounded = cc->isGrounded();

  // 9. Leaving and reaching the ground.
  if (prevGrounded && !nowGrounded) {
    if (myAudioSource2 && jumpclip) myAudioSource2->PlayOneShot(jumpclip);
  } else if (!prevGrounded && nowGrounded) {
    // airTime is reset at the start of the next grounded frame, so it still holds the whole flight
    // here. With falldamage 10, a fall of 1.5 s costs 1.5 * 10 * 2 = 30.
    if (airTime > falltreshold) Damage(airTime * falldamage * 2);
    if ((!myAudioSource || !myAudioSource->isPlaying()) && now > nextcheck) {
      if (myAudioSource2) {
        myAudioSource2->volume = SfxOn() ? 1.f : 0.f;
        if (landclip) myAudioSource2->PlayOneShot(landclip);
      }
    }
    // Each landing moves this on, audible or not, so a series of small hops less than 0.8 s apart,
    // as on stairs, does not repeat the landing sound.
    nextcheck = float(now + 0.8);
  }
  prevGrounded = nowGrounded;

  // 10. HUD.
  if (healthtext) healthtext->text = ToStringDefault(hitpoints);
  // Health is rounded before the division, so the bar moves in whole points: 49.6 of 100 fills
  // 0.5. The test avoids dividing by zero.
  if (HealthBar && maxhitpoints != 0)
    HealthBar->fillAmount = float(RoundHalfEven(double(hitpoints)) / double(maxhitpoints));
}

// Publishes the members under string names. Calls by name, such as those in playercalls, look
// methods up in this table, so renaming or dropping an entry makes them be skipped without a
// compile error.
void playercontroller::Describe(engine::TypeInfo<playercontroller>& t) {
  t.inherit<engine::Behaviour>()
      .field("respondstoInput", &playercontroller::respondstoInput)
      .field("mycamera", &playercontroller::mycamera)
      .field("reference", &playercontroller::reference)
      .field("jumpHeight", &playercontroller::jumpHeight).range(0, 100)
      .field("jumpinterval", &playercontroller::jumpinterval).range(0, 60)
      .field("nextjump", &playercontroller::nextjump)
      .field("maxhitpoints", &playercontroller::maxhitpoints).above(0, 1e9)
      .field("hitpoints", &playercontroller::hitpoints).range(0, 1e9)
      .field("healthtext", &playercontroller::healthtext)
      .field("HealthBar", &playercontroller::HealthBar)
      .field("hurtsounds", &playercontroller::hurtsounds)
      .field("painflashtexture", &playercontroller::painflashtexture)
      .field("recoilCamera", &playercontroller::recoilCamera)
      .field("gravity", &playercontroller::gravity).range(0, 1000)
      .field("speed", &playercontroller::speed).range(0, 100)
      .field("normalspeed", &playercontroller::normalspeed).range(0, 100)
      .field("MovementSpeedBar", &playercontroller::MovementSpeedBar)
      .field("MoveSpeedValue", &playercontroller::MoveSpeedValue)
      .field("runspeed", &playercontroller::runspeed).range(0, 100)
      .field("crouchspeed", &playercontroller::crouchspeed).range(0, 100)
      .field("crouchHeight", &playercontroller::crouchHeight).above(0, 100)
      .field("crouching", &playercontroller::crouching)
      .field("normalHeight", &playercontroller::normalHeight).above(0, 100)
      .field("camerahighposition", &playercontroller::camerahighposition)
      .field("cameralowposition", &playercontroller::cameralowposition)
      .field("cameranewpositionY", &playercontroller::cameranewpositionY)
      .field("cameranewposition", &playercontroller::cameranewposition)
      .field("cameranextposition", &playercontroller::cameranextposition)
      .field("dampTime", &playercontroller::dampTime)
      .field("forward", &playercontroller::forward)
      .field("right", &playercontroller::right)
      .field("moveDirection", &playercontroller::moveDirection)
      .field("localvelocity", &playercontroller::localvelocity)
      .field("climbladder", &playercontroller::climbladder)
      .field("ladderposition", &playercontroller::ladderposition)
      .field("ladderforward", &playercontroller::ladderforward)
      .field("climbdirection", &playercontroller::climbdirection)
      .field("climbspeed", &playercontroller::climbspeed).range(0, 100)
      .field("canclimb", &playercontroller::canclimb)
      .field("addVector", &playercontroller::addVector)
      .field("running", &playercontroller::running)
      .field("canrun", &playercontroller::canrun)
      .field("canrun2", &playercontroller::canrun2)
      .field("myAudioSource", &playercontroller::myAudioSource)
      .field("myAudioSource2", &playercontroller::myAudioSource2)
      .field("walkloop", &playercontroller::walkloop)
      .field("runloop", &playercontroller::runloop)
      .field("crouchloop", &playercontroller::crouchloop)
      .field("climbloop", &playercontroller::climbloop)
      .field("jumpclip", &playercontroller::jumpclip)
      .field("landclip", &playercontroller::landclip)
      .field("groundSurface", &playercontroller::groundSurface)
      .field("targetDirection", &playercontroller::targetDirection)
      .field("targetVelocity", &playercontroller::targetVelocity)
      .field("falldamage", &playercontroller::falldamage).range(0, 1e6)
      .field("airTime", &playercontroller::airTime)
      .field("falltreshold", &playercontroller::falltreshold).range(0, 1e4)
      .field("prevGrounded", &playercontroller::prevGrounded)
      .field("weaponroot", &playercontroller::weaponroot)
      .field("head", &playercontroller::head)
      .field("weaponanimator", &playercontroller::weaponanimator)
      .field("headanimator", &playercontroller::headanimator)
      .field("mask", &playercontroller::mask)
      .field("controller", &playercontroller::controller)
      .field("rotatescript", &playercontroller::rotatescript)
      .field("inventory", &playercontroller::inventory)
      .field("nextcheck", &playercontroller::nextcheck)
      .field("gameFail", &playercontroller::gameFail)
      .staticField("lastBulletSource", &playercontroller::lastBulletSource)
      .method("MovementSpeedApply", &playercontroller::MovementSpeedApply)
      .method("crouchcheck", &playercontroller::crouchcheck)
      .method("Damage", &playercontroller::Damage).range(0, 1e9)
      .method("HealthPickup", &playercontroller::HealthPickup)
      .method("PainFlash", &playercontroller::PainFlash);
}

LS_COMPONENT(playercontroller);
