/*
 * Carries one level run from its start to its victory, defeat, restart or exit. Start takes the
 * level number for the current mode from PlayerPrefs, and GameComplete or GameFail then sets off a
 * chain of Invoke calls and coroutines in which each step starts the next. PlayerPrefs keys such
 * as "Star", "Cash" and the unlock counts carry results between steps and across scene loads. The
 * card draw lives in members instead, so OpenCrates has to run before CardRemaining. Several steps
 * stop scaled time, so the waits that may follow them count real time, and Start sets the scale
 * back to 1.
 */
#include "level/gamemanager.h"

#include <string>

#include "audio/soundcontroller.h"
#include "core/applicationcontroller.h"
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "engine/util/text.h"
#include "level/levelscontrollersniper.h"
#include "level/teamdeathmanager.h"
#include "player/playerrotate.h"
#include "player/weaponselector.h"
#include "services/adscontroller.h"
#include "services/analyticsmanager.h"

using engine::PlayerPrefs;

namespace {

// Panel entries of `reference`.
constexpr int kHud = 0, kInventory = 1, kPause = 2, kVictory = 3, kDefeat = 4, kObjectives = 5,
              kRewardCards = 6, kRankUp = 7, kLoading = 8;

// Labels are optional editor references, so an unset one is skipped.
void ShowText(const engine::Ref<engine::Text>& label, const std::string& s) {
  if (label) label->text = s;
}

// Rejects negative indexes as well as those past the end; an empty list rejects everything. With
// nine panels, 0 and 8 pass, -1 and 9 do not.
template <class T>
bool InRange(const std::vector<T>& v, int index) {
  return index >= 0 && index < int(v.size());
}

}  // namespace

GameManager* GameManager::Instance() {
  // The search replaces the cached reference each time, so after a scene load the previous scene's
  // manager is not handed out. Callers must allow for null when the scene has none.
  localInstance = engine::FindObjectOfType<GameManager>();
  return localInstance.get();
}

// ---------------------------------------------------------------------------------------------------
// Small helpers

void GameManager::setActive(const engine::Ref<engine::GameObject>& go, bool on) const {
  // Lets callers toggle editor references without testing them first; an unset one changes
  // nothing.
  if (go) go->SetActive(on);
}

void GameManager::playSound(AudioType type) const {
  if (SoundController* s = SoundController::Instance()) s->playFromPool(type);
}

// Nobody waits for a result here, so the calling sequence goes on whether or not an ad appears.
void GameManager::askInterstitial() const {
  if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
}

const Enemy* GameManager::campaignRecord(LevelsController& lc) const {
  // Levels count from 1 and records from 0: level 1 reads levelData[0], and a level of 0 gives
  // index -1 and fails the check.
  if (!InRange(lc.levelData, currentLevel - 1)) {
    engine::Debug::LogError("GameManager: campaign level " + std::to_string(currentLevel) +
                            " has no record in LevelsController.levelData (" +
                            std::to_string(lc.levelData.size()) + " records)");
    return nullptr;
  }
  // Points into the controller's own vector, so use it at once and do not keep it while levelData
  // may change.
  return &lc.levelData[size_t(currentLevel - 1)];
}

// ---------------------------------------------------------------------------------------------------
// Level start

