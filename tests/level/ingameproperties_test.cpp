// The in-level HUD: counters and cash per mode, the objective star, the end-of-level reward and its
// double, toggles and their keys, the damage arrow, hand marks, crosshair, reload, fade and the
// last-kill slow motion.
#include <gtest/gtest.h>

#include <string>

#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/levelscontroller.h"
#include "packages/hitbox.h"
#include "tests/support/test_world.h"

using engine::GameObject;
using engine::PlayerPrefs;

// A soldier's health that checks what the HUD already counted when the hit's damage arrives.
class HudTestHealth : public engine::Behaviour, public combat::HealthTarget {
 public:
  // Starts at -1, so damage that does not arrive, or arrives with no HUD, can be told from damage
  // that arrives before the head hit is counted, which would leave 0.
  int headsSeenAtDamage = -1;
  // Ignores the amount and the head flag. It only samples the HUD's counter at the moment the
  // damage lands, because the order is lost once PlayerDamage has returned.
  void ApplyHitBoxDamage(float, bool) override {
    if (InGameProperties* hud = InGameProperties::Instance()) headsSeenAtDamage = hud->totalHeadShot;
  }
  static void Describe(engine::TypeInfo<HudTestHealth>& t) { t.inherit<engine::Behaviour>(); }
};
LS_COMPONENT(HudTestHealth);

namespace {

// Gives each test a new world and a HUD wired by hand with bare labels instead of the campaign
// scene. SetUp does not call build(), because some tests make their own HUD in a second world or
// need none.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Time::timeScale = 1;
  }
  // The mode, the tweens, the time scale and the network state are global and would leak into the
  // next test. The world is a member, so it is still alive here and is destroyed only after this
  // returns.
  void TearDown() override {
    ApplicationController::modeTypes = GameTypes::Campaign;
    engine::Tween::CancelAll();
    engine::Time::timeScale = 1;
    engine::Device::SetReachable(true);
  }
  engine::Text* label(const std::string& n) { return tw->CreateGameObject(n)->AddComponent<engine::Text>(); }
  // Fills the references the counters and the reward screen write to, but runs no frame. A test
  // that needs more references or stored settings at start must set them between this call and its
  // first frame.
  InGameProperties* build() {
    hud = tw->CreateGameObject("HUD")->AddComponent<InGameProperties>();
    hud->totalGold = label("Gold");
    hud->currentKill = label("Kills");
    hud->headShot = {label("Head0"), label("Head1")};
    hud->bodyShot = {label("Body0"), label("Body1")};
    hud->levelRewardText = label("LevelReward");
    hud->levelBonusText = label("Bonus");
    hud->totalRewardText = label("Total");
    hud->doubleRewardText = label("Double");
    return hud;
  }
  lstest::TestWorld tw;
  InGameProperties* hud = nullptr;
};

// The HUD must hear of a head hit before the health does: a killing hit could otherwise be handled
// while the head count is still one short.
TEST_F(HudTest, AHeadHitCountsBeforeItsDamage) {
  build();
  tw.frames(1);
  GameObject* soldier = tw->CreateGameObject("Soldier");
  auto* health = soldier->AddComponent<HudTestHealth>();
  // The box sits on a child and the health on its parent, so the hit has to find its way up the
  // hierarchy.
  GameObject* head = tw->CreateGameObject("mixamorig:Head", &soldier->transform());
  auto* box = head->AddComponent<HitBox>();
  box->isHead = true;
  box->PlayerDamage(40);
  EXPECT_EQ(health->headsSeenAtDamage, 1);
  EXPECT_EQ(hud->totalHeadShot, 1);
  EXPECT_EQ(hud->headShot[0]->text, "1");
  EXPECT_EQ(hud->headShot[1]->text, "1");
}

