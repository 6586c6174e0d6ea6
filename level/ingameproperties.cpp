/*
 * Drives the in-level HUD: settings buttons, hit and kill counters, cash, the end-of-level reward,
 * the damage arrow, the crosshair and the reload state. Settings live in PlayerPrefs, and the
 * On/Off methods store the value, swap the button faces and, for sound, tell the SoundController.
 * HeadShotEvent and BodyShotEvent raise the counters and pay cash as hits happen; GameStats later
 * turns those counters into the reward, and GameDoubleReward relies on the total it leaves. Start
 * clears the counters, so it has to come before the first hit. The time-scale tween and the arrow
 * tip are small helpers at the end.
 */
#include "level/ingameproperties.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/soundcontroller.h"
#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/tween/tween.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "level/gamemanager.h"
#include "level/levelscontroller.h"
#include "packages/combatlinks.h"
#include "packages/sniper/sniperrig.h"
#include "level/teamdeathmanager.h"
#include "player/namedcall.h"
#include "player/playercontroller.h"
#include "services/adscontroller.h"
#include "player/playerrotate.h"

using engine::PlayerPrefs;

namespace {

// Paid for each head shot and each counted body shot, and also the factor behind headShotCash and
// bodyShotCash.
constexpr int kShotCash = 500;
// Added to the saved cash by each GameStats call in Campaign mode.
constexpr int kCampaignBonus = 50;

void Show(const engine::Ref<engine::Text>& label, int value) {
  if (label) label->text = std::to_string(value);
}
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
// Decides only whether a hit raises the saved "Cash". The headShotCash and bodyShotCash counters
// grow in the other modes as well.
bool PaysShotCash() {
  return ApplicationController::modeTypes == GameTypes::Campaign ||
         ApplicationController::modeTypes == GameTypes::Sniper;
}
// The hook is tested before it is called; while none is installed, the answer is false.
bool ActionCamRunning() { return combat::Links::actionCamActive && combat::Links::actionCamActive(); }

// Controllers whose own work has not landed are reached by their registered names; absent ones are
// skipped.
engine::Component* FindByTypeName(std::string_view type) {
  const engine::TypeInfoBase* t = engine::Registry::get().find(type);
  return t ? engine::World::current().FindObjectOfType(*t) : nullptr;
}
// Sets a field on a component whose class is not known here, by looking the name up in its type
// information. A null component, an unknown name or a field that is not a bool leaves everything
// unchanged.
void SetBoolField(engine::Component* c, std::string_view field, bool value) {
  if (!c || !c->type()) return;
  const engine::FieldInfo* f = c->type()->findField(field);
  if (!f) return;
  engine::Cursor cur = f->at(c->self());
  if (cur.ops && cur.ops->kind == engine::FieldKind::Bool) cur.write(value);
}

// The record of the campaign level being played (the level controller's number), or null.
const Enemy* CampaignRecord(LevelsController& lc) {
  // The LevelsController number is used as a zero-based index, while GameManager counts from 1 and
  // takes precedence when present: its level 3 reads levelData[2]. Level 0 gives -1 and, like a
  // number past the table, returns null. The pointer refers into levelData, so it must not be kept
  // across a change to that vector.
  int index = lc.currentLevel;
  if (GameManager* gm = GameManager::Instance()) index = gm->currentLevel - 1;
  if (index < 0 || index >= int(lc.levelData.size())) return nullptr;
  return &lc.levelData[size_t(index)];
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Start-up and settings

void InGameProperties::Awake() {
  // A stored choice is applied again; without one, automatic fire becomes the default and is
  // saved.
  if (PlayerPrefs::HasKey("AutoShoot")) {
    AutoshootStatus();
  } else {
    PlayerPrefs::SetInt("AutoShoot", 1);
    AutoShoot_Off();
  }
}

void InGameProperties::Start() {
  // The HUD prefab is shared by scenes with and without a player body: link it when the scene has one.
  if (!playerController) playerController = engine::FindObjectOfType<playercontroller>();
  // A player or controller already linked in the scene is kept; the search only fills gaps.
  if (!player && playerController) player = &playerController->transform();
  StartCoroutine(ScreenFadeIn());
  StatsValueNull();
  // These three read the saved settings and run the matching On or Off method, which brings the
  // button faces into line with them at level start.
  ChangeSfxVolume();
  ChangeMusicVolume();
  SetVibration();
  // The damage arrow stays hidden until IndicatorCoroutine shows it.
  if (indicator) indicator->gameObject().SetActive(false);
  // In Sniper mode the label keeps its text here.
  if (ApplicationController::modeTypes != GameTypes::Sniper && totalGold)
    totalGold->text = std::to_string(PlayerPrefs::GetInt("Cash"));
}

// The cover stays up for 1.5 s of game time, so a time scale of zero would hold it on screen.
engine::Routine InGameProperties::ScreenFadeIn() {
  SetActive(screenFade, true);
  co_await engine::WaitForSeconds{1.5f};
  SetActive(screenFade, false);
}

// Clears the counters of the current run, not the saved totals. levelReward and totalReward keep
// their old values until GameStats overwrites them.
void InGameProperties::StatsValueNull() {
  totalHeadShot = headShotCash = totalBodyShot = bodyShotCash = bodyShotIndex = doubleReward = 0;
  Show(currentKill, 0);
}

// Any non-zero value counts as on and is written back as 1 by SfxVolumeOn.
void InGameProperties::ChangeSfxVolume() {
  if (PlayerPrefs::GetInt("sfxvolume") != 0) SfxVolumeOn();
  else SfxVolumeOff();
}

void InGameProperties::ChangeMusicVolume() {
  if (PlayerPrefs::GetInt("musicvolume") != 0) MusicVoluneOn();
  else MusicVoluneOff();
  // The branch above has just stored 0 or 1, so that is the value the controller receives.
  if (SoundController* s = SoundController::Instance()) s->musicVolumeChanged(PlayerPrefs::GetInt("musicvolume"));
}

void InGameProperties::SetVibration() {
  if (PlayerPrefs::GetInt("Vibration") != 0) {
    VibrationOn();
  } else {
    engine::Debug::Log("Vibration Off");
    VibrationOff();
  }
}

// The pairing looks crossed but is consistent: AutoShoot_Off is the method that stores 1.
// Exchanging the branches would flip the saved choice each time Awake runs.
void InGameProperties::AutoshootStatus() {
  if (PlayerPrefs::GetInt("AutoShoot") != 0) AutoShoot_Off();
  else AutoShoot_On();
}

// Callers pass the face to show first, so the Off methods give the same pair in reverse order.
void InGameProperties::swap(const engine::Ref<engine::GameObject>& on, const engine::Ref<engine::GameObject>& off) const {
  SetActive(on, true);
  SetActive(off, false);
}

// Saves the choice first and then tells a live SoundController. Without one, the stored value
// still takes effect when it is next read. The music pair works the same way.
void InGameProperties::SfxVolumeOn() {
  PlayerPrefs::SetInt("sfxvolume", 1);
  swap(soundOn, soundOff);
  if (SoundController* s = SoundController::Instance()) s->sfxVolumeChanged(1);
}
void InGameProperties::SfxVolumeOff() {
  PlayerPrefs::SetInt("sfxvolume", 0);
  swap(soundOff, soundOn);
  if (SoundController* s = SoundController::Instance()) s->sfxVolumeChanged(0);
}
void InGameProperties::MusicVoluneOn() {
  PlayerPrefs::SetInt("musicvolume", 1);
  swap(musicOn, musicOff);
  if (SoundController* s = SoundController::Instance()) s->musicVolumeChanged(1);
}
void InGameProperties::MusicVoluneOff() {
  PlayerPrefs::SetInt("musicvolume", 0);
  swap(musicOff, musicOn);
  if (SoundController* s = SoundController::Instance()) s->musicVolumeChanged(0);
}
void InGameProperties::VibrationOn() {
  PlayerPrefs::SetInt("Vibration", 1);
  swap(vibrationBtnOn, vibrationBtnOff);
}
void InGameProperties::VibrationOff() {
  PlayerPrefs::SetInt("Vibration", 0);
  swap(vibrationBtnOff, vibrationBtnOn);
}

// "AutoShoot" 1 means the weapons fire by themselves; the faces read the other way round.
void InGameProperties::AutoShoot_Off() {
  // Stored here as well as in Awake, because this method also serves as a button handler and must
  // save the choice itself.
  PlayerPrefs::SetInt("AutoShoot", 1);
  for (auto& o : autoShootOn) SetActive(o, true);
  for (auto& o : autoShootOff) SetActive(o, false);
}
void InGameProperties::AutoShoot_On() {
  PlayerPrefs::SetInt("AutoShoot", 0);
  engine::Debug::Log("a");
  for (auto& o : autoShootOff) SetActive(o, true);
  engine::Debug::Log("b");
  for (auto& o : autoShootOn) SetActive(o, false);
}

// Puts look sensitivity, music and sound effects back to their defaults, and outside Sniper mode
// the walking speed too. Vibration and automatic fire are left as they are. Both branches write
// the same "TouchSens" key; they differ in which on-screen controls they refresh.
void InGameProperties::SettingReset() {
  if (ApplicationController::modeTypes == GameTypes::Sniper) {
    // The sniper rig keeps its own look sensitivity: its control, label and look take the default.
    PlayerPrefs::SetFloat("TouchSens", 2);
    const float sens = PlayerPrefs::GetFloat("TouchSens");
    if (SniperMovement* move = SniperMovement::Instance()) {
      if (move->sensitivityBar) move->sensitivityBar->setValue(sens);
      if (move->sensPercentage) move->sensPercentage->text = playercontroller::PercentLabel(sens);
    }
    // Sets the active look script directly, so the new value does not depend on a slider being
    // present.
    if (SniperMouseLook* look = SniperMouseLook::Instance()) look->sensitivity = sens;
  } else {
    PlayerPrefs::SetFloat("PlayerMove_Speed", 5);
    // Uses the linked controller and searches the scene only when there is none.
    if (playercontroller* pc = playerController ? playerController.get() : engine::FindObjectOfType<playercontroller>()) {
      if (pc->MovementSpeedBar) pc->MovementSpeedBar->setValue(5);
      if (pc->MoveSpeedValue) pc->MoveSpeedValue->text = playercontroller::PercentLabel(5);
    }
    PlayerPrefs::SetFloat("TouchSens", 2);
    if (playerrotate* look = playerrotate::Instance()) {
      if (look->SensitivityBar) look->SensitivityBar->setValue(2);
      if (look->SensPercenetage) look->SensPercenetage->text = playercontroller::PercentLabel(2);
    }
  }
  MusicVoluneOn();
  SfxVolumeOn();
}

// ---------------------------------------------------------------------------------------------------
// Counters and cash

void InGameProperties::showCount(const std::vector<engine::Ref<engine::Text>>& labels, int value) const {
  for (auto& l : labels) Show(l, value);
}

// Records one head shot: counter, labels, effect, lifetime total, pay and, in Campaign mode, the
// objective star. It does not raise the kill count, which belongs to BodyShotEvent.
void InGameProperties::HeadShotEvent() {
  totalHeadShot += 1;
  showCount(headShot, totalHeadShot);
  // Recomputed from the count rather than added up, so three head shots always give 1500.
  headShotCash = totalHeadShot * kShotCash;
  Show(totalGold, PlayerPrefs::GetInt("Cash"));  // the figure before this hit's pay
  StartCoroutine(HeadShotEffect1());
  PlayerPrefs::SetInt("HeadShot", PlayerPrefs::GetInt("HeadShot") + 1);
  if (PaysShotCash()) PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + kShotCash);
  if (ApplicationController::modeTypes == GameTypes::Campaign) {
    if (LevelsController* lc = LevelsController::Instance()) {
      const Enemy* rec = CampaignRecord(*lc);
      // Equality gives the star once per run: with obj2 at 3, the third head shot earns it and the
      // fourth does not. The count is at least 1 here, so an obj2 of 0 never matches.
      if (rec && rec->objectives2 == ObjectiveType::HeadShot && totalHeadShot == rec->obj2) {
        PlayerPrefs::SetInt("Star", PlayerPrefs::GetInt("Star") + 1);
        engine::Debug::Log("HeadShot 1");
      }
      StartCoroutine(lc->DieHitCoins());
    }
  }
}

// Has two parts. The first, behind isbodyShot, handles the body-shot counter, pay, star and hit
// effects. The second runs on each call and counts the kill, so a call with isbodyShot off still
// raises currentKill and "totalKill" but pays nothing.
void InGameProperties::BodyShotEvent() {
  if (isbodyShot) {
    totalBodyShot += 1;
    PlayerPrefs::SetInt("BodyShot", PlayerPrefs::GetInt("BodyShot") + 1);
    showCount(bodyShot, totalBodyShot);
    bodyShotCash = totalBodyShot * kShotCash;
    Show(totalGold, PlayerPrefs::GetInt("Cash"));  // the figure before this kill's pay
    // The death sounds need a GameManager in the scene and stay silent while the action camera
    // runs.
    if (GameManager::Instance() && !ActionCamRunning()) StartCoroutine(DeathSound());
    if (PaysShotCash()) PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + kShotCash);
    if (ApplicationController::modeTypes == GameTypes::Campaign) {
      if (LevelsController* lc = LevelsController::Instance()) {
        const Enemy* rec = CampaignRecord(*lc);
        // The same exact match as for head shots, so passing the target does not earn a second
        // star.
        if (rec && rec->objectives2 == ObjectiveType::BodyShot && totalBodyShot == rec->obj2) {
          PlayerPrefs::SetInt("Star", PlayerPrefs::GetInt("Star") + 1);
          engine::Debug::Log("BodyShot Star 1");
        }
        StartCoroutine(lc->DieHitCoins());
        StartCoroutine(lc->DieHitEffect());
      }
    }
  }
  // Counts kills of this run whatever their kind, despite its name; currentKill shows this number
  // rather than totalBodyShot.
  bodyShotIndex += 1;
  PlayerPrefs::SetInt("totalKill", PlayerPrefs::GetInt("totalKill") + 1);
  Show(currentKill, bodyShotIndex);
  if (ApplicationController::modeTypes == GameTypes::Zombie) {
    // The zombie mode director (its mid-level cut scene) is not part of these levels yet.
    playercalls::Call(FindByTypeName("LevelManager"), "CutSceneInMid");
  }
}