void GameManager::Start() {
  // Pause, VictoryStats and Fail leave the scale at 0, and it is a static that outlives the scene;
  // without this reset a reloaded level would start frozen.
  engine::Time::timeScale = 1;
  // Every run begins with one star. StarVisuals may add another, and OpenCrates later turns the
  // count into free cards.
  PlayerPrefs::SetInt("Star", 1);

  switch (ApplicationController::modeTypes) {
    case GameTypes::Zombie: {
      if (PlayerPrefs::GetInt("LevelZombie") > 50) {
        // 51 means the last level was won; the scene itself only holds 50 levels.
        currentLevel = 50;
        // The key is brought back in line with currentLevel, so a stored 51 shows as 50 on the
        // label below.
        PlayerPrefs::SetInt("LevelZombie", 50);
      } else {
        currentLevel = PlayerPrefs::GetInt("LevelZombie");
      }
      EnableReference(kHud);
      ShowText(levelNumber, std::to_string(PlayerPrefs::GetInt("LevelZombie")));
      if (currentLevel == 40) setActive(nextState, false);
      if (Analyticsmanager::instance) Analyticsmanager::instance->LevelStartEvent("VZML", currentLevel);
      break;
    }
    case GameTypes::Sniper: {
      currentLevel = PlayerPrefs::GetInt("LevelSniper");
      EnableReference(kHud);
      ShowText(levelNumber, std::to_string(currentLevel));
      // Hides the next-level button on sniper level 50, so the victory panel offers no step to 51.
      if (currentLevel == 50) setActive(nextState, false);
      if (Analyticsmanager::instance) Analyticsmanager::instance->LevelStartEvent("VSML", currentLevel);
      break;
    }
    case GameTypes::Campaign: {
      currentLevel = PlayerPrefs::GetInt("LevelIndustrial");
      engine::Debug::Log(std::to_string(currentLevel) + "Wah");
      if (Analyticsmanager::instance) Analyticsmanager::instance->LevelStartEvent("VIML", currentLevel);
      if (currentLevel == 60) setActive(nextState, false);
      LevelsController* lc = LevelsController::Instance();
      playerrotate* look = playerrotate::Instance();
      weaponselector* weapons = weaponselector::Instance();
      // All three are needed to apply the record. If one is missing, the player stays where the
      // scene put him and the grenade count and kill label are left alone.
      if (lc && look && weapons) {
        if (const Enemy* rec = campaignRecord(*lc)) {
          if (rec->playerSpwanPosition) {
            const engine::Transform& spawn = *rec->playerSpwanPosition;
            if (playerController) playerController->transform().setPosition(spawn.position());
            // The look script keeps its heading in rotationX, so the spawn's turn about the Y axis
            // goes there; the transform itself only receives the position.
            look->rotationX = spawn.eulerAngles().y;
          }
          weapons->grenade = rec->grenades;
          // The label shows how many enemies the record lists, so 12 entries give "12".
          ShowText(totalKill, std::to_string(rec->enemiesType.size()));
        }
      }
      EnableReference(kHud);
      // Indicators go off shortly after the start and come back through IndicatorEnable, once the
      // objectives panel is closed by the timer or the player.
      Invoke("IndicatorDisable", 0.4f);
      ShowText(levelNumber, std::to_string(currentLevel));
      break;
    }
    case GameTypes::Multiplayer:
      break;  // the deathmatch controller sets its run up itself
  }

  // The counter runs from 0 up to rateUsPanelIndex and then wraps. With an index of 3, successive
  // starts give 1, 2, 3, 0, so VictoryStats finds a match on one start in four. Once "RateUsDone"
  // exists the counter stands still.
  if (!PlayerPrefs::HasKey("RateUsDone")) {
    if (_levelCountStored == rateUsPanelIndex) _levelCountStored = 0;
    else _levelCountStored += 1;
  }
  PlayerPrefs::SetString("DisplayUTMs", "Display");

  if (AdsController* ads = AdsController::Instance()) {
    ads->gameplay = true;
    ads->HideBanner();
    ads->HideLargeBanner();
    ads->HideLargeBanner();
  }
}

// ---------------------------------------------------------------------------------------------------
// Panels, objectives and indicators

void GameManager::EnableReference(int index) {
  // Hiding comes before the range check, so a bad index leaves no panel showing and an error in
  // the log.
  for (auto& panel : reference) setActive(panel, false);
  if (!InRange(reference, index)) {
    engine::Debug::LogError("GameManager.EnableReference: no panel " + std::to_string(index) + " (" +
                            std::to_string(reference.size()) + " in reference)");
    return;
  }
  setActive(reference[size_t(index)], true);
}

// Unlike EnableReference, this leaves the other panels as they are, so the objectives lie over the
// HUD.
void GameManager::ObjectiveDisplay() {
  if (InRange(reference, kObjectives)) setActive(reference[kObjectives], true);
}

// The token is copied at call time. If StartMission raises it from 0 to 1 during the wait, the
// routine still holds 0 and stops.
engine::Routine GameManager::MissionReport() { return missionReport(engine::Ref<GameManager>(this), missionToken_); }

