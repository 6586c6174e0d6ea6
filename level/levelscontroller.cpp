/*
 * Runs one campaign level from spawn to victory. GameStart creates the level's soldiers switched
 * off and lists them in the record's totalEnemies; two seconds later the first wave and the
 * companion come in. From then on deaths drive the level: SoldierDied takes the dead soldier off
 * the list and NextEnemy decides from what is left whether to bring in another, sound the boss
 * alarm or close the level. Everything reads the record picked by currentLevel, a zero-based index
 * into levelData, so the list must be filled before the wave or a death uses it.
 */
#include "level/levelscontroller.h"

#include <algorithm>
#include <string>

#include "audio/soundcontroller.h"
#include "core/applicationcontroller.h"
#include "engine/core/registry.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "engine/util/text.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"

namespace {

// Scene references may be left unset or outlive their object, so an empty one is skipped.
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void SetText(const std::vector<engine::Ref<engine::Text>>& labels, size_t i, const std::string& s) {
  if (i < labels.size() && labels[i]) labels[i]->text = s;
}

// Messages use the one-based level number: index 0 reads as level 1.
std::string LevelTag(int index) { return "LevelsController: level " + std::to_string(index + 1); }

}  // namespace

// Returns null for an index outside the table, so callers must check. The pointer leads into
// levelData itself: changes stay in the table, and resizing the vector would leave the pointer
// dangling.
Enemy* LevelsController::record() {
  if (currentLevel < 0 || currentLevel >= int(levelData.size())) return nullptr;
  return &levelData[size_t(currentLevel)];
}

// ---------------------------------------------------------------------------------------------------
// Level start

void LevelsController::Start() {
  if (ApplicationController::modeTypes != GameTypes::Campaign) return;
  // The stored level counts from 1 and the table from 0: a stored 3 picks entry 2, while a stored
  // 0 gives -1, which record() refuses.
  currentLevel = engine::PlayerPrefs::GetInt("LevelIndustrial") - 1;
  GameStart();
}

// Remembers the last valid type in x and returns it when the index or the stored value is out of
// range. The result therefore depends on earlier calls for bad input; GameStart checks both before
// calling.
int LevelsController::CheckEnemyType(int i) {
  Enemy* rec = record();
  if (!rec || i < 0 || i >= int(rec->enemiesType.size())) return x;
  const int v = int(rec->enemiesType[size_t(i)]);
  if (v >= 0 && v <= 4) x = v;
  return x;
}

void LevelsController::GameStart() {
  // Comes before the record check, so the objective display and mission report start even for a
  // level the table doesn't cover. The report runs as a coroutine of this component, not of the
  // game manager.
  if (GameManager* gm = GameManager::Instance()) {
    gm->ObjectiveDisplay();
    StartCoroutine(gm->MissionReport());
  }
  Enemy* rec = record();
  if (!rec) {
    // A level number the table does not cover: nothing to fight, and nothing to win either.
    engine::Debug::LogError(LevelTag(currentLevel) + " is not in levelData (" + std::to_string(levelData.size()) +
                            " levels); no soldiers spawned");
    return;
  }
  // The list lives in the level table, so entries left from the scene data or an earlier start
  // must go first, or they would count as living soldiers.
  rec->totalEnemies.clear();
  for (int i = 0; i < int(rec->enemiesType.size()); ++i) {
    const int v = int(rec->enemiesType[size_t(i)]);
    if (v < 0 || v > 4) {
      engine::Debug::LogError(LevelTag(currentLevel) + ": soldier " + std::to_string(i) + " has unknown enemy type " +
                              std::to_string(v) + "; skipped");
      continue;
    }
    if (i >= int(rec->enemiesPosition.size()) || !rec->enemiesPosition[size_t(i)]) {
      engine::Debug::LogError(LevelTag(currentLevel) + ": soldier " + std::to_string(i) + " has no post (" +
                              std::to_string(rec->enemiesPosition.size()) + " posts); skipped");
      continue;
    }
    const int type = CheckEnemyType(i);
    // The type is already known to lie between 0 and 4, so just the upper end needs testing
    // against the templates.
    if (type >= int(enemyPrefab.size()) || !enemyPrefab[size_t(type)]) {
      engine::Debug::LogError(LevelTag(currentLevel) + ": no soldier template for enemy type " +
                              std::to_string(type) + "; soldier " + std::to_string(i) + " skipped");
      continue;
    }
    const engine::Transform& post = *rec->enemiesPosition[size_t(i)];
    engine::GameObject* soldier = engine::Instantiate(enemyPrefab[size_t(type)], post.position(), post.rotation());
    // Soldiers wait at their posts until the roster brings them in. Named by appearance order
    // ("Enemy1", "Enemy2", ...) so scripts and logs can tell them apart.
    if (soldier->activeSelf()) soldier->SetActive(false);
    // The number comes from the table position, not the list position. If the second of three
    // soldiers is skipped, the list holds Enemy1 and Enemy3 at entries 0 and 1.
    soldier->name = "Enemy" + std::to_string(i + 1);
    rec->totalEnemies.emplace_back(&soldier->transform());
  }
  // A warning is enough here because AppearEnemy cuts the wave down to the soldiers that exist.
  if (rec->enemiesWave > int(rec->totalEnemies.size()))
    engine::Debug::LogWarning(LevelTag(currentLevel) + ": first wave of " + std::to_string(rec->enemiesWave) +
                              " is larger than its " + std::to_string(rec->totalEnemies.size()) + " soldiers");
  SetObjective();
  Invoke("AppearEnemy", 2);
  Invoke("AppearAlly", 2);
}

