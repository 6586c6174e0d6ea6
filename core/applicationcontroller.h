#pragma once
// The one persistent object that carries the game type across scene loads. The copy in the boot scene
// wins; any later copy removes itself when it is created.
#include "core/gametypes.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class ApplicationController : public engine::Behaviour {
 public:
  static inline engine::Ref<ApplicationController> _instance;

  // Mode names as the menu stores them in "Mode".
  static constexpr const char* Sniper = "Sniper";
  static constexpr const char* Campaign = "Campaign";
  static constexpr const char* Zombie = "Zombie";
  static constexpr const char* TeamDeath = "TeamDeath";
  static constexpr const char* Rat = "Rat";  // a mode name with no mode behind it

  // The current game type; lives as long as the process and is never stored.
  static inline GameTypes modeTypes = GameTypes::Campaign;

  // Finds the controller in the loaded scenes when none is cached and keeps it across loads.
  static ApplicationController* Instance();

  void Awake() override;
  void SetGameType(GameTypes type);

  static void Describe(engine::TypeInfo<ApplicationController>& t);
};
