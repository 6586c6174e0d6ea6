/*
 * Runs a zombie level from its opening to its payout. Start reads the level number and leads to
 * GameStart, which switches on the level's objects and places the player; kills then feed
 * CutSceneInMid, and GameComplete plays a closing before handing over victory and cash. The timed
 * parts are coroutines that share the time scale, the player's audio sources and the dialogue
 * panel, so a routine that freezes or mutes something counts on a later step to undo it. Per-level
 * tables are read through index(), with the bounds tested before each read.
 */
#include "level/levelmanager.h"

#include "core/applicationcontroller.h"
#include "engine/core/registry_impl.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "enemies/wavespawner.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "player/playerrotate.h"
#include "player/weaponselector.h"
#include "services/adscontroller.h"

using engine::PlayerPrefs;

namespace {
// Gives null both for an index outside the list and for an empty slot, so callers can pass an
// unchecked index and test one result.
template <class T>
T* At(const std::vector<engine::Ref<T>>& v, int i) {
  return i >= 0 && i < int(v.size()) ? v[size_t(i)].get() : nullptr;
}
void Active(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
// Lets the same call take a Ref or the raw pointer that At returns; both end in the null test
// above.
void Active(const engine::Ref<engine::GameObject>& go, bool on) { Active(go.get(), on); }
void Show(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (t) t->text = s;
}
void FirstChildOff(engine::GameObject* go) {
  if (go && go->transform().childCount() > 0) go->transform().GetChild(0)->gameObject().SetActive(false);
}
// Stops the sound sources under the object but leaves the object itself active, so a cut scene can
// fall silent while it is still on screen.
void StopAudio(engine::GameObject* go) {
  if (!go) return;
  for (auto* s : go->GetComponentsInChildren<engine::AudioSource>(true)) s->Stop();
}
}  // namespace

// Searches the scene on each call and overwrites the cached reference. The result can be null, so
// test it before use.
LevelManager* LevelManager::Instance() {
  localInstance = engine::FindObjectOfType<LevelManager>();
  return localInstance.get();
}

void LevelManager::OnDestroy() {
  // Clears the shared reference only if it still points here; otherwise a manager destroyed late
  // would wipe out the one that has replaced it.
  if (localInstance.get() == this) localInstance = nullptr;
}

// ---- level start ----

void LevelManager::Start() {
  // Level numbers count from 1, while the per-level lists count from 0: level 2 has its zombie
  // total in totalZombie[1].
  currentLevel = PlayerPrefs::GetInt("LevelZombie");
  if (ApplicationController::modeTypes == GameTypes::Zombie)
    for (const std::string& e : CheckLevels()) engine::Debug::LogError(e);
  // Level 1 opens with the starter cut scene and reaches GameStart 7 seconds later through
  // DelayedStart; other levels go there at once.
  if (currentLevel == 1) {
    Active(StarterCutscene, true);
    StartCoroutine(DelayedStart());
  } else {
    GameStart();
  }
}

engine::Routine LevelManager::DelayedStart() {
  co_await engine::WaitForSeconds{7.f};
  GameStart();
}

// Collects problems in the scene's level data as text and changes nothing. Start logs the result
// and carries on, so a broken level still begins, and the code that reads these tables has to keep
// its own checks.
std::vector<std::string> LevelManager::CheckLevels() const {
  std::vector<std::string> errors;
  const int n = int(levelsList.size());
  auto need = [&](const char* what, size_t size) {
    // Only a table shorter than the level list is reported. With 10 levels, 9 grenade entries give
    // an error and 12 pass.
    if (int(size) < n)
      errors.push_back("LevelManager: " + std::string(what) + " holds " + std::to_string(size) + " entries for " +
                       std::to_string(n) + " levels");
  };
  need("totalZombie", totalZombie.size());
  need("grenades", grenades.size());
  need("levelsCash", levelsCash.size());
  need("playerSpwanPosition", playerSpwanPosition.size());
  need("dialogues", dialogues.size());
  // These are the slots the cut-scene routines and closings use, each one below its level number:
  // slot 4 belongs to level 5, slot 6 to level 7. Add a slot here when a new level gets a scene.
  for (int i : {0, 1, 2, 4, 6, 8})
    if (!At(CutScenes, i)) errors.push_back("LevelManager: cut scene " + std::to_string(i) + " is missing");
  for (int l = 1; l <= n; ++l) {
    const std::string where = "LevelManager: level " + std::to_string(l) + ": ";
    engine::GameObject* level = At(levelsList, l - 1);
    if (!level) {
      errors.push_back(where + "no level object");
      // Without the level object there is nothing to search for spawners, so the remaining checks
      // for this level are skipped.
      continue;
    }
    if (!At(playerSpwanPosition, l - 1)) errors.push_back(where + "player spawn point does not exist");
    std::vector<WaveSpawner*> spawners = level->GetComponentsInChildren<WaveSpawner>(true);
    // Exactly one spawner is expected. With none or several, the wave checks below have no single
    // subject, so the level is left after this error.
    if (spawners.size() != 1) {
      errors.push_back(where + "holds " + std::to_string(spawners.size()) + " wave spawners, not one");
      continue;
    }
    const WaveSpawner& ws = *spawners[0];
    // Counts the templates that exist over all waves. Three slots with one missing give one error
    // and a count of 2; only a count of 0 adds the "no zombie to build" error as well.
    int built = 0;
    for (size_t w = 0; w < ws._Waves.size(); ++w)
      for (size_t k = 0; k < ws._Waves[w]._ZombieTypes.size(); ++k) {
        if (!ws._Waves[w]._ZombieTypes[k])
          errors.push_back(where + "wave " + std::to_string(w + 1) + " template " + std::to_string(k + 1) + " does not exist");
        else
          ++built;
      }
    for (size_t k = 0; k < ws.NewVariationList.size(); ++k)
      if (!ws.NewVariationList[k]) errors.push_back(where + "new-variation template " + std::to_string(k + 1) + " does not exist");
    for (size_t p = 0; p < ws._SpawnPoints.size(); ++p)
      if (!ws._SpawnPoints[p].SpawnPoint) errors.push_back(where + "spawn point " + std::to_string(p + 1) + " does not exist");
    for (size_t p = 0; p < ws.NewVariationSpawnPointList.size(); ++p)
      if (!ws.NewVariationSpawnPointList[p].CustomSpawnPoint)
        errors.push_back(where + "custom spawn point " + std::to_string(p + 1) + " does not exist");
    if (ws._Waves.empty() || ws._SpawnPoints.empty()) errors.push_back(where + "no waves or no spawn points");
    // Custom spawn points are required only when the level has new-variation zombies; a level with
    // neither passes.
    if (!ws.NewVariationList.empty() && ws.NewVariationSpawnPointList.empty())
      errors.push_back(where + "new-variation zombies without custom spawn points");
    if (built == 0) errors.push_back(where + "no zombie to build");
  }
  return errors;
}

// Clears the opening picture in every mode, but the rest of the set-up is for Zombie mode alone.
// In level 1 this runs only after the starter cut scene has had its time.
void LevelManager::GameStart() {
  Active(StarterCutscene, false);
  Active(screenFadeImg, false);
  if (ApplicationController::modeTypes != GameTypes::Zombie) return;
  // Stores a value for the setting the first time, and leaves a saved choice untouched on later
  // runs.
  if (!PlayerPrefs::HasKey("Vibration")) PlayerPrefs::SetInt("Vibration", 0);
  for (auto& o : moveableObjects) Active(o, false);
  for (auto& o : enableObjects) Active(o, true);
  Active(At(levelsList, index()), true);
  GameManager* gm = GameManager::Instance();
  if (gm && gm->totalKill && index() >= 0 && index() < int(totalZombie.size()))
    gm->totalKill->text = std::to_string(totalZombie[size_t(index())]);
  placePlayer();
  // The grenade count is replaced by the level's own figure, not added to; a level without an
  // entry keeps what the selector already has.
  if (weaponselector* ws = weaponselector::Instance())
    if (index() >= 0 && index() < int(grenades.size())) ws->grenade = grenades[size_t(index())];
  StartCoroutine(ZombieModeStartHeading());
  // From level 5 the grenade button is there from the start. Level 4 gets it only when
  // SetThrowGrenade ends, after the tutorial throw.
  if (currentLevel > 4) Active(grenadeBtn, true);
  if (currentLevel == 4) StartCoroutine(CutSceneLevel4());
}

// Puts the player on the level's spawn point, facing the way the point faces. GameStart uses it,
// and so do the mid-level cut scenes, which bring the player back to the start. With no spawn
// point, neither position nor view changes.
void LevelManager::placePlayer() {
  engine::Transform* spawn = At(playerSpwanPosition, index());
  if (!spawn) return;
  GameManager* gm = GameManager::Instance();
  // The game manager's controller is preferred; the tag search is the fallback when the manager or
  // its controller is absent.
  engine::GameObject* player = gm && gm->playerController ? &gm->playerController->gameObject()
                                                          : engine::GameObject::FindWithTag("Player");
  if (player) player->transform().setPosition(spawn->position());
  // The view angle is handed to playerrotate instead of being set on the transform. Its rotationX
  // takes the turn about the vertical axis, hence eulerAngles().y.
  if (playerrotate* look = playerrotate::Instance()) look->rotationX = spawn->eulerAngles().y;
}

// The heading is visible from 3 to 5 seconds after GameStart, in game time, so a freeze in between
// would hold it up.
engine::Routine LevelManager::ZombieModeStartHeading() {
  co_await engine::WaitForSeconds{3.f};
  Active(ZombieModeStartAnim, true);
  co_await engine::WaitForSeconds{2.f};
  Active(ZombieModeStartAnim, false);
}

// ---- kill headings and mid-level cut scenes ----

void LevelManager::KillIndicatorOn() {
  if (PlayerPrefs::GetString("Mode") == "Zombie") StartCoroutine(KillIndicatorOff());
}

// Shows the heading as well as hiding it: a random text goes into the label on the first child,
// then the object stays up for 2 seconds of game time.
engine::Routine LevelManager::KillIndicatorOff() {
  engine::Ref<engine::GameObject> ind = zombiekillIndicator;
  if (!ind) co_return;
  // An empty text list or a heading without children skips the label but still shows the object.
  // Range has to leave out its upper bound here, since the list size itself is no valid index.
  if (!killHeadingStrings.empty() && ind->transform().childCount() > 0)
    if (auto* label = ind->transform().GetChild(0)->gameObject().GetComponent<engine::Text>())
      label->text = killHeadingStrings[size_t(engine::Random::Range(0, int(killHeadingStrings.size())))];
  ind->SetActive(true);
  co_await engine::WaitForSeconds{2.f};
  Active(ind, false);
}

// Starts a level's mid-game scene once bodyShotIndex reaches its threshold: 3 in level 3, 6 in
// level 5, 11 in level 9, and one short of the total in level 2, so 9 when totalZombie[1] is 10.
// The comparisons are open upwards, so a count that jumps past the threshold still triggers.
void LevelManager::CutSceneInMid() {
  InGameProperties* hud = InGameProperties::Instance();
  if (!hud || _isCutscenePlay) return;
  const int k = hud->bodyShotIndex;
  auto start = [&](engine::Routine r) {
    // Raised before the routine starts, so a further kill during the scene finds it set and cannot
    // start a second one.
    _isCutscenePlay = true;
    StartCoroutine(std::move(r));
  };
  if (currentLevel == 2 && totalZombie.size() > 1 && k >= totalZombie[1] - 1) start(CutSceneLevel2());
  else if (currentLevel == 3 && k > 2) start(CutSceneLevel3());
  else if (currentLevel == 5 && k > 5) start(CutSceneLevel5());
  else if (currentLevel == 9 && k > 10) start(CutSceneLevel9());
}

void LevelManager::playerAudio(bool on) { on ? PlayerControllerAudioSourceOn() : PlayerControllerAudioSourceOff(); }

// Enables every source under the player, including any that was off before the matching Off call;
// earlier states are not remembered.
void LevelManager::PlayerControllerAudioSourceOn() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->playerController) return;
  for (auto* s : gm->playerController->gameObject().GetComponentsInChildren<engine::AudioSource>(true)) s->setEnabled(true);
}