void InGameProperties::DieCompanion() {
  if (LevelsController* lc = LevelsController::Instance()) StartCoroutine(lc->CompanionDieAlert());
}

engine::Routine InGameProperties::HeadShotEffect1() {
  SetActive(headShotEffect, true);
  // Only the sound is held back during the action camera; the on-screen effect appears regardless.
  if (GameManager::Instance() && !ActionCamRunning())
    if (SoundController* s = SoundController::Instance()) s->playFromPool(AudioType::HeadShot);
  co_await engine::WaitForSeconds{2.f};
  SetActive(headShotEffect, false);
}

// Plays the voice one frame after the kill and the body-shot sound 1.1 s later. The controller is
// fetched again after each wait, since it may be gone by the time the routine resumes.
engine::Routine InGameProperties::DeathSound() {
  if (!SoundController::Instance()) co_return;
  co_await engine::NextFrame{};
  if (SoundController* s = SoundController::Instance()) s->playFromPool(AudioType::DeathVoices);
  co_await engine::WaitForSeconds{1.1f};
  if (SoundController* s = SoundController::Instance()) s->playFromPool(AudioType::BodyShot);
}

// ---------------------------------------------------------------------------------------------------
// End-of-level reward

void InGameProperties::GameStats() {
  // Two head shots and three body shots give 1000 + 1500 = 2500. In Campaign mode the total
  // becomes 2550 and the double-reward label reads 5100.
  levelReward = headShotCash + bodyShotCash;
  Show(levelRewardText, levelReward);
  if (ApplicationController::modeTypes == GameTypes::Campaign) {
    Show(levelBonusText, kCampaignBonus);
    totalReward = levelReward + kCampaignBonus;
    Show(totalRewardText, totalReward);
    // Only the bonus is added, because shot cash was paid hit by hit. A second call for the same
    // level would pay the bonus again.
    PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + kCampaignBonus);
  } else {
    totalReward = levelReward;
    Show(totalRewardText, totalReward);
  }
  Show(doubleRewardText, totalReward * 2);
}

