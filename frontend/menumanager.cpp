/*
 * Drives the main menu: which panel is up, which mode and level are chosen, and which scene is
 * loaded. A choice runs from SelectMode, which stores the mode, through a level list or straight
 * to the shop, to GameScene, which loads the mode's scene; the sniper level methods load theirs
 * without passing the shop. Choices and unlock counts live in PlayerPrefs, the current mode in
 * ApplicationController::modeTypes, and the panel to return to in _currentPanel. Start fills the
 * lists and progress bars from the store, and Update ties the character and the shop's models to
 * the visible panel.
 */
#include "frontend/menumanager.h"

#include <cmath>
#include <string>

#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/selectables.h"
#include "engine/ui/ui_service.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "engine/util/text.h"
#include "frontend/dailyreward.h"
#include "frontend/rewardedmenu.h"
#include "frontend/weapon_manager.h"
#include "services/adscontroller.h"
#include "services/analyticsmanager.h"

using engine::PlayerPrefs;

namespace {

using ObjRef = engine::Ref<engine::GameObject>;

// The helpers here accept empty references and missing children, so an unassigned editor slot is
// skipped without stopping the menu.
void SetActive(const ObjRef& go, bool on) {
  if (go) go->SetActive(on);
}

bool ActiveInHierarchy(const ObjRef& go) { return go && go->activeInHierarchy(); }

// Level entries are addressed by child position: 0 is the continue highlight, 1 the completed tick
// and 2 the mark of an open level. Reordering the children of an entry breaks the lists.
engine::GameObject* Child(const ObjRef& go, int i) {
  if (!go) return nullptr;
  auto& kids = go->transform().children();
  if (i < 0 || i >= int(kids.size())) return nullptr;
  return &kids[size_t(i)]->gameObject();
}

void ShowChild(const ObjRef& go, int i, bool on) {
  if (engine::GameObject* c = Child(go, i)) c->SetActive(on);
}

void SetInteractable(const ObjRef& go, bool on) {
  if (!go) return;
  if (auto* b = go->GetComponent<engine::Button>()) b->interactable = on;
}

// To be asked before a vector is indexed with a panel or level number, as those come from callers,
// the editor or the store.
template <class T>
bool InRange(const std::vector<T>& v, int i) {
  return i >= 0 && i < int(v.size());
}

}  // namespace

// Finds the menu on first use and caches it; an emptied reference leads to a new search. Null when
// the scene has no menu.
MenuManager* MenuManager::Instance() {
  if (!localInstance) localInstance = engine::FindObjectOfType<MenuManager>();
  return localInstance.get();
}

// ---------------------------------------------------------------------------------------------------
// Start and every frame

void MenuManager::Start() {
  // A level's pause (or its end panels) may have stopped game time; the menu runs on it (the
  // deathmatch hand-over, the animated labels), so it starts it again.
  engine::Time::timeScale = 1;
  engine::TouchInput::SetCursorLock(false);

  DailyReward* daily = DailyReward::Instance();
  // Home is opened here when the calendar exists, has nothing to claim, and the "Claimed0" key
  // shows that the first day has been stored. In the other cases Start leaves the panels as it
  // found them.
  if (daily && !daily->isRewardReady && PlayerPrefs::HasKey("Claimed0")) {
    _currentActivePanel = 0;
    EnablePanel(kHome);
  }

  CashShown();
  UnlockSniperLevels();
  UnlockZombieLevels();
  UnlockLevelsIndustrial();
  // Brings modeTypes back in line with the stored mode, so GameScene and BackToWeapons work before
  // a mode button is pressed in this visit.
  InitSelectedMode();
  SetProgressZombie();
  SetProgressSniper();

  if (AdsController* ads = AdsController::Instance()) {
    // Tells the ads controller that no level is being played before the small banner is asked for.
    ads->gameplay = false;
    ads->ShowBanner();
    ads->HideLargeBanner();
    ads->HideLargeBanner();
  }
}

