#pragma once
// The HUD controller of a level scene (one per scene in every game type): head, body and kill
// counters and their cash, the head-shot banner and kill sounds, the damage-direction arrow, zombie
// hand marks, the crosshair colours and zoom, the reload indicator, the four in-level toggles with
// their saved keys, the screen fade at start and the end-of-level reward with its video double.
// Tardeos gives the last-kill slow motion.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

class playercontroller;

class InGameProperties : public engine::Behaviour {
 public:
  static inline engine::Ref<InGameProperties> localInstance;

  // Looks the HUD up on every call and caches it.
  static InGameProperties* Instance() {
    localInstance = engine::FindObjectOfType<InGameProperties>();
    return localInstance.get();
  }

  // ---- editor fields, in declaration order ----
  engine::Ref<engine::GameObject> screenFade;
  engine::Ref<engine::RectTransform> indicator;  // damage-direction arrow
  engine::Ref<engine::Transform> otherTransform;  // the attacker the arrow points at
  engine::Ref<engine::Transform> player;
  bool useDirection = false;  // follow the attacker's facing instead of its position
  float angle = 0;
  engine::Color normelColor{1, 1, 1, 1};
  engine::Color enemyPointColor{1, 0.2f, 0.2f, 1};
  std::vector<engine::Ref<engine::Image>> crossHair;
  engine::Ref<engine::Animator> crossHairAnimator;  // states "ZoomIn" and "ZoomOut"
  engine::Ref<engine::GameObject> hitMarker;
  std::vector<engine::Ref<engine::Text>> headShot;  // both show the head-hit count
  std::vector<engine::Ref<engine::Text>> bodyShot;  // both show the body-shot count
  engine::Ref<engine::Text> levelRewardText;
  engine::Ref<engine::Text> levelBonusText;
  engine::Ref<engine::Text> totalRewardText;
  engine::Ref<engine::Text> doubleRewardText;
  int levelReward = 0;
  int totalReward = 0;
  std::vector<int> levelBonus;
  bool isDoubleReward = false;  // a double-reward video is pending; the ad controller clears it
  engine::Ref<engine::Text> currentKill;
  bool isbodyShot = true;
  std::vector<engine::Ref<engine::GameObject>> autoShootOn;
  std::vector<engine::Ref<engine::GameObject>> autoShootOff;
  engine::Ref<engine::GameObject> soundOn, soundOff, musicOn, musicOff, vibrationBtnOn, vibrationBtnOff;
  engine::Ref<engine::GameObject> reloadTime;
  engine::Ref<engine::Button> inventory;
  bool isReloadTime = false;
  engine::Ref<engine::GameObject> headShotEffect;
  engine::Ref<engine::RectTransform> indicatorForZombies;
  engine::Ref<engine::RectTransform> ZombieHandSign;
  engine::Ref<engine::Transform> canvas;
  engine::Ref<playercontroller> playerController;
  engine::Ref<engine::Text> totalGold;
  int totalHeadShot = 0;
  int headShotCash = 0;
  int totalBodyShot = 0;
  int bodyShotCash = 0;
  int bodyShotIndex = 0;
  int doubleReward = 0;

  // ---- operations ----
  void HeadShotEvent();
  void BodyShotEvent();
  void DieCompanion();
  void GameStats();
  void GetDoubleReward();
  void GameDoubleReward();
  void IndicatorArrow(engine::Ref<engine::Transform> obj);
  static float GetHitAngle(const engine::Transform& player, const engine::Vector3& incomingDir);
  void CrossHairZoomIn();
  void CrossHairZoomOut();
  void CrossAssistColor();
  void CrossAimColor();
  // A shot landed on a target's or soldier's hit box: the hit marker flashes for a moment.
  void HitMarkerFlash();
  void CrosshairEnable();
  void CrosshairDisable();
  void ReloadStart();
  void ReloadEnd();
  void CollectItem();
  void SfxVolumeOn();
  void SfxVolumeOff();
  void MusicVoluneOn();
  void MusicVoluneOff();
  void VibrationOn();
  void VibrationOff();
  void AutoShoot_On();
  void AutoShoot_Off();
  void SettingReset();
  void ChangeSfxVolume();
  void ChangeMusicVolume();
  void SetVibration();
  void AutoshootStatus();
  void StatsValueNull();

  // ---- timed routines ----
  engine::Routine ScreenFadeIn();
  engine::Routine HeadShotEffect1();
  engine::Routine DeathSound();
  engine::Routine IndicatorCoroutine();
  engine::Routine EnemyAttackIndicator();
  engine::Routine LastEnemySlomo();

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(engine::TypeInfo<InGameProperties>& t);

 private:
  engine::Routine hitMarkerFlash(int token);
  int hitFlashToken_ = 0;
  bool aimOnEnemy_ = false;
  void showCount(const std::vector<engine::Ref<engine::Text>>& labels, int value) const;
  void swap(const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off) const;
};

// The last-kill slow motion: the time scale dips to 0.1 and comes back over 4 s of real time.
class Tardeos {
 public:
  static void SlowMotion();
  static void NormalTime();
};

// Draws the damage arrow: the HUD turns the arrow's rectangle about the screen normal, and this
// places its `tip` on a ring of `radius` canvas pixels round the screen centre in that direction
// (the UI draws rectangles upright, so the turn alone would not show).
class DamageArrowView : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> tip;
  float radius = 260;

  void LateUpdate() override;
  static void Describe(engine::TypeInfo<DamageArrowView>& t);
};
