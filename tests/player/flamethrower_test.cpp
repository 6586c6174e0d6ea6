// The flamethrower: fuel burnt per second of firing, the pilot light against the full jet, damage
// only from flame particles that touch a target, the refill from the reserve, the HUD's rounding,
// and the auto-fire at zombies and hit boxes.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/util/debug.h"
#include "packages/combatlinks.h"
#include "packages/flameparticles.h"
#include "player/flamethrower.h"
#include "tests/player/weapons_rig.h"

using engine::GameObject;
using engine::Vector3;
using wtest::Clip;

namespace {

// Sets up a complete flamethrower scene in code, steps it through simulated time and checks fuel,
// emission rates, sounds, hits and HUD output. Flamer wires the weapon, its two emitters and its
// clips into the rig, then plays out the draw, so a test begins with a weapon that is ready to
// fire. Tests change scripted input first and then call advance or frames, because the weapon
// reacts while frames are stepped. BurnSpy stands in for a zombie and records the damage it
// receives. Mode, preferences and time scale are global state, so tests that alter the time scale
// or the fire axis put it back.
class BurnSpy : public engine::Behaviour, public combat::ZombieTarget {
 public:
  int hits = 0;
  float total = 0;
  // Starts at a value no flame reports, so the later check for a zero position can't pass unless
  // onDamage really wrote it.
  Vector3 lastPos{9, 9, 9};
  // Hits and damage are added up separately, which lets a test check the amount per particle as
  // total against 5 times hits.
  void onDamage(float amt, const Vector3& pos) override { ++hits, total += amt, lastPos = pos; }
};

// The pointers refer to objects that live in the rig's world, so they are valid as long as this
// object is. Tests with several cases build a new Flamer per case to start from known fuel and
// input.
class Flamer {
 public:
  wtest::Rig rig;
  flamethrower* ft = nullptr;
  engine::ParticleSystem* jet = nullptr;
  engine::ParticleSystem* smoke = nullptr;
  FlameParticles* jetCollision = nullptr;