void LevelManager::PlayerControllerAudioSourceOff() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->playerController) return;
  for (auto* s : gm->playerController->gameObject().GetComponentsInChildren<engine::AudioSource>(true)) s->setEnabled(false);
}

// Types the level's line one character every 0.05 seconds, so 40 characters take about 2 seconds.
// It waits in real time because cut scenes call it with the time scale at 0. The panel is left
// open, and closing it is the caller's job.
engine::Routine LevelManager::typeDialogue() {
  Active(dialoguePanel, true);
  if (index() < 0 || index() >= int(dialogues.size())) co_return;
  // Works on a copy, so the loop stays valid across its waits even if the dialogues list changes.
  const std::string text = dialogues[size_t(index())];
  for (char c : text) {
    if (dialoguePanelText) dialoguePanelText->text += c;
    // The sound is started again only after it has run out; restarting it for each letter would
    // cut it off every 0.05 seconds.
    if (TypingAudioSource && typingSound && !TypingAudioSource->isPlaying()) {
      TypingAudioSource->clip = typingSound;
      TypingAudioSource->Play();
    }
    co_await engine::WaitForSecondsRealtime{0.05f};
  }
}

// Moves the camera's aim from its current target to that target's first child and keeps the old
// target in _swiftMaya. Each further call goes one step deeper in the hierarchy; a target without
// children stays the aim.
void LevelManager::SetTarget(int index) {
  engine::VirtualCamera* cam = At(hotTargetCam, index);
  if (!cam || !cam->LookAt) return;
  _swiftMaya = cam->LookAt;
  if (_swiftMaya->childCount() > 0) cam->LookAt = _swiftMaya->GetChild(0);
}