TEST_F(HudTest, ShotCashPerMode) {
  struct Case {
    GameTypes mode;
    int paid;  // for one head hit and its kill
  };
  // Campaign and Sniper go from 300 to 1300, 500 for the head hit and 500 for the kill. Zombie
  // stays at 300, although the HUD's own cash sums and the stored counters still rise there, so
  // the mode gates only the payment.
  for (Case c : {Case{GameTypes::Campaign, 1000}, Case{GameTypes::Sniper, 1000}, Case{GameTypes::Zombie, 0}}) {
    // A world per case keeps one case's counts out of the next: the stored counters below are
    // expected to be 1 each time round.
    lstest::TestWorld w;
    ApplicationController::modeTypes = c.mode;
    InGameProperties* h = w->CreateGameObject("HUD")->AddComponent<InGameProperties>();
    h->totalGold = w->CreateGameObject("Gold")->AddComponent<engine::Text>();
    w.frames(1);
    PlayerPrefs::SetInt("Cash", 300);
    h->HeadShotEvent();
    EXPECT_EQ(h->totalGold->text, "300");  // shown before this hit's pay
    h->BodyShotEvent();
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 300 + c.paid) << int(c.mode);
    EXPECT_EQ(h->headShotCash, 500);
    EXPECT_EQ(h->bodyShotCash, 500);
    EXPECT_EQ(h->bodyShotIndex, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("HeadShot"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("BodyShot"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("totalKill"), 1);
  }
}

TEST_F(HudTest, AKillWithoutTheBodyFlagCountsOnlyTheKill) {
  build();
  tw.frames(1);
  // With the flag off, BodyShotEvent still raises bodyShotIndex, the number shown as kills, but
  // leaves totalBodyShot alone and pays nothing. The two counters therefore may differ.
  hud->isbodyShot = false;
  hud->BodyShotEvent();
  EXPECT_EQ(hud->totalBodyShot, 0);
  EXPECT_EQ(hud->bodyShotIndex, 1);
  EXPECT_EQ(hud->currentKill->text, "1");
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 0);
}

TEST_F(HudTest, TheSecondObjectiveStarOnlyForItsOwnKindAtExactlyItsCount) {
  struct Case {
    ObjectiveType o2;
    int heads, bodies;
    int stars;
  };
  // The count needed is 2. Three heads still give one star, because it is granted on the second
  // and the third no longer matches; three bodies do nothing for a head objective. Health and
  // Accuracy gain no star from shots, whatever the counts.
  for (Case c : {Case{ObjectiveType::HeadShot, 2, 0, 2}, Case{ObjectiveType::HeadShot, 3, 3, 2},
                 Case{ObjectiveType::HeadShot, 1, 3, 1}, Case{ObjectiveType::BodyShot, 3, 2, 2},
                 Case{ObjectiveType::BodyShot, 3, 1, 1}, Case{ObjectiveType::Health, 3, 3, 1},
                 Case{ObjectiveType::Accuracy, 3, 3, 1}}) {
    lstest::TestWorld w;
    InGameProperties* h = w->CreateGameObject("HUD")->AddComponent<InGameProperties>();
    auto* lc = w->CreateGameObject("Levels")->AddComponent<LevelsController>();
    Enemy rec;
    rec.objectives2 = c.o2;
    rec.obj2 = 2;
    lc->levelData.push_back(rec);
    auto* gm = w->CreateGameObject("GM")->AddComponent<GameManager>();
    // Level 1 stands for the single record pushed above, which sits at index 0.
    gm->currentLevel = 1;
    gm->setEnabled(false);
    // Starting from one star, a result of 2 means the shots added exactly one.
    PlayerPrefs::SetInt("Star", 1);
    for (int k = 0; k < c.heads; ++k) h->HeadShotEvent();
    for (int k = 0; k < c.bodies; ++k) h->BodyShotEvent();
    EXPECT_EQ(PlayerPrefs::GetInt("Star"), c.stars) << int(c.o2) << " " << c.heads << " " << c.bodies;
  }
}

// One head hit and two kills make 3 x 500 = 1500, the bonus of 50 makes 1550, and the double offer
// shows 3100. GameStats is not idempotent: a second call pays another 50, so the end of a level
// must call it once. Zombie adds no bonus, so the total falls back to 1500 and the cash stays put.
TEST_F(HudTest, GameStatsSumsAndPaysTheCampaignBonusOnEveryCall) {
  build();
  tw.frames(1);
  hud->HeadShotEvent();
  hud->BodyShotEvent();
  hud->BodyShotEvent();
  const int cash = PlayerPrefs::GetInt("Cash");
  EXPECT_EQ(cash, 1500);
  hud->GameStats();
  EXPECT_EQ(hud->levelReward, 1500);
  EXPECT_EQ(hud->totalReward, 1550);
  EXPECT_EQ(hud->levelRewardText->text, "1500");
  EXPECT_EQ(hud->levelBonusText->text, "50");
  EXPECT_EQ(hud->totalRewardText->text, "1550");
  EXPECT_EQ(hud->doubleRewardText->text, "3100");
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash + 50);
  hud->GameStats();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash + 100);

  ApplicationController::modeTypes = GameTypes::Zombie;
  hud->GameStats();
  EXPECT_EQ(hud->totalReward, 1500);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash + 100);
}

