/*
 * Runs a team deathmatch from spawning to the end panels. Start clears the score, places the bots
 * and the player, then enables the clock. Each death adds to a static counter, goes to the kill
 * feed and through Stats, and leads to a new bot or to the player's Respawning routine. Stats and
 * the clock's TimerStats both end the match through startEnd, which lets one result through and
 * starts Victory or Defeat. Those routines show a panel and freeze time, and the button handlers
 * set time running again.
 */
#include "level/teamdeathmanager.h"

#include <algorithm>
#include <cmath>

#include "audio/soundcontroller.h"
#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "level/gamemanager.h"
#include "level/ingameproperties.h"
#include "level/killfeed.h"
#include "packages/indicator/offscreenindicator.h"
#include "packages/soldier/soldierai.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"
#include "player/weaponselector.h"
#include "services/adscontroller.h"
#include "services/analyticsmanager.h"

using engine::PlayerPrefs;

namespace {

constexpr int kNoWeaponSlot = 8;

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void SetTexts(const std::vector<engine::Ref<engine::Text>>& labels, const std::string& s) {
  for (const auto& l : labels)
    if (l) l->text = s;
}

void SetTextAt(const std::vector<engine::Ref<engine::Text>>& labels, size_t i, const std::string& s) {
  if (i < labels.size() && labels[i]) labels[i]->text = s;
}

void Custom(const std::string& event) {
  if (Analyticsmanager::instance) Analyticsmanager::instance->CustomEvent(event);
}

void Voice(AudioType type) {
  if (SoundController* sc = SoundController::Instance()) sc->playFromPool(type);
}

// Limits the shown score to kVictoryKills: the 31st loss that brings defeat still reads "30".
std::string Capped(int count) { return std::to_string(std::min(count, TeamDeathManager::kVictoryKills)); }

// Drops x and also entries whose object is gone, so the list's size can be used as a head count
// afterwards.
void RemoveFrom(std::vector<engine::Ref<engine::Transform>>& list, engine::Transform* x) {
  std::erase_if(list, [x](const engine::Ref<engine::Transform>& t) { return !t || t.get() == x; });
}

// A uniformly random usable point of `points`, or null when there is none.
engine::Transform* RandomPoint(const std::vector<engine::Ref<engine::Transform>>& points) {
  if (points.empty()) return nullptr;
  const auto& p = points[size_t(engine::Random::Range(0, int(points.size())))];
  return p ? p.get() : nullptr;
}

// Prefers the game manager's controller and otherwise searches the player rig, inactive children
// included. Returns null when neither gives one, so callers must check.
playercontroller* PlayerBody(const engine::Ref<engine::Transform>& player) {
  if (GameManager* gm = GameManager::Instance())
    if (gm->playerController) return gm->playerController.get();
  return player ? player->gameObject().GetComponentInChildren<playercontroller>(true) : nullptr;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------------

void TeamDeathManager::Start() {
  // In the other modes the component stops here: no bots, no reset of the counters and no clock.
  if (ApplicationController::modeTypes != GameTypes::Multiplayer) {
    for (const auto& go : tDmEnable) SetActive(go, false);
    return;
  }
  for (const auto& go : controller) SetActive(go, false);
  for (const auto& go : tDmEnable) SetActive(go, true);
  // The two counters are static and outlive a scene reload, so a match restarted by Continue would
  // carry on with the old score without this reset.
  enemyDeathCount = 0;
  playerDeathCount = 0;
  matchResult = 0;
  IntializeTeam();
  // The clock is enabled after both teams and the player are in place.
  if (Timer* t = GetComponent<Timer>()) t->setEnabled(true);
  Custom("TDMStart");
}

void TeamDeathManager::IntializeTeam() {
  EnemyTeamSpawn();
  PlayerTeamSpawn();
  InitilizedPlayer();
}

// Makes one bot for either side and returns null when the template is missing or nothing was made.
// The caller adds the result to its team list, because every head count relies on those lists.
engine::GameObject* TeamDeathManager::spawnBot(const std::shared_ptr<engine::Prefab>& tpl, engine::Transform& at,
                                               int team) {
  if (!tpl) {
    engine::Debug::LogError("TeamDeathManager: no bot template for team " + std::to_string(team));
    return nullptr;
  }
  engine::GameObject* bot = engine::Instantiate(tpl, at.position(), at.rotation());
  if (!bot) return nullptr;
  // The numbers only go up, so a replacement gets a new name: after Blue1 to Blue3 the next
  // friendly bot is Blue4.
  bot->name = team == SoldierAI::kPlayerTeam ? "Blue" + std::to_string(++friendNumber_)
                                             : "Red" + std::to_string(++enemyNumber_);
  // The side comes from the template that made the bot, whatever the template file says.
  if (auto* ai = bot->GetComponent<SoldierAI>()) {
    // Spread out: head first for the contested point fewest of the side are making for.
    ai->roamIndex = leastClaimedPoint(team);
    // The side, range and points are written before the SetActive call below, so the bot is not
    // switched on with the template's values. The bot is not in a team list yet, so its own claim
    // was not counted above.
    ai->team = team;
    // Bots close in further than soldiers holding a post, so fights in the lanes are decided.
    ai->fireRange = std::min(ai->fireRange, kBotFireRange);
    ai->roamPoints = contestedPoints;
  }
  bot->SetActive(true);  // templates wait inactive; a match brings them straight in
  return bot;
}

// Counts, for each contested point, the living bots of the side that have it as their roamIndex,
// then picks at random among the points with the lowest count. With claims 2, 0, 1, 0 the choice
// is between index 1 and 3. Returns -1 when there are no points to choose from.
int TeamDeathManager::leastClaimedPoint(int team) const {
  if (contestedPoints.empty()) return -1;
  std::vector<int> claims(contestedPoints.size(), 0);
  for (const auto* list : {&playerTeamList, &enemyTeamList})
    for (const auto& t : *list)
      if (t)
        if (auto* ai = t->gameObject().GetComponent<SoldierAI>())
          if (!ai->dead && ai->team == team && ai->roamIndex >= 0 && size_t(ai->roamIndex) < claims.size())
            ++claims[size_t(ai->roamIndex)];
  // min_element needs a non-empty range here, which the early return above guarantees.
  const int fewest = *std::min_element(claims.begin(), claims.end());
  std::vector<int> open;
  for (size_t i = 0; i < claims.size(); ++i)
    if (claims[i] == fewest && contestedPoints[i]) open.push_back(int(i));
  if (open.empty()) return -1;
  return open[size_t(engine::Random::Range(0, int(open.size())))];
}

engine::Transform* TeamDeathManager::freeSpawnPoint(const std::vector<engine::Ref<engine::Transform>>& points,
                                                    int team) const {
  constexpr float kTaken = 1.5f;  // a bot this near stands on the point
  // Only the bot's own side can block a point; an enemy standing there does not.
  const auto& side = team == SoldierAI::kPlayerTeam ? playerTeamList : enemyTeamList;
  std::vector<engine::Transform*> open;
  for (const auto& p : points) {
    if (!p) continue;
    // The distance is measured on the ground plane, ignoring height. A bot 1 away in x and 1 in z
    // is about 1.41 off and takes the point; at 1.2 and 1 it is about 1.56 off and the point stays
    // free.
    bool taken = false;
    for (const auto& t : side)
      if (t && glm::distance(glm::vec2(t->position().x, t->position().z), glm::vec2(p->position().x, p->position().z)) < kTaken)
        taken = true;
    if (!taken) open.push_back(p.get());
  }
  // A crowded spawn is better than no replacement, so with every point taken any one may be used.
  if (open.empty()) return RandomPoint(points);
  return open[size_t(engine::Random::Range(0, int(open.size())))];
}

// Bot i stands on point i. A short list or an empty entry means fewer bots, since a skipped point
// is not replaced by another.
void TeamDeathManager::EnemyTeamSpawn() {
  for (size_t i = 0; i < size_t(kEnemyBots) && i < enemyTeamSpawnPoints.size(); ++i) {
    if (!enemyTeamSpawnPoints[i]) continue;
    if (engine::GameObject* bot = spawnBot(enemyTeam, *enemyTeamSpawnPoints[i], 0))
      enemyTeamList.emplace_back(&bot->transform());
  }
}

void TeamDeathManager::PlayerTeamSpawn() {
  for (size_t i = 0; i < size_t(kFriendlyBots) && i < playerTeamSpawnPoints.size(); ++i) {
    if (!playerTeamSpawnPoints[i]) continue;
    if (engine::GameObject* bot = spawnBot(playerTeam, *playerTeamSpawnPoints[i], SoldierAI::kPlayerTeam))
      playerTeamList.emplace_back(&bot->transform());
  }
}

// Places the player for the match start and again at the end of Respawning, so it has to set
// everything a fresh life needs: position, view direction, health and the dead flag.
void TeamDeathManager::InitilizedPlayer() {
  engine::Transform* point = RandomPoint(playerSpawnPoints);
  if (player && point) {
    player->setPosition(point->position());
    if (playerrotate* look = playerrotate::Instance()) {
      // fmod keeps the sign of its input, so a negative angle needs the extra turn: -90 becomes
      // 270, and 450 becomes 90.
      float yaw = std::fmod(point->eulerAngles().y, 360.f);
      if (yaw < 0) yaw += 360;
      look->rotationX = yaw;
    }
  }
  if (ApplicationController::modeTypes == GameTypes::Multiplayer)
    if (playercontroller* body = PlayerBody(player)) {
      // Both values are set, so the low deathmatch health is also the maximum.
      body->hitpoints = kPlayerHealth;
      body->maxhitpoints = kPlayerHealth;
    }
  // PlayerDead ignores deaths while this flag is set; clearing it lets the next one count.
  _isplayerDead = false;
}

// Instantiates another object from the player at a random point, whereas InitilizedPlayer moves
// the existing one.
void TeamDeathManager::PlayerSpawn() {
  engine::Transform* point = RandomPoint(playerSpawnPoints);
  if (!player || !point) return;
  engine::Instantiate(player->gameObject(), point->position(), engine::Quaternion(1, 0, 0, 0));
}

// ---- deaths -----------------------------------------------------------------------------------

void TeamDeathManager::reportKill(engine::Transform* victim, bool enemyDied) {
  if (!killFeed || !victim) return;
  // A bot's last attacker comes first, then the player for an enemy hit by them. If neither
  // applies the name stays empty and the entry goes to Nobody.
  std::string killer;
  if (auto* ai = victim->gameObject().GetComponent<SoldierAI>()) {
    if (ai->lastAttacker) killer = ai->lastAttacker->gameObject().name;
    else if (ai->lastHitByPlayer && enemyDied) killer = "YOU";
  }
  KillFeed::Side side = killer.empty() ? KillFeed::Side::Nobody : enemyDied ? KillFeed::Side::Ours : KillFeed::Side::Theirs;
  killFeed->Push(killer, victim->gameObject().name, side);
}

// Replaces a friendly bot at once. The dead bot must leave the list before the size check and the
// point search, or it would count as present and block the point it fell on. With three bots, one
// death leaves 2, which meets kFriendlyRefillAt, and a new one arrives.
void TeamDeathManager::PlayerTeamDead(engine::Transform* x) {
  ++playerDeathCount;
  reportKill(x, false);
  Stats();
  RemoveFrom(playerTeamList, x);
  Voice(AudioType::TdmVoice);
  if (int(playerTeamList.size()) <= kFriendlyRefillAt)
    if (engine::Transform* point = freeSpawnPoint(playerTeamSpawnPoints, SoldierAI::kPlayerTeam))
      if (engine::GameObject* bot = spawnBot(playerTeam, *point, SoldierAI::kPlayerTeam))
        playerTeamList.emplace_back(&bot->transform());
}

void TeamDeathManager::EnemyTeamDead(engine::Transform* x) {
  ++enemyDeathCount;
  reportKill(x, true);
  Stats();
  RemoveFrom(enemyTeamList, x);
  Voice(AudioType::TdmVoice);
  // Unlike the friendly side, the replacement waits. The method is given by name, which matches
  // the string registered in Describe, so a rename has to change both.
  Invoke("EnemyTeamSpawnByTime", kEnemyRefillSeconds);
}

// Adds at most one bot per call, and each enemy death schedules its own call. If two of four die
// close together, the first call finds 2 and makes it 3, the second finds 3 and makes it 4. A call
// that finds a full team of 4 does nothing.
void TeamDeathManager::EnemyTeamSpawnByTime() {
  std::erase_if(enemyTeamList, [](const engine::Ref<engine::Transform>& t) { return !t; });
  if (int(enemyTeamList.size()) > kEnemyRefillAt) return;
  if (engine::Transform* point = freeSpawnPoint(enemyTeamSpawnPoints, 0))
    if (engine::GameObject* bot = spawnBot(enemyTeam, *point, 0)) enemyTeamList.emplace_back(&bot->transform());
}

void TeamDeathManager::PlayerDead() {
  InGameProperties* hud = InGameProperties::Instance();
  // The dead flag keeps further hits during the respawn wait from counting as more losses. Without
  // a HUD, or during its reload wait, the death is not counted either.
  if (!hud || _isplayerDead || hud->isReloadTime) return;
  _isplayerDead = true;
  ++playerDeathCount;
  if (killFeed) {
    engine::Transform* shooter = playercontroller::lastBulletSource.get();
    // Only a shooter with a SoldierAI is named; for any other cause the feed entry has an empty
    // killer and belongs to Nobody.
    const bool byBot = shooter && shooter->gameObject().GetComponent<SoldierAI>();
    killFeed->Push(byBot ? shooter->gameObject().name : "", "YOU", byBot ? KillFeed::Side::Theirs : KillFeed::Side::Nobody);
  }
  StartCoroutine(Respawning());
  Voice(AudioType::FemaleDeath);
  Stats();
}

// Takes the player out of play, waits out kRespawnSeconds over several frames, then undoes the
// same steps. What is switched off before the loop has to be restored after it.
engine::Routine TeamDeathManager::Respawning() {
  GameManager* gm = GameManager::Instance();
  playercontroller* body = PlayerBody(player);
  // Without a level controller or a player body there is nobody to bring back.
  if (!gm || !body) co_return;
  // The body may be destroyed while the routine waits, so a reference that can be tested
  // afterwards is kept instead of the raw pointer.
  engine::Ref<playercontroller> bodyRef(body);
  if (weaponselector* carrier = weaponselector::Instance()) carrier->SwitchWeapon(kNoWeaponSlot);
  SetActive(playerMulti, true);
  body->setEnabled(false);
  if (gm->reference.size() > 1) SetActive(gm->reference[1], false);
  // The count-down shows the whole seconds left, frame by frame, until the wait is over.
  const double back = engine::Time::time + kRespawnSeconds;
  // The small tolerance ends the wait when rounding leaves a negligible rest, instead of running
  // one more frame.
  while (engine::Time::time + 1e-9 < back) {
    respawnLeft = float(back - engine::Time::time);
    // Rounds up so the text never shows 0 during the wait: 1.3 s left reads 2 and 0.9 reads 1. The
    // small subtraction keeps a float such as 1.00005 from reading 2.
    if (respawnCountdown) respawnCountdown->text = "RESPAWN IN " + std::to_string(int(std::ceil(respawnLeft - 1e-4f)));
    co_await engine::NextFrame{};
  }
  respawnLeft = 0;
  if (bodyRef) bodyRef->setEnabled(true);
  // Brings back the weapon slot saved under "Weapon", replacing the kNoWeaponSlot set at death.
  // The carrier is looked up again because frames have passed.
  if (weaponselector* carrier = weaponselector::Instance()) carrier->SwitchWeapon(PlayerPrefs::GetInt("Weapon"));
  InitilizedPlayer();
  if (GameManager* g = GameManager::Instance()) g->EnableReference(0);
  SetActive(playerMulti, false);
}

// ---- score and ends ---------------------------------------------------------------------------

void TeamDeathManager::startEnd(int result) {
  // Only the first end of a match runs: a clock running out during the victory's wait, or a
  // defeat reached in the same moment, must not pay or switch panels a second time.
  if (matchResult != 0) return;
  // Set before the routine starts, so another end arriving while the panel is still pending is
  // turned away.
  matchResult = result;
  StartCoroutine(result == 1 ? Victory() : Defeat());
}

// Called after each single death, so a count cannot jump over its limit and the equality tests
// catch the death that reaches it. Defeat is tested first.
void TeamDeathManager::Stats() {
  if (playerDeathCount == kDefeatLosses) {
    startEnd(2);
    SetTexts(enemyStats, std::to_string(kVictoryKills));
  } else if (enemyDeathCount == kVictoryKills) {
    startEnd(1);
    SetTexts(playerStats, std::to_string(kVictoryKills));
  }
  SetTexts(playerStats, Capped(enemyDeathCount));
  SetTexts(enemyStats, Capped(playerDeathCount));
}

// Called by the clock when it runs out, and shows the counts without the cap. At 12 to 12 the
// comparison is false, so the player's side wins.
void TeamDeathManager::TimerStats() {
  SetTexts(playerStats, std::to_string(enemyDeathCount));
  SetTexts(enemyStats, std::to_string(playerDeathCount));
  if (enemyDeathCount < playerDeathCount) {
    // Checked here as well as in startEnd, so that no timer event is sent for a match already
    // decided by kills.
    if (matchResult == 0) Custom("TimerDefeat");
    startEnd(2);
  } else {
    if (matchResult == 0) Custom("TimerVictory");
    startEnd(1);
  }
}

// The texts are fixed and not worked out from the constants: 300 plus 200 gives the 500 that
// Victory pays as kVictoryCash, so a change there has to be made here too.
void TeamDeathManager::writeFigures(size_t index) {
  SetTextAt(matchReward, index, "300");
  SetTextAt(matchBonus, index, "200");
  SetTextAt(totalMatchReward, index, "500");
  SetTextAt(matchDoubleReward, index, "1000");
}

// Shows the win effect for 3.5 s before the panel. The manager is fetched again after the wait,
// since the earlier pointer may no longer be valid.
engine::Routine TeamDeathManager::Victory() {
  co_await engine::NextFrame{};
  GameManager* gm = GameManager::Instance();
  if (gm) SetActive(gm->winEffect, true);
  co_await engine::WaitForSeconds{3.5f};
  EnableReference(0);
  if (GameManager* g = GameManager::Instance()) SetActive(g->winEffect, false);
  DisbaleIndicator();
  writeFigures(0);
  // Adds to the saved balance, so 1200 becomes 1700. startEnd lets one end through per match,
  // which keeps this from being paid twice.
  PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + kVictoryCash);
  ++cashPaid;
  // Time stops only after the effect and the panel are done; Continue, Resume and LeftMatch each
  // set the scale back to 1.
  engine::Time::timeScale = 0;
  if (ApplicationController::modeTypes == GameTypes::Multiplayer) {
    Custom("TDMVictory");
    engine::Debug::Log("TDMVictory");
  }
}

// Follows the same steps as Victory with a 2 s wait and panel 1, but leaves the saved cash alone.
engine::Routine TeamDeathManager::Defeat() {
  co_await engine::NextFrame{};
  GameManager* gm = GameManager::Instance();
  if (gm) SetActive(gm->defeatEffect, true);
  co_await engine::WaitForSeconds{2};
  EnableReference(1);
  if (GameManager* g = GameManager::Instance()) SetActive(g->defeatEffect, false);
  DisbaleIndicator();
  writeFigures(1);
  engine::Time::timeScale = 0;
  if (ApplicationController::modeTypes == GameTypes::Multiplayer) Custom("TDMFail");
}

// Writes the new total on both end panels, so it does not need to know which one is showing, and
// adds kVideoCash to the saved balance.
void TeamDeathManager::DoubleTDM_Reward() {
  SetTextAt(totalMatchReward, 0, "1000");
  SetTextAt(totalMatchReward, 1, "1000");
  PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + kVideoCash);
}