// The waits before the freeze use game time and those after it real time. That split must be kept,
// because a game-time wait would never end at time scale 0.
engine::Routine LevelManager::CutSceneLevel2() {
  Active(screenFadeImg, true);
  co_await engine::WaitForSeconds{0.5f};
  // The player is moved half a second after the fade image is switched on.
  placePlayer();
  co_await engine::WaitForSeconds{0.5f};
  SetTarget(0);
  Active(At(CutScenes, 1), true);
  Active(zeqPanel, false);
  playerAudio(false);
  co_await engine::WaitForSeconds{3.f};
  engine::Time::timeScale = 0;
  co_await typeDialogue();
  co_await engine::WaitForSecondsRealtime{1.3f};
  playerAudio(true);
  Active(dialoguePanel, false);
  FirstChildOff(At(CutScenes, 1));
  Active(screenFadeImg, false);
  Active(zeqPanel, true);
  // Game time resumes last, once the panels are back and the player's sound is on again.
  engine::Time::timeScale = 1;
}

// Follows the pattern of the level 2 scene, then goes on after play resumes to offer and hand over
// a weapon.
engine::Routine LevelManager::CutSceneLevel3() {
  Active(screenFadeImg, true);
  co_await engine::WaitForSeconds{0.5f};
  placePlayer();
  Active(zeqPanel, false);
  SetTarget(1);
  Active(At(CutScenes, 2), true);
  co_await engine::WaitForSeconds{5.f};
  engine::Time::timeScale = 0;
  co_await typeDialogue();
  playerAudio(false);
  co_await engine::WaitForSecondsRealtime{2.f};
  Active(dialoguePanel, false);
  StopAudio(At(CutScenes, 2));
  playerAudio(true);
  Active(screenFadeImg, false);
  Active(zeqPanel, true);
  engine::Time::timeScale = 1;
  // Time runs again by now, so these are game-time waits: the prompt appears after 10 seconds of
  // play, and the switch to weapon 6 comes 2 seconds later.
  co_await engine::WaitForSeconds{10.f};
  Active(At(changeWeaponPanel, 0), true);
  co_await engine::WaitForSeconds{2.f};
  ChangeWeapon(6);
}