TEST_F(HudTest, DoubleRewardNeedsTheNetworkAndPaysOncePerVideo) {
  build();
  tw.frames(1);
  hud->BodyShotEvent();  // 500
  hud->GameStats();      // 550
  engine::Device::SetReachable(false);
  // Offline the request is refused and the flag stays false. Online it only sets the flag; the
  // payment is made by GameDoubleReward.
  hud->GetDoubleReward();
  EXPECT_FALSE(hud->isDoubleReward);
  engine::Device::SetReachable(true);
  hud->GetDoubleReward();
  EXPECT_TRUE(hud->isDoubleReward);
  // Taken after the level's own pay, so the 1100, twice 550, comes on top of what GameStats and
  // the kill already paid.
  const int before = PlayerPrefs::GetInt("Cash");
  hud->GameDoubleReward();
  EXPECT_EQ(hud->doubleReward, 1100);
  EXPECT_EQ(hud->doubleRewardText->text, "1100");
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), before + 1100);
}

TEST_F(HudTest, TogglesWriteTheirKeysAndSwapTheirFaces) {
  build();
  struct Case {
    // The method is looked up by this string at run time, so it must match the registered spelling
    // exactly; the compiler will not catch a rename.
    const char* op;
    const char* key;
    int value;
    // Members to check after the call, or null for the auto-shoot pair, whose faces are lists and
    // do not fit this pointer type.
    engine::Ref<GameObject> InGameProperties::*shown;
    engine::Ref<GameObject> InGameProperties::*hidden;
  };
  using H = InGameProperties;
  for (auto f : {&H::soundOn, &H::soundOff, &H::musicOn, &H::musicOff, &H::vibrationBtnOn, &H::vibrationBtnOff})
    hud->*f = tw->CreateGameObject("Face");
  // Mind the auto-shoot rows: AutoShoot_On stores 0 and AutoShoot_Off stores 1, the reverse of the
  // sound, music and vibration pairs.
  for (Case c : {Case{"SfxVolumeOff", "sfxvolume", 0, &H::soundOff, &H::soundOn},
                 Case{"SfxVolumeOn", "sfxvolume", 1, &H::soundOn, &H::soundOff},
                 Case{"MusicVoluneOff", "musicvolume", 0, &H::musicOff, &H::musicOn},
                 Case{"MusicVoluneOn", "musicvolume", 1, &H::musicOn, &H::musicOff},
                 Case{"VibrationOff", "Vibration", 0, &H::vibrationBtnOff, &H::vibrationBtnOn},
                 Case{"VibrationOn", "Vibration", 1, &H::vibrationBtnOn, &H::vibrationBtnOff},
                 Case{"AutoShoot_On", "AutoShoot", 0, nullptr, nullptr},
                 Case{"AutoShoot_Off", "AutoShoot", 1, nullptr, nullptr}}) {
    // Stores the opposite value first, so the check passes only if the method really writes the
    // key.
    PlayerPrefs::SetInt(c.key, 1 - c.value);
    hud->type()->findMethod(c.op)->invoke(hud, nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.value) << c.op;
    if (c.shown) {
      EXPECT_TRUE((hud->*c.shown)->activeSelf()) << c.op;
      EXPECT_FALSE((hud->*c.hidden)->activeSelf()) << c.op;
    }
  }
}

// The keys are stored before the first frame because that is when the HUD reads them. AutoShoot
// and Vibration are left out on purpose: reading them back with a default of -1 proves that the
// HUD created them, as 1 and 0.
TEST_F(HudTest, StoredSettingsAreAppliedAtStartAndAutoShootDefaultsOn) {
  PlayerPrefs::SetInt("sfxvolume", 0);
  PlayerPrefs::SetInt("musicvolume", 1);
  build();
  hud->autoShootOn = {tw->CreateGameObject("AutoOnFace")};
  hud->autoShootOff = {tw->CreateGameObject("AutoOffFace")};
  hud->soundOn = tw->CreateGameObject("SoundOn");
  hud->soundOff = tw->CreateGameObject("SoundOff");
  hud->AutoshootStatus();
  tw.frames(1);
  EXPECT_EQ(PlayerPrefs::GetInt("AutoShoot", -1), 1);  // created as on
  EXPECT_TRUE(hud->autoShootOn[0]->activeSelf());
  EXPECT_FALSE(hud->autoShootOff[0]->activeSelf());
  EXPECT_TRUE(hud->soundOff->activeSelf());
  EXPECT_FALSE(hud->soundOn->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("Vibration", -1), 0);
}