// Only asks for the rewarded video; the money is added by GameDoubleReward. When the device is
// offline it returns before raising isDoubleReward, so no request is left pending.
void InGameProperties::GetDoubleReward() {
  if (!engine::Device::IsReachable()) return;
  isDoubleReward = true;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
}

// Needs the totalReward computed by GameStats. A total of 2550 adds 5100 to the saved cash, on top
// of what was already paid during the level.
void InGameProperties::GameDoubleReward() {
  doubleReward = totalReward * 2;
  Show(doubleRewardText, doubleReward);
  PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + doubleReward);
  engine::Debug::Log("DoubleReward");
}

// ---------------------------------------------------------------------------------------------------
// Damage arrow and zombie hand marks

void InGameProperties::IndicatorArrow(engine::Ref<engine::Transform> obj) {
  // The attacker is remembered in every mode, so Update keeps the angle current even when the
  // "Zombie" mode leaves the arrow hidden.
  otherTransform = obj;
  if (PlayerPrefs::GetString("Mode") != "Zombie") StartCoroutine(IndicatorCoroutine());
}

// Shows the arrow a frame after the attacker is set and hides it after 2 s of game time.
engine::Routine InGameProperties::IndicatorCoroutine() {
  co_await engine::NextFrame{};
  if (indicator) indicator->gameObject().SetActive(true);
  co_await engine::WaitForSeconds{2.f};
  if (indicator) indicator->gameObject().SetActive(false);
}

