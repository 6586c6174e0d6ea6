#pragma once
// The soldier AI's squads as far as the level props use them: a captain holds its followers, and
// each follower knows its captain. Formation movement belongs to the soldier AI.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class FormationFollower;

class SquadCaptain : public engine::Behaviour {
 public:
  std::vector<engine::Ref<FormationFollower>> squad;
  void SetSquad(const std::vector<engine::Ref<FormationFollower>>& members);
  static void Describe(engine::TypeInfo<SquadCaptain>& t);
};

class FormationFollower : public engine::Behaviour {
 public:
  engine::Ref<SquadCaptain> captain;
  static void Describe(engine::TypeInfo<FormationFollower>& t);
};
