/*
 * Runs a sniper mission from briefing to payout. Awake fixes the mission index, and Start needs it
 * to set up the scene and start the cut scene with the rig switched off. A TimelineController or
 * SkipCutScene then leads to CutSceneCompleted, which switches the rig on. From there EnemyCount
 * lowers currentEnemies until levelComplete reports to GameManager; SniperLevelCash pays on a
 * separate call. The per-mission tables share currentLevel as their index, and at() gives null for
 * an index outside a table.
 */
#include "level/levelscontrollersniper.h"

#include "core/applicationcontroller.h"
#include "engine/core/gameobject.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "packages/combatlinks.h"
#include "packages/sniper/bullettime.h"
#include "packages/sniper/sniperrig.h"
#include "player/weaponselector.h"

using engine::PlayerPrefs;

namespace {

// The HUD controller's fields by their registered names (it may not register them all).
engine::Cursor HudField(std::string_view name) {
  // Without a HUD, its type information or a field of that name the cursor comes back empty, so
  // callers must test it before writing.
  engine::Component* hud = InGameProperties::Instance();
  if (!hud || !hud->type()) return {};
  const engine::FieldInfo* f = hud->type()->findField(name);
  return f ? f->at(hud->self()) : engine::Cursor{};
}

// The codec address identifies the field's type: the cast is valid only for a field registered as
// a Ref to Text. An empty cursor or another type leaves the HUD unchanged.
void HudText(std::string_view name, const std::string& text) {
  engine::Cursor c = HudField(name);
  if (c.ops == &engine::codecOf<engine::Ref<engine::Text>>() && c.ptr)
    if (auto& t = *static_cast<engine::Ref<engine::Text>*>(c.ptr)) t->text = text;
}

void HudInt(std::string_view name, int v) {
  engine::Cursor c = HudField(name);
  if (c.ops && c.ops->kind == engine::FieldKind::Int) c.write(v);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (t) t->text = s;
}

// The lambda runs once during static initialization; the constant exists to make that happen. Both
// callbacks look the controller up when called, so they work with whichever scene is loaded by
// then.
const bool kHooksInstalled = [] {
  bullettime::Hooks::hideHUD = [](bool show) {
    if (LevelsControllerSniper* lc = LevelsControllerSniper::Instance()) lc->HideHUD(show);
  };
  // In the missions a blown-up explosive counts as a target down.
  combat::Links::explosiveBlown = [] {
    // The link is static and outlives the mission scene, so the mode is tested on each call to
    // keep other modes' explosions out of the count.
    if (ApplicationController::modeTypes != GameTypes::Sniper) return;
    if (LevelsControllerSniper* lc = LevelsControllerSniper::Instance()) lc->EnemyCount();
  };
  return true;
}();

}  // namespace

// ---- records ----------------------------------------------------------------------------------

void Enemies::Describe(engine::TypeInfo<Enemies>& t) {
  t.field("headings", &Enemies::headings).field("dialogues", &Enemies::dialogues).field("cutScene", &Enemies::cutScene);
}

void CameraLimits::Describe(engine::TypeInfo<CameraLimits>& t) {
  t.field("yLimits", &CameraLimits::yLimits).field("xLimits", &CameraLimits::xLimits);
}

void TargetOffSets::Describe(engine::TypeInfo<TargetOffSets>& t) {
  t.field("TargetOffSet", &TargetOffSets::TargetOffSet);
}

// ---- LevelsControllerSniper -------------------------------------------------------------------

void LevelsControllerSniper::Awake() {
  ApplicationController::modeTypes = GameTypes::Sniper;
  // The stored number counts from 1 and the tables from 0: a stored 3 gives index 2. A stored 0
  // gives -1, for which at() returns null, and Start then stops with an error.
  currentLevel = PlayerPrefs::GetInt("LevelSniper") - 1;
  engine::Debug::Log(std::to_string(currentLevel));
  if (const auto* parent = at(sgrtMaryParent); parent && *parent && sgrtMary) {
    sgrtMary->SetParent(parent->get(), false);
    sgrtMary->gameObject().SetActive(true);
    sgrtMary->setLocalPosition(engine::Vector3(0));
    sgrtMary->setLocalRotation(engine::Quaternion(1, 0, 0, 0));
  }
}

