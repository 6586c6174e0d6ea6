/*
 * Turns page number and button slot into level numbers and keeps the labels, locks and paging
 * buttons in step with them. Awake restores page and pick from PlayerPrefs, labels the buttons,
 * then draws their state; that order matters because LevelStatus builds its keys from the label
 * text. Next and Previous relabel and redraw. A press travels through OnClick, which reads the
 * level from the button's name, to SaveAndGo, which stores the level and the page for the next
 * Awake.
 */
#include "frontend/infinitelevelmanager.h"

#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/ui_service.h"
#include "engine/util/debug.h"

using engine::PlayerPrefs;

namespace {

engine::Text* LabelOf(engine::GameObject& button) { return button.GetComponentInChildren<engine::Text>(true); }

// Returns null when there is no child i, so a button built with fewer children simply goes without
// that mark.
engine::GameObject* Child(engine::GameObject& go, int i) {
  auto& kids = go.transform().children();
  return i >= 0 && i < int(kids.size()) ? &kids[size_t(i)]->gameObject() : nullptr;
}

void SetInteractable(const engine::Ref<engine::Button>& b, bool on) {
  if (b) b->interactable = on;
}

}  // namespace

// Looks the component up on first use and again whenever the cached reference has become empty;
// returns null if the world holds none.
InfiniteLevelManager* InfiniteLevelManager::Instance() {
  if (!LocalInstance) LocalInstance = engine::FindObjectOfType<InfiniteLevelManager>();
  return LocalInstance.get();
}

void InfiniteLevelManager::Awake() {
  currentMultiplier = PlayerPrefs::GetInt("CurrentMultiplier");
  CurrentSelectedLevel = PlayerPrefs::GetInt("Current_Level");
  // Level 1 has to be open before LevelStatus runs, or a new player would find no playable level.
  PlayerPrefs::SetString("Level1", "Unlocked");
  InitLevelContainer();
  LevelStatus();
}

// Name and text must carry the same number: OnClick reads the name, while LevelStatus and Previous
// read the text.
void InfiniteLevelManager::label(engine::GameObject& button, int number) {
  button.name = std::to_string(number);
  if (engine::Text* t = LabelOf(button)) t->text = std::to_string(number);
}

void InfiniteLevelManager::InitLevelContainer() {
  // Slots count from 0 and levels from 1: on page 2, slot 0 shows 10 * 2 + 0 + 1 = 21 and slot 9
  // shows 30.
  for (int i = 0; i < int(levelObjects.size()); ++i)
    if (levelObjects[size_t(i)]) label(*levelObjects[size_t(i)], 10 * currentMultiplier + i + 1);
  if (currentMultiplier == 0) SetInteractable(PreviousState, false);
  if (currentMultiplier == MaxLevels) SetInteractable(NextState, false);
}

void InfiniteLevelManager::LevelStatus() {
  const int c = PlayerPrefs::GetInt("CompleteLevels");
  for (int i = 0; i < int(levelObjects.size()); ++i) {
    engine::GameObject* b = levelObjects[size_t(i)].get();
    if (!b) continue;
    engine::Text* t = LabelOf(*b);
    // A level is open when its key exists, whatever value it holds. The button labelled 21 looks
    // for "Level21"; a button without a text counts as locked.
    const bool open = t && PlayerPrefs::HasKey("Level" + t->text);
    if (t) t->setEnabled(open);
    if (auto* btn = b->GetComponent<engine::Button>()) btn->interactable = open;
    if (engine::GameObject* mark = Child(*b, 1)) mark->SetActive(open);
    if (auto* img = b->GetComponent<engine::Image>()) img->sprite = open ? unlockSprite : lockSprite;
    if (i == c) {
      if (engine::GameObject* cur = Child(*b, 0)) cur->SetActive(open);
      if (engine::GameObject* mark = Child(*b, 1)) mark->SetActive(false);
    }
  }
}

