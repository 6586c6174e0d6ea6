/*
 * Links a captain and its followers in both directions: SetSquad replaces the captain's list, then
 * points the members back at it.
 */
#include "packages/squad.h"

#include "engine/core/world.h"

void SquadCaptain::SetSquad(const std::vector<engine::Ref<FormationFollower>>& members) {
  squad = members;
  // Empty references stay in the list but are skipped here.
  for (auto& m : squad)
    if (m) m->captain = this;
}

void SquadCaptain::Describe(engine::TypeInfo<SquadCaptain>& t) {
  t.inherit<engine::Behaviour>().field("squad", &SquadCaptain::squad);
}

void FormationFollower::Describe(engine::TypeInfo<FormationFollower>& t) {
  t.inherit<engine::Behaviour>().field("captain", &FormationFollower::captain);
}

LS_COMPONENT(SquadCaptain);
LS_COMPONENT(FormationFollower);