// Returns the signed angle in degrees, seen from above, between where the player faces and where
// the hit came from. For a player facing +z and an attacker on the +x side, incomingDir is (-1, 0,
// 0), v is (1, 0, 0) and the result is +90. An attacker straight ahead gives 0, and one on the
// other side a negative angle.
float InGameProperties::GetHitAngle(const engine::Transform& player, const engine::Vector3& incomingDir) {
  const engine::Vector3 up{0, 1, 0};
  engine::Vector3 f = player.forward();
  // Removes the vertical part, so looking up or down does not change the angle.
  f -= up * glm::dot(f, up);
  const engine::Vector3 v{-incomingDir.x, 0, -incomingDir.z};
  const float lengths = glm::length(f) * glm::length(v);
  // A player looking straight up or down, or a zero direction, leaves no heading to compare;
  // returning 0 avoids a division by zero.
  if (lengths < 1e-15f) return 0;
  // Rounding can push the quotient slightly past 1, where acos would return NaN.
  const float c = std::clamp(glm::dot(f, v) / lengths, -1.f, 1.f);
  const float a = std::acos(c) * 57.29578f;
  // acos gives only 0 to 180; the cross product's vertical part tells the two sides apart.
  return glm::dot(glm::cross(f, v), up) >= 0 ? a : -a;
}