TEST_F(HudTest, ArrowAngleTowardsTheAttacker) {
  GameObject* player = tw->CreateGameObject("Player");
  player->transform().setPosition({1, 0, 1});
  struct Case {
    engine::Vector3 attacker;
    float yaw;
    float angle;
  };
  // The angle is the attacker's bearing minus the player's yaw, positive to the right. An attacker
  // at +z has bearing 0, so at yaw 90 it is at -90, on the left. In the last case bearing 180 less
  // yaw 180 gives 0, and the height of 3 plays no part.
  for (Case c : {Case{{1, 0, -4}, 0, 180}, Case{{1, 0, 6}, 0, 0}, Case{{6, 0, 1}, 0, 90}, Case{{-4, 0, 1}, 0, -90},
                 Case{{1, 0, 6}, 90, -90}, Case{{1, 3, -4}, 180, 0}}) {
    player->transform().setEulerAngles({0, c.yaw, 0});
    // The direction runs from the attacker to the player, not the other way; swapping the operands
    // would turn every arrow by 180 degrees.
    const engine::Vector3 d = glm::normalize(player->transform().position() - c.attacker);
    EXPECT_NEAR(InGameProperties::GetHitAngle(player->transform(), d), c.angle, 1e-2f)
        << c.attacker.x << "," << c.attacker.z << " yaw " << c.yaw;
  }
  // A zero direction has no bearing and must give a plain 0.
  EXPECT_EQ(InGameProperties::GetHitAngle(player->transform(), {0, 0, 0}), 0.f);
}

