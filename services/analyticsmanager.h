#pragma once
// The game's only door to the analytics service: each operation builds an event name from a fixed
// prefix and numbers and sends it. Lives on a boot object and survives scene loads; a later copy
// removes itself when it is created.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class Analyticsmanager : public engine::Behaviour {
 public:
  static inline engine::Ref<Analyticsmanager> instance;

  bool showDebugs = false;  // write a log line for every event sent

  void Awake() override;

  void LevelStartEvent(const std::string& modename, int levelNumber);     // level-start modename+level
  void LevelCompleteEvent(const std::string& modename, int levelNumber);  // level-complete modename+level
  void LevelFailedEvent(const std::string& modename, int levelNumber);    // custom "F"+modename+level
  void CustomEvent(const std::string& combination);
  void GunsTrackingMenu(int index);  // "MW" + index
  void GunsTrackingGame(int index);  // "GW" + index
  void ExitUtm(int index);           // "Exit" + index
  void UtmTracking(const std::string& location);
  void TdmTracking();                              // standard custom "TDM"
  void TdmDifficulty(const std::string& difficulty);  // standard custom "TdmDifficulty" + difficulty

  static void Describe(engine::TypeInfo<Analyticsmanager>& t);

 private:
  void debugLine(const char* operation, const std::string& parts) const;
};