void InGameProperties::Update() {
  if (!otherTransform || !player) return;
  engine::Vector3 d{0, 0, 0};
  // Takes either the attacker's own facing or the line from the attacker to the player as the
  // direction of the hit.
  if (useDirection) {
    d = otherTransform->forward();
  } else {
    const engine::Vector3 diff = player->position() - otherTransform->position();
    // When both stand at the same point, d stays zero and GetHitAngle answers 0.
    if (glm::length(diff) > 0.00001f) d = glm::normalize(diff);
  }
  angle = GetHitAngle(*player, d);
  // Negated because a positive z rotation turns counter-clockwise on screen, while a positive
  // angle means a hit from the right.
  if (indicator) indicator->transform().setLocalEulerAngles({0, 0, -angle});
}

engine::Routine InGameProperties::EnemyAttackIndicator() {
  if (ZombieHandSign && canvas) {
    engine::GameObject* mark = engine::Instantiate(ZombieHandSign->gameObject(), canvas.get());
    mark->transform().setLocalEulerAngles({0, 0, float(engine::Random::Range(-20, 80))});
    // "Mirror" picks the side of the canvas: a positive x when it is set, otherwise a negative
    // one.
    const int x = PlayerPrefs::GetInt("Mirror") != 0 ? engine::Random::Range(115, 312) : engine::Random::Range(-312, -114);
    const int y = engine::Random::Range(-70, 70);
    if (auto* rt = mark->GetComponent<engine::RectTransform>()) rt->anchoredPosition = {float(x), float(y)};
    // Switched on last, once its tilt and position are set.
    mark->SetActive(true);
  }
  if (indicatorForZombies) indicatorForZombies->gameObject().SetActive(true);
  co_await engine::WaitForSeconds{0.5f};
  if (indicatorForZombies) indicatorForZombies->gameObject().SetActive(false);
}