  // A flamethrower in slot 6, started by the zombie mode's "zombiegun" 3, aiming down +z.
  explicit Flamer(float tank = 40, float reserve = 200, int autoShoot = 0) {
    ApplicationController::modeTypes = GameTypes::Zombie;
    engine::PlayerPrefs::SetString("Mode", "Zombie");
    engine::PlayerPrefs::SetInt("zombiegun", 3);
    engine::PlayerPrefs::SetInt("sfxvolume", 1);
    rig.build();
    engine::PlayerPrefs::SetInt("AutoShoot", autoShoot);  // after the rig's fresh store
    GameObject* go = rig.make("Flamethrower", rig.camera, Vector3(0.2f, -0.2f, 0.4f));
    // Without automatic playback, a clip that runs was started by the weapon, which the IsPlaying
    // checks depend on.
    go->AddComponent<engine::Animation>()->playAutomatically = false;
    ft = go->AddComponent<flamethrower>();
    ft->normalposition = Vector3(0.2f, -0.2f, 0.4f);
    // Fuel is set before rig.start(), so the weapon's first frame already sees the tank and
    // reserve the test asked for.
    ft->currentammo = tank;
    ft->ammo = reserve;
    ft->fireAnim = Clip("flame_fire", 0.5f);
    ft->fireAnim.wrapMode = engine::WrapMode::Loop;
    ft->reloadAnim = Clip("flame_reload", 1.0f);
    ft->readyAnim = Clip("flame_ready", 0.2f);
    ft->hideAnim = Clip("flame_hide", 0.1f);
    // One-shots such as the empty click and the looping flame use separate sources, so a test can
    // tell by isPlaying which of the two sounds.
    ft->myAudioSource = rig.make("Audio", go)->AddComponent<engine::AudioSource>();
    ft->fireAudioSource = rig.make("FireAudio", go)->AddComponent<engine::AudioSource>();
    ft->myAudioSource->playOnAwake = ft->fireAudioSource->playOnAwake = false;
    ft->fireSound = engine::AudioClip::Get("synth:flame");
    ft->emptySound = engine::AudioClip::Get("synth:empty_click");
    ft->readySound = engine::AudioClip::Get("synth:weapon_draw");
    ft->reloadSound = engine::AudioClip::Get("synth:reload_rifle");
    // The offsets add up along z: 0.4 for the weapon plus 0.6 here puts the nozzle 1.0 ahead of
    // the camera. Target positions throughout the tests are chosen against that point, so moving
    // either offset shifts their margins.
    GameObject* flames = rig.make("Flames", go, Vector3(0, 0, 0.6f));
    ft->flames = &flames->transform();
    // Speed times lifetime gives the reach: 10 * 0.6 = 6 units from the nozzle, or about z = 7.
    // The smoke also travels 6 * 1.0 = 6 units but gets no FlameParticles, so damage is counted on
    // the jet alone.
    jet = emitter("Jet", flames, 10, 0.6f, 0.1f);
    jetCollision = jet->gameObject().AddComponent<FlameParticles>();
    smoke = emitter("Smoke", flames, 6, 1.0f, 0.3f);
    rig.carrier->Weapons[weaponselector::kZombieMiniSlot] = &go->transform();
    rig.carrier->weaponsMagSize[weaponselector::kZombieMiniSlot] = 40;
    // Everything above has to be wired before this call. The 0.3 s that follow outlast the 0.2 s
    // ready clip, during which the weapon refuses to fire.
    rig.start();
    rig.advance(0.3);  // the ready clip
  }
  engine::ParticleSystem* emitter(const std::string& name, GameObject* parent, float speed, float life, float size) {
    GameObject* g = rig.make(name, parent);
    auto* ps = g->AddComponent<engine::ParticleSystem>();
    ps->startSpeed = speed;
    ps->startLifetime = life;
    ps->startSize = size;
    ps->shapeAngle = 4;
    // Emission starts at zero, so a pilot or jet rate seen later was set by the weapon and not by
    // this setup.
    ps->emissionRate = 0;
    return ps;
  }
  // The button keeps its state until the next call, so a test holds fire by advancing time between
  // trigger(true) and trigger(false).
  void trigger(bool down) { rig.button("Fire2", down); }
  // Where the nozzle points: (0.2, 1.4, 1.0) along +z.
  BurnSpy* zombie(Vector3 at, const std::string& name = "Zombie") {
    // The box is 0.6 deep, so a zombie placed at z = 4 has its front face at 3.7. Tag and layer
    // are the pair that the auto-fire table also uses for a zombie.
    GameObject* z = rig.make(name, nullptr, at);
    z->tag = "VorkaZombie";
    z->layer = 13;
    z->AddComponent<engine::BoxCollider>()->size = Vector3(0.8f, 2, 0.6f);
    return z->AddComponent<BurnSpy>();
  }
  // The wall keeps its default tag and carries no damage receiver, so it blocks flame and counts
  // for auto-fire as something that is not a target.
  GameObject* wall(Vector3 at) {
    GameObject* w = rig.make("Wall", nullptr, at);
    w->AddComponent<engine::BoxCollider>()->size = Vector3(4, 4, 0.2f);
    return w;
  }
};

// At 5 units a second, 2 s take the tank from 40 to 30. The tolerance of 0.1 equals 0.02 s of
// burning, enough for a frame of slack at the start.
TEST(Flamethrower, FiringBurnsFiveUnitsOfFuelASecond) {
  Flamer f;
  ASSERT_TRUE(f.ft->gameObject().activeInHierarchy()) << "zombiegun 3 holds slot 6";
  f.trigger(true);
  f.rig.advance(2.0);
  EXPECT_NEAR(f.ft->currentammo, 30.f, 0.1f) << "2 s of fire burn 10 units";
  EXPECT_EQ(f.rig.carrier->currentammo, flamethrower::RoundFuel(f.ft->currentammo));
  f.trigger(false);
  f.rig.advance(1.0);
  EXPECT_NEAR(f.ft->currentammo, 30.f, 0.1f) << "the pilot light burns nothing";
  EXPECT_FLOAT_EQ(f.ft->ammo, 200) << "the reserve is untouched while the tank has fuel";
}

// 40 / 5 = 8 s. After 7.8 s one unit is left; at 8.2 s the demand would be 41, so the tank has run
// out. The reserve is zero because otherwise a refill would start and hide the stop.
TEST(Flamethrower, AFullTankLastsEightSeconds) {
  Flamer f(40, 0);
  f.trigger(true);
  f.rig.advance(7.8);
  EXPECT_GT(f.ft->currentammo, 0.f);
  EXPECT_FLOAT_EQ(f.jet->emissionRate, flamethrower::kJetRate);
  f.rig.advance(0.4);
  EXPECT_LE(f.ft->currentammo, 0.f);
  EXPECT_FALSE(f.ft->canfire) << "no reserve: the empty tank stops the flame";
  EXPECT_FLOAT_EQ(f.jet->emissionRate, flamethrower::kPilotRate);
  EXPECT_FALSE(f.ft->fireAudioSource->isPlaying());
}

TEST(Flamethrower, PilotLightWhenIdleFullJetWhileFiring) {
  Flamer f;
  f.rig.advance(0.5);
  for (auto* ps : {f.jet, f.smoke}) EXPECT_FLOAT_EQ(ps->emissionRate, flamethrower::kPilotRate);
  EXPECT_TRUE(f.jetCollision->pilot());
  EXPECT_FLOAT_EQ(f.jet->startSpeed, f.jetCollision->pilotSpeed) << "the pilot light stays at the nozzle";
  EXPECT_FALSE(f.ft->fireAudioSource->isPlaying());
  EXPECT_FLOAT_EQ(f.ft->fireAnimPlaybackSpeed(), 0);
  // Kept as the baseline for the jet's count further down. It must be above zero, or the
  // comparison with four times its value would prove little.
  int idleParticles = f.jet->particleCount();
  EXPECT_GT(idleParticles, 0) << "the pilot light is lit";

  f.trigger(true);
  f.rig.advance(0.5);
  for (auto* ps : {f.jet, f.smoke}) EXPECT_FLOAT_EQ(ps->emissionRate, flamethrower::kJetRate);
  EXPECT_FALSE(f.jetCollision->pilot());
  EXPECT_FLOAT_EQ(f.jet->startSpeed, 10) << "the jet keeps its editor speed";
  EXPECT_GT(f.jet->particleCount(), 4 * idleParticles);
  ASSERT_TRUE(f.ft->fireAudioSource->isPlaying());
  EXPECT_TRUE(f.ft->fireAudioSource->loop);
  EXPECT_EQ(f.ft->fireAudioSource->clip, f.ft->fireSound);
  EXPECT_FLOAT_EQ(f.ft->fireAnimPlaybackSpeed(), f.ft->fireAnimSpeed);
  // The jet reaches about 6 m ahead of the nozzle.
  float farthest = 0;
  // After 0.5 s at speed 10 the oldest jet particles are about 5 units past the nozzle and still
  // within their 0.6 s life, so the limit of 4 leaves room for spread.
  for (const engine::Particle& p : f.jet->particles()) farthest = std::max(farthest, p.position.z);
  EXPECT_GT(farthest, 4.f);

  f.trigger(false);
  // A single frame is enough: releasing the trigger has to cut rate, sound and animation at once,
  // without a fade.
  f.rig.frames(1);
  EXPECT_FLOAT_EQ(f.jet->emissionRate, flamethrower::kPilotRate);
  EXPECT_FALSE(f.ft->fireAudioSource->isPlaying());
  EXPECT_FLOAT_EQ(f.ft->fireAnimPlaybackSpeed(), 0);
}

// Only flame that touches a zombie burns it: one in the jet, others beside it, out of reach, or
// behind a wall.
struct BurnCase {
  // Also becomes the test's name once its spaces are replaced.
  const char* name;
  Vector3 zombie;
  bool wallBetween;
  bool burns;
};
class FlameDamageTest : public ::testing::TestWithParam<BurnCase> {};

// Fires for one second and then waits another with the trigger up. Jet particles live 0.6 s, so
// none are still in flight when the hits are compared.
TEST_P(FlameDamageTest, OnlyParticlesThatTouchAZombieHurtIt) {
  const BurnCase& c = GetParam();
  Flamer f;
  BurnSpy* z = f.zombie(c.zombie);
  if (c.wallBetween) f.wall(Vector3(0.2f, 1.4f, 2.0f));
  f.trigger(true);
  f.rig.advance(1.0);
  f.trigger(false);
  f.rig.advance(1.0);  // the last particles land or die
  if (c.burns) {
    EXPECT_GT(z->hits, 10) << c.name;
    EXPECT_FLOAT_EQ(z->total, 5.f * float(z->hits)) << "5 per particle";
    EXPECT_EQ(z->lastPos, Vector3(0)) << "flame damage has no hit point";
  } else {
    EXPECT_EQ(z->hits, 0) << c.name;
  }
  // Checked for hits and misses alike: the emitter's own count must agree with what the target
  // received, including zero for zero.
  EXPECT_EQ(f.jetCollision->damageNotices, z->hits);
  if (c.wallBetween) {
    // Shows that flame did arrive at the wall. Without this, a jet that never lit would also leave
    // the zombie unhurt and the case would pass.
    EXPECT_GT(f.jetCollision->collisions, 10) << "the wall stops the flame";
  }
}

// The misses have wide margins: the zombie beside the jet begins at x = 1.8 while the jet runs
// along 0.2, and the distant one begins at z = 11.7 against a reach of about 7. The last case
// repeats the burning position, so the wall is the sole difference.
INSTANTIATE_TEST_SUITE_P(Targets, FlameDamageTest,
                         ::testing::Values(BurnCase{"in the jet", Vector3(0.2f, 1.4f, 4), false, true},
                                           BurnCase{"beside the jet", Vector3(2.2f, 1.4f, 4), false, false},
                                           BurnCase{"beyond its reach", Vector3(0.2f, 1.4f, 12), false, false},
                                           BurnCase{"behind a wall", Vector3(0.2f, 1.4f, 4), true, false}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // GoogleTest accepts letters, digits and underscores in a parameter's
                           // name, so spaces have to go.
                           for (char& ch : n) if (ch == ' ') ch = '_';
                           return n;
                         });

TEST(Flamethrower, AZombiePressedAgainstTheNozzleBurns) {
  Flamer f;
  BurnSpy* z = f.zombie(Vector3(0.2f, 1.4f, 1.1f));
  // Centred at z = 1.1 and 1.5 deep, the box runs from 0.35 to 1.85 and encloses the nozzle at
  // 1.0. Particles then start inside the collider and never cross its surface from outside.
  z->gameObject().GetComponent<engine::BoxCollider>()->size = Vector3(1.5f, 2, 1.5f);  // around the nozzle
  f.trigger(true);
  f.rig.advance(0.5);
  EXPECT_GT(z->hits, 15) << "flame born inside the zombie burns it";
  EXPECT_EQ(f.jetCollision->damageNotices, z->hits);
}

TEST(Flamethrower, ThePilotLightDoesNotReachAZombieAhead) {
  Flamer f;
  BurnSpy* z = f.zombie(Vector3(0.2f, 1.4f, 3));
  f.rig.advance(3.0);
  EXPECT_EQ(z->hits, 0);
  // Guards against a false pass: the zombie must be unhurt although the pilot light is burning.
  EXPECT_GT(f.jet->particleCount(), 0);
}

TEST(Flamethrower, HitBoxesReceiveTheDamageMessage) {
  Flamer f;
  TargetDummy* dummy = f.rig.target(4);
  f.trigger(true);
  f.rig.advance(0.5);
  f.trigger(false);
  // Longer than the 0.6 s particle life, so late hits are in before the message count and damage
  // sum are compared.
  f.rig.advance(0.8);
  EXPECT_GT(dummy->damageMessages, 5);
  EXPECT_FLOAT_EQ(dummy->messageDamage, 5.f * float(dummy->damageMessages));
  EXPECT_EQ(dummy->hits, 0) << "flame goes through the message, not the shot's hit-box entry";
}

// The new tank is the smaller of 40 and the reserve, and the old contents are lost. With 12.5 left
// and 200 in reserve the result is 40 and 160, not 172.5; with 0.5 and 39.5 the tank gets 39.5,
// not 40.
TEST(Flamethrower, RefillTakesAtMostATankAndDropsWhatWasLeft) {
  struct Case {
    float tank, reserve, tankAfter, reserveAfter;
  };
  for (const Case& c : {Case{12.5f, 200, 40, 160}, Case{12.5f, 30, 30, 0}, Case{0.5f, 39.5f, 39.5f, 0}}) {
    Flamer f(c.tank, c.reserve);
    f.rig.button("Reload", true);
    f.rig.frames(1);
    f.rig.button("Reload", false);
    EXPECT_TRUE(f.ft->isreloading);
    // The reload clip lasts 1.0 s, so fuel has moved by now.
    f.rig.advance(1.1);
    EXPECT_FALSE(f.ft->isreloading);
    EXPECT_FLOAT_EQ(f.ft->currentammo, c.tankAfter) << c.tank << " + " << c.reserve;
    EXPECT_FLOAT_EQ(f.ft->ammo, c.reserveAfter) << c.tank << " + " << c.reserve;
  }
}

TEST(Flamethrower, RefillIsRefusedWithAFullTankOrAnEmptyReserve) {
  // The second pair shows that a reserve of 0.4 counts as empty even though it is above zero.
  for (auto [tank, reserve] : {std::pair{40.f, 200.f}, std::pair{20.f, 0.4f}}) {
    Flamer f(tank, reserve);
    f.rig.button("Reload", true);
    f.rig.frames(2);
    EXPECT_FALSE(f.ft->isreloading) << tank << " + " << reserve;
  }
}

// One unit burns for 0.2 s, so at 0.3 s the refill is running. It takes the 1.0 s of the reload
// clip, which leaves roughly 0.3 s of burning before the last checks: 40 - 1.5 = 38.5, above the
// limit of 37.
TEST(Flamethrower, AnEmptyTankRefillsItselfWhileFuelIsLeft) {
  Flamer f(1, 100);
  f.trigger(true);
  f.rig.advance(0.3);
  EXPECT_TRUE(f.ft->isreloading);
  EXPECT_FLOAT_EQ(f.jet->emissionRate, flamethrower::kPilotRate) << "no flame during the refill";
  f.rig.advance(1.2);
  EXPECT_GT(f.ft->currentammo, 37.f) << "a full tank, burning again";
  EXPECT_FLOAT_EQ(f.ft->ammo, 60);
  EXPECT_FLOAT_EQ(f.jet->emissionRate, flamethrower::kJetRate) << "the flame comes back with the trigger held";
}

TEST(Flamethrower, EmptyTankAndReserveClickOnlyForTheFireAxis) {
  // Both inputs ask for fire on an empty weapon, but the click is expected for the axis and
  // silence for the button.
  for (bool axis : {true, false}) {
    SCOPED_TRACE(axis ? "Fire1 axis" : "Fire2 button");
    Flamer f(0, 0);
    f.rig.advance(0.5);  // the draw's one-shot is over
    if (axis) {
      engine::TouchInput::SetScriptedAxis("Fire1", 1);
    } else {
      f.trigger(true);
    }
    f.rig.frames(2);
    EXPECT_EQ(f.ft->myAudioSource->isPlaying(), axis);
    EXPECT_FALSE(f.ft->isreloading) << "nothing to refill from";
    EXPECT_FLOAT_EQ(f.jet->emissionRate, flamethrower::kPilotRate);
    // Both inputs are cleared whichever was used, since canreload is expected to return once
    // nothing is held.
    engine::TouchInput::SetScriptedAxis("Fire1", 0);
    f.trigger(false);
    f.rig.frames(1);
    EXPECT_TRUE(f.ft->canreload) << "released: a refill may start again";
  }
}

TEST(Flamethrower, HudShowsTheFuelRoundedHalfToEven) {
  struct Case {
    float fuel;
    int shown;
  };
  // Ties go to the even neighbour, so 37.5 and 38.5 both show 38. The slightly negative value
  // matters because the last burning frame may take the tank below zero, and the HUD must still
  // show 0.
  for (Case c : {Case{37.5f, 38}, Case{38.5f, 38}, Case{38.4f, 38}, Case{38.6f, 39}, Case{0.5f, 0}, Case{1.5f, 2},
                 Case{-0.05f, 0}}) {
    EXPECT_EQ(flamethrower::RoundFuel(c.fuel), c.shown) << c.fuel;
  }
  Flamer f;
  f.ft->currentammo = 37.5f;
  f.rig.frames(2);
  EXPECT_EQ(f.rig.carrier->currentammo, 38);
  EXPECT_EQ(f.rig.ammoLabels[0]->text, "38");
}

// Auto-fire: the probe from the nozzle along the weapon's forward, at any distance.
struct AutoFireCase {
  const char* name;
  const char* tag;
  // Checked together with the tag: a hit box off its own layer must not set off the weapon.
  int layer;
  float distance;
  int autoShoot;
  float timeScale;
  bool fires;
};
class FlameAutoFireTest : public ::testing::TestWithParam<AutoFireCase> {};

TEST_P(FlameAutoFireTest, FiresByItselfOnlyAtZombiesAndHitBoxes) {
  const AutoFireCase& c = GetParam();
  Flamer f(40, 200, c.autoShoot);
  GameObject* t = f.rig.make("Target", nullptr, Vector3(0.2f, 1.4f, c.distance));
  t->tag = c.tag;
  t->layer = c.layer;
  t->AddComponent<engine::BoxCollider>()->size = Vector3(1, 2, 0.5f);
  // Set after Flamer has finished its draw, so the scale affects the probing alone. It is global
  // and goes back to 1 before the checks.
  engine::Time::timeScale = c.timeScale;
  f.rig.advance(0.5);
  engine::Time::timeScale = 1;
  EXPECT_EQ(f.ft->autoFire, c.fires) << c.name;
  EXPECT_EQ(f.ft->currentammo < 40, c.fires) << c.name;
  EXPECT_EQ(f.rig.hud->calls["CrossAssistColor"] > 0, c.fires) << c.name;
}

// The first target stands at 40, far outside the flame's reach, and still triggers firing, because
// the probe has no such limit. Each refused case changes one condition: layer, tag, the setting or
// the time scale.
INSTANTIATE_TEST_SUITE_P(
    Targets, FlameAutoFireTest,
    ::testing::Values(AutoFireCase{"zombie far away", "VorkaZombie", 13, 40, 1, 1, true},
                      AutoFireCase{"hit box", "HitBox", 14, 8, 1, 1, true},
                      AutoFireCase{"hit box tag off its layer", "HitBox", 0, 8, 1, 1, false},
                      AutoFireCase{"untagged wall", "Untagged", 0, 8, 1, 1, false},
                      AutoFireCase{"setting off", "VorkaZombie", 13, 8, 0, 1, false},
                      AutoFireCase{"slow motion", "VorkaZombie", 13, 8, 1, 0.5f, false}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) if (ch == ' ') ch = '_';
      return n;
    });