engine::Routine LevelManager::CutSceneLevel4() {
  co_await engine::WaitForSeconds{6.f};
  // A reload in progress gets another 3.5 seconds, so the tutorial does not freeze the game in the
  // middle of it.
  if (InGameProperties* hud = InGameProperties::Instance())
    if (hud->isReloadTime) co_await engine::WaitForSeconds{3.5f};
  engine::Time::timeScale = 0;
  if (weaponselector* ws = weaponselector::Instance()) ws->grenade = 2;
  Active(grenadePointer, true);
  playerAudio(false);
  co_await engine::WaitForSecondsRealtime{3.f};
  // The player has 3 real seconds to throw. GrenadeThrower sets isTagChanged, so a throw already
  // made is not repeated; otherwise it is made for the player.
  if (!isTagChanged) GrenadeThrower();
}

// Three seconds of game time (0.5, 1.5 and 1) pass before the freeze, with the cut scene on for
// the last of them.
engine::Routine LevelManager::CutSceneLevel5() {
  Active(screenFadeImg, true);
  co_await engine::WaitForSeconds{0.5f};
  placePlayer();
  Active(zeqPanel, false);
  co_await engine::WaitForSeconds{1.5f};
  Active(At(CutScenes, 4), true);
  playerAudio(false);
  co_await engine::WaitForSeconds{1.f};
  engine::Time::timeScale = 0;
  co_await typeDialogue();
  co_await engine::WaitForSecondsRealtime{3.f};
  playerAudio(true);
  FirstChildOff(At(CutScenes, 4));
  Active(zeqPanel, true);
  Active(dialoguePanel, false);
  Active(screenFadeImg, false);
  engine::Time::timeScale = 1;
}