// ---------------------------------------------------------------------------------------------------
// Crosshair, reload, pickups

void InGameProperties::CrossHairZoomIn() {
  // A CrosshairSpread on this animator tests for the state name "ZoomIn" and treats any other
  // state as zoomed out, so the name must stay the same in both places.
  if (crossHairAnimator && crossHairAnimator->enabled()) crossHairAnimator->Play("ZoomIn");
}
void InGameProperties::CrossHairZoomOut() {
  if (crossHairAnimator && crossHairAnimator->enabled()) crossHairAnimator->Play("ZoomOut");
}

void InGameProperties::CrossAssistColor() {
  for (auto& piece : crossHair)
    if (piece) piece->color = enemyPointColor;
  // Tells a running hit flash to leave the marker on when it ends, because the aim itself now
  // keeps it lit.
  aimOnEnemy_ = true;
  SetActive(hitMarker, true);
}
void InGameProperties::CrossAimColor() {
  for (auto& piece : crossHair)
    if (piece) piece->color = normelColor;
  aimOnEnemy_ = false;
  // Hides the marker at once, even in the middle of a flash.
  SetActive(hitMarker, false);
}

void InGameProperties::HitMarkerFlash() {
  SetActive(hitMarker, true);
  // Each hit takes a new token, so only the latest flash may hide the marker. With hits at 0 and
  // 0.1 s, the first wait ends at 0.25 s with an outdated token and does nothing; the second
  // clears the marker at 0.35 s.
  StartCoroutine(hitMarkerFlash(++hitFlashToken_));
}

// Real time, so the marker also clears during the last-kill slow motion.
engine::Routine InGameProperties::hitMarkerFlash(int token) {
  co_await engine::WaitForSecondsRealtime{0.25f};
  if (token == hitFlashToken_ && !aimOnEnemy_) SetActive(hitMarker, false);
}

void InGameProperties::CrosshairEnable() {
  for (auto& piece : crossHair)
    if (piece) piece->gameObject().SetActive(true);
}
void InGameProperties::CrosshairDisable() {
  for (auto& piece : crossHair)
    if (piece) piece->gameObject().SetActive(false);
}

// Must be paired with ReloadEnd; until then the inventory button stays locked and isReloadTime
// stays true. In Multiplayer mode the state is also copied to the team mode's "isReload" field,
// which is looked up by name.
void InGameProperties::ReloadStart() {
  if (inventory) inventory->interactable = false;
  SetActive(reloadTime, true);
  isReloadTime = true;
  if (ApplicationController::modeTypes == GameTypes::Multiplayer)
    SetBoolField(TeamDeathManager::Instance(), "isReload", true);
}
void InGameProperties::ReloadEnd() {
  if (inventory) inventory->interactable = true;
  SetActive(reloadTime, false);
  isReloadTime = false;
  if (ApplicationController::modeTypes == GameTypes::Multiplayer)
    SetBoolField(TeamDeathManager::Instance(), "isReload", false);
}

void InGameProperties::CollectItem() {
  if (auto* src = GetComponent<engine::AudioSource>()) {
    // Testing for exactly 1 agrees with the sound switches, which store only 1 or 0.
    if (PlayerPrefs::GetInt("sfxvolume") == 1) src->Play();
    else src->volume = 0;
  }
  engine::Debug::Log("Collect");
}

