#pragma once
// A paged level picker: a fixed row of level buttons relabelled page by page (ten numbers per page),
// each showing whether its level is open; a pick stores the level and the page.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

class InfiniteLevelManager : public engine::Behaviour {
 public:
  static inline engine::Ref<InfiniteLevelManager> LocalInstance;
  static InfiniteLevelManager* Instance();

  int currentMultiplier = 0;
  std::vector<engine::Ref<engine::GameObject>> levelObjects;  // text child, image, child 0 mark, child 1 open
  std::string lockSprite, unlockSprite;
  int CurrentSelectedLevel = 0;
  engine::Ref<engine::Button> PreviousState, NextState;
  int MaxLevels = 0;
  std::vector<engine::Ref<engine::Image>> Dots;
  engine::Color DotsColor{1, 1, 1, 1};

  void Awake() override;

  void InitLevelContainer();
  void LevelStatus();
  void Next();
  void Previous();
  void OnClick();
  void SaveAndGo();
  void PurchaseAll_Levels();

  static void Describe(engine::TypeInfo<InfiniteLevelManager>& t);

 private:
  void label(engine::GameObject& button, int number);
};