// Label 2 holds the fixed mission line, label 1 the first objective and label 0 the second. Values
// outside the expected pair fall back to the health and body-shot texts. With Accuracy and obj1 at
// 70, label 1 reads "COMPLETE MISSION WITH 70% ACCURACY".
void LevelsController::SetObjective() {
  Enemy* rec = record();
  if (!rec) return;
  SetText(missionObjective, 2, "COMPLETE YOUR MISSION");
  SetText(missionObjective, 1,
          engine::Format(rec->objectives1 == ObjectiveType::Accuracy ? "COMPLETE MISSION WITH {0}% ACCURACY"
                                                                     : "COMPLETE MISSION WITH MORE THAN {0}% HEALTH",
                         rec->obj1));
  if (rec->objectives2 == ObjectiveType::HeadShot) {
    SetText(missionObjective, 0, engine::Format("EXECUTE ATLEAST {0} HEADSHOTS", rec->obj2));
    engine::Debug::Log("Objectives");
  } else {
    SetText(missionObjective, 0, engine::Format("HIT ATLEAST {0} BODYSHOTS", rec->obj2));
  }
}

void LevelsController::activate(engine::Transform* soldier) const {
  if (soldier && !soldier->gameObject().activeSelf()) soldier->gameObject().SetActive(true);
}

void LevelsController::AppearEnemy() {
  Enemy* rec = record();
  if (!rec) return;
  // Counts the soldiers still listed when the delay ends: a wave of 4 with 3 listed brings in 3,
  // and a zero or negative wave brings in none.
  const int n = std::min(rec->enemiesWave, int(rec->totalEnemies.size()));
  for (int i = 0; i < n; ++i) activate(rec->totalEnemies[size_t(i)].get());
}

void LevelsController::AppearAlly() {
  if (!GameManager::Instance() || !companionPlayer) return;
  GameManager* gm = GameManager::Instance();
  engine::Vector3 at{0, 0, 0};
  if (gm->playerController) at = gm->playerController->transform().position();
  // The offset is along the world z axis and ignores the player's heading: a player at (10, 0, 20)
  // gets the companion at (10, 0, 14). Without a player controller the origin stands in for the
  // player's position.
  engine::GameObject* ally = engine::Instantiate(companionPlayer, at + engine::Vector3(0, 0, -6), engine::Quaternion(1, 0, 0, 0));
  companionInstantiate = &ally->transform();
  // Soldier templates wait switched off; the copy joins the fight at once.
  ally->SetActive(true);
}

// ---------------------------------------------------------------------------------------------------
// Deaths

void LevelsController::SoldierDied(engine::Transform* soldier) {
  // Removal must come before NextEnemy, which counts the list to choose the next step. References
  // whose object is already gone are swept out too, so they can't hold the level open.
  if (Enemy* rec = record()) {
    auto& list = rec->totalEnemies;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [soldier](const engine::Ref<engine::Transform>& t) { return !t || t.get() == soldier; }),
               list.end());
  }
  // The optional hook is told the name of each step just before it runs.
  if (deathStep) deathStep("NextEnemy");
  NextEnemy();
  if (deathStep) deathStep("BodyShotEvent");
  if (InGameProperties* hud = InGameProperties::Instance()) {
    // A kill pays as a kill whatever part of the body took the last shot: a head hit was already
    // counted and paid by its hit box, so a head-shot kill pays both (the ray fire clears the
    // body-shot flag on a head hit; that must not cancel the kill's count and pay).
    hud->isbodyShot = true;
    hud->BodyShotEvent();
  }
  // Tested after NextEnemy, but the kill that leaves one soldier isn't slowed by it, because
  // SlowCam raises the flag through a delayed call.
  if (slowActionCam) {
    if (deathStep) deathStep("SlowMotion");
    Tardeos::SlowMotion();
  }
}