// May run on another component (the campaign roster starts it), so it holds a handle, not `this`.
engine::Routine GameManager::missionReport(engine::Ref<GameManager> self, int token) {
  // Real time keeps counting during a pause, so this can wake up with the pause panel open or with
  // the manager already destroyed; both are checked below.
  co_await engine::WaitForSecondsRealtime{2.5f};
  if (!self || token != self->missionToken_) co_return;  // gone, or the player closed it already
  GameManager& gm = *self;
  if (InRange(gm.reference, kObjectives)) gm.setActive(gm.reference[kObjectives], false);
  gm.playSound(AudioType::GameStartAudio);
  // Pause has switched the indicators off. Turning them on now would put them over the pause
  // panel, and Resume brings them back anyway.
  const bool paused =
      InRange(gm.reference, kPause) && gm.reference[kPause] && gm.reference[kPause]->activeSelf();
  if (!paused) gm.IndicatorEnable();
}

// Does at once what missionReport does after its wait. Without the token change, the start sound
// would play a second time when that wait ends.
void GameManager::StartMission() {
  if (InRange(reference, kObjectives)) setActive(reference[kObjectives], false);
  ++missionToken_;
  IndicatorEnable();
  playSound(AudioType::GameStartAudio);
}

// Modes other than Multiplayer and Campaign have no indicators handled here, so callers such as
// Resume need not check the mode.
void GameManager::IndicatorEnable() {
  if (ApplicationController::modeTypes == GameTypes::Multiplayer) {
    if (TeamDeathManager* tdm = TeamDeathManager::Instance()) tdm->EnableIndicator();
  } else if (ApplicationController::modeTypes == GameTypes::Campaign) {
    if (LevelsController* lc = LevelsController::Instance()) lc->EnemiesIndicatorEnable();
  }
}

// Also reached by name through the Invoke in Start, so renaming it means changing that string too.
void GameManager::IndicatorDisable() {
  if (ApplicationController::modeTypes == GameTypes::Multiplayer) {
    if (TeamDeathManager* tdm = TeamDeathManager::Instance()) tdm->DisbaleIndicator();
  } else if (ApplicationController::modeTypes == GameTypes::Campaign) {
    if (LevelsController* lc = LevelsController::Instance()) lc->EnemiesIndicatorDisable();
  }
}

// ---------------------------------------------------------------------------------------------------
// Play controls

void GameManager::Inventory() {
  // Unlike Pause, this does not touch the time scale, so play goes on behind the inventory.
  EnableReference(kInventory);
  IndicatorDisable();
}

void GameManager::Pause() {
  // The sound needs the preference to be exactly 1 as well as an assigned source.
  if (PlayerPrefs::GetInt("sfxvolume") == 1 && PauseSound) PauseSound->Play();
  EnableReference(kPause);
  // Stops scaled waits such as WaitForSeconds, while WaitForSecondsRealtime carries on.
  engine::Time::timeScale = 0;
  IndicatorDisable();
  askInterstitial();
}

// Undoes Pause. As showing the HUD hides all other panels, the same call also closes the
// inventory.
void GameManager::Resume() {
  engine::Time::timeScale = 1;
  EnableReference(kHud);
  IndicatorEnable();
}

void GameManager::Home() {
  // The loading panel goes up before the load is requested, so it covers the change of scene.
  EnableReference(kLoading);
  engine::SceneManager::LoadScene(1);
  askInterstitial();
}

void GameManager::Restart() { StartCoroutine(RetryLevelDelay()); }

