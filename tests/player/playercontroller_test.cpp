// The player's body: jumps, crouching under cover, fall damage, hit points, death, the speed setting,
// the pain flash and the damage kick.
#include <gtest/gtest.h>

#include <vector>

#include "engine/prefs/player_prefs.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "engine/util/debug.h"
#include "level/gamemanager.h"
#include "player/playerhealthcontroller.h"
#include "tests/player/player_rig.h"

namespace {

using namespace engine;
using namespace player_test;

// Puts a player body in a small scene, drives it with scripted input or direct field writes, and
// checks its state after a known number of frames. Most tests use the PlayerRig fixture: they add
// a floor where standing matters, call spawn, and let settle bring the body to the ground before
// sending input. Looped cases destroy the previous body first, so damage and crouching don't carry
// over. Log checks go through Logged, which matches a whole line, and TakeBuffered empties the
// buffer, so a second call sees just the newer lines.
bool Logged(const std::vector<LogLine>& lines, const std::string& text) {
  for (auto& l : lines)
    if (l.text == text) return true;
  return false;
}

TEST_F(PlayerRig, HoldingJumpJumpsAtMostOncePerInterval) {
  floor();
  spawn();
  settle();
  std::vector<double> takeoffs;
  TouchInput::SetScriptedButton("Jump", true);
  for (int i = 0; i < 60 * 7; ++i) {
    // A takeoff is a frame that begins grounded and ends in the air, so both states are needed,
    // one from each side of the step.
    bool before = pc->prevGrounded;
    tw.frames(1);
    if (before && !pc->prevGrounded) takeoffs.push_back(Time::time);
  }
  ASSERT_GE(takeoffs.size(), 3u) << "holding Jump should keep jumping";
  for (size_t i = 1; i < takeoffs.size(); ++i) {
    // The gap has a lower and an upper bound: no jump before the interval is over, and none more
    // than half a second late, which leaves time to land.
    EXPECT_GE(takeoffs[i] - takeoffs[i - 1], pc->jumpinterval) << "jump " << i;
    EXPECT_LT(takeoffs[i] - takeoffs[i - 1], pc->jumpinterval + 0.5) << "jump " << i << " came late";
  }
}

TEST_F(PlayerRig, CrouchTogglesInTheOpenAndAJumpStandsUp) {
  floor();
  spawn();
  settle();
  tap("Crouch");
  EXPECT_TRUE(pc->crouching);
  EXPECT_FLOAT_EQ(cc->height, 1.f);
  // The centre drops along with the height so that the feet stay put: 0.5 minus half of 1 is 0,
  // just as 1 minus half of 2 is 0 when standing.
  EXPECT_FLOAT_EQ(cc->center.y, 0.5f);
  EXPECT_FALSE(pc->canrun);
  EXPECT_FALSE(pc->canclimb);
  // The camera moves gradually from 1.75, unlike the capsule, whose height has changed by the end
  // of the tap. Hence the wait before its position is checked.
  tw.frames(90);
  EXPECT_LT(cam->transform().localPosition().y, 1.0f) << "the camera sinks towards the crouching height";
  tap("Crouch");
  EXPECT_FALSE(pc->crouching);
  EXPECT_FLOAT_EQ(cc->height, 2.f);

  tap("Crouch");
  ASSERT_TRUE(pc->crouching);
  tw.frames(100);  // past the jump interval
  TouchInput::SetScriptedButton("Jump", true);
  tw.frames(1);
  TouchInput::SetScriptedButton("Jump", false);
  EXPECT_FALSE(pc->crouching) << "a jump stands the player up when there is room";
}

// A ceiling 2.2 above the floor: within the 2.2 probe from the feet (which float a skin above the
// floor), but above a standing head.
TEST_F(PlayerRig, CrouchIsRefusedUnderALowCeilingBothWays) {
  floor();
  // The box is 1 high and centred at 2.7, which puts its underside at 2.2.
  Box(w(), "Ceiling", {0, 2.7f, 0}, {4, 1, 4});
  struct Case {
    bool startCrouched;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.startCrouched ? "crouched" : "standing");
    if (body) w().DestroyImmediate(body);
    spawn();
    // Written directly because a tap under this ceiling would be refused. The frames in settle
    // then have to bring the capsule to the matching height, which is checked below.
    pc->crouching = c.startCrouched;
    settle();
    tap("Crouch");
    EXPECT_EQ(pc->crouching, c.startCrouched);
    EXPECT_FLOAT_EQ(cc->height, c.startCrouched ? 1.f : 2.f);
  }
}