// Has no typed dialogue: the scene plays for 4 seconds, then the game stands still for 3 real
// seconds. It ends with the same weapon offer as level 3.
engine::Routine LevelManager::CutSceneLevel9() {
  Active(screenFadeImg, true);
  co_await engine::WaitForSeconds{0.5f};
  placePlayer();
  co_await engine::WaitForSeconds{1.f};
  Active(At(CutScenes, 8), true);
  playerAudio(false);
  co_await engine::WaitForSeconds{4.f};
  engine::Time::timeScale = 0;
  // Turned during the freeze, so the player faces this way when play resumes, whatever direction
  // placePlayer had set.
  if (playerrotate* look = playerrotate::Instance()) look->rotationX = 180;
  StopAudio(At(CutScenes, 8));
  co_await engine::WaitForSecondsRealtime{3.f};
  Active(screenFadeImg, false);
  engine::Time::timeScale = 1;
  playerAudio(true);
  co_await engine::WaitForSeconds{10.f};
  Active(At(changeWeaponPanel, 0), true);
  co_await engine::WaitForSeconds{2.f};
  ChangeWeapon(6);
}

// ---- grenade tutorial and weapon change ----

void LevelManager::GrenadeThrower() {
  // Set before anything else, as CutSceneLevel4 reads it after its wait to decide whether to throw
  // by itself.
  isTagChanged = true;
  playerAudio(true);
  Active(grenadePointer, false);
  // The throw waits in game time, so the tutorial's freeze has to end before SetThrowGrenade can
  // finish.
  engine::Time::timeScale = 1;
  StartCoroutine(SetThrowGrenade());
}

engine::Routine LevelManager::SetThrowGrenade() {
  weaponselector* ws = weaponselector::Instance();
  if (!ws) co_return;
  // Remembers the weapon in hand, because the switch to slot 8 replaces it and the end of the
  // routine has to bring it back.
  _currentweapon = ws->currentweapon;
  ws->SwitchWeapon(8);
  if (grenadethrower) {
    grenadethrower->gameObject().SetActive(true);
    grenadethrower->gameObject().BroadcastMessage("throwstuff");
  }
  co_await engine::WaitForSeconds{grenadeThrowTime};
  if (grenadethrower) grenadethrower->gameObject().SetActive(false);
  Active(grenadeBtn, true);
  // The selector is looked up again because the pointer from before the wait may no longer be
  // valid.
  if (weaponselector* again = weaponselector::Instance()) again->SwitchWeapon(_currentweapon);
}

// Ends the tutorial's pointer and freeze without throwing; isTagChanged is not touched.
void LevelManager::GrenadepointerOff() {
  Active(grenadePointer, false);
  engine::Time::timeScale = 1;
}

// Switches only when the weapon differs, and a real switch also closes the weapon prompts. The
// level 3 speech bubble is independent of that and appears on either path.
void LevelManager::ChangeWeapon(int index) {
  if (weaponselector* ws = weaponselector::Instance()) {
    if (index != ws->currentweapon) {
      ws->SwitchWeapon(index);
      for (auto& p : changeWeaponPanel) Active(p, false);
    }
  }
  if (currentLevel == 3)
    if (engine::GameObject* bubble = At(playerDialogues, 1)) StartCoroutine(PlayerDialogueDisable(bubble));
}

// Shows the bubble for 4 seconds and then hides it. The reference is taken by value so that the
// coroutine owns its copy through the wait.
engine::Routine LevelManager::PlayerDialogueDisable(engine::Ref<engine::GameObject> playerDialogue) {
  Active(playerDialogue, true);
  co_await engine::WaitForSeconds{4.f};
  Active(playerDialogue, false);
}