void MenuManager::Update() {
  // Without the offer board there is no no-network notice to make room for.
  RewardedMenu* offers = RewardedMenu::Instance();
  // True while the offer board's no-network notice is on screen; it hides both the character and
  // the shop's models below.
  const bool notice = offers && ActiveInHierarchy(offers->noInternet);
  const bool homeActive = InRange(reference, kHome) && ActiveInHierarchy(reference[kHome]);
  if (!homeActive) {
    SetActive(menuCharacter, false);
    // Repeated each frame while Home is hidden, so the character stands at its start position when
    // Home returns.
    Character_Reset();
  } else {
    // The character is switched separately from the Home panel, so it has to be hidden by hand
    // when the notice comes up.
    SetActive(menuCharacter, !notice);
  }

  Weapon_Manager* shop = weaponManager.get();
  if (!shop) return;
  // The shop's models show only with the shop panel up and nothing over it: the notice, the buy
  // panel and the not-enough-cash panel each close them. Checking every frame means code that
  // opens one of those needn't tell the shop.
  if (InRange(reference, kShop) && ActiveInHierarchy(reference[kShop]) && !notice && !ActiveInHierarchy(BuyPanel) &&
      !ActiveInHierarchy(shop->notEnoughCash)) {
    shop->OpenParent();
  } else {
    shop->CloseParent();
  }
}

// ---------------------------------------------------------------------------------------------------
// Panels

void MenuManager::EnablePanel(int x) {
  // All panels go off before the index is checked, so a bad index leaves none showing, logs an
  // error and keeps the old _currentPanel.
  for (auto& p : reference) SetActive(p, false);
  if (!InRange(reference, x)) {
    engine::Debug::LogError("MenuManager.EnablePanel: no panel " + std::to_string(x) + " (" +
                            std::to_string(reference.size()) + " in reference)");
    return;
  }
  SetActive(reference[size_t(x)], true);
  // Remembered for BackCustom. Loading, waiting and reward panels pass through here too and
  // replace the earlier value.
  _currentPanel = x;
  if (x == kHome) Character_Reset();
}

void MenuManager::Character_Reset() {
  // Moves the first child, not menuCharacter itself, and writes a fixed position, so repeated
  // calls do no harm.
  if (engine::GameObject* first = Child(menuCharacter, 0))
    first->transform().setPosition({-8.f, -64.8f, 92.f});
}

void MenuManager::CashShown() {
  if (cashText) cashText->text = std::to_string(PlayerPrefs::GetInt("Cash"));
}

// Shows one overlay in place of the others. It leaves _currentPanel alone, which is what lets
// BackCustom find the way back.
void MenuManager::CustomEnableReferece(int x) {
  for (auto& o : customPanelRef) SetActive(o, false);
  if (InRange(customPanelRef, x)) SetActive(customPanelRef[size_t(x)], true);
  else engine::Debug::LogError("MenuManager.CustomEnableReferece: no overlay " + std::to_string(x));
  // Of the main panels just these three are hidden; another panel that was open stays active along
  // with the overlay.
  for (int p : {kHome, kShop, kQuit})
    if (InRange(reference, p)) SetActive(reference[size_t(p)], false);
}

void MenuManager::BackCustom() {
  for (auto& o : customPanelRef) SetActive(o, false);
  // Goes through EnablePanel, so the panel under the overlay is restored even if it was one of
  // those switched off, and returning to Home also resets the character.
  EnablePanel(_currentPanel);
}

void MenuManager::Exit() { EnablePanel(kQuit); }

void MenuManager::GameQuit() { engine::Device::Quit(); }

// The way back from the shop. Campaign and sniper have a list panel to return to; multiplayer and
// zombie go from the mode choice straight to the shop, so they return to the modes.
void MenuManager::BackToWeapons() {
  switch (ApplicationController::modeTypes) {
    case GameTypes::Campaign: EnablePanel(kCampaignList); break;
    case GameTypes::Multiplayer: EnablePanel(kModes); break;
    case GameTypes::Sniper: EnablePanel(kSniperList); break;
    case GameTypes::Zombie: EnablePanel(kModes); break;
  }
}

// ---------------------------------------------------------------------------------------------------
// Modes

void MenuManager::SelectMode() {
  engine::EventSystem* es = engine::EventSystem::current();
  engine::GameObject* pressed = es ? es->currentSelectedGameObject() : nullptr;
  if (!pressed) {
    engine::Debug::LogWarning("MenuManager.SelectMode: no mode button is selected");
    return;
  }
  // The button object's name is the stored mode and must equal one of ApplicationController's mode
  // names. With another name InitSelectedMode changes nothing, and the next call opens the panel
  // of the previous mode.
  PlayerPrefs::SetString("Mode", pressed->name);
  InitSelectedMode();
  ModeSelectionStatus();
  InterstitialAd();
}