// ---- panels, indicators, buttons --------------------------------------------------------------

void TeamDeathManager::setIndicators(bool on) {
  // Reaches the bots listed at this moment, including indicators on inactive children. Bots that
  // spawn later keep their template's setting.
  for (auto* list : {&playerTeamList, &enemyTeamList})
    for (const auto& t : *list)
      if (t)
        if (auto* ind = t->gameObject().GetComponentInChildren<OffScreenIndicator>(true)) ind->setEnabled(on);
}

void TeamDeathManager::EnableIndicator() { setIndicators(true); }
void TeamDeathManager::DisbaleIndicator() { setIndicators(false); }

// Hides every panel before showing one, so two are never left on together. An index outside the
// list, such as -1, just hides them all.
void TeamDeathManager::EnableReference(int index) {
  for (const auto& go : reference) SetActive(go, false);
  if (index >= 0 && size_t(index) < reference.size()) SetActive(reference[size_t(index)], true);
}

// Reloads the running scene for a new match. The end panels leave the time scale at 0, so it is
// restored first.
void TeamDeathManager::Continue() {
  engine::Time::timeScale = 1;
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void TeamDeathManager::Resume() {
  engine::Time::timeScale = 1;
  EnableIndicator();
  // This is the game manager's own EnableReference; the method of the same name here would show
  // the victory panel for index 0.
  if (GameManager* gm = GameManager::Instance()) gm->EnableReference(0);
}

void TeamDeathManager::LeftMatch() {
  engine::Time::timeScale = 1;
  engine::SceneManager::LoadScene(1);
}

void TeamDeathManager::RewardedVideo() {
  // Set before the request, so the flag is already up if the video's result arrives during the
  // call.
  tdmReward = true;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
}

// The strings are the names these members are known by outside the code, odd spellings included,
// so they should stay as they are when a member is renamed.
void TeamDeathManager::Describe(engine::TypeInfo<TeamDeathManager>& t) {
  t.inherit<engine::Behaviour>()
      .field("enemyTeam", &TeamDeathManager::enemyTeam)
      .field("playerTeam", &TeamDeathManager::playerTeam)
      .field("player", &TeamDeathManager::player)
      .field("playerSpawnPoints", &TeamDeathManager::playerSpawnPoints)
      .field("enemyTeamSpawnPoints", &TeamDeathManager::enemyTeamSpawnPoints)
      .field("playerTeamSpawnPoints", &TeamDeathManager::playerTeamSpawnPoints)
      .field("playerTeamList", &TeamDeathManager::playerTeamList)
      .field("enemyTeamList", &TeamDeathManager::enemyTeamList)
      .staticField("enemyDeathCount", &TeamDeathManager::enemyDeathCount)
      .staticField("playerDeathCount", &TeamDeathManager::playerDeathCount)
      .field("reference", &TeamDeathManager::reference)
      .field("playerStats", &TeamDeathManager::playerStats)
      .field("enemyStats", &TeamDeathManager::enemyStats)
      .field("matchReward", &TeamDeathManager::matchReward)
      .field("matchBonus", &TeamDeathManager::matchBonus)
      .field("totalMatchReward", &TeamDeathManager::totalMatchReward)
      .field("matchDoubleReward", &TeamDeathManager::matchDoubleReward)
      .field("playerRespawn", &TeamDeathManager::playerRespawn)
      .field("isReload", &TeamDeathManager::isReload)
      .field("controller", &TeamDeathManager::controller)
      .field("tDmEnable", &TeamDeathManager::tDmEnable)
      .field("playerMulti", &TeamDeathManager::playerMulti)
      .field("_isplayerDead", &TeamDeathManager::_isplayerDead)
      .field("tdmReward", &TeamDeathManager::tdmReward)
      .field("contestedPoints", &TeamDeathManager::contestedPoints)
      .field("killFeed", &TeamDeathManager::killFeed)
      .field("respawnCountdown", &TeamDeathManager::respawnCountdown)
      .field("respawnLeft", &TeamDeathManager::respawnLeft)
      .field("matchResult", &TeamDeathManager::matchResult)
      .field("cashPaid", &TeamDeathManager::cashPaid)
      .method("IntializeTeam", &TeamDeathManager::IntializeTeam)
      .method("EnemyTeamSpawn", &TeamDeathManager::EnemyTeamSpawn)
      .method("PlayerTeamSpawn", &TeamDeathManager::PlayerTeamSpawn)
      .method("InitilizedPlayer", &TeamDeathManager::InitilizedPlayer)
      .method("PlayerSpawn", &TeamDeathManager::PlayerSpawn)
      .method("PlayerDead", &TeamDeathManager::PlayerDead)
      .method("EnemyTeamSpawnByTime", &TeamDeathManager::EnemyTeamSpawnByTime)
      .method("Stats", &TeamDeathManager::Stats)
      .method("TimerStats", &TeamDeathManager::TimerStats)
      .method("EnableIndicator", &TeamDeathManager::EnableIndicator)
      .method("DisbaleIndicator", &TeamDeathManager::DisbaleIndicator)
      .method("EnableReference", &TeamDeathManager::EnableReference)
      .method("Continue", &TeamDeathManager::Continue)
      .method("Resume", &TeamDeathManager::Resume)
      .method("LeftMatch", &TeamDeathManager::LeftMatch)
      .method("RewardedVideo", &TeamDeathManager::RewardedVideo)
      .method("DoubleTDM_Reward", &TeamDeathManager::DoubleTDM_Reward)
      .method("Respawning", &TeamDeathManager::Respawning)
      .method("Victory", &TeamDeathManager::Victory)
      .method("Defeat", &TeamDeathManager::Defeat);
}

// ---- Timer ------------------------------------------------------------------------------------

std::string Timer::Format(float t) {
  // Both parts are rounded down: 125.7 gives 2 minutes and 5 seconds, shown as "02:05".
  int minutes = int(std::floor(t / 60));
  int seconds = int(std::floor(std::fmod(t, 60.f)));
  if (seconds >= 60) {
    seconds = 0;
    ++minutes;
  }
  // Pads to two digits but does not cut longer numbers, so 100 minutes reads "100:00".
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(minutes) + ":" + two(seconds);
}

void Timer::Update() {
  // Despite its name the flag means the clock has finished; returning here keeps TimerStats from
  // being called again.
  if (timerIsRunning) return;
  // Counting stops below 1, not at 0: from 1.01 a frame of 0.02 leaves 0.99, the text reads
  // "00:00" and the match ends in that same frame. A long frame can take the value below zero,
  // which the max hides from the text.
  if (totalTime >= 1) {
    totalTime -= engine::Time::deltaTime;
    if (timer) timer->text = Format(std::max(totalTime, 0.f));
  }
  // Checked separately from the countdown, so a clock that starts below 1 ends on its first
  // update.
  if (totalTime < 1) {
    timerIsRunning = true;
    if (TeamDeathManager* tdm = TeamDeathManager::Instance()) tdm->TimerStats();
  }
}

void Timer::Describe(engine::TypeInfo<Timer>& t) {
  t.inherit<engine::Behaviour>()
      .field("totalTime", &Timer::totalTime).range(0, 1e6)
      .field("timer", &Timer::timer)
      .field("timerIsRunning", &Timer::timerIsRunning);
}

LS_COMPONENT(TeamDeathManager);
LS_COMPONENT(Timer);