void LevelsControllerSniper::Start() {
  if (ApplicationController::modeTypes != GameTypes::Sniper) return;
  // The first two entries are dereferenced below without another test, so they must exist.
  // placeRig deals with a spawn entry that exists but is not linked.
  if (!at(totalEnemies) || !at(dialoguesData) || !at(playerSpwanPosition)) {
    engine::Debug::LogError("LevelsControllerSniper: mission " + std::to_string(currentLevel + 1) +
                            " is not in the mission tables (" + std::to_string(totalEnemies.size()) + " missions)");
    return;
  }
  if (playerController) playerController->SetActive(false);
  // Has to come before TypeWriter starts, since the typing sound plays through this source.
  if (dialoguePanel) typingAudioSource = dialoguePanel->GetComponent<engine::AudioSource>();
  if (CutSceneCamera) CutSceneCamera->SetActive(true);
  EnableLevels(currentLevel);
  // A working copy: EnemyCount lowers this number while the table keeps the full count.
  currentEnemies = *at(totalEnemies);
  SetText(headingText, at(dialoguesData)->headings);
  if (dialoguePanel) dialoguePanel->SetActive(true);
  if (const auto& cut = at(dialoguesData)->cutScene) cut->SetActive(true);
  StartCoroutine(TypeWriter());
  placeRig(true);
}

void LevelsControllerSniper::placeRig(bool withRotation) {
  const auto* spawn = at(playerSpwanPosition);
  if (!playerController || !spawn || !*spawn) return;
  engine::Transform& rig = playerController->transform();
  rig.setPosition((*spawn)->position());
  if (withRotation) rig.setRotation((*spawn)->rotation());
}

// Appends one character per step, so 40 characters take about 2 seconds at 0.05 each. The wait
// uses real time, so typing goes on even while game time is stopped.
engine::Routine LevelsControllerSniper::TypeWriter() {
  if (typingAudioSource && typingClip) typingAudioSource->PlayOneShot(typingClip);
  std::string text = at(dialoguesData) ? at(dialoguesData)->dialogues : std::string();
  for (char ch : text) {
    if (dialogueText) dialogueText->text += ch;
    co_await engine::WaitForSecondsRealtime{kTypingDelay};
  }
  if (typingAudioSource) typingAudioSource->Stop();
}

// Switching all parts off first leaves one active at most, however the scene was saved. The part
// is chosen by currentLevel through at(), not by the argument.
void LevelsControllerSniper::EnableLevels(int) {
  for (auto& l : Levels)
    if (l) l->SetActive(false);
  if (const auto* mine = at(Levels); mine && *mine) (*mine)->SetActive(true);
}

// The order matters: the rig is switched on before its weapon is checked and placed before the
// anchor is read. Both the end of a timeline and SkipCutScene arrive here.
void LevelsControllerSniper::CutSceneCompleted() {
  if (typingAudioSource) typingAudioSource->Stop();
  if (dialoguePanel) dialoguePanel->SetActive(false);
  if (playerController) {
    playerController->SetActive(true);
    // The rig was switched off before its carrier could draw the rifle; draw it now.
    if (auto* ws = playerController->GetComponent<weaponselector>()) {
      int slot = ws->currentweapon;
      // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
      // A weapon counts as drawn when its own object is switched on.
      bool drawn = slot >= 0 && size_t(slot) < ws->Weapons.size() && ws->Weapons[size_t(slot)] &&
                   ws->Weapons[size_t(slot)]->gameObject().activeSelf();
      if (!drawn) ws->SwitchWeapon(slot);
    }
  }
  if (CutSceneCamera) CutSceneCamera->SetActive(false);
  if (const Enemies* e = at(dialoguesData); e && e->cutScene) e->cutScene->SetActive(false);
  // Position only: the view direction is set below from TargetOffSet.
  placeRig(false);
  if (const Enemies* e = at(dialoguesData)) SetText(gameplayHeading, e->headings);
  if (SniperUIBehaviour::instance) SniperUIBehaviour::instance->UpdateMissionDescription();
  if (SniperMouseLook* look = SniperMouseLook::Instance()) {
    if (const CameraLimits* lim = at(ViewLimits)) look->SetLimits(lim->xLimits, lim->yLimits);
    if (const TargetOffSets* off = at(TargetOffSet)) look->SetRotation(off->TargetOffSet.x, off->TargetOffSet.y);
  }
  // Read after placeRig, so the anchor is the mission's spawn point when one is linked.
  if (SniperMovement* move = SniperMovement::Instance())
    if (playerController) move->SetAnchor(playerController->transform().position());
  // A skipped cut scene has not played to its end, so these two are put at their marked places
  // here. Clearing the flag afterwards keeps a later call from moving them again.
  if (isCutSceneSkipped) {
    if (Truck && TruckPos) {
      Truck->setPosition(TruckPos->position());
      Truck->setRotation(TruckPos->rotation());
    }
    if (Helicopter && HelicopterPos) {
      Helicopter->setPosition(HelicopterPos->position());
      Helicopter->setRotation(HelicopterPos->rotation());
    }
    isCutSceneSkipped = false;
  }
  cutSceneDone = true;
}