TEST_F(PlayerRig, TheCeilingProbeIgnoresTheBodyItselfAndTriggers) {
  floor();
  // Spans y from 1 to 2, right through the body and inside the probe's path. As a solid box it
  // would block the crouch; as a trigger it must not.
  GameObject* t = Box(w(), "Volume", {0, 1.5f, 0}, {4, 1, 4});
  t->GetComponent<BoxCollider>()->isTrigger = true;
  spawn();
  settle();
  tap("Crouch");
  EXPECT_TRUE(pc->crouching);
}

// Landing in one frame of 0.25 s (exact in binary) after the given air time so far.
TEST_F(PlayerRig, FallDamageStartsAboveTheThreshold) {
  struct Case {
    float airBefore;  // air time before the landing frame adds 0.25
    float damage;
  };
  // The long step lets one frame do the landing: at a fall speed of 10 the body can drop 2.5,
  // while the feet start just 0.5 above the floor.
  tw.dt = 0.25f;
  floor();
  // With the landing frame added, 1.75 becomes 2.0 and costs nothing, while 2.25 becomes 2.5 and
  // costs 50. The first case therefore shows that an air time of exactly 2 is still free.
  for (Case c : {Case{1.75f, 0.f}, Case{2.25f, 50.f}, Case{0.5f, 0.f}}) {
    SCOPED_TRACE(c.airBefore);
    if (body) w().DestroyImmediate(body);
    spawn({0, 0.5f, 0});
    pc->falldamage = 10;
    // These fields fake a fall already in progress, so they must be set after spawn and before the
    // single frame that lands it.
    pc->airTime = c.airBefore;
    pc->prevGrounded = false;
    pc->moveDirection = {0, -10, 0};
    tw.frames(1);
    ASSERT_TRUE(cc->isGrounded());
    EXPECT_FLOAT_EQ(pc->hitpoints, 1000.f - c.damage);
  }
}

TEST_F(PlayerRig, HealthPickupsAreCappedAtTheMaximum) {
  spawn();
  struct Case {
    float before, after;
  };
  // A pickup adds 25 up to a limit of 1000, so 990 ends at 1000 and not 1015. The case of -5 can
  // be healed to 20 because no frame runs in between to act on the death.
  for (Case c : {Case{990, 1000}, Case{900, 925}, Case{1000, 1000}, Case{-5, 20}}) {
    pc->hitpoints = c.before;
    pc->HealthPickup();
    EXPECT_FLOAT_EQ(pc->hitpoints, c.after) << c.before;
  }
}

TEST_F(PlayerRig, TouchingAHealthPickupHealsAndRemovesIt) {
  floor();
  GameObject* kit = Box(w(), "Medkit", {0, 0.5f, 2}, {1, 1, 1}, "Health");
  // Tracks whether the object still exists; the raw pointer would dangle after the pickup is
  // removed and can't be tested.
  Ref<GameObject> kitRef(kit);
  spawn();
  settle();
  pc->hitpoints = 500;
  TouchInput::SetScriptedAxis("Vertical", 1);
  tw.frames(40);
  TouchInput::SetScriptedAxis("Vertical", 0);
  EXPECT_FLOAT_EQ(pc->hitpoints, 525.f);
  EXPECT_FALSE(kitRef);
  EXPECT_TRUE(Logged(Debug::TakeBuffered(), "Current Health 525"));
}

TEST_F(PlayerRig, ZeroHitPointsIsDeathAndHappensOnce) {
  floor();
  spawn();
  settle();
  // Drops the lines from spawning and settling, so what is found later was logged by the death.
  Debug::TakeBuffered();
  pc->hitpoints = 0;
  tw.frames(1);
  EXPECT_TRUE(pc->gameFail);
  EXPECT_FALSE(pc->enabled());
  auto lines = Debug::TakeBuffered();
  EXPECT_TRUE(Logged(lines, "PlayerDead"));
  tw.frames(5);
  EXPECT_FALSE(Logged(Debug::TakeBuffered(), "PlayerDead")) << "the death step runs once";
}

TEST_F(PlayerRig, PositiveHitPointsAreAlive) {
  floor();
  spawn();
  // Just above zero, to pin the limit: death is for zero and below, not for a value that would
  // round to zero.
  pc->hitpoints = 0.01f;
  tw.frames(3);
  EXPECT_FALSE(pc->gameFail);
  EXPECT_TRUE(pc->enabled());
}

