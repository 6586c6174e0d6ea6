#pragma once
// Interface only: the behaviour lands with its own work (the menu's rewarded offer board).
// Holds just what the menu, the shop and the settings call today.
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

class RewardedMenu : public engine::Behaviour {
 public:
  // Set at the offer board's first frame; read by the menu and the ad controller.
  static inline engine::Ref<RewardedMenu> instance;

  // Notice shown while the device has no network access; the menu hides its character and the
  // weapon preview while it is up.
  engine::Ref<engine::GameObject> noInternet;

  static RewardedMenu* Instance() {
    if (!instance) instance = engine::FindObjectOfType<RewardedMenu>();
    return instance.get();
  }

  // Shows the no-network notice for a while (started on the caller's behaviour).
  engine::Routine NoAccess() { co_return; }
};