// An unused slow motion kept for a later caller: 0.4 for 1.5 s of game time.
engine::Routine InGameProperties::LastEnemySlomo() {
  engine::Time::timeScale = 0.4f;
  engine::Debug::Log("Action Slomo");
  // This wait runs on the slowed clock: 1.5 s at a scale of 0.4 last about 3.75 s of real time,
  // unless something else changes the scale meanwhile.
  co_await engine::WaitForSeconds{1.5f};
  engine::Time::timeScale = 1;
}

// Publishes fields and methods under string names for lookup at run time. A name is matched as
// text, so spellings such as "normelColor" and "MusicVoluneOn" have to stay as they are unless
// everything that refers to them changes too.
void InGameProperties::Describe(engine::TypeInfo<InGameProperties>& t) {
  t.inherit<engine::Behaviour>()
      .field("screenFade", &InGameProperties::screenFade)
      .field("indicator", &InGameProperties::indicator)
      .field("otherTransform", &InGameProperties::otherTransform)
      .field("player", &InGameProperties::player)
      .field("useDirection", &InGameProperties::useDirection)
      .field("angle", &InGameProperties::angle)
      .field("normelColor", &InGameProperties::normelColor)
      .field("enemyPointColor", &InGameProperties::enemyPointColor)
      .field("crossHair", &InGameProperties::crossHair)
      .field("crossHairAnimator", &InGameProperties::crossHairAnimator)
      .field("hitMarker", &InGameProperties::hitMarker)
      .field("headShot", &InGameProperties::headShot)
      .field("bodyShot", &InGameProperties::bodyShot)
      .field("levelRewardText", &InGameProperties::levelRewardText)
      .field("levelBonusText", &InGameProperties::levelBonusText)
      .field("totalRewardText", &InGameProperties::totalRewardText)
      .field("doubleRewardText", &InGameProperties::doubleRewardText)
      .field("levelReward", &InGameProperties::levelReward)
      .field("totalReward", &InGameProperties::totalReward)
      .field("levelBonus", &InGameProperties::levelBonus)
      .field("isDoubleReward", &InGameProperties::isDoubleReward)
      .field("currentKill", &InGameProperties::currentKill)
      .field("isbodyShot", &InGameProperties::isbodyShot)
      .field("autoShootOn", &InGameProperties::autoShootOn)
      .field("autoShootOff", &InGameProperties::autoShootOff)
      .field("soundOn", &InGameProperties::soundOn)
      .field("soundOff", &InGameProperties::soundOff)
      .field("musicOn", &InGameProperties::musicOn)
      .field("musicOff", &InGameProperties::musicOff)
      .field("vibrationBtnOn", &InGameProperties::vibrationBtnOn)
      .field("vibrationBtnOff", &InGameProperties::vibrationBtnOff)
      .field("reloadTime", &InGameProperties::reloadTime)
      .field("inventory", &InGameProperties::inventory)
      .field("isReloadTime", &InGameProperties::isReloadTime)
      .field("headShotEffect", &InGameProperties::headShotEffect)
      .field("indicatorForZombies", &InGameProperties::indicatorForZombies)
      .field("ZombieHandSign", &InGameProperties::ZombieHandSign)
      .field("canvas", &InGameProperties::canvas)
      .field("playerController", &InGameProperties::playerController)
      .field("totalGold", &InGameProperties::totalGold)
      .field("totalHeadShot", &InGameProperties::totalHeadShot)
      .field("headShotCash", &InGameProperties::headShotCash)
      .field("totalBodyShot", &InGameProperties::totalBodyShot)
      .field("bodyShotCash", &InGameProperties::bodyShotCash)
      .field("bodyShotIndex", &InGameProperties::bodyShotIndex)
      .field("doubleReward", &InGameProperties::doubleReward)
      .method("HeadShotEvent", &InGameProperties::HeadShotEvent)
      .method("BodyShotEvent", &InGameProperties::BodyShotEvent)
      .method("DieCompanion", &InGameProperties::DieCompanion)
      .method("GameStats", &InGameProperties::GameStats)
      .method("GetDoubleReward", &InGameProperties::GetDoubleReward)
      .method("GameDoubleReward", &InGameProperties::GameDoubleReward)
      .method("IndicatorArrow", &InGameProperties::IndicatorArrow)
      .method("CrossHairZoomIn", &InGameProperties::CrossHairZoomIn)
      .method("CrossHairZoomOut", &InGameProperties::CrossHairZoomOut)
      .method("CrossAssistColor", &InGameProperties::CrossAssistColor)
      .method("CrossAimColor", &InGameProperties::CrossAimColor)
      .method("HitMarkerFlash", &InGameProperties::HitMarkerFlash)
      .method("CrosshairEnable", &InGameProperties::CrosshairEnable)
      .method("CrosshairDisable", &InGameProperties::CrosshairDisable)
      .method("ReloadStart", &InGameProperties::ReloadStart)
      .method("ReloadEnd", &InGameProperties::ReloadEnd)
      .method("CollectItem", &InGameProperties::CollectItem)
      .method("SfxVolumeOn", &InGameProperties::SfxVolumeOn)
      .method("SfxVolumeOff", &InGameProperties::SfxVolumeOff)
      .method("MusicVoluneOn", &InGameProperties::MusicVoluneOn)
      .method("MusicVoluneOff", &InGameProperties::MusicVoluneOff)
      .method("VibrationOn", &InGameProperties::VibrationOn)
      .method("VibrationOff", &InGameProperties::VibrationOff)
      .method("AutoShoot_On", &InGameProperties::AutoShoot_On)
      .method("AutoShoot_Off", &InGameProperties::AutoShoot_Off)
      .method("SettingReset", &InGameProperties::SettingReset)
      .method("ChangeSfxVolume", &InGameProperties::ChangeSfxVolume)
      .method("ChangeMusicVolume", &InGameProperties::ChangeMusicVolume)
      .method("SetVibration", &InGameProperties::SetVibration)
      .method("AutoshootStatus", &InGameProperties::AutoshootStatus)
      .method("StatsValueNull", &InGameProperties::StatsValueNull)
      .method("ScreenFadeIn", &InGameProperties::ScreenFadeIn)
      .method("HeadShotEffect1", &InGameProperties::HeadShotEffect1)
      .method("DeathSound", &InGameProperties::DeathSound)
      .method("IndicatorCoroutine", &InGameProperties::IndicatorCoroutine)
      .method("EnemyAttackIndicator", &InGameProperties::EnemyAttackIndicator)
      .method("LastEnemySlomo", &InGameProperties::LastEnemySlomo);
}