engine::Routine GameManager::RetryLevelDelay() {
  EnableReference(kLoading);
  // Must be a real-time wait: from the pause or defeat panel the time scale is 0, and a scaled
  // wait would never finish.
  co_await engine::WaitForSecondsRealtime{1.5f};
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void GameManager::Next() {
  // The level key is written before the scene change because the next scene's Start reads its
  // level from it. Each mode loads its own scene.
  switch (ApplicationController::modeTypes) {
    case GameTypes::Campaign:
      PlayerPrefs::SetInt("LevelIndustrial", currentLevel + 1);
      StartCoroutine(LoadLevelDelay(2));
      break;
    case GameTypes::Sniper:
      PlayerPrefs::SetInt("LevelSniper", currentLevel + 1);
      StartCoroutine(LoadLevelDelay(4));
      break;
    case GameTypes::Zombie:
      // GameComplete has already raised this key, so winning level 50 leaves 51 here. For level 12
      // it stored 13, and the else branch writes 12 + 1 = 13 again rather than moving on twice.
      if (PlayerPrefs::GetInt("LevelZombie") == 51) {
        StartCoroutine(LoadLevelDelay(1));  // every zombie level is won: back to the menu
      } else {
        PlayerPrefs::SetInt("LevelZombie", currentLevel + 1);
        StartCoroutine(LoadLevelDelay(3));
      }
      break;
    case GameTypes::Multiplayer:
      break;
  }
}

engine::Routine GameManager::LoadLevelDelay(int scene) {
  EnableReference(kLoading);
  // VictoryStats has usually stopped scaled time by now, hence the real-time wait.
  co_await engine::WaitForSecondsRealtime{1.5f};
  engine::SceneManager::LoadScene(scene);
}

// ---------------------------------------------------------------------------------------------------
// Victory

void GameManager::GameComplete() {
  switch (ApplicationController::modeTypes) {
    case GameTypes::Campaign:
      // Progress is saved before the two-second delay, so leaving during the celebration does not
      // lose the unlock. The campaign then goes through PlayerRank, while sniper goes straight to
      // VictoryStats.
      IndustrialLevelsStats();
      Invoke("PlayerRank", 2.f);
      break;
    case GameTypes::Sniper:
      if (LevelsControllerSniper* sniper = LevelsControllerSniper::Instance()) sniper->SniperLevelCash();
      SniperStats();
      Invoke("VictoryStats", 2.f);
      break;
    case GameTypes::Zombie:
      if (InGameProperties* hud = InGameProperties::Instance()) hud->GameStats();
      PlayerPrefs::SetInt("LevelZombie", PlayerPrefs::GetInt("LevelZombie") + 1);
      ZombieStats();
      // Zombie wins need no button press, as this routine calls Next itself.
      StartCoroutine(CheckpointComplete());
      break;
    case GameTypes::Multiplayer:
      break;  // the deathmatch controller ends its runs itself
  }
}

engine::Routine GameManager::CheckpointComplete() {
  if (InRange(reference, kVictory)) setActive(reference[kVictory], true);
  // At normal speed the next scene is requested about 6 seconds after the win: 1.5 here, 3 on the
  // loading panel and 1.5 in LoadLevelDelay.
  co_await engine::WaitForSeconds{1.5f};
  askInterstitial();
  EnableReference(kLoading);
  co_await engine::WaitForSecondsRealtime{3.f};
  Next();
}

void GameManager::PlayerRank() {
  // An even "totalKill" gives a rank-up and an odd one does not: 8 goes on to the rank panel, 7
  // straight to VictoryCrates. Both ways end in VictoryStats.
  if (PlayerPrefs::GetInt("totalKill") % 2 != 0) {
    VictoryCrates();
    return;
  }
  rankPoint += 1;
  // What is added is rankPoint, not a fixed 1. From its default of 0 it has just become 1, so a
  // stored rank of 4 becomes 5.
  PlayerPrefs::SetInt("Rankup", PlayerPrefs::GetInt("Rankup") + rankPoint);
  ShowText(rankUp, std::to_string(PlayerPrefs::GetInt("Rankup")));
  VictoryRanKUp();
}

void GameManager::VictoryCrates() {
  setActive(winEffect, true);
  if (InRange(reference, kHud)) setActive(reference[kHud], false);
  // Stars start at 2.3 seconds and follow 0.6 apart, so a third one appears at 3.5. That is before
  // VictoryStats stops scaled time at 4, which would halt the rest.
  Invoke("StarVisuals", 2.3f);
  Invoke("VictoryStats", 4.f);
}

void GameManager::VictoryRanKUp() {
  setActive(winEffect, true);
  if (InRange(reference, kHud)) setActive(reference[kHud], false);
  Invoke("StarVisuals", 2.3f);
  // Same timing as VictoryCrates, but the rank panel takes the 4-second slot and VictoryStats
  // follows 2.5 seconds after it.
  Invoke("RankPanelActive", 4.f);
}

void GameManager::RankPanelActive() {
  EnableReference(kRankUp);
  setActive(winEffect, false);
  Invoke("VictoryStats", 2.5f);
}

void GameManager::StarVisuals() {
  if (ApplicationController::modeTypes == GameTypes::Campaign) {
    if (LevelsController* lc = LevelsController::Instance()) {
      if (const Enemy* rec = campaignRecord(*lc)) {
        // Both kinds of first objective are judged on the hit points left.
        if (rec->objectives1 == ObjectiveType::Health || rec->objectives1 == ObjectiveType::Accuracy) {
          // Reaching the target exactly is enough: with obj1 at 70, 70 hit points earn the star
          // and 69.5 do not.
          if (playerController && playerController->hitpoints >= float(rec->obj1))
            PlayerPrefs::SetInt("Star", PlayerPrefs::GetInt("Star") + 1);
        }
      }
    }
  }
  // Has to start after the award above, because the routine takes the number of stars to show from
  // the same key.
  StartCoroutine(StarDealy());
}

engine::Routine GameManager::StarDealy() {
  for (int k = 0; k < PlayerPrefs::GetInt("Star"); ++k) {
    // A star count beyond the list shows nothing more but still takes its 0.6 seconds.
    if (InRange(stars, k)) setActive(stars[size_t(k)], true);
    co_await engine::WaitForSeconds{0.6f};
  }
}

void GameManager::VictoryStats() {
  EnableReference(kVictory);
  // Both the counter match and the missing "RateUsDone" key are required, so a player who has
  // finished with the prompt is left alone.
  if (rateUsPanelIndex == _levelCountStored && !PlayerPrefs::HasKey("RateUsDone"))
    StartCoroutine(RateUsPanelDelay());
  setActive(winEffect, false);
  // Sniper is left out here; its cash call, SniperLevelCash, was made in GameComplete.
  if (ApplicationController::modeTypes != GameTypes::Sniper) {
    if (InGameProperties* hud = InGameProperties::Instance()) hud->GameStats();
  }
  askInterstitial();
  // From here on only real-time waits advance, which is why the card and loading routines use
  // them.
  engine::Time::timeScale = 0;
}

engine::Routine GameManager::RateUsPanelDelay() {
  co_await engine::WaitForSecondsRealtime{1.1f};
  setActive(rateUsPanel, false);
  if (AdsController* ads = AdsController::Instance()) ads->HideLargeBanner();
}

// ---------------------------------------------------------------------------------------------------
// Progress keys

void GameManager::levelStats(const LevelSet& set) {
  // Leaves before anything is written, so a set opened at once also sends no completion event and
  // keeps selectedLevel unchanged.
  if (set.skipKey && PlayerPrefs::HasKey(set.skipKey)) return;  // the whole set was opened at once
  const int unlocked = PlayerPrefs::GetInt(set.unlockKey);
  // Flags count from 0: finishing level 5 with prefix "UnlockSniperLevel" sets
  // "UnlockSniperLevel4". The number keeps them apart from the unlock count stored under the bare
  // name.
  if (set.flagPrefix) PlayerPrefs::SetInt(set.flagPrefix + std::to_string(currentLevel - 1), 1);
  // Grows by one at most, and only when the count is behind. With 4 unlocked, finishing level 5
  // gives 5; replaying level 3 afterwards leaves 5.
  if (unlocked < currentLevel) PlayerPrefs::SetInt(set.unlockKey, unlocked + 1);
  selectedLevel = PlayerPrefs::GetInt(set.unlockKey);
  // With a bound of 60, inclusive, level 60 still writes the selection; with 50, exclusive, level
  // 49 is the last that does.
  const bool select = set.inclusive ? currentLevel <= set.bound : currentLevel < set.bound;
  if (select) PlayerPrefs::SetInt(set.selectKey, selectedLevel);
  if (Analyticsmanager::instance) Analyticsmanager::instance->LevelCompleteEvent(set.prefix, currentLevel);
}

void GameManager::IndustrialLevelsStats() {
  // The values follow the member order of LevelSet, so reordering that struct would silently swap
  // the keys, which are all plain strings.
  levelStats({nullptr, "UnlockIndustrial", "UnlockIndustrial", "SelectedLevelIndustrial", 60, true, "VIML"});
}

void GameManager::SniperStats() {
  levelStats({nullptr, "UnlockSniperLevel", "UnlockSniperLevel", "SelectedLevelSniper", 50, false, "VSML"});
}

void GameManager::ZombieStats() {
  // This set has no per-level flags, only the unlock count and the selection.
  levelStats({"UnlockAllZombieLevels", "UnlockZombieLevel", nullptr, "SelectedLevelZombie", 40, false, "VZML"});
}

void GameManager::ForestLevelsStats() {
  levelStats({"BuyAllForestLevel", "UnlockForest", nullptr, "SelectedLevelForest", 60, true, "VCML"});
}

// ---------------------------------------------------------------------------------------------------
// Reward cards

void GameManager::OpenCrates() {
  EnableReference(kRewardCards);
  setActive(winEffect, false);
  StartCoroutine(CardOpenDelay());
  // One free card per star; CardRemaining counts this down for the label.
  cardsIndex = PlayerPrefs::GetInt("Star");
  ShowText(cardsLeft, std::to_string(cardsIndex));
  if (InGameProperties* hud = InGameProperties::Instance()) hud->GameStats();
  // Both picks are made once per opening and kept, because CardRemaining reads them again on every
  // card and the amounts shown must add up to the sum paid.
  x = engine::Random::Range(0, int(integers01.size()));
  y = engine::Random::Range(0, int(integers02.size()));
  engine::Debug::Log("CardIndex : " + std::to_string(cardsIndex));
}

engine::Routine GameManager::CardOpenDelay() {
  // Time may already be stopped by VictoryStats, so the flip from closed to open cards is timed in
  // real seconds.
  co_await engine::WaitForSecondsRealtime{1.45f};
  for (auto& card : cardsOpened) setActive(card, true);
  for (auto& card : cardsClosed) setActive(card, false);
}

void GameManager::openCard(int index) {
  // The index is not checked here; CardRemaining and CardRewarded do that before calling.
  engine::GameObject* card = cardsOpened[size_t(index)].get();
  if (!card) return;
  // The opening animation plays when the card's animator (or legacy clip player) is switched on.
  if (auto* animator = card->GetComponent<engine::Animator>()) animator->setEnabled(true);
  else if (auto* animation = card->GetComponent<engine::Animation>()) animation->setEnabled(true);
  // A card that is open can no longer be pressed, so it cannot use up a second free card.
  if (auto* button = card->GetComponent<engine::Button>()) button->interactable = false;
}

void GameManager::CardRemaining(int index) {
  if (!InRange(cardsOpened, index)) {
    engine::Debug::LogError("GameManager.CardRemaining: no card " + std::to_string(index) + " (" +
                            std::to_string(cardsOpened.size()) + " cards)");
    return;
  }
  // Remembered because CardRewarded takes no argument and must know which card the video was for.
  _indexrewarded = index;
  const int star = PlayerPrefs::GetInt("Star");
  // With two stars, the first two cards are free and the third press goes to the video.
  if (i >= star) {
    CardOpneOnRewarded();  // the free cards are used up: this one costs a video
    return;
  }
  cardsIndex -= 1;
  i += 1;
  // Taken after the increment, so n is 1 for the first free card.
  const int n = i;
  openCard(index);
  if (InRange(rewardedDone, index)) setActive(rewardedDone[size_t(index)], true);

  const int first = integers01.at(size_t(x));
  const int second = integers02.at(size_t(y));
  int shown = 0;
  bool showIt = true;
  int paid = -1;  // < 0: nothing paid on this card
  // Cash is paid in one sum with the last free card. If the picks are 150 and 90, two stars show
  // 150, then 90, and pay 240 on the second card; three stars pay 500 on the third, which shows
  // 260.
  if (star == 1 && n == 1) {
    shown = first;
    paid = first;
  } else if (star == 2 && n == 1) {
    shown = first;
  } else if (star == 2 && n == 2) {
    shown = second;
    paid = first + second;
  } else if (star == 3 && n == 1) {
    shown = first;
  } else if (star == 3 && n == 2) {
    shown = second;
  } else if (star == 3 && n == 3) {
    // Three stars always pay 500 in all; the last card shows what the first two left.
    totalCashLastCard = 500 - first - second;
    // With the default lists the picks total between 90 and 390, so this card shows between 410
    // and 110. Lists edited to total more than 500 would make it negative.
    shown = totalCashLastCard;
    paid = 500;
  } else {
    // Star counts above 3 end up here: the card opens, but shows no amount and pays nothing.
    showIt = false;
  }
  if (showIt && InRange(cardRewardText, index)) ShowText(cardRewardText[size_t(index)], engine::Format("{0}", shown));
  // -1 marks "not paid" so that a sum of 0 would still count as a payment and finish the free
  // cards.
  if (paid >= 0) {
    totalCash = paid;
    PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + totalCash);
    engine::Debug::Log("total Cards Cash " + std::to_string(totalCash));
    SetCardToRewarded();
  }
  playSound(AudioType::Cardopen);
  ShowText(cardsLeft, std::to_string(cardsIndex));
}