TEST(Flamethrower, AutoFireKeepsBurningAfterTheProbeLosesSight) {
  Flamer f(40, 200, 1);
  BurnSpy* z = f.zombie(Vector3(0.2f, 1.4f, 5));
  f.rig.advance(0.5);
  ASSERT_TRUE(f.ft->autoFire);
  // Leaves the probe with nothing to hit, which differs from hitting a non-target: the former
  // keeps autoFire, the latter clears it.
  engine::Destroy(&z->gameObject());
  f.rig.advance(0.5);
  EXPECT_TRUE(f.ft->autoFire) << "nothing hit: the flag keeps its value";
  EXPECT_FLOAT_EQ(f.jet->emissionRate, flamethrower::kJetRate);
  // Something else in sight ends it.
  f.wall(Vector3(0.2f, 1.4f, 3));
  f.rig.advance(0.2);
  EXPECT_FALSE(f.ft->autoFire);
  EXPECT_FLOAT_EQ(f.jet->emissionRate, flamethrower::kPilotRate);
}

// With no fuel the sighted zombie must lead to a refill, and autoFire has to stay off meanwhile.
TEST(Flamethrower, AutoFireAtAZombieWithAnEmptyTankRefills) {
  Flamer f(0, 100, 1);
  f.zombie(Vector3(0.2f, 1.4f, 5));
  f.rig.frames(2);
  EXPECT_TRUE(f.ft->isreloading);
  EXPECT_FALSE(f.ft->autoFire);
}

