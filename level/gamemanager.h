#pragma once
// The controller of one level run (every level scene holds one): panels, pause, victory and defeat
// sequences, progress keys, stars, rank and the three reward cards.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "audio/audiotype.h"
#include "level/ingameproperties.h"
#include "level/levelscontroller.h"
#include "packages/raycastfire.h"
#include "player/playercontroller.h"

class GameManager : public engine::Behaviour {
 public:
  static inline engine::Ref<GameManager> localInstance;
  // Level starts counted towards the rate-us prompt; lives for the whole process.
  static inline int _levelCountStored = 0;

  // Searches the scene on every call and caches the result.
  static GameManager* Instance();

  // ---- editor fields, in declaration order ----
  std::vector<engine::Ref<engine::GameObject>> reference;  // panels 0..8, see EnableReference
  engine::Ref<engine::GameObject> nextState;                // next-level button of the victory panel
  engine::Ref<engine::GameObject> winEffect;
  engine::Ref<engine::GameObject> defeatEffect;
  engine::Ref<engine::GameObject> rateUsPanel;
  int currentLevel = 0;  // 1-based level being played
  int levelCount = 0;
  int selectedLevel = 0;  // unlock count written by the last completion
  engine::Ref<engine::Text> levelNumber;
  engine::Ref<engine::Text> totalKill;
  engine::Ref<engine::Button> inventory;
  std::vector<engine::Ref<engine::GameObject>> stars;
  std::vector<engine::Ref<engine::GameObject>> cardsClosed;
  std::vector<engine::Ref<engine::GameObject>> cardsOpened;  // each with an animator and a button
  std::vector<engine::Ref<engine::GameObject>> rewardedSign;
  std::vector<engine::Ref<engine::GameObject>> rewardedDone;
  std::vector<engine::Ref<engine::Text>> cardOpenedText;
  std::vector<engine::Ref<engine::Text>> cardRewardText;
  engine::Ref<engine::Text> cardsLeft;
  engine::Ref<engine::GameObject> continueButton;
  bool cardReward = false;  // a card video is pending; the ad controller reads and clears it
  engine::Ref<engine::Text> rankUp;
  engine::Ref<playercontroller> playerController;
  engine::Ref<InGameProperties> gameProperties;
  engine::Ref<engine::GameObject> noInternet;
  engine::Ref<raycastfire> raycastfirer;
  int rateUsPanelIndex = 0;  // rate-us period
  engine::Ref<engine::AudioSource> PauseSound;
  int card1 = 0, card2 = 0, card3 = 0, card4 = 0;
  int x = 0;  // index into integers01
  int y = 0;  // index into integers02
  int r = 0;  // index into integers03
  int cardsIndex = 0;  // free cards left
  int totalCash = 0;
  int totalCashLastCard = 0;
  int i = 0;  // free cards opened so far
  int _indexrewarded = 0;
  std::vector<int> integers01{50, 100, 150, 200};
  std::vector<int> integers02{40, 60, 90, 130, 170, 190};
  std::vector<int> integers03{400, 450, 500, 350, 250};
  int rankPoint = 0;

  void Start() override;

  // ---- operations ----
  void EnableReference(int index);
  void ObjectiveDisplay();
  void StartMission();
  void IndicatorEnable();
  void IndicatorDisable();
  void Inventory();
  void Pause();
  void Resume();
  void Home();
  void Restart();
  void Next();
  void GameComplete();
  void GameFail();
  void ContinueState();
  void OpenCrates();
  void CardRemaining(int index);
  void OpenForFree(int index);
  void CardOpneOnRewarded();
  void CardRewarded();
  void SetCardToRewarded();
  void PlayerRank();
  void VictoryCrates();
  void VictoryRanKUp();
  void RankPanelActive();
  void StarVisuals();
  void VictoryStats();
  void IndustrialLevelsStats();
  void SniperStats();
  void ZombieStats();
  void ForestLevelsStats();
  void DefeatAnalytics();

  // ---- timed routines ----
  engine::Routine MissionReport();
  engine::Routine LoadLevelDelay(int scene);
  engine::Routine RetryLevelDelay();
  engine::Routine StarDealy();
  engine::Routine CheckpointComplete();
  engine::Routine Fail();
  engine::Routine RateUsPanelDelay();
  engine::Routine CardOpenDelay();

  static void Describe(engine::TypeInfo<GameManager>& t);

 private:
  struct LevelSet {
    const char* skipKey;     // nullptr: never skipped
    const char* unlockKey;
    const char* flagPrefix;  // nullptr: no per-level flag
    const char* selectKey;
    int bound;
    bool inclusive;  // selection written for currentLevel <= bound (else < bound)
    const char* prefix;
  };
  void levelStats(const LevelSet& set);
  // The campaign record of the level being played, or null (with an error) when the table lacks it.
  const Enemy* campaignRecord(LevelsController& lc) const;
  void openCard(int index);
  void setActive(const engine::Ref<engine::GameObject>& go, bool on) const;
  void playSound(AudioType type) const;
  void askInterstitial() const;
  static engine::Routine missionReport(engine::Ref<GameManager> self, int token);
  // Bumped by StartMission so that a pending MissionReport of the same run does nothing.
  int missionToken_ = 0;
};
