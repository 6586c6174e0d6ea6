/*
 * Registers the text names of the two level enums and describes the Enemy record field by field,
 * which lets the engine handle level tables by name instead of by C++ layout.
 */
#include "level/levelrecords.h"

namespace {
// The constant exists for its initialiser: the lambda runs once during static initialisation, so
// no start-up code has to call it. The strings are the names enum values go by in data, so
// renaming one affects tables that use it.
const bool kLevelEnumsRegistered = [] {
  engine::RegisterEnum<EnemyType>({{"A", EnemyType::A},
                                   {"B", EnemyType::B},
                                   {"C", EnemyType::C},
                                   {"D", EnemyType::D},
                                   {"Boss", EnemyType::Boss}});
  engine::RegisterEnum<ObjectiveType>({{"Health", ObjectiveType::Health},
                                       {"Accuracy", ObjectiveType::Accuracy},
                                       {"BodyShot", ObjectiveType::BodyShot},
                                       {"HeadShot", ObjectiveType::HeadShot}});
  return true;
}();
}  // namespace

void Enemy::Describe(engine::TypeInfo<Enemy>& t) {
  t.field("playerSpwanPosition", &Enemy::playerSpwanPosition)
      .field("enemiesWave", &Enemy::enemiesWave)
      .field("grenades", &Enemy::grenades).range(0, 1e6)
      .field("enemiesType", &Enemy::enemiesType)
      .field("enemiesPosition", &Enemy::enemiesPosition)
      .field("totalEnemies", &Enemy::totalEnemies).range(0, 1000)
      .field("isBoss", &Enemy::isBoss)
      .field("objectives1", &Enemy::objectives1)
      .field("objectives2", &Enemy::objectives2)
      .field("obj1", &Enemy::obj1)
      .field("obj2", &Enemy::obj2);
}

LS_RECORD(Enemy);
