// Wires the soldier AI's death contracts to the level: a campaign soldier's death goes to the
// roster (which shrinks its list, brings in the next soldier, counts the kill and runs the marked
// slow motion), a deathmatch bot's to the match score of its side, a sniper mission's target to the
// mission's count-down (then the HUD), elsewhere straight to the HUD's kill count; the companion's
// death raises its alert; a soldier reaching an "EnemyCollider" loses the level.
#include "core/applicationcontroller.h"
#include "enemies/snipersoldier.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/levelscontroller.h"
#include "level/teamdeathmanager.h"
#include "packages/soldier/soldierai.h"
#include "packages/soldier/soldierlinks.h"

namespace {

const bool installed = [] {
  soldier::Links::soldierDied = [](SoldierAI& s) {
    if (ApplicationController::modeTypes == GameTypes::Multiplayer) {
      if (TeamDeathManager* tdm = TeamDeathManager::Instance()) {
        if (s.team == SoldierAI::kPlayerTeam) tdm->PlayerTeamDead(&s.transform());
        else tdm->EnemyTeamDead(&s.transform());
        return;
      }
    }
    if (ApplicationController::modeTypes == GameTypes::Campaign) {
      if (LevelsController* lc = LevelsController::Instance()) {
        lc->SoldierDied(&s.transform());
        return;
      }
    }
    if (ApplicationController::modeTypes == GameTypes::Sniper) {
      SniperSoldier::DeathContract(s.gameObject());
      return;
    }
    if (InGameProperties* hud = InGameProperties::Instance()) hud->BodyShotEvent();
  };
  soldier::Links::companionDied = [](SoldierAI&) {
    if (LevelsController* lc = LevelsController::Instance()) lc->CompanionDied();
    else if (InGameProperties* hud = InGameProperties::Instance()) hud->DieCompanion();
  };
  soldier::Links::enemyColliderTouched = [](SoldierAI&) {
    if (GameManager* gm = GameManager::Instance()) gm->GameFail();
  };
  return true;
}();

}  // namespace