TEST_F(PlayerRig, DeathCallsGameFailAndHidesTheHud) {
  floor();
  GameObject* gmObj = w().CreateGameObject("GameManager");
  GameObject* defeat = w().CreateGameObject("DefeatEffect");
  // Starts hidden, so seeing it active afterwards proves that the failure handling ran.
  defeat->SetActive(false);
  GameObject* panel0 = w().CreateGameObject("Panel0");
  GameObject* hud = w().CreateGameObject("HUD");
  auto* gm = gmObj->AddComponent<GameManager>();
  gm->defeatEffect = defeat;
  gm->reference = {panel0, hud};
  spawn();
  settle();
  // More than the full 1000 points, so the next frame finds the body at -500.
  pc->Damage(1500);
  tw.frames(1);
  EXPECT_TRUE(pc->gameFail);
  EXPECT_TRUE(defeat->activeSelf()) << "GameFail shows the defeat effect";
  EXPECT_FALSE(hud->activeSelf()) << "entry 1 of the level's panels goes";
}

// The same state that ends a campaign run must leave the body enabled here, or the respawn would
// find a switched-off controller.
TEST_F(PlayerRig, DeathInDeathmatchIsHandedOver) {
  ApplicationController::modeTypes = GameTypes::Multiplayer;
  floor();
  spawn();
  pc->hitpoints = -3;
  tw.frames(3);
  EXPECT_FALSE(pc->gameFail);
  EXPECT_TRUE(pc->enabled()) << "the match controller respawns the player";
}

TEST_F(PlayerRig, SpeedLabelRoundsHalvesToEven) {
  struct Case {
    float value;
    const char* label;
  };
  // The label is ten times the value, with ties going to the even number: 0.25 gives 2.5 and shows
  // 2%, while 0.75 gives 7.5 and shows 8%.
  for (Case c : {Case{5, "50%"}, Case{0.25f, "2%"}, Case{0.75f, "8%"}, Case{1.25f, "12%"}, Case{1.75f, "18%"}, Case{0, "0%"}})
    EXPECT_EQ(playercontroller::PercentLabel(c.value), c.label) << c.value;
}

// No frame is stepped, so the default has to be stored and applied by the time spawn returns.
TEST_F(PlayerRig, FirstStartStoresTheDefaultSpeed) {
  spawn();
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("PlayerMove_Speed"), 5.f);
  EXPECT_FLOAT_EQ(pc->normalspeed, 5.f);
  EXPECT_FLOAT_EQ(pc->runspeed, 5.f);
}

TEST_F(PlayerRig, ALevelStartResetsTheSpeedUntilThePlayerChoseOne) {
  PlayerPrefs::SetFloat("PlayerMove_Speed", 3);
  spawn();
  EXPECT_FLOAT_EQ(pc->normalspeed, 5.f) << "no choice made yet: reset";
  w().DestroyImmediate(body);
  // Written again so that the second start doesn't depend on what the first one left in the store.
  // The SettingChange flag is then what makes the 3 survive.
  PlayerPrefs::SetFloat("PlayerMove_Speed", 3);
  PlayerPrefs::SetInt("SettingChange", 1);
  spawn();
  EXPECT_FLOAT_EQ(pc->normalspeed, 3.f);
}

TEST_F(PlayerRig, TheSpeedSliderAppliesAndLabels) {
  GameObject* ui = w().CreateGameObject("Settings");
  auto* slider = ui->AddComponent<Slider>();
  // Leaves room for the default of 5 and matches the label's scale, where 10 is 100%.
  slider->maxValue = 10;
  GameObject* labelObj = w().CreateGameObject("Label");
  auto* label = labelObj->AddComponent<Text>();
  body = w().CreateGameObject("Player");
  cc = body->AddComponent<CharacterController>();
  // Fields are set before creation, as a scene file sets them.
  body->SetActive(false);
  pc = body->AddComponent<playercontroller>();
  pc->MovementSpeedBar = slider;
  pc->MoveSpeedValue = label;
  // Activation lets the controller start with its slider and label already assigned, so both can
  // show the stored speed.
  body->SetActive(true);
  EXPECT_FLOAT_EQ(slider->value(), 5.f);
  EXPECT_EQ(label->text, "50%");
  EXPECT_FALSE(PlayerPrefs::HasKey("SettingChange")) << "showing the value is not a choice";

  slider->setValue(0.75f);
  // Called by hand after moving the slider. This is the step that stores the speed, marks it as
  // the player's choice and applies it to both walking and running.
  pc->MovementSpeedApply();
  EXPECT_EQ(label->text, "8%");
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("PlayerMove_Speed"), 0.75f);
  EXPECT_EQ(PlayerPrefs::GetInt("SettingChange"), 1);
  EXPECT_FLOAT_EQ(pc->normalspeed, 0.75f);
  EXPECT_FLOAT_EQ(pc->runspeed, 0.75f);
}