// Translates the stored name into modeTypes and the highlight without opening a panel, which is
// why Start can use it too. An unknown name leaves both as they were.
void MenuManager::InitSelectedMode() {
  const std::string mode = PlayerPrefs::GetString("Mode");
  if (mode == ApplicationController::Campaign) {
    ApplicationController::modeTypes = GameTypes::Campaign;
    CheckSelectedMode(0);
  } else if (mode == ApplicationController::TeamDeath) {
    ApplicationController::modeTypes = GameTypes::Multiplayer;
    CheckSelectedMode(1);
  } else if (mode == ApplicationController::Zombie) {
    ApplicationController::modeTypes = GameTypes::Zombie;
    CheckSelectedMode(2);
  } else if (mode == ApplicationController::Sniper) {
    ApplicationController::modeTypes = GameTypes::Sniper;
    CheckSelectedMode(3);
  }
}

// Index order is that of modeClicked: 0 campaign, 1 multiplayer, 2 zombie, 3 sniper. An index
// outside the vector just clears the highlights.
void MenuManager::CheckSelectedMode(int index) {
  for (auto& m : modeClicked) SetActive(m, false);
  if (InRange(modeClicked, index)) SetActive(modeClicked[size_t(index)], true);
  engine::Debug::Log("Clicked " + std::to_string(index));
}

// Works from modeTypes, not from the store, so InitSelectedMode has to run first.
void MenuManager::ModeSelectionStatus() {
  switch (ApplicationController::modeTypes) {
    case GameTypes::Campaign:
      CheckSelectedMode(0);
      EnablePanel(kCampaignList);
      break;
    case GameTypes::Multiplayer:
      CheckSelectedMode(1);
      EnablePanel(kShop);
      openNormalShop();
      break;
    case GameTypes::Sniper:
      CheckSelectedMode(3);
      EnablePanel(kSniperList);
      break;
    case GameTypes::Zombie:
      CheckSelectedMode(2);
      // Zombie skips its level list and takes the last stored level, or 1 when none is stored. The
      // call writes that level back and opens the shop on its second weapon panel.
      LevelsIndexZombie(PlayerPrefs::GetInt("LevelZombie", 1));
      break;
  }
}

// The shop for campaign and multiplayer: weapon panel 0 on, panel 1 off, with the stored weapon
// selected. LevelsIndexZombie does the reverse, so each must set both panels to undo the other.
void MenuManager::openNormalShop() {
  if (InRange(weaponPanels, 0)) SetActive(weaponPanels[0], true);
  if (InRange(weaponPanels, 1)) SetActive(weaponPanels[1], false);
  if (Weapon_Manager* shop = weaponManager.get()) shop->CustomSelect(PlayerPrefs::GetInt("Weapon"));
  EnablePanel(kShop);
}

// ---------------------------------------------------------------------------------------------------
// Level choice

void MenuManager::LevelIndexIndustrial(int z) {
  // Stored before the shop opens, so the choice is kept while the player picks a weapon; the scene
  // is loaded later by GameScene.
  PlayerPrefs::SetInt("LevelIndustrial", z);
  openNormalShop();
}

void MenuManager::SetLevelIndustrial() {
  const int s = PlayerPrefs::GetInt("SelectedLevelIndustrial");
  // The continue button: the stored selection counts from 0 and levels from 1, capped at 60. So 0
  // gives level 1, 59 gives 60, and 60 stays 60.
  PlayerPrefs::SetInt("LevelIndustrial", s >= 60 ? 60 : s + 1);
  engine::Debug::Log(std::to_string(PlayerPrefs::GetInt("LevelIndustrial")));
  openNormalShop();
}

void MenuManager::LevelIndexForest(int z) {
  PlayerPrefs::SetInt("LevelForest", z);
  openNormalShop();
}

void MenuManager::SetLevelForest() {
  // Same step from a 0-based selection to a 1-based level, without a cap: selection 4 plays level
  // 5.
  PlayerPrefs::SetInt("LevelForest", PlayerPrefs::GetInt("SelectedLevelForest") + 1);
  openNormalShop();
}

void MenuManager::LevelsIndexSniper(int w) {
  PlayerPrefs::SetInt("LevelSniper", w);
  // Sniper levels bypass the shop and load scene 4 directly, the same scene GameScene uses for
  // this mode.
  StartCoroutine(LoadLevelDelay(4));
}

