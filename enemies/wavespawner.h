#pragma once
// Zombie waves: one WaveSpawner per zombie level. At level start it builds every zombie of every
// wave inactive, then releases the running wave's zombies one by one at free spawn points near the
// target; deaths free slots, a cleared wave starts the next after a delay, and after the last wave
// either a final group of new-variation zombies comes out at custom points or the level ends
// through the zombie-mode director. Three sound cues mark wave start, wave end and the finish.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"

class SpawnHelper;

struct Wave {
  int NoOfZombies = 5;
  std::vector<std::shared_ptr<engine::Prefab>> _ZombieTypes;
  std::vector<engine::Ref<engine::GameObject>> _myZombies;
  static void Describe(engine::TypeInfo<Wave>& t);
};

struct WaveSpawnPoint {
  engine::Ref<engine::Transform> SpawnPoint;
  int maxAllowed = 2;
  int currentlySpawned = 0;
  static void Describe(engine::TypeInfo<WaveSpawnPoint>& t);
};

struct CustomWaveSpawnPoint {
  engine::Ref<engine::Transform> CustomSpawnPoint;
  int CustomcurrentlySpawned = 0;
  static void Describe(engine::TypeInfo<CustomWaveSpawnPoint>& t);
};

enum class WaveClipType : int { Start = 0, End = 1, Finish = 2 };

struct WaveSoundProperties {
  std::shared_ptr<engine::AudioClip> WaveStartClip;
  std::shared_ptr<engine::AudioClip> WaveEndClip;
  std::shared_ptr<engine::AudioClip> WaveFinishClip;
  engine::Ref<engine::AudioSource> source;

  void Initialize(engine::GameObject& owner);
  // Plays the cue once at full volume when the sound-effects preference is on (logged at debug).
  void PlayClip(WaveClipType type);
  static void Describe(engine::TypeInfo<WaveSoundProperties>& t);
};

class WaveSpawner : public engine::Behaviour {
 public:
  static inline engine::Ref<WaveSpawner> Instance;

  engine::Ref<engine::Transform> Target;
  std::vector<std::shared_ptr<engine::Prefab>> NewVariationList;
  std::vector<CustomWaveSpawnPoint> NewVariationSpawnPointList;
  float maxSpawnDistance = 15;
  float UIDuration = 2;
  float WaveStartDelay = 5;
  std::vector<Wave> _Waves;
  std::vector<WaveSpawnPoint> _SpawnPoints;
  WaveSoundProperties _soundProperties;
  int _currentWave = 0;
  int _currentWaveTotalZombies = 0;
  int _totalZombiesSpawned = 0;
  float _delayTimer = 0;
  engine::Ref<engine::CanvasGroup> WavesHUD;
  int tabCount = 0;
  engine::Ref<engine::GameObject> Zombie;
  bool isNewvariationZombieActive = false;
  int CustomSpawnPointCount = 0;
  float releaseInterval = 1.5f;  // scaled seconds between two releases

  // How the level ends (default: the director's GameComplete, found by its registered name).
  std::function<void()> levelComplete;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool InitializeWaves();
  void SpawnAllWaves();
  void StartWaveCoroutine(bool shouldPlayStartClip);
  engine::Routine StartWave(bool shouldPlayStartClip);
  void SpawnThisWaveZombies(bool shouldPlayStartClip);
  engine::Routine SpawnWithDelay(int f);
  engine::Transform* DetermineSpawnPoint();
  void DetachFromWave(SpawnHelper& helper);
  void newvariationend();
  engine::Routine WaveUIText(std::string text);

  // Zombies of all waves still waiting or alive.
  int zombiesLeft() const;
  // The holder the inactive zombies wait under.
  engine::Transform* pool() const { return pool_.get(); }

  static void Describe(engine::TypeInfo<WaveSpawner>& t);

 private:
  engine::GameObject* buildCopy(const engine::Prefab& prefab, int wave);
  void finish();
  engine::Ref<engine::Transform> pool_;
  bool finished_ = false;
};