TEST_F(PlayerRig, DamageFlashesOutsideTheZombieMode) {
  struct Case {
    GameTypes mode;
    bool flashes;
  };
  for (Case c : {Case{GameTypes::Campaign, true}, Case{GameTypes::Zombie, false}, Case{GameTypes::Sniper, true}}) {
    SCOPED_TRACE(int(c.mode));
    ApplicationController::modeTypes = c.mode;
    if (body) w().DestroyImmediate(body);
    GameObject* flash = w().CreateGameObject("PainFlash");
    auto* img = flash->AddComponent<RawImage>();
    flash->SetActive(false);
    spawn();
    pc->painflashtexture = img;
    tw.frames(1);
    float pitchBefore = camrot->rotationY;
    pc->Damage(30);
    EXPECT_FLOAT_EQ(pc->hitpoints, 970.f);
    // The kick is scaled by frame time: 10 * 20 * deltaTime, or about 3.33 at 60 frames a second.
    // The frame stepped before the hit gives deltaTime a real value.
    EXPECT_NEAR(camrot->rotationY - pitchBefore, 10.f * 20.f * Time::deltaTime, 1e-4f) << "the kick is always there";
    tw.frames(2);
    EXPECT_EQ(flash->activeSelf(), c.flashes);
    // Slightly more than the flash's 2 s. In the zombie mode it was never shown, so the check
    // holds there too.
    tw.advance(2.1);
    EXPECT_FALSE(flash->activeSelf()) << "the flash goes after 2 s";
  }
}

TEST_F(PlayerRig, HurtSoundNeverRepeatsTheLastOne) {
  spawn();
  GameObject* voice = w().CreateGameObject("Voice");
  auto* src = voice->AddComponent<AudioSource>();
  src->playOnAwake = false;
  pc->myAudioSource2 = src;
  pc->hurtsounds = {AudioClip::Get("synth:hurt"), AudioClip::Get("synth:groan"), AudioClip::Get("synth:death")};
  PlayerPrefs::SetInt("sfxvolume", 1);
  // Slot 0 holds the clip that was played last, so even the first hit must choose one of the other
  // two.
  std::shared_ptr<AudioClip> last = pc->hurtsounds[0];
  for (int i = 0; i < 12; ++i) {
    pc->Damage(1);
    EXPECT_NE(src->clip, last) << "hit " << i;
    EXPECT_EQ(pc->hurtsounds[0], src->clip) << "the clip played moves to slot 0";
    EXPECT_FLOAT_EQ(src->volume, 0.02f);
    EXPECT_GE(src->pitch, 0.9f);
    EXPECT_LE(src->pitch, 1.0f);
    last = src->clip;
  }
}

// Uses its own world, since this health component needs no body. From 100, hits of 60 leave 40 and
// then -20. The third hit finds health already below zero, so it sets isDead and subtracts
// nothing.
TEST(PlayerHealthController, CountsDownThenDiesOnce) {
  lstest::TestWorld tw;
  auto* h = tw->CreateGameObject("Sniper")->AddComponent<PlayerHealthController>();
  h->Damage(60);
  EXPECT_FLOAT_EQ(h->currentHealth, 40.f);
  EXPECT_FALSE(h->isDead);
  h->Damage(60);
  EXPECT_FLOAT_EQ(h->currentHealth, -20.f);
  EXPECT_FALSE(h->isDead) << "the hit that takes it below zero is not yet death";
  h->Damage(1);
  EXPECT_TRUE(h->isDead);
  EXPECT_FLOAT_EQ(h->currentHealth, -20.f);
}

TEST_F(PlayerRig, DamageReachesTheBodyByMessage) {
  spawn();
  // The argument is a JSON integer and the method is found by name, so this also covers the
  // conversion to the float that Damage works with.
  body->SendMessage("Damage", json(40));
  EXPECT_FLOAT_EQ(pc->hitpoints, 960.f);
}

}  // namespace