void MenuManager::SetSniperLevel() {
  PlayerPrefs::SetInt("LevelSniper", PlayerPrefs::GetInt("SelectedLevelSniper") + 1);
  StartCoroutine(LoadLevelDelay(4));
}

void MenuManager::LevelsIndexZombie(int s) {
  PlayerPrefs::SetInt("LevelZombie", s);
  if (InRange(weaponPanels, 0)) SetActive(weaponPanels[0], false);
  if (InRange(weaponPanels, 1)) SetActive(weaponPanels[1], true);
  // Zombie selects through CustomShotgun instead of the stored "Weapon", so that key is not read
  // on this path.
  if (Weapon_Manager* shop = weaponManager.get()) shop->CustomShotgun();
  EnablePanel(kShop);
}

void MenuManager::SetZombieLevel() {
  // Reuses the direct choice with the next level: selection 2 stores level 3 and opens the zombie
  // weapon panel.
  LevelsIndexZombie(PlayerPrefs::GetInt("SelectedLevelZombie") + 1);
}

void MenuManager::TdmSelect() {
  EnablePanel(kShop);
  openNormalShop();
}

// ---------------------------------------------------------------------------------------------------
// Play

void MenuManager::GameScene() {
  // Campaign and multiplayer both end in scene 2, zombie in 3 and sniper in 4; the numbers must
  // follow the build's scene order. Multiplayer shows the waiting panel for five seconds, the
  // others a loading picture.
  switch (ApplicationController::modeTypes) {
    case GameTypes::Campaign: StartCoroutine(LoadLevelDelay(2)); break;
    case GameTypes::Multiplayer:
      EnablePanel(kWaiting);
      Invoke("SceneLoadShipment", 5.f);  // game time: the menu runs it at scale 1
      break;
    case GameTypes::Sniper: StartCoroutine(LoadLevelDelay(4)); break;
    case GameTypes::Zombie: StartCoroutine(LoadLevelDelay(3)); break;
  }
  ModesAnalytics();
}

// Reports the mode being started, one event per mode. Without an analytics manager play goes on
// unreported.
void MenuManager::ModesAnalytics() {
  Analyticsmanager* a = Analyticsmanager::instance.get();
  if (!a) return;
  switch (ApplicationController::modeTypes) {
    case GameTypes::Campaign: a->CustomEvent("ModeCampaign"); break;
    case GameTypes::Multiplayer: a->CustomEvent("ModeTeamDeath"); break;
    case GameTypes::Sniper: a->CustomEvent("ModeSniper"); break;
    case GameTypes::Zombie: a->CustomEvent("ModeZombie"); break;
  }
}

// Called by name from GameScene's Invoke, so the method, that string and the name registered in
// Describe must be changed together.
void MenuManager::SceneLoadShipment() { engine::SceneManager::LoadScene(2); }

engine::Routine MenuManager::LoadLevelDelay(int scene) {
  EnablePanel(kLoading);
  for (auto& p : loadingPanels) SetActive(p, false);
  // The drawn number indexes loadingPanels unchecked, so Range has to leave out its upper bound;
  // an empty vector is caught first.
  if (!loadingPanels.empty()) SetActive(loadingPanels[size_t(engine::Random::Range(0, int(loadingPanels.size())))], true);
  // Real time, so the load goes ahead even if game time is stopped; it also gives the loading
  // picture time to be seen.
  co_await engine::WaitForSecondsRealtime{1.5f};
  engine::SceneManager::LoadScene(scene);
}

// Shows Home briefly before the reward calendar. The wait runs on game time, so at time scale 0
// the calendar would not appear; Start sets the scale to 1.
engine::Routine MenuManager::DailyRewardActive() {
  EnablePanel(kHome);
  co_await engine::WaitForSeconds{0.3f};
  EnablePanel(kDailyReward);
}

// ---------------------------------------------------------------------------------------------------
// Level lists

