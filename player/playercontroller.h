#pragma once
// Interface only: the behaviour lands with its own work (first-person movement and hit points).
// Holds just what the level controller reads today.
#include "engine/core/component.h"

class playercontroller : public engine::Behaviour {
 public:
  float maxhitpoints = 1000;
  float hitpoints = 1000;
};