void GameManager::OpenForFree(int index) {
  // No range check at this point; CardRewarded makes it before touching the card.
  _indexrewarded = index;
  CardOpneOnRewarded();
}

void GameManager::CardOpneOnRewarded() {
  // Raised before the video is requested, so the ad controller already finds it set however soon
  // the reward comes.
  cardReward = true;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
}

void GameManager::CardRewarded() {
  const int index = _indexrewarded;
  if (!InRange(cardsOpened, index)) {
    engine::Debug::LogError("GameManager.CardRewarded: no card " + std::to_string(index));
    return;
  }
  openCard(index);
  if (InRange(rewardedDone, index)) setActive(rewardedDone[size_t(index)], true);
  // Drawn anew for each video card, so two of them may show the same amount.
  r = engine::Random::Range(0, int(integers03.size()));
  const int value = integers03.at(size_t(r));
  if (InRange(cardRewardText, index)) ShowText(cardRewardText[size_t(index)], engine::Format("{0}", value));
  // Paid straight away and apart from totalCash; the free-card counters i and cardsIndex do not
  // change.
  PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + value);
  playSound(AudioType::Cardopen);
}

void GameManager::SetCardToRewarded() {
  for (int k = 0; k < 3; ++k) {
    // The lists are checked one by one because each may hold fewer than three entries.
    if (InRange(rewardedSign, k)) setActive(rewardedSign[size_t(k)], true);
    if (InRange(cardOpenedText, k) && cardOpenedText[size_t(k)])
      cardOpenedText[size_t(k)]->gameObject().SetActive(false);
  }
  // Appears only once the free cards have been paid out, as CardRemaining calls this right after
  // adding the cash.
  setActive(continueButton, true);
}

