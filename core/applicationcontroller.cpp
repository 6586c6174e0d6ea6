/*
 * Keeps one controller alive across scene loads through a shared static reference, filled by
 * whichever of Instance and Awake runs first.
 */
#include "core/applicationcontroller.h"

#include "engine/core/world.h"

ApplicationController* ApplicationController::Instance() {
  if (!_instance) {
    _instance = engine::FindObjectOfType<ApplicationController>();
    if (_instance) engine::DontDestroyOnLoad(&_instance->gameObject());
  }
  // Null when the search found no controller.
  return _instance.get();
}

// When Instance has already cached this object, neither branch runs and it stays alive.
void ApplicationController::Awake() {
  if (!_instance) {
    _instance = this;
    engine::DontDestroyOnLoad(&gameObject());
  } else if (_instance.get() != this) {
    engine::Destroy(&gameObject());
  }
}

void ApplicationController::SetGameType(GameTypes type) { modeTypes = type; }

void ApplicationController::Describe(engine::TypeInfo<ApplicationController>& t) {
  t.inherit<engine::Behaviour>()
      .staticField("_instance", &ApplicationController::_instance)
      .staticField("modeTypes", &ApplicationController::modeTypes)
      .method("SetGameType", &ApplicationController::SetGameType);
}

LS_COMPONENT(ApplicationController);
