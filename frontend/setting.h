#pragma once
// The menu's settings and profile screens: music and effect switches, touch sensitivity, difficulty,
// graphics quality, the player's name, lifetime statistics and the avatar picker with its unlock
// paths; it also plays the menu's click sounds. Every choice is stored the moment it is made.
// ScreenResolution lowers the render resolution on devices with little memory.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

class Setting : public engine::Behaviour {
 public:
  static inline engine::Ref<Setting> localInstance;
  // Longest name kept, in characters.
  static constexpr size_t kNameLimit = 24;

  // Looks the settings screen up on every call (level scenes have none).
  static Setting* Instance();

  // ---- editor fields, in declaration order ----
  engine::Ref<engine::GameObject> soundOn, soundOff;
  engine::Ref<engine::GameObject> musicOn, musicOff;
  engine::Ref<engine::AudioSource> musicSource;
  engine::Ref<engine::AudioSource> sfxSource;
  std::vector<std::shared_ptr<engine::AudioClip>> uiClips;
  std::vector<std::shared_ptr<engine::AudioClip>> menuMusic;
  engine::Ref<engine::Slider> sensitivityBar;
  engine::Ref<engine::Text> sensPercenetage;
  std::vector<engine::Ref<engine::GameObject>> difficultyClicked;
  std::vector<engine::Ref<engine::GameObject>> qualityClicked;
  engine::Ref<engine::Text> userName;
  std::string userNameString;
  engine::Ref<engine::InputField> userInputField;
  std::vector<engine::Ref<engine::Image>> userAvatar;
  std::vector<std::string> avatars;  // pictures, index = avatar number
  engine::Ref<engine::Text> totalHeadShot, totalBodyShot, totalGameWins, rankupText;
  engine::Ref<engine::GameObject> seletAvatar;
  engine::Ref<engine::GameObject> buyAvatar;
  std::vector<engine::Ref<engine::AudioSource>> audioSources;
  int _currentAvatar = 0;
  bool isAvatarSelected = false;  // a video was asked for to open the shown avatar

  void Start() override;

  // ---- operations ----
  void PlayerProfile();
  void MusicVoluneOn();
  void MusicVoluneOff();
  void SfxVolumeOn();
  void SfxVolumeOff();
  void MuteAudioSource();
  void SensValue();
  void DifficultyEasy();
  void DifficultyMedium();
  void DifficultyHard();
  void QualityLow();
  void QualityMedium();
  void QualityHigh();
  void ClickAudio(int r);
  void SelectedAvatar(int i);
  void CurrentUnlockedAvatar();
  void SelectAvatar();
  void BuyAvatar();
  void AvatarOnRewarded();

  // A typed name made safe to store and show: valid UTF-8 only, control characters removed,
  // blanks trimmed, at most kNameLimit characters; empty becomes "GUEST PLAYER".
  static std::string CleanName(const std::string& typed);
  // "20%" for 2.0: the value times 10, rounded half to even.
  static std::string Percent(float value);

  static void Describe(engine::TypeInfo<Setting>& t);

 private:
  void showAvatar(int i);
  void highlight(std::vector<engine::Ref<engine::GameObject>>& list, int i);
  void quality(int level);
};

// Persistent: fixes the frame rate and lowers the render resolution on low-memory devices.
class ScreenResolution : public engine::Behaviour {
 public:
  static inline engine::Ref<ScreenResolution> instance;
  void Awake() override;
  // The fraction of the screen a device with `memoryMB` renders at (0.2, 0.5, 0.8 or 1).
  static float ScaleFor(int memoryMB);
  static void Describe(engine::TypeInfo<ScreenResolution>& t) { t.inherit<engine::Behaviour>(); }
};
