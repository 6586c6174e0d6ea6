/*
 * Turns game happenings into event names and passes them to the engine's analytics calls. Awake
 * keeps a single instance alive across scene loads, and callers reach it through the static
 * reference, which is empty until then. Each operation builds its name, sends it, and then hands
 * the same text to debugLine, so the log shows what was sent. Level starts and completions have
 * their own engine calls, while the other events go out as Custom or StandardCustom.
 */
#include "services/analyticsmanager.h"

#include "engine/analytics/analytics.h"
#include "engine/core/world.h"
#include "engine/util/debug.h"

void Analyticsmanager::Awake() {
  // The comparison with this lets the registered instance pass if Awake meets itself.
  if (instance && instance.get() != this) {
    engine::Destroy(&gameObject());
    // Without this return the duplicate would take over instance while its own object is being
    // destroyed.
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(&gameObject());
}

// Does nothing unless showDebugs is set; the color tag covers only the operation name.
void Analyticsmanager::debugLine(const char* operation, const std::string& parts) const {
  if (showDebugs) engine::Debug::Log(std::string("<color=green>") + operation + ": </color>" + parts);
}

// Mode and level are joined without a separator: "Sniper" and 3 give "Sniper3". A mode name ending
// in a digit could therefore clash with another mode's level.
void Analyticsmanager::LevelStartEvent(const std::string& modename, int levelNumber) {
  const std::string name = modename + std::to_string(levelNumber);
  engine::Analytics::LevelStart(name);
  debugLine("LevelStartEvent", name);
}

void Analyticsmanager::LevelCompleteEvent(const std::string& modename, int levelNumber) {
  const std::string name = modename + std::to_string(levelNumber);
  engine::Analytics::LevelComplete(name);
  debugLine("LevelCompleteEvent", name);
}

// Failures are sent as a custom event, and the leading F keeps "FSniper3" apart from the start and
// completion name "Sniper3".
void Analyticsmanager::LevelFailedEvent(const std::string& modename, int levelNumber) {
  const std::string name = "F" + modename + std::to_string(levelNumber);
  engine::Analytics::Custom(name);
  debugLine("LevelFailedEvent", name);
}

void Analyticsmanager::CustomEvent(const std::string& combination) {
  engine::Analytics::Custom(combination);
  debugLine("CustomEvent", combination);
}

void Analyticsmanager::GunsTrackingMenu(int index) {
  const std::string name = "MW" + std::to_string(index);
  engine::Analytics::Custom(name);
  debugLine("GunsTrackingMenu", name);
}

void Analyticsmanager::GunsTrackingGame(int index) {
  const std::string name = "GW" + std::to_string(index);
  engine::Analytics::Custom(name);
  debugLine("GunsTrackingGame", name);
}

void Analyticsmanager::ExitUtm(int index) {
  const std::string name = "Exit" + std::to_string(index);
  engine::Analytics::Custom(name);
  debugLine("ExitUtm", name);
}

// Sends the location unchanged, with no prefix, so the caller's text is the whole event name.
void Analyticsmanager::UtmTracking(const std::string& location) {
  engine::Analytics::Custom(location);
  debugLine("UtmTracking", location);
}

void Analyticsmanager::TdmTracking() {
  engine::Analytics::StandardCustom("TDM");
  debugLine("TdmTracking", "TDM");
}

void Analyticsmanager::TdmDifficulty(const std::string& difficulty) {
  const std::string name = "TdmDifficulty" + difficulty;
  engine::Analytics::StandardCustom(name);
  debugLine("TdmDifficulty", name);
}

void Analyticsmanager::Describe(engine::TypeInfo<Analyticsmanager>& t) {
  // The two-argument level events are called from code only; the rest are reachable by name too.
  t.inherit<engine::Behaviour>()
      .staticField("instance", &Analyticsmanager::instance)
      .field("showDebugs", &Analyticsmanager::showDebugs)
      .method("CustomEvent", &Analyticsmanager::CustomEvent)
      .method("GunsTrackingMenu", &Analyticsmanager::GunsTrackingMenu)
      .method("GunsTrackingGame", &Analyticsmanager::GunsTrackingGame)
      .method("ExitUtm", &Analyticsmanager::ExitUtm)
      .method("UtmTracking", &Analyticsmanager::UtmTracking)
      .method("TdmTracking", &Analyticsmanager::TdmTracking)
      .method("TdmDifficulty", &Analyticsmanager::TdmDifficulty);
}

LS_COMPONENT(Analyticsmanager);
