#pragma once
// The campaign roster: the table of all campaign levels, and for the level being played the soldiers
// at their posts, the two objectives, the first wave and the companion, one soldier brought in per
// death in appearance order, the boss warning, the slow-motion mark on the last soldier, the end of
// the level when the list is empty, the kill effects and the soldiers' off-screen indicators.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camerarig/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "level/levelrecords.h"

class LevelsController : public engine::Behaviour {
 public:
  static inline engine::Ref<LevelsController> _localinstance;

  // Looks the roster up only while the cache is empty or its object was destroyed.
  static LevelsController* Instance() {
    if (!_localinstance) _localinstance = engine::FindObjectOfType<LevelsController>();
    return _localinstance.get();
  }

  // The off-screen indicator of a soldier: switched by enabling or disabling the component of this
  // registered type on the soldier's object.
  static inline std::string indicatorType = "OffScreenIndicator";
  // Called with "NextEnemy", "BodyShotEvent" and "SlowMotion" just before each step of a soldier's
  // death, so a check can look at the state each step sees.
  static inline std::function<void(const char* step)> deathStep;

  // ---- editor fields, in declaration order ----
  std::vector<engine::Ref<engine::Text>> missionObjective;     // [0] second, [1] first, [2] heading
  std::vector<std::shared_ptr<engine::Prefab>> enemyPrefab;   // soldier template per EnemyType
  engine::Ref<engine::GameObject> bossComing;
  std::vector<Enemy> levelData;  // entry n - 1 is campaign level n
  int currentLevel = 0;          // 0-based
  std::shared_ptr<engine::Prefab> companionPlayer;
  engine::Ref<engine::GameObject> companionAlert;
  std::vector<engine::Ref<engine::GameObject>> hitEffect;
  std::vector<engine::Ref<engine::GameObject>> hitCoins;
  bool cutSceneOnEveryLevel = false;
  engine::Ref<engine::Transform> companionInstantiate;
  bool slowActionCam = false;  // the next kill runs the last-kill slow motion
  engine::Ref<engine::CameraBrain> cb;
  engine::Ref<engine::GameObject> dancingCharacter;
  engine::Ref<engine::GameObject> virtualCamera;
  engine::Ref<engine::GameObject> WeaponDeactive;
  engine::Ref<engine::Button> pauseBtn;
  int x = 0;  // last EnemyType value looked up

  // ---- operations ----
  void GameStart();
  int CheckEnemyType(int i);
  void SetObjective();
  void AppearEnemy();
  void AppearAlly();
  void NextEnemy();
  void SlowCam();
  void EndCutScene();
  void GameComplete();
  void EnemiesIndicatorEnable();
  void EnemiesIndicatorDisable();

  // A campaign soldier died (the soldier AI calls this before its death animation and drop): it
  // leaves the list, the next one is brought in, the HUD counts the kill, and the marked last kill
  // runs the slow motion, in that order.
  void SoldierDied(engine::Transform* soldier);
  // The player's companion died.
  void CompanionDied();

  // ---- timed routines (the effects run on whichever component starts them) ----
  engine::Routine BossAlarm();
  engine::Routine CompanionDieAlert();
  engine::Routine DieHitEffect();
  engine::Routine DieHitCoins();

  // The record of the level being played, or null when the table does not hold it.
  Enemy* record();

  void Start() override;
  static void Describe(engine::TypeInfo<LevelsController>& t);

 private:
  void activate(engine::Transform* soldier) const;
  void clearDrops(engine::Transform* soldier) const;
  void setIndicators(bool on);
  static engine::Routine bossAlarm(engine::Ref<LevelsController> self);
  static engine::Routine flash(engine::Ref<engine::GameObject> go, float seconds);
  static engine::Routine showOneOf(std::vector<engine::Ref<engine::GameObject>> list, float seconds);
};