void InfiniteLevelManager::Next() {
  if (currentMultiplier <= MaxLevels) {
    currentMultiplier += 1;
    for (int i = 0; i < int(levelObjects.size()); ++i) {
      if (levelObjects[size_t(i)]) label(*levelObjects[size_t(i)], 10 * currentMultiplier + i + 1);
      LevelStatus();
    }
  }
  if (currentMultiplier == MaxLevels) SetInteractable(NextState, false);
  else SetInteractable(PreviousState, true);
}

void InfiniteLevelManager::Previous() {
  // The first page has nothing before it, so the labels stay as they are and paging forward is
  // enabled.
  if (currentMultiplier == 0) {
    SetInteractable(NextState, true);
    return;
  }
  for (auto& b : levelObjects) {
    if (!b) continue;
    // Steps back from the number on show instead of computing it from the page: "21" becomes 11.
    // The labels must therefore be right before this runs.
    if (engine::Text* t = LabelOf(*b)) label(*b, std::atoi(t->text.c_str()) - 10);
  }
  currentMultiplier -= 1;
  LevelStatus();
  if (currentMultiplier == 0) SetInteractable(PreviousState, false);
  else SetInteractable(NextState, true);
}

void InfiniteLevelManager::OnClick() {
  engine::EventSystem* es = engine::EventSystem::current();
  // The pressed button is taken from the event system's current selection, so one handler serves
  // all level buttons. With nothing selected no level is stored.
  engine::GameObject* pressed = es ? es->currentSelectedGameObject() : nullptr;
  if (!pressed) return;
  CurrentSelectedLevel = std::atoi(pressed->name.c_str());
  engine::Debug::Log(std::to_string(CurrentSelectedLevel));
  SaveAndGo();
}

void InfiniteLevelManager::SaveAndGo() {
  if (PlayerPrefs::GetInt("Current_Level") == 0) {
    PlayerPrefs::SetInt("Current_Level", 1);
    CurrentSelectedLevel = 1;
  } else {
    PlayerPrefs::SetInt("Current_Level", CurrentSelectedLevel);
  }
  // Awake reads this back, so the picker reopens on the page the level was picked from.
  PlayerPrefs::SetInt("CurrentMultiplier", currentMultiplier);
}

void InfiniteLevelManager::PurchaseAll_Levels() {
  for (int n = 0; n <= 20; ++n) {
    // Creating the key is what opens a level, since LevelStatus tests for existence. Levels
    // already open just get the same value again.
    PlayerPrefs::SetString("Level" + std::to_string(n), "Unlocked");
    PlayerPrefs::SetString("LevelPurchased", "Done");
  }
  LevelStatus();
}

void InfiniteLevelManager::Describe(engine::TypeInfo<InfiniteLevelManager>& t) {
  t.inherit<engine::Behaviour>()
      .field("currentMultiplier", &InfiniteLevelManager::currentMultiplier)
      .field("levelObjects", &InfiniteLevelManager::levelObjects)
      .field("lockSprite", &InfiniteLevelManager::lockSprite)
      .field("unlockSprite", &InfiniteLevelManager::unlockSprite)
      .field("CurrentSelectedLevel", &InfiniteLevelManager::CurrentSelectedLevel)
      .field("PreviousState", &InfiniteLevelManager::PreviousState)
      .field("NextState", &InfiniteLevelManager::NextState)
      .field("MaxLevels", &InfiniteLevelManager::MaxLevels)
      .field("Dots", &InfiniteLevelManager::Dots)
      .field("DotsColor", &InfiniteLevelManager::DotsColor)
      .method("InitLevelContainer", &InfiniteLevelManager::InitLevelContainer)
      .method("LevelStatus", &InfiniteLevelManager::LevelStatus)
      .method("Next", &InfiniteLevelManager::Next)
      .method("Previous", &InfiniteLevelManager::Previous)
      .method("OnClick", &InfiniteLevelManager::OnClick)
      .method("SaveAndGo", &InfiniteLevelManager::SaveAndGo)
      .method("PurchaseAll_Levels", &InfiniteLevelManager::PurchaseAll_Levels);
}

LS_COMPONENT(InfiniteLevelManager);