void LevelsController::CompanionDied() {
  if (InGameProperties* hud = InGameProperties::Instance()) hud->DieCompanion();
  if (SoundController* s = SoundController::Instance()) s->playFromPool(AudioType::FemaleDeath);
}

void LevelsController::clearDrops(engine::Transform* soldier) const {
  if (!soldier) return;
  // The drop flags live on the soldier AI's component; reached by name so any soldier type works.
  for (auto& c : soldier->gameObject().components()) {
    // Components without a type description can't be searched by field name.
    if (!c->type()) continue;
    for (const char* flag : {"isWeapons", "isHealth", "isGrenade"}) {
      if (const engine::FieldInfo* f = c->type()->findField(flag)) {
        engine::Cursor cur = f->at(c->self());
        // Written only when the field is a bool, as a field of the same name could have another
        // type. Renaming a flag in the soldier's description would make this skip it silently.
        if (cur.ops && cur.ops->kind == engine::FieldKind::Bool) cur.write(false);
      }
    }
  }
}

// Chooses by the number still alive: none closes the level, two or more keeps the fight going, and
// the last one gets the boss alarm or a plain entrance without drops. A missing record counts as
// none.
void LevelsController::NextEnemy() {
  Enemy* rec = record();
  const int n = rec ? int(rec->totalEnemies.size()) : 0;
  if (n <= 0) {
    // Blocks pausing during the three seconds before GameComplete.
    if (pauseBtn) pauseBtn->interactable = false;
    EndCutScene();
  } else if (n >= 2) {
    // Does nothing while entry 0 is already on, so the first wave must fall before reinforcements
    // come. With A, B and C in the wave and D waiting, killing A leaves B in front, which is
    // already active; D is switched on once all three are dead, and from there soldiers come
    // singly.
    activate(rec->totalEnemies[0].get());
  } else if (rec->isBoss) {
    StartCoroutine(BossAlarm());
  } else {
    activate(rec->totalEnemies[0].get());
    clearDrops(rec->totalEnemies[0].get());
    Invoke("SlowCam", 1);
  }
}

// Hands the routine a checked reference, because the component may be destroyed while the routine
// waits.
engine::Routine LevelsController::BossAlarm() { return bossAlarm(engine::Ref<LevelsController>(this)); }

engine::Routine LevelsController::bossAlarm(engine::Ref<LevelsController> self) {
  co_await engine::WaitForSeconds{1.f};
  if (!self) co_return;
  SetActive(self->bossComing, true);
  if (SoundController* s = SoundController::Instance()) s->playFromPool(AudioType::BossComing);
  co_await engine::WaitForSeconds{5.f};
  if (!self) co_return;
  SetActive(self->bossComing, false);
  // Looked up again after six seconds of waiting, since the list may have emptied meanwhile.
  Enemy* rec = self->record();
  if (!rec || rec->totalEnemies.empty()) co_return;
  self->activate(rec->totalEnemies[0].get());
  // The extra second applies from the boss's entrance, about seven seconds after the alarm began.
  self->Invoke("SlowCam", 1);
  self->clearDrops(rec->totalEnemies[0].get());
}

void LevelsController::SlowCam() { slowActionCam = true; }

// Leaves three seconds of closing scene, with the companion hidden, before the victory is
// reported.
void LevelsController::EndCutScene() {
  if (companionInstantiate) companionInstantiate->gameObject().SetActive(false);
  if (cb) cb->setEnabled(true);
  SetActive(WeaponDeactive, false);
  Invoke("GameComplete", 3);
}

void LevelsController::GameComplete() {
  if (GameManager* gm = GameManager::Instance()) gm->GameComplete();
}

// ---------------------------------------------------------------------------------------------------
// Indicators and effects

