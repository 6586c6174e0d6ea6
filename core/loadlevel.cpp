/*
 * Schedules Load and, if there is an ads controller, shows two banners during the wait; Load then
 * requests scene 1 and records a marker in the preferences.
 */
#include "core/loadlevel.h"

#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "services/adscontroller.h"

void LoadLevel::Start() {
  Invoke("Load", 4.f);  // scaled time
  if (AdsController* ads = AdsController::Instance()) {
    ads->ShowBanner();
    ads->ShowLargeBanner();
  }
}

void LoadLevel::Load() {
  engine::SceneManager::LoadScene(1);
  engine::PlayerPrefs::SetString("UserLoading", "Done");
}

void LoadLevel::Describe(engine::TypeInfo<LoadLevel>& t) {
  t.inherit<engine::Behaviour>().field("loading", &LoadLevel::loading).method("Load", &LoadLevel::Load);
}

LS_COMPONENT(LoadLevel);
