#pragma once
// The team deathmatch controller: the player and three friendly bots against four enemy bots in the
// campaign scene, on a clock. Every bot death counts for its side and the bot is replaced; the
// player comes back 2 s after dying with the deathmatch's low health. The match ends at 30 enemy
// losses (victory), 31 losses on the player's side (defeat) or when the clock runs out (the side
// with more kills wins, ties go to the player). In the other modes the same component only hides
// the deathmatch objects. `Timer` is the match clock on the same object.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"

class KillFeed;

class TeamDeathManager : public engine::Behaviour {
 public:
  static inline engine::Ref<TeamDeathManager> localinstance;

  // Finds the match controller only while the cache is empty.
  static TeamDeathManager* Instance() {
    if (!localinstance) localinstance = engine::FindObjectOfType<TeamDeathManager>();
    return localinstance.get();
  }

  static constexpr int kEnemyBots = 4;
  static constexpr int kFriendlyBots = 3;
  static constexpr int kFriendlyRefillAt = 2;  // a friendly bot arrives once this few remain
  static constexpr int kEnemyRefillAt = 3;
  static constexpr float kPlayerHealth = 20;
  static constexpr float kRespawnSeconds = 2;
  static constexpr float kEnemyRefillSeconds = 3;
  static constexpr int kVictoryKills = 30;
  static constexpr int kDefeatLosses = 31;
  static constexpr int kVictoryCash = 500;
  static constexpr int kVideoCash = 1000;
  static constexpr float kBotFireRange = 12;

  // ---- editor fields, in declaration order ----
  std::shared_ptr<engine::Prefab> enemyTeam;   // enemy bot template
  std::shared_ptr<engine::Prefab> playerTeam;  // friendly bot template
  engine::Ref<engine::Transform> player;       // the player rig
  std::vector<engine::Ref<engine::Transform>> playerSpawnPoints;
  std::vector<engine::Ref<engine::Transform>> enemyTeamSpawnPoints;   // the first 4 used at start
  std::vector<engine::Ref<engine::Transform>> playerTeamSpawnPoints;  // the first 3 used at start
  std::vector<engine::Ref<engine::Transform>> playerTeamList;         // living friendly bots
  std::vector<engine::Ref<engine::Transform>> enemyTeamList;          // living enemy bots
  static inline int enemyDeathCount = 0;   // the player side's score
  static inline int playerDeathCount = 0;  // the enemy side's score (friendly bots and the player)
  std::vector<engine::Ref<engine::GameObject>> reference;  // end panels: 0 victory, 1 defeat
  std::vector<engine::Ref<engine::Text>> playerStats;
  std::vector<engine::Ref<engine::Text>> enemyStats;
  std::vector<engine::Ref<engine::Text>> matchReward;  // index 0 victory panel, 1 defeat panel
  std::vector<engine::Ref<engine::Text>> matchBonus;
  std::vector<engine::Ref<engine::Text>> totalMatchReward;
  std::vector<engine::Ref<engine::Text>> matchDoubleReward;
  engine::Ref<engine::GameObject> playerRespawn;  // no behaviour
  bool isReload = false;                          // mirrors the HUD's reload wait
  std::vector<engine::Ref<engine::GameObject>> controller;  // the other modes' objects, hidden here
  std::vector<engine::Ref<engine::GameObject>> tDmEnable;   // shown only in deathmatch
  engine::Ref<engine::GameObject> playerMulti;              // shown while the player is dead
  bool _isplayerDead = false;
  bool tdmReward = false;  // a double-reward video was asked for from this screen

  // ---- the bots' roaming and the match HUD's extras ----
  // Points of the arena the bots walk between while they have nobody to fight (lane middles and
  // crossings); each new bot heads first for the one fewest of its side are heading for.
  std::vector<engine::Ref<engine::Transform>> contestedPoints;
  engine::Ref<KillFeed> killFeed;
  engine::Ref<engine::Text> respawnCountdown;  // "RESPAWN IN 2", "RESPAWN IN 1" while the player is down
  float respawnLeft = 0;                       // seconds until the player is back (0: not waiting)

  // ---- state kept for the console and tests ----
  int matchResult = 0;  // 0 running, 1 victory, 2 defeat (the first end started)
  int cashPaid = 0;     // victory payments made

  void Start() override;

  // ---- operations ----
  void IntializeTeam();
  void EnemyTeamSpawn();
  void PlayerTeamSpawn();
  void InitilizedPlayer();
  void PlayerSpawn();
  void PlayerTeamDead(engine::Transform* x);
  void EnemyTeamDead(engine::Transform* x);
  void PlayerDead();
  void EnemyTeamSpawnByTime();
  void Stats();
  void TimerStats();
  void EnableIndicator();
  void DisbaleIndicator();
  void EnableReference(int index);
  void Continue();
  void Resume();
  void LeftMatch();
  void RewardedVideo();
  void DoubleTDM_Reward();

  // ---- timed routines ----
  engine::Routine Respawning();
  engine::Routine Victory();
  engine::Routine Defeat();

  static void Describe(engine::TypeInfo<TeamDeathManager>& t);

 private:
  engine::GameObject* spawnBot(const std::shared_ptr<engine::Prefab>& tpl, engine::Transform& at, int team);
  // A uniformly random spawn point of `points` with no living bot of `team` standing on it (any
  // point when all are taken), so replacements do not come in on top of each other.
  engine::Transform* freeSpawnPoint(const std::vector<engine::Ref<engine::Transform>>& points, int team) const;
  int leastClaimedPoint(int team) const;
  void reportKill(engine::Transform* victim, bool enemyDied);
  int enemyNumber_ = 0, friendNumber_ = 0;  // bots named Red1.., Blue1.. in order of arrival
  void setIndicators(bool on);
  void writeFigures(size_t index);
  void startEnd(int result);
};

// The match clock: counts `totalTime` down while enabled and calls TimerStats once at the end.
class Timer : public engine::Behaviour {
 public:
  float totalTime = 120;  // seconds left
  engine::Ref<engine::Text> timer;
  bool timerIsRunning = false;  // set once the time has run out

  static std::string Format(float seconds);  // "mm:ss"
  void Update() override;
  static void Describe(engine::TypeInfo<Timer>& t);
};
