#pragma once
// The zombie-mode director: per-level tables (zombies to kill, grenades, fixed cash, player start,
// level objects, cut scenes, dialogue), the level set-up, the opening heading, the scripted cut
// scenes and the grenade tutorial, kill headings, the closing scene, the hand-over to the level
// controller and the fixed level cash with its rewarded double.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camerarig/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphics.h"

class GameManager;

class LevelManager : public engine::Behaviour {
 public:
  static inline engine::Ref<LevelManager> localInstance;
  static LevelManager* Instance();

  std::vector<engine::Ref<engine::GameObject>> moveableObjects;
  std::vector<engine::Ref<engine::GameObject>> enableObjects;
  engine::Ref<engine::GameObject> grenadeBtn;
  int currentLevel = 0;
  engine::Ref<engine::GameObject> zeqPanel;
  engine::Ref<engine::Text> doubleRewardText, levelRewardText, levelbonusText, totalRewardText;
  engine::Ref<engine::GameObject> zombiekillIndicator;
  std::vector<engine::Ref<engine::GameObject>> levelsList;
  std::vector<int> totalZombie;
  std::vector<int> grenades;
  std::vector<int> levelsCash;
  std::vector<engine::Ref<engine::Transform>> playerSpwanPosition;
  engine::Ref<engine::GameObject> ZombieModeStartAnim;
  std::vector<std::string> killHeadingStrings;
  engine::Ref<engine::GameObject> floatingTextPrefab;
  std::vector<engine::Ref<engine::GameObject>> CutScenes;
  engine::Ref<engine::GameObject> dialoguePanel;
  engine::Ref<engine::Text> dialoguePanelText;
  std::vector<std::string> dialogues;
  engine::Ref<engine::GameObject> grenadePointer;
  engine::Ref<engine::Transform> grenadethrower;
  float grenadeThrowTime = 1.2f;  // length of the throw rig's clip
  engine::Ref<engine::AudioSource> TypingAudioSource;
  std::shared_ptr<engine::AudioClip> typingSound;
  std::vector<engine::Ref<engine::GameObject>> changeWeaponPanel;
  std::vector<engine::Ref<engine::GameObject>> playerDialogues;
  engine::Ref<engine::GameObject> screenFadeImg;
  std::vector<engine::Ref<engine::GameObject>> Boses;
  std::shared_ptr<engine::AnimatorController> AnimatorController;
  std::shared_ptr<engine::AnimatorController> bossDeathAnimatorController;
  engine::Ref<GameManager> gameManager;
  engine::Ref<engine::Text> machineRewarded;
  int levelEditor = 0;
  engine::Ref<engine::GameObject> StarterCutscene;
  int totalReward = 0;
  bool isRewarded = false;
  bool _isgirl = false, _isboss = false;
  bool _isCutscenePlay = false;
  bool isTagChanged = false;
  int _currentweapon = 0;
  std::vector<engine::Ref<engine::VirtualCamera>> hotTargetCam;
  engine::Ref<engine::Transform> _swiftMaya;
  bool isMachineGunVideo = false;

  void Start() override;
  void OnDestroy() override;

  void GameStart();
  void CutSceneInMid();
  void KillIndicatorOn();
  void GameComplete();
  void SetFixedZombieLevelsCash();
  void GetDoubleReward();
  void DoubleRewardZombie();
  void ChangeWeapon(int index);
  void GrenadeThrower();
  void GrenadepointerOff();
  void SetTarget(int index);
  void PlayerControllerAudioSourceOn();
  void PlayerControllerAudioSourceOff();
  void MachineGun_Rewarded();
  void MachineGunStatus();
  // Every level table entry checked: errors name the level and what is missing. Empty when sound.
  std::vector<std::string> CheckLevels() const;

  engine::Routine ZombieModeStartHeading();
  engine::Routine KillIndicatorOff();
  engine::Routine GameCompleteRoutine();
  engine::Routine CutSceneLevel2();
  engine::Routine CutSceneLevel3();
  engine::Routine CutSceneLevel4();
  engine::Routine CutSceneLevel5();
  engine::Routine CutSceneLevel9();
  engine::Routine SetThrowGrenade();
  engine::Routine PlayerDialogueDisable(engine::Ref<engine::GameObject> playerDialogue);
  engine::Routine DelayedStart();

  // Times the closing has handed the victory over in this run (one at most).
  int completions() const { return completions_; }

  static void Describe(engine::TypeInfo<LevelManager>& t);

 private:
  int index() const { return currentLevel - 1; }
  void placePlayer();
  engine::Routine typeDialogue();
  void playerAudio(bool on);
  int completions_ = 0;
};