// The flag has to be set first, because CutSceneCompleted reads and clears it.
void LevelsControllerSniper::SkipCutScene() {
  isCutSceneSkipped = true;
  CutSceneCompleted();
}

// With 3 targets the calls leave 2, 1 and 0, and the third reports the win. A further call gives
// -1 and reaches levelComplete again, where missionWon stops it.
void LevelsControllerSniper::EnemyCount() {
  currentEnemies -= 1;
  engine::Debug::Log("Level " + std::to_string(currentLevel) + " enemies " + std::to_string(currentEnemies));
  if (currentEnemies <= 0) levelComplete();
}

void LevelsControllerSniper::levelComplete() {
  // A second report (a kill after the count ran out, a marked target after the count) would pay and
  // advance the mission again.
  if (missionWon) return;
  // Set before GameComplete is called, so a report arriving during that call also returns early.
  missionWon = true;
  if (fireButton) fireButton->SetActive(false);
  if (GameManager* gm = GameManager::Instance()) gm->GameComplete();
}

// The value goes straight to SetActive: true shows the HUD and false hides it.
void LevelsControllerSniper::HideHUD(bool hide) {
  if (HUD) HUD->SetActive(hide);
}

// A mission without a levelCash entry pays nothing. A missing HUD skips only the texts, and the
// money is still stored. Each call that finds an entry pays again, and cashPaid counts those
// calls.
void LevelsControllerSniper::SniperLevelCash() {
  const int* c = at(levelCash);
  if (!c) return;
  if (InGameProperties::Instance()) {
    HudInt("totalReward", *c);
    HudText("levelRewardText", std::to_string(*c));
    HudText("totalRewardText", std::to_string(*c));
    HudText("doubleRewardText", std::to_string(*c * 2));
  }
  // The doubled amount is only displayed. With a reward of 500 and 1200 stored, the label shows
  // 1000 and the stored cash becomes 1700.
  PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + *c);
  ++cashPaid;
}

// The strings are the keys for finding members by name, as HudField does on the HUD, so renaming
// one breaks whatever refers to it by string.
void LevelsControllerSniper::Describe(engine::TypeInfo<LevelsControllerSniper>& t) {
  t.inherit<engine::Behaviour>()
      .field("dialoguePanel", &LevelsControllerSniper::dialoguePanel)
      .field("headingText", &LevelsControllerSniper::headingText)
      .field("dialogueText", &LevelsControllerSniper::dialogueText)
      .field("totalEnemies", &LevelsControllerSniper::totalEnemies).range(0, 1000)
      .field("Enemypos", &LevelsControllerSniper::Enemypos)
      .field("dialoguesData", &LevelsControllerSniper::dialoguesData)
      .field("gameplayHeading", &LevelsControllerSniper::gameplayHeading)
      .field("playerSpwanPosition", &LevelsControllerSniper::playerSpwanPosition)
      .field("grenades", &LevelsControllerSniper::grenades)
      .field("currentLevel", &LevelsControllerSniper::currentLevel)
      .field("CutSceneCamera", &LevelsControllerSniper::CutSceneCamera)
      .field("playerController", &LevelsControllerSniper::playerController)
      .field("moveableObject", &LevelsControllerSniper::moveableObject)
      .field("HUD", &LevelsControllerSniper::HUD)
      .field("Levels", &LevelsControllerSniper::Levels)
      .field("typingClip", &LevelsControllerSniper::typingClip)
      .field("typingAudioSource", &LevelsControllerSniper::typingAudioSource)
      .field("currentEnemies", &LevelsControllerSniper::currentEnemies)
      .field("mainCam", &LevelsControllerSniper::mainCam)
      .field("ViewLimits", &LevelsControllerSniper::ViewLimits)
      .field("TargetOffSet", &LevelsControllerSniper::TargetOffSet)
      .field("levelCash", &LevelsControllerSniper::levelCash).range(0, 1e9)
      .field("level", &LevelsControllerSniper::level)
      .field("isCutSceneSkipped", &LevelsControllerSniper::isCutSceneSkipped)
      .field("fireButton", &LevelsControllerSniper::fireButton)
      .field("sgrtMaryParent", &LevelsControllerSniper::sgrtMaryParent)
      .field("sgrtMary", &LevelsControllerSniper::sgrtMary)
      .field("Truck", &LevelsControllerSniper::Truck)
      .field("TruckPos", &LevelsControllerSniper::TruckPos)
      .field("Helicopter", &LevelsControllerSniper::Helicopter)
      .field("HelicopterPos", &LevelsControllerSniper::HelicopterPos)
      .field("cutSceneDone", &LevelsControllerSniper::cutSceneDone)
      .field("missionWon", &LevelsControllerSniper::missionWon)
      .field("cashPaid", &LevelsControllerSniper::cashPaid)
      .method("CutSceneCompleted", &LevelsControllerSniper::CutSceneCompleted)
      .method("SkipCutScene", &LevelsControllerSniper::SkipCutScene)
      .method("EnemyCount", &LevelsControllerSniper::EnemyCount)
      .method("levelComplete", &LevelsControllerSniper::levelComplete)
      .method("HideHUD", &LevelsControllerSniper::HideHUD)
      .method("SniperLevelCash", &LevelsControllerSniper::SniperLevelCash)
      .method("EnableLevels", &LevelsControllerSniper::EnableLevels);
}

