#pragma once
// Interface only: the behaviour lands with its own work (the weapon ray-fire component).
// The level controller only keeps a handle to it for the HUD.
#include "engine/core/component.h"

class raycastfire : public engine::Behaviour {};
