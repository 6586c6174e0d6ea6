#pragma once
// The sniper missions' controller: one scene holds every mission. It picks the mission from
// "LevelSniper", switches on that mission's part of the scene, plays its opening cut scene with the
// briefing typed letter by letter, hands control to the sniper rig (look limits and offsets) when
// the cut scene ends or is skipped, counts the targets down and reports the victory to the level
// controller, and pays the mission's fixed cash. SniperUIBehaviour shows the mission texts on the
// HUD; a TimelineController at the end of each cut-scene timeline ends the cut scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camerarig/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/ui/events.h"
#include "engine/ui/graphics.h"

// Per mission: heading, briefing and cut scene.
struct Enemies {
  std::string headings;
  std::string dialogues;
  engine::Ref<engine::GameObject> cutScene;
  static void Describe(engine::TypeInfo<Enemies>& t);
};

// Per mission: look limits, (minimum, maximum) in degrees.
struct CameraLimits {
  engine::Vector2 yLimits{-60, 60};
  engine::Vector2 xLimits{-180, 180};
  static void Describe(engine::TypeInfo<CameraLimits>& t);
};

// Per mission: the horizontal and vertical look angles at hand-over.
struct TargetOffSets {
  engine::Vector2 TargetOffSet{0, 0};
  static void Describe(engine::TypeInfo<TargetOffSets>& t);
};

class LevelsControllerSniper : public engine::Behaviour {
 public:
  static inline engine::Ref<LevelsControllerSniper> _localinstance;

  // Looks the controller up only while the cache is empty or its object was destroyed.
  static LevelsControllerSniper* Instance() {
    if (!_localinstance) _localinstance = engine::FindObjectOfType<LevelsControllerSniper>();
    return _localinstance.get();
  }

  static constexpr float kTypingDelay = 0.05f;  // real seconds between briefing letters

  // ---- editor fields, in declaration order ----
  engine::Ref<engine::GameObject> dialoguePanel;
  engine::Ref<engine::Text> headingText;
  engine::Ref<engine::Text> dialogueText;
  std::vector<int> totalEnemies;
  std::vector<engine::Ref<engine::Transform>> Enemypos;  // not read
  std::vector<Enemies> dialoguesData;
  engine::Ref<engine::Text> gameplayHeading;
  std::vector<engine::Ref<engine::Transform>> playerSpwanPosition;
  std::vector<int> grenades;  // not read
  int currentLevel = 0;       // 0-based mission
  engine::Ref<engine::GameObject> CutSceneCamera;
  engine::Ref<engine::GameObject> playerController;
  std::vector<engine::Ref<engine::GameObject>> moveableObject;  // not read
  engine::Ref<engine::GameObject> HUD;
  std::vector<engine::Ref<engine::GameObject>> Levels;
  std::shared_ptr<engine::AudioClip> typingClip;
  engine::Ref<engine::AudioSource> typingAudioSource;
  int currentEnemies = 0;
  engine::Ref<engine::CameraBrain> mainCam;  // not read
  std::vector<CameraLimits> ViewLimits;
  std::vector<TargetOffSets> TargetOffSet;
  std::vector<int> levelCash;
  int level = 0;  // not read
  bool isCutSceneSkipped = false;
  engine::Ref<engine::GameObject> fireButton;
  std::vector<engine::Ref<engine::Transform>> sgrtMaryParent;
  engine::Ref<engine::Transform> sgrtMary;
  engine::Ref<engine::Transform> Truck;
  engine::Ref<engine::Transform> TruckPos;
  engine::Ref<engine::Transform> Helicopter;
  engine::Ref<engine::Transform> HelicopterPos;

  // ---- state kept for the console and tests ----
  bool cutSceneDone = false;  // control has been handed to the player
  bool missionWon = false;    // levelComplete has reported the victory
  int cashPaid = 0;           // times the mission cash was paid

  // ---- operations ----
  void CutSceneCompleted();
  void SkipCutScene();
  void EnemyCount();
  void levelComplete();
  void HideHUD(bool hide);
  void SniperLevelCash();
  void EnableLevels(int index);
  engine::Routine TypeWriter();

  void Awake() override;
  void Start() override;
  static void Describe(engine::TypeInfo<LevelsControllerSniper>& t);

 private:
  template <class T>
  const T* at(const std::vector<T>& v) const {
    return currentLevel >= 0 && size_t(currentLevel) < v.size() ? &v[size_t(currentLevel)] : nullptr;
  }
  void placeRig(bool withRotation);
};

class SniperUIBehaviour : public engine::Behaviour {
 public:
  static inline engine::Ref<SniperUIBehaviour> instance;  // set at creation

  engine::Ref<engine::Text> missionNumberText;
  engine::Ref<engine::Text> missionDescriptionText;
  int missionNumber = 1;
  engine::Ref<LevelsControllerSniper> sniperControllerInstance;

  void UpdateMissionDescription();
  void Awake() override;
  static void Describe(engine::TypeInfo<SniperUIBehaviour>& t);
};

class TimelineController : public engine::Behaviour {
 public:
  static inline engine::Ref<TimelineController> localinstance;
  static TimelineController* Instance() {
    if (!localinstance) localinstance = engine::FindObjectOfType<TimelineController>();
    return localinstance.get();
  }

  engine::EventList onLevelStartTasks;
  int levelNumber = 1;  // the 1-based mission this timeline belongs to

  void OnEnable() override;
  static void Describe(engine::TypeInfo<TimelineController>& t);
};