TEST(Flamethrower, DrawnByTheCarriersDoNormalAndHiddenByDoRetract) {
  Flamer f;
  f.rig.carrier->SwitchWeapon(weaponselector::kZombieMiniSlot);
  f.rig.frames(1);
  EXPECT_TRUE(f.ft->myanimation->IsPlaying("flame_ready")) << "\"doNormal\" runs the draw";
  f.trigger(true);
  // The trigger is already down during the 0.2 s ready clip and must be ignored; after a further
  // 0.3 s the same held trigger burns fuel.
  f.rig.frames(1);
  EXPECT_FLOAT_EQ(f.ft->currentammo, 40) << "no flame while the ready clip plays";
  f.rig.advance(0.3);
  EXPECT_LT(f.ft->currentammo, 40.f);
  f.trigger(false);
  f.ft->gameObject().BroadcastMessage("doRetract");
  EXPECT_TRUE(f.ft->myanimation->IsPlaying("flame_hide"));
}

TEST(Flamethrower, GrenadeOnlyWhileNotFiringAndOncePerSecond) {
  Flamer f;
  f.trigger(true);
  f.rig.advance(0.2);
  // Stays held across the refused attempt, so the throw starts by itself once the fire clip has
  // stopped.
  f.rig.button("ThrowGrenade", true);
  f.rig.frames(1);
  EXPECT_FALSE(f.rig.grenadeHand->activeSelf()) << "the fire clip runs: no throw";
  f.trigger(false);
  f.rig.frames(2);
  EXPECT_TRUE(f.rig.grenadeHand->activeSelf());
  EXPECT_TRUE(f.ft->retract);
  f.rig.button("ThrowGrenade", false);
  f.rig.advance(0.6);
  EXPECT_FALSE(f.ft->retract);
  EXPECT_FALSE(f.rig.grenadeHand->activeSelf());
}

}  // namespace
