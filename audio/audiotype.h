/*
 * Gives each pooled sound a fixed number and a text name. The enum is the key under which
 * SoundController finds an AudioPool, and AudioPool::type starts as Grenade, the zero value. The
 * registration below pairs each enumerator with its text through the engine's enum registry, which
 * also supplies the name in the warning for a type without a pool. A new sound therefore needs two
 * entries, one in the enum and one in the table.
 */
#pragma once
// The one-shot sounds of the scene's sound pool, by identifier. Registered by name so scene files and
// the console can write them as text.
#include "engine/core/registry.h"

// The numbers are written out so that inserting or reordering entries leaves the others unchanged.
// Keep each one unique: two names with the same value would share one key in
// SoundController::audioList.
enum class AudioType : int {
  Grenade = 0,
  HeadShot = 1,
  BodyShot = 2,
  HealthPickup = 3,
  HealHealth = 4,
  LevelCompleteAudio = 5,
  LevelFailAudio = 6,
  GameStartAudio = 7,
  BossComing = 8,
  BossDead = 9,
  Jump = 10,
  // The text in the table has this same spelling, so scene files must use it too.
  Realod = 11,
  UI_Click = 12,
  UI_Click2 = 13,
  UI_Click3 = 14,
  WeaponBuy = 15,
  TdmVoice = 16,
  Cardopen = 17,
  RankUp = 18,
  BulletHit = 19,
  FemaleDeath = 20,
  DeathVoices = 21,
  SnowManDeath = 22,
};

// Registered once for the whole program, whichever file includes this first.
inline const bool kAudioTypeRegistered =
    (engine::RegisterEnum<AudioType>({{"Grenade", AudioType::Grenade},
                                      {"HeadShot", AudioType::HeadShot},
                                      {"BodyShot", AudioType::BodyShot},
                                      {"HealthPickup", AudioType::HealthPickup},
                                      {"HealHealth", AudioType::HealHealth},
                                      {"LevelCompleteAudio", AudioType::LevelCompleteAudio},
                                      {"LevelFailAudio", AudioType::LevelFailAudio},
                                      {"GameStartAudio", AudioType::GameStartAudio},
                                      {"BossComing", AudioType::BossComing},
                                      {"BossDead", AudioType::BossDead},
                                      {"Jump", AudioType::Jump},
                                      {"Realod", AudioType::Realod},
                                      {"UI_Click", AudioType::UI_Click},
                                      {"UI_Click2", AudioType::UI_Click2},
                                      {"UI_Click3", AudioType::UI_Click3},
                                      {"WeaponBuy", AudioType::WeaponBuy},
                                      {"TdmVoice", AudioType::TdmVoice},
                                      {"Cardopen", AudioType::Cardopen},
                                      {"RankUp", AudioType::RankUp},
                                      {"BulletHit", AudioType::BulletHit},
                                      {"FemaleDeath", AudioType::FemaleDeath},
                                      {"DeathVoices", AudioType::DeathVoices},
                                      {"SnowManDeath", AudioType::SnowManDeath}}),
     true);