// Leaves the cards for the victory panel by running the whole VictoryStats step again, including
// its interstitial request.
void GameManager::ContinueState() { VictoryStats(); }

// ---------------------------------------------------------------------------------------------------
// Defeat

void GameManager::GameFail() {
  const GameTypes mode = ApplicationController::modeTypes;
  if (mode == GameTypes::Campaign || mode == GameTypes::Multiplayer) {
    if (LevelsController* lc = LevelsController::Instance()) lc->EnemiesIndicatorDisable();
  }
  // The effect plays over the running level for two seconds until Fail replaces it with the defeat
  // panel.
  setActive(defeatEffect, true);
  StartCoroutine(Fail());
  playSound(AudioType::LevelFailAudio);
}

engine::Routine GameManager::Fail() {
  co_await engine::WaitForSecondsRealtime{2.f};
  EnableReference(kDefeat);
  setActive(defeatEffect, false);
  if (InGameProperties* hud = InGameProperties::Instance()) hud->GameStats();
  DefeatAnalytics();
  askInterstitial();
  // Time stops last, with the panel already up. Restart still works from here because its wait
  // uses real time.
  engine::Time::timeScale = 0;
}

void GameManager::DefeatAnalytics() {
  // Stays null for modes that report elsewhere, and then no event is sent. The codes are the same
  // ones Start and levelStats use, so starts, wins and losses of a mode can be matched.
  const char* prefix = nullptr;
  switch (ApplicationController::modeTypes) {
    case GameTypes::Zombie: prefix = "VZML"; break;
    case GameTypes::Sniper: prefix = "VSML"; break;
    case GameTypes::Campaign: prefix = "VIML"; break;
    case GameTypes::Multiplayer: break;  // the deathmatch controller reports its own result
  }
  if (prefix && Analyticsmanager::instance) Analyticsmanager::instance->LevelFailedEvent(prefix, currentLevel);
}

