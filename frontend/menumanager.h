#pragma once
// The menu scene's controller: the full-screen panels and overlays, the cash label, the four modes,
// the level lists with their unlock marks and progress bars, the hand-over to a level scene behind
// the loading panel (or the deathmatch waiting panel), the open-a-whole-set actions, and the rules
// that keep the 3D menu character and the weapon preview visible only where they belong.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphics.h"

class Weapon_Manager;

class MenuManager : public engine::Behaviour {
 public:
  static inline engine::Ref<MenuManager> localInstance;

  // The panel list indices the code uses.
  static constexpr int kHome = 0, kModes = 1, kWaiting = 2, kShop = 3, kQuit = 4, kLoading = 6,
                       kCampaignList = 7, kSniperList = 10, kDailyReward = 11;

  // Returns the cached menu, looking it up in the scene while the cache is empty.
  static MenuManager* Instance();

  // ---- editor fields, in declaration order ----
  std::vector<engine::Ref<engine::GameObject>> reference;       // full-screen panels, one active
  std::vector<engine::Ref<engine::GameObject>> customPanelRef;  // overlays over the home panel
  int _currentActivePanel = 0;
  engine::Ref<engine::Text> cashText;
  std::vector<engine::Ref<engine::GameObject>> weaponPanels;  // 0 normal list, 1 zombie list
  std::vector<engine::Ref<engine::GameObject>> loadingPanels;
  std::vector<engine::Ref<engine::GameObject>> modeClicked;  // 0 Campaign, 1 TeamDeath, 2 Zombie, 3 Sniper
  std::vector<engine::Ref<engine::GameObject>> levelsForest;
  std::vector<engine::Ref<engine::GameObject>> levelsForestLocks;
  std::vector<engine::Ref<engine::GameObject>> industrialButton;
  std::vector<engine::Ref<engine::GameObject>> levelsSniper;
  engine::Ref<engine::Image> sniperProgressImg;
  engine::Ref<engine::Text> sniperProgressText;
  std::vector<engine::Ref<engine::GameObject>> levelsZombie;
  engine::Ref<engine::Image> zombieProgressImg;
  engine::Ref<engine::Text> zombieProgressText;
  engine::Ref<Weapon_Manager> weaponManager;
  engine::Ref<engine::GameObject> menuCharacter;
  int _currentPanel = 0;
  float _sProgress = 0;
  float _totalSniperLevels = 0;
  float _zProgress = 0;
  float zombieLevelLength = 0;
  engine::Ref<engine::GameObject> BuyPanel;

  void Start() override;
  void Update() override;

  // ---- operations ----
  void EnablePanel(int x);
  void Character_Reset();
  void CashShown();
  void CustomEnableReferece(int x);
  void BackCustom();
  void Exit();
  void GameQuit();
  void BackToWeapons();
  void SelectMode();
  void InitSelectedMode();
  void ModeSelectionStatus();
  void CheckSelectedMode(int index);
  void LevelIndexIndustrial(int z);
  void SetLevelIndustrial();
  void LevelIndexForest(int z);
  void SetLevelForest();
  void LevelsIndexSniper(int w);
  void SetSniperLevel();
  void LevelsIndexZombie(int s);
  void SetZombieLevel();
  void TdmSelect();
  void GameScene();
  void SceneLoadShipment();
  void BuyAllForestLevels();
  void BuyAllIndustrialLevels();
  void BuyAllSniperLevels();
  void BuyAllZombieLevels();
  void ShowInterstatialAd();
  void InterstitialAd();
  void FullPanelVisuials() {}
  void UnlockLevelsForest();
  void UnlockLevelsIndustrial();
  void UnlockSniperLevels();
  void UnlockZombieLevels();
  void SetProgressZombie();
  void SetProgressSniper();
  void ModesAnalytics();

  // ---- timed routines ----
  engine::Routine LoadLevelDelay(int scene);
  engine::Routine DailyRewardActive();

  static void Describe(engine::TypeInfo<MenuManager>& t);

 private:
  void openNormalShop();
  // Draws a list where entry i is open while i < open; `ticks` names the per-entry won key prefix.
  void drawList(std::vector<engine::Ref<engine::GameObject>>& list, int open, const char* ticks, int selected);
  void selectMode(const std::string& mode);
};
