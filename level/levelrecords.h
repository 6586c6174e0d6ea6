#pragma once
// The campaign level table: one Enemy record per level (entry n - 1 is level n), edited in the scene.
// Shared by the level controller (spawn point, grenades, objective stars) and the campaign roster.
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

enum class EnemyType : int { A = 0, B = 1, C = 2, D = 3, Boss = 4 };
enum class ObjectiveType : int { Health = 0, Accuracy = 1, BodyShot = 2, HeadShot = 3 };

struct Enemy {
  engine::Ref<engine::Transform> playerSpwanPosition;  // its yaw is the player's start heading
  int enemiesWave = 0;                                  // soldiers brought in together 2 s after start
  int grenades = 0;                                     // grenades the player starts with
  std::vector<EnemyType> enemiesType;                   // one per soldier, in order of appearance
  std::vector<engine::Ref<engine::Transform>> enemiesPosition;  // post of each soldier
  std::vector<engine::Ref<engine::Transform>> totalEnemies;     // living soldiers, filled at start
  bool isBoss = false;                                  // the last soldier is a boss
  ObjectiveType objectives1 = ObjectiveType::Health;    // Health or Accuracy
  ObjectiveType objectives2 = ObjectiveType::Health;    // HeadShot or BodyShot
  int obj1 = 0;                                         // hit points needed for the first star
  int obj2 = 0;                                         // shots needed for the second star

  static void Describe(engine::TypeInfo<Enemy>& t);
};