TEST_F(HudTest, ArrowShowsForTwoSecondsTurnedTowardsAnAttackerBehind) {
  build();
  GameObject* player = tw->CreateGameObject("Player");
  hud->player = &player->transform();
  GameObject* arrow = tw->CreateGameObject("Arrow");
  hud->indicator = arrow->AddComponent<engine::RectTransform>();
  GameObject* attacker = tw->CreateGameObject("Soldier");
  attacker->transform().setPosition({0, 0, -10});
  tw.frames(1);
  EXPECT_FALSE(arrow->activeSelf());
  hud->IndicatorArrow(&attacker->transform());
  tw.frames(3);
  EXPECT_TRUE(arrow->activeSelf());
  // Straight behind may come out as 180 or -180, which point the same way, hence the absolute
  // value.
  EXPECT_NEAR(std::abs(hud->angle), 180.f, 1e-2f);
  tw.advance(2.1);
  EXPECT_FALSE(arrow->activeSelf());

  // The same attacker at the player's own position: zero direction, angle 0.
  attacker->transform().setPosition({0, 0, 0});
  // IndicatorArrow is not called again, so this also shows that the angle goes on following the
  // last attacker after the arrow has gone.
  tw.frames(1);
  EXPECT_EQ(hud->angle, 0.f);

  // No arrow in the zombie mode.
  PlayerPrefs::SetString("Mode", "Zombie");
  // modeTypes is still Campaign here; it is the stored Mode string that holds the arrow back.
  hud->IndicatorArrow(&attacker->transform());
  tw.frames(3);
  EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(HudTest, ZombieHandMarksLandOnTheirSideOfTheScreen) {
  build();
  GameObject* canvas = tw->CreateGameObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  hud->canvas = &canvas->transform();
  GameObject* sign = tw->CreateGameObject("HandSign", &canvas->transform());
  hud->ZombieHandSign = sign->AddComponent<engine::RectTransform>();
  sign->SetActive(false);
  GameObject* overlay = tw->CreateGameObject("Overlay");
  hud->indicatorForZombies = overlay->AddComponent<engine::RectTransform>();
  overlay->SetActive(false);
  tw.frames(1);
  for (int mirror : {0, 1}) {
    PlayerPrefs::SetInt("Mirror", mirror);
    // No frame runs before the checks below, so the coroutine must place its mark and show the
    // overlay before its first wait.
    for (int k = 0; k < 20; ++k) hud->StartCoroutine(hud->EnemyAttackIndicator());
  }
  EXPECT_TRUE(overlay->activeSelf());
  int left = 0, right = 0;
  for (engine::Transform* child : canvas->transform().children()) {
    if (child == &sign->transform()) continue;
    auto* rt = child->gameObject().GetComponent<engine::RectTransform>();
    const float x = rt->anchoredPosition.x, y = rt->anchoredPosition.y;
    EXPECT_TRUE(child->gameObject().activeSelf());
    // Marks keep out of the middle band, at least 115 from the centre. The outer limits differ by
    // one, 311 on the right and 312 on the left.
    EXPECT_TRUE((x >= 115 && x <= 311) || (x >= -312 && x <= -115)) << x;
    EXPECT_TRUE(y >= -70 && y <= 69) << y;
    (x > 0 ? right : left) += 1;
  }
  // Twenty marks for each Mirror setting must split evenly between the sides; which setting goes
  // to which side is not pinned down here.
  EXPECT_EQ(left, 20);
  EXPECT_EQ(right, 20);
  tw.advance(0.6);
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(HudTest, CrosshairReloadAndFade) {
  build();
  GameObject* fade = tw->CreateGameObject("Fade");
  hud->screenFade = fade;
  GameObject* marker = tw->CreateGameObject("HitMarker");
  marker->SetActive(false);
  hud->hitMarker = marker;
  auto* piece = tw->CreateGameObject("Up")->AddComponent<engine::Image>();
  hud->crossHair = {piece};
  hud->enemyPointColor = {1, 0, 0, 1};
  hud->normelColor = {1, 1, 1, 1};
  hud->inventory = tw->CreateGameObject("Inventory")->AddComponent<engine::Button>();
  hud->reloadTime = tw->CreateGameObject("Reloading");
  hud->reloadTime->SetActive(false);
  tw.frames(1);
  EXPECT_TRUE(fade->activeSelf());
  // Brackets the fade's end: still up 1.45 s after the first frame, gone by 1.55 s.
  tw.advance(1.45);
  EXPECT_TRUE(fade->activeSelf());
  tw.advance(0.1);
  EXPECT_FALSE(fade->activeSelf());

  hud->CrossAssistColor();
  EXPECT_EQ(piece->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(marker->activeSelf());
  hud->CrossAimColor();
  EXPECT_EQ(piece->color, (engine::Color{1, 1, 1, 1}));
  EXPECT_FALSE(marker->activeSelf());
  hud->CrosshairDisable();
  EXPECT_FALSE(piece->gameObject().activeSelf());
  hud->CrosshairEnable();
  EXPECT_TRUE(piece->gameObject().activeSelf());

  hud->ReloadStart();
  EXPECT_FALSE(hud->inventory->interactable);
  EXPECT_TRUE(hud->reloadTime->activeSelf());
  EXPECT_TRUE(hud->isReloadTime);
  // Code outside the HUD sees the reload through this link, so it has to follow the HUD's flag
  // both ways.
  EXPECT_TRUE(combat::Links::isReloadTime());
  hud->ReloadEnd();
  EXPECT_TRUE(hud->inventory->interactable);
  EXPECT_FALSE(hud->reloadTime->activeSelf());
  EXPECT_FALSE(combat::Links::isReloadTime());
}

TEST_F(HudTest, HeadShotBannerForTwoSeconds) {
  build();
  hud->headShotEffect = tw->CreateGameObject("HeadShotBanner");
  hud->headShotEffect->SetActive(false);
  tw.frames(1);
  hud->HeadShotEvent();
  EXPECT_TRUE(hud->headShotEffect->activeSelf());
  tw.advance(1.9);
  EXPECT_TRUE(hud->headShotEffect->activeSelf());
  tw.advance(0.2);
  EXPECT_FALSE(hud->headShotEffect->activeSelf());
}

TEST_F(HudTest, SlowMotionDipsAndComesBackOnRealTime) {
  tw.frames(1);
  Tardeos::SlowMotion();
  // The scale is near 0.1 after 0.12 s, part of the way back at 2.12 s and exactly 1 by 4.22 s.
  // Timed on the slowed clock, the recovery would stretch itself: at a tenth of the speed, 2 s
  // would count as only 0.2 s.
  tw.advance(0.12);
  EXPECT_NEAR(engine::Time::timeScale, 0.1f, 0.02f);
  tw.advance(2);
  EXPECT_GT(engine::Time::timeScale, 0.2f);
  EXPECT_LT(engine::Time::timeScale, 1.f);
  tw.advance(2.1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.f);
}

}  // namespace