// ---------------------------------------------------------------------------------------------------

void GameManager::Describe(engine::TypeInfo<GameManager>& t) {
  // The strings given to Invoke above, such as "VictoryStats" and "StarVisuals", are names
  // registered here, so a renamed method needs both places changed together.
  t.inherit<engine::Behaviour>()
      .staticField("localInstance", &GameManager::localInstance)
      .staticField("_levelCountStored", &GameManager::_levelCountStored)
      .field("reference", &GameManager::reference)
      .field("nextState", &GameManager::nextState)
      .field("winEffect", &GameManager::winEffect)
      .field("defeatEffect", &GameManager::defeatEffect)
      .field("rateUsPanel", &GameManager::rateUsPanel)
      .field("currentLevel", &GameManager::currentLevel)
      .field("levelCount", &GameManager::levelCount)
      .field("selectedLevel", &GameManager::selectedLevel)
      .field("levelNumber", &GameManager::levelNumber)
      .field("totalKill", &GameManager::totalKill)
      .field("inventory", &GameManager::inventory)
      .field("stars", &GameManager::stars)
      .field("cardsClosed", &GameManager::cardsClosed)
      .field("cardsOpened", &GameManager::cardsOpened)
      .field("rewardedSign", &GameManager::rewardedSign)
      .field("rewardedDone", &GameManager::rewardedDone)
      .field("cardOpenedText", &GameManager::cardOpenedText)
      .field("cardRewardText", &GameManager::cardRewardText)
      .field("cardsLeft", &GameManager::cardsLeft)
      .field("continueButton", &GameManager::continueButton)
      .field("cardReward", &GameManager::cardReward)
      .field("rankUp", &GameManager::rankUp)
      .field("playerController", &GameManager::playerController)
      .field("gameProperties", &GameManager::gameProperties)
      .field("noInternet", &GameManager::noInternet)
      .field("raycastfirer", &GameManager::raycastfirer)
      .field("rateUsPanelIndex", &GameManager::rateUsPanelIndex)
      .field("PauseSound", &GameManager::PauseSound)
      .field("card1", &GameManager::card1)
      .field("card2", &GameManager::card2)
      .field("card3", &GameManager::card3)
      .field("card4", &GameManager::card4)
      .field("x", &GameManager::x)
      .field("y", &GameManager::y)
      .field("r", &GameManager::r)
      .field("cardsIndex", &GameManager::cardsIndex)
      .field("totalCash", &GameManager::totalCash)
      .field("totalCashLastCard", &GameManager::totalCashLastCard)
      .field("i", &GameManager::i)
      .field("_indexrewarded", &GameManager::_indexrewarded)
      .field("integers01", &GameManager::integers01)
      .field("integers02", &GameManager::integers02)
      .field("integers03", &GameManager::integers03)
      .field("rankPoint", &GameManager::rankPoint)
      .method("EnableReference", &GameManager::EnableReference)
      .method("ObjectiveDisplay", &GameManager::ObjectiveDisplay)
      .method("MissionReport", &GameManager::MissionReport)
      .method("StartMission", &GameManager::StartMission)
      .method("IndicatorEnable", &GameManager::IndicatorEnable)
      .method("IndicatorDisable", &GameManager::IndicatorDisable)
      .method("Inventory", &GameManager::Inventory)
      .method("Pause", &GameManager::Pause)
      .method("Resume", &GameManager::Resume)
      .method("Home", &GameManager::Home)
      .method("Restart", &GameManager::Restart)
      .method("Next", &GameManager::Next)
      .method("GameComplete", &GameManager::GameComplete)
      .method("GameFail", &GameManager::GameFail)
      .method("ContinueState", &GameManager::ContinueState)
      .method("OpenCrates", &GameManager::OpenCrates)
      .method("CardRemaining", &GameManager::CardRemaining)
      .method("OpenForFree", &GameManager::OpenForFree)
      .method("CardOpneOnRewarded", &GameManager::CardOpneOnRewarded)
      .method("CardRewarded", &GameManager::CardRewarded)
      .method("SetCardToRewarded", &GameManager::SetCardToRewarded)
      .method("PlayerRank", &GameManager::PlayerRank)
      .method("VictoryCrates", &GameManager::VictoryCrates)
      .method("VictoryRanKUp", &GameManager::VictoryRanKUp)
      .method("RankPanelActive", &GameManager::RankPanelActive)
      .method("StarVisuals", &GameManager::StarVisuals)
      .method("VictoryStats", &GameManager::VictoryStats)
      .method("IndustrialLevelsStats", &GameManager::IndustrialLevelsStats)
      .method("SniperStats", &GameManager::SniperStats)
      .method("ZombieStats", &GameManager::ZombieStats)
      .method("ForestLevelsStats", &GameManager::ForestLevelsStats)
      .method("DefeatAnalytics", &GameManager::DefeatAnalytics)
      .method("LoadLevelDelay", &GameManager::LoadLevelDelay)
      .method("RetryLevelDelay", &GameManager::RetryLevelDelay)
      .method("StarDealy", &GameManager::StarDealy)
      .method("CheckpointComplete", &GameManager::CheckpointComplete)
      .method("Fail", &GameManager::Fail)
      .method("RateUsPanelDelay", &GameManager::RateUsPanelDelay)
      .method("CardOpenDelay", &GameManager::CardOpenDelay);
}

LS_COMPONENT(GameManager);