// ---- closing, victory and cash ----

void LevelManager::GameComplete() { StartCoroutine(GameCompleteRoutine()); }

// Plays the level's closing, if it has one, and then hands over the victory. Levels without a case
// go straight on after the first 2 seconds.
engine::Routine LevelManager::GameCompleteRoutine() {
  co_await engine::WaitForSeconds{2.f};
  switch (currentLevel) {
    case 1:
      Active(At(CutScenes, 0), true);
      playerAudio(false);
      co_await engine::WaitForSeconds{15.f};
      break;
    case 2:
      if (engine::GameObject* b = At(playerDialogues, 0)) StartCoroutine(PlayerDialogueDisable(b));
      // The bubble runs in its own coroutine for 4 seconds, so at 3.5 the victory arrives while it
      // is still showing.
      co_await engine::WaitForSeconds{3.5f};
      break;
    case 3:
      if (engine::GameObject* b = At(playerDialogues, 2)) StartCoroutine(PlayerDialogueDisable(b));
      co_await engine::WaitForSeconds{3.5f};
      break;
    case 7:
      Active(At(CutScenes, 6), true);
      playerAudio(false);
      co_await typeDialogue();
      co_await engine::WaitForSecondsRealtime{4.5f};
      Active(dialoguePanel, false);
      break;
    default: break;
  }
  // Restores normal speed whatever the closing or an earlier slow-down left behind, before the
  // victory is handed over.
  engine::Time::timeScale = 1;
  // Tested after the waits, with no wait between here and the payout. Two overlapping calls can
  // both play the closing, but only the first to arrive pays.
  if (completions_ > 0) co_return;  // the victory and its cash are handed over once per run
  ++completions_;
  if (GameManager* gm = GameManager::Instance()) gm->GameComplete();
  SetFixedZombieLevelsCash();
}

void LevelManager::SetFixedZombieLevelsCash() {
  // A level without an entry in the table pays 0 instead of reading outside it.
  const int c = index() >= 0 && index() < int(levelsCash.size()) ? levelsCash[size_t(index())] : 0;
  PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + c);
  Show(levelRewardText, std::to_string(c));
  Show(levelbonusText, "50");
  // Kept for DoubleRewardZombie, which works from this figure: a level cash of 200 gives 250.
  totalReward = c + 50;
  Show(totalRewardText, std::to_string(totalReward));
  engine::Debug::Log("Cash " + std::to_string(PlayerPrefs::GetInt("Cash")));
}

void LevelManager::GetDoubleReward() {
  // Marks the video as asked for before it is shown, because DoubleRewardZombie pays nothing
  // without this mark.
  isRewarded = true;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
}

void LevelManager::DoubleRewardZombie() {
  // Paid once per victory even if the video reports back twice.
  if (!isRewarded) return;
  isRewarded = false;
  // The label shows twice the total while only one more totalReward goes into the cash: at 250 the
  // label reads 500 and 250 is added. The field itself stays at 250.
  Show(totalRewardText, std::to_string(totalReward * 2));
  PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + totalReward);
}

void LevelManager::MachineGun_Rewarded() {
  // When the device reports no connection, the request ends here, so isMachineGunVideo is not left
  // set for a video that was never asked for.
  if (!engine::Device::IsReachable()) return;
  isMachineGunVideo = true;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
}

void LevelManager::MachineGunStatus() {
  // The last matching pass wins: a saved 1 shows "1 / 2", and 2 or more shows "2 / 2". At 0 the
  // label keeps its text.
  for (int i = 0; i < 2; ++i)
    if (i < PlayerPrefs::GetInt("MachineGunRewarded")) Show(machineRewarded, std::to_string(i + 1) + " / 2");
}