void MenuManager::drawList(std::vector<ObjRef>& list, int open, const char* ticks, int selected) {
  for (int i = 0; i < int(list.size()); ++i) {
    const ObjRef& entry = list[size_t(i)];
    if (i < open) {
      SetInteractable(entry, true);
      ShowChild(entry, 2, true);
      // The tick key is the prefix plus the 0-based entry, such as "UnlockSniperLevel0"; only the
      // value 1 counts as completed.
      ShowChild(entry, 1, PlayerPrefs::GetInt(std::string(ticks) + std::to_string(i)) == 1);
    } else {
      SetInteractable(entry, false);
      ShowChild(entry, 1, false);
      ShowChild(entry, 2, false);
    }
    // Cleared on all entries first, so a redraw after the selection has moved leaves no second
    // highlight.
    ShowChild(entry, 0, false);
  }
  // The continue highlight: the next level to play is always playable. A selection past the end of
  // the list (every level won) stays on the last entry.
  if (list.empty()) return;
  // Clamps to the list: -1 becomes 0, and 60 in a list of 60 becomes 59.
  const int s = selected < 0 ? 0 : selected >= int(list.size()) ? int(list.size()) - 1 : selected;
  const ObjRef& cur = list[size_t(s)];
  ShowChild(cur, 0, true);
  // The highlight replaces the tick, so an entry already completed shows just the highlight while
  // it is selected.
  ShowChild(cur, 1, false);
  ShowChild(cur, 2, true);
  SetInteractable(cur, true);
}

void MenuManager::UnlockLevelsIndustrial() {
  // One text serves two purposes: alone it is the key of the open count, with a number appended
  // the key of a single tick.
  drawList(industrialButton, PlayerPrefs::GetInt("UnlockIndustrial"), "UnlockIndustrial",
           PlayerPrefs::GetInt("SelectedLevelIndustrial"));
}

void MenuManager::UnlockSniperLevels() {
  drawList(levelsSniper, PlayerPrefs::GetInt("UnlockSniperLevel"), "UnlockSniperLevel",
           PlayerPrefs::GetInt("SelectedLevelSniper"));
}

// Differs from drawList in that all entries can be pressed. The open count decides the marks
// alone, and children 1 and 2 go on together: with a count of 2, entries 0 and 1 have both.
void MenuManager::UnlockZombieLevels() {
  const int open = PlayerPrefs::GetInt("UnlockZombieLevel");
  for (int i = 0; i < int(levelsZombie.size()); ++i) {
    const ObjRef& entry = levelsZombie[size_t(i)];
    SetInteractable(entry, true);
    ShowChild(entry, 1, i < open);
    ShowChild(entry, 2, i < open);
    ShowChild(entry, 0, false);
  }
  if (levelsZombie.empty()) return;
  int s = PlayerPrefs::GetInt("SelectedLevelZombie");
  // Same clamp as in drawList, so a selection past the end keeps the highlight on the last entry.
  s = s < 0 ? 0 : s >= int(levelsZombie.size()) ? int(levelsZombie.size()) - 1 : s;
  const ObjRef& cur = levelsZombie[size_t(s)];
  ShowChild(cur, 0, true);
  ShowChild(cur, 1, false);
  ShowChild(cur, 2, true);
  SetInteractable(cur, true);
}

void MenuManager::UnlockLevelsForest() {
  const int open = PlayerPrefs::GetInt("UnlockForest");
  for (int i = 0; i < int(levelsForest.size()); ++i) {
    SetInteractable(levelsForest[size_t(i)], true);
    ShowChild(levelsForest[size_t(i)], 1, i < open);
    // Going by use, these objects are shown for open entries and hidden for the rest, the part
    // child 2 plays in the other lists. The vector may be shorter than levelsForest.
    if (InRange(levelsForestLocks, i)) SetActive(levelsForestLocks[size_t(i)], i < open);
  }
  const int s = PlayerPrefs::GetInt("SelectedLevelForest");
  // A selection outside the list is not clamped here; it simply draws no highlight.
  if (!InRange(levelsForest, s)) return;
  ShowChild(levelsForest[size_t(s)], 0, true);
  ShowChild(levelsForest[size_t(s)], 1, false);
  if (InRange(levelsForestLocks, s)) SetActive(levelsForestLocks[size_t(s)], true);
  SetInteractable(levelsForest[size_t(s)], true);
}

// ---------------------------------------------------------------------------------------------------
// Progress bars