LS_COMPONENT(InGameProperties);

// ---------------------------------------------------------------------------------------------------
// Tardeos

void Tardeos::SlowMotion() {
  // Starts from the time scale in force at the call, eases it down to 0.1 and then hands over to
  // NormalTime when the tween completes.
  engine::Tween::Float(
      engine::Time::timeScale, 0.1f, 0.1f, [](float v) { engine::Time::timeScale = v; }, [] { NormalTime(); });
}

// Ramps the scale back to 1 over a much longer stretch than the slow-down, again starting from its
// present value.
void Tardeos::NormalTime() {
  engine::Tween::Float(engine::Time::timeScale, 1.f, 4.f, [](float v) { engine::Time::timeScale = v; });
}

// ---------------------------------------------------------------------------------------------------
// DamageArrowView

void DamageArrowView::LateUpdate() {
  if (!tip) return;
  // The HUD writes -angle about the screen normal; 0 points straight up the screen.
  const float z = glm::radians(transform().localEulerAngles().z);
  // With z at 0 the tip sits at (0, radius), the top. A hit from the right has angle 90, so z is
  // -90 and the tip lands at (radius, 0). An angle reported as 270 instead of -90 gives the same
  // point.
  tip->anchoredPosition = {-std::sin(z) * radius, std::cos(z) * radius};
}

void DamageArrowView::Describe(engine::TypeInfo<DamageArrowView>& t) {
  t.inherit<engine::Behaviour>().field("tip", &DamageArrowView::tip).field("radius", &DamageArrowView::radius);
}

LS_COMPONENT(DamageArrowView);