// Registers the members under the quoted names, which repeat the C++ spelling, odd ones included.
// The once-per-run counter completions_ is not in the list.
void LevelManager::Describe(engine::TypeInfo<LevelManager>& t) {
  t.inherit<engine::Behaviour>()
      .field("moveableObjects", &LevelManager::moveableObjects)
      .field("enableObjects", &LevelManager::enableObjects)
      .field("grenadeBtn", &LevelManager::grenadeBtn)
      .field("currentLevel", &LevelManager::currentLevel)
      .field("zeqPanel", &LevelManager::zeqPanel)
      .field("doubleRewardText", &LevelManager::doubleRewardText)
      .field("levelRewardText", &LevelManager::levelRewardText)
      .field("levelbonusText", &LevelManager::levelbonusText)
      .field("totalRewardText", &LevelManager::totalRewardText)
      .field("zombiekillIndicator", &LevelManager::zombiekillIndicator)
      .field("levelsList", &LevelManager::levelsList)
      .field("totalZombie", &LevelManager::totalZombie).range(0, 10000)
      .field("grenades", &LevelManager::grenades).range(0, 1e6)
      .field("levelsCash", &LevelManager::levelsCash).range(0, 1e9)
      .field("playerSpwanPosition", &LevelManager::playerSpwanPosition)
      .field("ZombieModeStartAnim", &LevelManager::ZombieModeStartAnim)
      .field("killHeadingStrings", &LevelManager::killHeadingStrings)
      .field("floatingTextPrefab", &LevelManager::floatingTextPrefab)
      .field("CutScenes", &LevelManager::CutScenes)
      .field("dialoguePanel", &LevelManager::dialoguePanel)
      .field("dialoguePanelText", &LevelManager::dialoguePanelText)
      .field("dialogues", &LevelManager::dialogues)
      .field("grenadePointer", &LevelManager::grenadePointer)
      .field("grenadethrower", &LevelManager::grenadethrower)
      .field("grenadeThrowTime", &LevelManager::grenadeThrowTime).range(0, 60)
      .field("TypingAudioSource", &LevelManager::TypingAudioSource)
      .field("typingSound", &LevelManager::typingSound)
      .field("changeWeaponPanel", &LevelManager::changeWeaponPanel)
      .field("playerDialogues", &LevelManager::playerDialogues)
      .field("screenFadeImg", &LevelManager::screenFadeImg)
      .field("Boses", &LevelManager::Boses)
      .field("AnimatorController", &LevelManager::AnimatorController)
      .field("bossDeathAnimatorController", &LevelManager::bossDeathAnimatorController)
      .field("gameManager", &LevelManager::gameManager)
      .field("machineRewarded", &LevelManager::machineRewarded)
      .field("levelEditor", &LevelManager::levelEditor)
      .field("StarterCutscene", &LevelManager::StarterCutscene)
      .field("totalReward", &LevelManager::totalReward)
      .field("isRewarded", &LevelManager::isRewarded)
      .field("_isgirl", &LevelManager::_isgirl)
      .field("_isboss", &LevelManager::_isboss)
      .field("_isCutscenePlay", &LevelManager::_isCutscenePlay)
      .field("isTagChanged", &LevelManager::isTagChanged)
      .field("_currentweapon", &LevelManager::_currentweapon)
      .field("hotTargetCam", &LevelManager::hotTargetCam)
      .field("_swiftMaya", &LevelManager::_swiftMaya)
      .field("isMachineGunVideo", &LevelManager::isMachineGunVideo)
      .method("GameStart", &LevelManager::GameStart)
      .method("CutSceneInMid", &LevelManager::CutSceneInMid)
      .method("KillIndicatorOn", &LevelManager::KillIndicatorOn)
      .method("GameComplete", &LevelManager::GameComplete)
      .method("SetFixedZombieLevelsCash", &LevelManager::SetFixedZombieLevelsCash)
      .method("GetDoubleReward", &LevelManager::GetDoubleReward)
      .method("DoubleRewardZombie", &LevelManager::DoubleRewardZombie)
      .method("ChangeWeapon", &LevelManager::ChangeWeapon)
      .method("GrenadeThrower", &LevelManager::GrenadeThrower)
      .method("GrenadepointerOff", &LevelManager::GrenadepointerOff)
      .method("SetTarget", &LevelManager::SetTarget)
      .method("PlayerControllerAudioSourceOn", &LevelManager::PlayerControllerAudioSourceOn)
      .method("PlayerControllerAudioSourceOff", &LevelManager::PlayerControllerAudioSourceOff)
      .method("MachineGun_Rewarded", &LevelManager::MachineGun_Rewarded)
      .method("MachineGunStatus", &LevelManager::MachineGunStatus);
}

LS_COMPONENT(LevelManager);