void MenuManager::SetProgressZombie() {
  zombieLevelLength = float(levelsZombie.size());
  // Takes the open count as progress: 5 of 20 gives 0.25, shown as 25 percent. The length test
  // avoids dividing by zero for an empty list.
  _zProgress = zombieLevelLength > 0 ? float(PlayerPrefs::GetInt("UnlockZombieLevel")) / zombieLevelLength : 0.f;
  if (zombieProgressImg) zombieProgressImg->fillAmount = _zProgress;
  if (zombieProgressText) zombieProgressText->text = engine::ToString00(_zProgress * 100.f) + "%";
}

void MenuManager::SetProgressSniper() {
  _totalSniperLevels = float(levelsSniper.size());
  engine::Debug::Log("levelsSniper.Length " + std::to_string(levelsSniper.size()) + " part " + "UnlockSniperLevel");
  int count = 0;
  for (int i = 0; i < int(levelsSniper.size()); ++i) {
    // Unlike zombie, progress counts the levels ticked as completed, not the open count: three
    // ticks in a list of twelve give 0.25.
    if (PlayerPrefs::GetInt("UnlockSniperLevel" + std::to_string(i)) == 1) {
      ++count;
      engine::Debug::Log(std::to_string(count) + "aaaaaa");
    }
  }
  _sProgress = _totalSniperLevels > 0 ? float(count) / _totalSniperLevels : 0.f;
  if (sniperProgressImg) sniperProgressImg->fillAmount = _sProgress;
  if (sniperProgressText) sniperProgressText->text = engine::ToString00(_sProgress * 100.f) + "%";
}

// ---------------------------------------------------------------------------------------------------
// Whole sets at once

void MenuManager::BuyAllForestLevels() {
  // Opens the entries on screen at once; the list's size bounds the loop as well, so a shorter
  // list is fine.
  for (int i = 0; i < 30 && i < int(levelsForest.size()); ++i) {
    SetInteractable(levelsForest[size_t(i)], true);
    if (InRange(levelsForestLocks, i)) SetActive(levelsForestLocks[size_t(i)], true);
  }
  // The stored count lets UnlockLevelsForest show entries 0 to 29 as open when it next draws the
  // list.
  PlayerPrefs::SetInt("UnlockForest", 30);
  PlayerPrefs::SetString("BuyAllForestLevel", "Done");
}

void MenuManager::BuyAllIndustrialLevels() {
  for (int i = 0; i <= 60 && i < int(industrialButton.size()); ++i) {
    SetInteractable(industrialButton[size_t(i)], true);
    ShowChild(industrialButton[size_t(i)], 2, true);
  }
  // Kept as the open count, so the next drawList makes entries 0 to 59 playable without this
  // method running again.
  PlayerPrefs::SetInt("UnlockIndustrial", 60);
  PlayerPrefs::SetString("BuyAllIndustrialLevel", "Done");
}

void MenuManager::BuyAllSniperLevels() {
  // Changes just the button and the open mark; ticks and the continue highlight stay where they
  // were.
  for (auto& e : levelsSniper) {
    SetInteractable(e, true);
    ShowChild(e, 2, true);
  }
  PlayerPrefs::SetInt("UnlockSniperLevel", int(levelsSniper.size()) - 1);
  PlayerPrefs::SetString("UnlockAllSniperLevel", "Done");
  SetProgressSniper();
}

void MenuManager::BuyAllZombieLevels() {
  for (auto& e : levelsZombie) {
    SetInteractable(e, true);
    ShowChild(e, 2, true);
  }
  // The full list length is also what SetProgressZombie divides by, so the bar reads 100 percent
  // the next time it is computed.
  PlayerPrefs::SetInt("UnlockZombieLevel", int(levelsZombie.size()));
  PlayerPrefs::SetString("UnlockAllZombieLevels", "Done");
}

// ---------------------------------------------------------------------------------------------------
// Ads

void MenuManager::ShowInterstatialAd() {
  // Asked without an existence test in the design; a missing controller has nothing to show.
  if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
}

// SelectMode ends with this call, after the new panel is up; without an ads controller it does
// nothing.
void MenuManager::InterstitialAd() {
  if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
}

// ---------------------------------------------------------------------------------------------------