// ---- SniperUIBehaviour ------------------------------------------------------------------------

void SniperUIBehaviour::Awake() {
  instance = this;
  if (LevelsControllerSniper* lc = LevelsControllerSniper::Instance()) sniperControllerInstance = lc;
}

void SniperUIBehaviour::UpdateMissionDescription() {
  // The linked controller is preferred; the shared lookup steps in when the link is empty.
  LevelsControllerSniper* lc = sniperControllerInstance ? sniperControllerInstance.get() : LevelsControllerSniper::Instance();
  if (!lc) return;
  // Shown counting from 1, so index 2 reads as mission 3. An index without a briefing still
  // updates the number, but the description keeps its earlier text.
  missionNumber = lc->currentLevel + 1;
  SetText(missionNumberText, std::to_string(missionNumber));
  int m = lc->currentLevel;
  if (m >= 0 && size_t(m) < lc->dialoguesData.size()) SetText(missionDescriptionText, lc->dialoguesData[size_t(m)].dialogues);
}

void SniperUIBehaviour::Describe(engine::TypeInfo<SniperUIBehaviour>& t) {
  t.inherit<engine::Behaviour>()
      .field("missionNumberText", &SniperUIBehaviour::missionNumberText)
      .field("missionDescriptionText", &SniperUIBehaviour::missionDescriptionText)
      .field("missionNumber", &SniperUIBehaviour::missionNumber)
      .field("sniperControllerInstance", &SniperUIBehaviour::sniperControllerInstance)
      .method("UpdateMissionDescription", &SniperUIBehaviour::UpdateMissionDescription);
}

// ---- TimelineController -----------------------------------------------------------------------

void TimelineController::OnEnable() {
  levelNumber -= 1;
  if (LevelsControllerSniper* lc = LevelsControllerSniper::Instance()) {
    // Both numbers count from 0 here, so mission 3 matches as 2. The start tasks run only on a
    // match and before the hand-over, while CutSceneCompleted runs either way.
    if (levelNumber == lc->currentLevel) onLevelStartTasks.Invoke(gameObject().name);
    lc->CutSceneCompleted();
  }
  if (SniperUIBehaviour::instance) SniperUIBehaviour::instance->UpdateMissionDescription();
}

void TimelineController::Describe(engine::TypeInfo<TimelineController>& t) {
  t.inherit<engine::Behaviour>()
      .field("onLevelStartTasks", &TimelineController::onLevelStartTasks)
      .field("levelNumber", &TimelineController::levelNumber);
}

LS_RECORD(Enemies);
LS_RECORD(CameraLimits);
LS_RECORD(TargetOffSets);
LS_COMPONENT(LevelsControllerSniper);
LS_COMPONENT(SniperUIBehaviour);
LS_COMPONENT(TimelineController);