void LevelsController::setIndicators(bool on) {
  Enemy* rec = record();
  if (!rec) return;
  // The indicator component is found by its registered name; an unknown name leaves every soldier
  // unchanged.
  const engine::TypeInfoBase* type = engine::Registry::get().find(indicatorType);
  if (!type) return;
  for (auto& t : rec->totalEnemies) {
    if (!t) continue;
    // The type must match exactly, so a class derived from the indicator isn't switched. Soldiers
    // still waiting at their posts are included.
    for (auto& c : t->gameObject().components())
      if (c->type() == type)
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get())) b->setEnabled(on);
  }
}

void LevelsController::EnemiesIndicatorEnable() { setIndicators(true); }
void LevelsController::EnemiesIndicatorDisable() { setIndicators(false); }

// Holds its own reference across the wait; if the object is destroyed meanwhile, the second
// SetActive skips it.
engine::Routine LevelsController::flash(engine::Ref<engine::GameObject> go, float seconds) {
  SetActive(go, true);
  co_await engine::WaitForSeconds{seconds};
  SetActive(go, false);
}

// Hides the whole list first so an object left showing doesn't appear beside the new pick. The
// empty list is refused before the random draw, which needs at least one entry.
engine::Routine LevelsController::showOneOf(std::vector<engine::Ref<engine::GameObject>> list, float seconds) {
  if (list.empty()) co_return;
  for (auto& o : list) SetActive(o, false);
  engine::Ref<engine::GameObject> one = list[size_t(engine::Random::Range(0, int(list.size())))];
  SetActive(one, true);
  co_await engine::WaitForSeconds{seconds};
  SetActive(one, false);
}

engine::Routine LevelsController::CompanionDieAlert() { return flash(companionAlert, 4.f); }
engine::Routine LevelsController::DieHitEffect() { return showOneOf(hitEffect, 2.5f); }
engine::Routine LevelsController::DieHitCoins() { return showOneOf(hitCoins, 2.f); }

// The names given to Invoke (AppearEnemy, AppearAlly, SlowCam, GameComplete) are registered here
// as methods; rename both places together.
void LevelsController::Describe(engine::TypeInfo<LevelsController>& t) {
  t.inherit<engine::Behaviour>()
      .field("missionObjective", &LevelsController::missionObjective)
      .field("enemyPrefab", &LevelsController::enemyPrefab)
      .field("bossComing", &LevelsController::bossComing)
      .field("levelData", &LevelsController::levelData)
      .field("currentLevel", &LevelsController::currentLevel)
      .field("companionPlayer", &LevelsController::companionPlayer)
      .field("companionAlert", &LevelsController::companionAlert)
      .field("hitEffect", &LevelsController::hitEffect)
      .field("hitCoins", &LevelsController::hitCoins)
      .field("cutSceneOnEveryLevel", &LevelsController::cutSceneOnEveryLevel)
      .field("companionInstantiate", &LevelsController::companionInstantiate)
      .field("slowActionCam", &LevelsController::slowActionCam)
      .field("cb", &LevelsController::cb)
      .field("dancingCharacter", &LevelsController::dancingCharacter)
      .field("virtualCamera", &LevelsController::virtualCamera)
      .field("WeaponDeactive", &LevelsController::WeaponDeactive)
      .field("pauseBtn", &LevelsController::pauseBtn)
      .field("x", &LevelsController::x)
      .method("GameStart", &LevelsController::GameStart)
      .method("CheckEnemyType", &LevelsController::CheckEnemyType)
      .method("SetObjective", &LevelsController::SetObjective)
      .method("AppearEnemy", &LevelsController::AppearEnemy)
      .method("AppearAlly", &LevelsController::AppearAlly)
      .method("NextEnemy", &LevelsController::NextEnemy)
      .method("SlowCam", &LevelsController::SlowCam)
      .method("EndCutScene", &LevelsController::EndCutScene)
      .method("GameComplete", &LevelsController::GameComplete)
      .method("EnemiesIndicatorEnable", &LevelsController::EnemiesIndicatorEnable)
      .method("EnemiesIndicatorDisable", &LevelsController::EnemiesIndicatorDisable)
      .method("CompanionDied", &LevelsController::CompanionDied)
      .method("BossAlarm", &LevelsController::BossAlarm)
      .method("CompanionDieAlert", &LevelsController::CompanionDieAlert)
      .method("DieHitEffect", &LevelsController::DieHitEffect)
      .method("DieHitCoins", &LevelsController::DieHitCoins);
}

LS_COMPONENT(LevelsController);