void MenuManager::Describe(engine::TypeInfo<MenuManager>& t) {
  // Registers members under text names. Those names are used as strings, as in
  // Invoke("SceneLoadShipment"), so renaming a member in C++ alone is harmless but changing its
  // text is not.
  t.inherit<engine::Behaviour>()
      .field("reference", &MenuManager::reference)
      .field("customPanelRef", &MenuManager::customPanelRef)
      .field("_currentActivePanel", &MenuManager::_currentActivePanel)
      .field("cashText", &MenuManager::cashText)
      .field("weaponPanels", &MenuManager::weaponPanels)
      .field("loadingPanels", &MenuManager::loadingPanels)
      .field("modeClicked", &MenuManager::modeClicked)
      .field("levelsForest", &MenuManager::levelsForest)
      .field("levelsForestLocks", &MenuManager::levelsForestLocks)
      .field("industrialButton", &MenuManager::industrialButton)
      .field("levelsSniper", &MenuManager::levelsSniper)
      .field("sniperProgressImg", &MenuManager::sniperProgressImg)
      .field("sniperProgressText", &MenuManager::sniperProgressText)
      .field("levelsZombie", &MenuManager::levelsZombie)
      .field("zombieProgressImg", &MenuManager::zombieProgressImg)
      .field("zombieProgressText", &MenuManager::zombieProgressText)
      .field("weaponManager", &MenuManager::weaponManager)
      .field("menuCharacter", &MenuManager::menuCharacter)
      .field("_currentPanel", &MenuManager::_currentPanel)
      .field("_sProgress", &MenuManager::_sProgress)
      .field("_totalSniperLevels", &MenuManager::_totalSniperLevels)
      .field("_zProgress", &MenuManager::_zProgress)
      .field("zombieLevelLength", &MenuManager::zombieLevelLength)
      .field("BuyPanel", &MenuManager::BuyPanel)
      .method("EnablePanel", &MenuManager::EnablePanel)
      .method("Character_Reset", &MenuManager::Character_Reset)
      .method("CashShown", &MenuManager::CashShown)
      .method("CustomEnableReferece", &MenuManager::CustomEnableReferece)
      .method("BackCustom", &MenuManager::BackCustom)
      .method("Exit", &MenuManager::Exit)
      .method("GameQuit", &MenuManager::GameQuit)
      .method("BackToWeapons", &MenuManager::BackToWeapons)
      .method("SelectMode", &MenuManager::SelectMode)
      .method("InitSelectedMode", &MenuManager::InitSelectedMode)
      .method("ModeSelectionStatus", &MenuManager::ModeSelectionStatus)
      .method("LevelIndexIndustrial", &MenuManager::LevelIndexIndustrial)
      .method("SetLevelIndustrial", &MenuManager::SetLevelIndustrial)
      .method("LevelIndexForest", &MenuManager::LevelIndexForest)
      .method("SetLevelForest", &MenuManager::SetLevelForest)
      .method("LevelsIndexSniper", &MenuManager::LevelsIndexSniper)
      .method("SetSniperLevel", &MenuManager::SetSniperLevel)
      .method("LevelsIndexZombie", &MenuManager::LevelsIndexZombie)
      .method("SetZombieLevel", &MenuManager::SetZombieLevel)
      .method("TdmSelect", &MenuManager::TdmSelect)
      .method("GameScene", &MenuManager::GameScene)
      .method("SceneLoadShipment", &MenuManager::SceneLoadShipment)
      .method("BuyAllForestLevels", &MenuManager::BuyAllForestLevels)
      .method("BuyAllIndustrialLevels", &MenuManager::BuyAllIndustrialLevels)
      .method("BuyAllSniperLevels", &MenuManager::BuyAllSniperLevels)
      .method("BuyAllZombieLevels", &MenuManager::BuyAllZombieLevels)
      .method("ShowInterstatialAd", &MenuManager::ShowInterstatialAd)
      .method("InterstitialAd", &MenuManager::InterstitialAd)
      .method("FullPanelVisuials", &MenuManager::FullPanelVisuials)
      .method("UnlockLevelsForest", &MenuManager::UnlockLevelsForest)
      .method("UnlockLevelsIndustrial", &MenuManager::UnlockLevelsIndustrial)
      .method("UnlockSniperLevels", &MenuManager::UnlockSniperLevels)
      .method("UnlockZombieLevels", &MenuManager::UnlockZombieLevels)
      .method("SetProgressZombie", &MenuManager::SetProgressZombie)
      .method("SetProgressSniper", &MenuManager::SetProgressSniper)
      .method("LoadLevelDelay", &MenuManager::LoadLevelDelay)
      .method("DailyRewardActive", &MenuManager::DailyRewardActive);
}

LS_COMPONENT(MenuManager);
