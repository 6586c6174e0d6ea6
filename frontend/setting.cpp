/*
 * Loads the stored settings and profile into the menu's controls, then handles each change. Start
 * restores the switches, difficulty and quality by calling the same handlers that serve a change,
 * so restoring one of them also rewrites its key and redraws its markers. PlayerPrefs is the state
 * the methods share: the effect switches, for example, write their key before MuteAudioSource
 * reads it back. The avatar picker holds a candidate in _currentAvatar, which SelectAvatar or
 * AvatarOnRewarded later stores as the chosen one. ScreenResolution, at the end, works separately
 * and derives a render scale from the device's memory.
 */
#include "frontend/setting.h"

#include <string>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/quality.h"
#include "engine/util/text.h"
#include "frontend/menumanager.h"
#include "services/adscontroller.h"
#include "services/analyticsmanager.h"

using engine::PlayerPrefs;

namespace {

// An unassigned reference is skipped, so a screen that lacks one of the markers still runs the
// rest of the handler.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (t) t->text = s;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t Utf8Seq(const std::string& s, size_t i) {
  // Bytes are read as unsigned because plain char may be signed, and a byte such as 0xC3 would
  // then compare as negative.
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  // The lead byte's top bits give the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A
  // continuation byte (10xxxxxx) in the lead position matches none of them and gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // This check must come before the loops below, which read up to s[i + n - 1] without testing the
  // end again.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  // Keeps the payload bits of the lead byte; the loop then adds six bits per continuation byte.
  // For C3 A9 that is 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  unsigned cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  // No overlong forms, no surrogates, nothing past the last code point.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return n;
}

// Expects n to be the nonzero length Utf8Seq returned for position i, since the two-byte case
// reads s[i + 1] unchecked.
bool IsControl(const std::string& s, size_t i, size_t n) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (n == 1) return c < 0x20 || c == 0x7F;
  // U+0080 to U+009F are encoded as C2 80 to C2 9F; C2 A0, the no-break space, is therefore kept.
  if (n == 2) return c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;  // C1 controls
  return false;
}

}  // namespace

Setting* Setting::Instance() {
  localInstance = engine::FindObjectOfType<Setting>();
  return localInstance.get();
}

// Works in four passes: filter the bytes, trim, cut to the limit, trim the end again. "  Bob"
// followed by a tab becomes "  Bob " and then "Bob".
std::string Setting::CleanName(const std::string& typed) {
  std::string out;
  for (size_t i = 0; i < typed.size();) {
    size_t n = Utf8Seq(typed, i);
    // Advancing by one byte only lets the scan pick up again at the next valid character after a
    // broken sequence.
    if (n == 0) { ++i; continue; }          // a stray byte is dropped
    if (IsControl(typed, i, n)) out += ' ';  // newlines and tabs become blanks
    else out.append(typed, i, n);
    i += n;
  }
  const size_t b = out.find_first_not_of(' ');
  // Covers an empty name as well as one made up of blanks and control characters. Past this point
  // the text starts with a non-blank character.
  if (b == std::string::npos) return "GUEST PLAYER";
  out = out.substr(b, out.find_last_not_of(' ') - b + 1);
  out = engine::InputField::CutToChars(out, kNameLimit);
  // The cut can fall just after a blank inside the name, which leaves a new trailing blank to
  // remove.
  const size_t e = out.find_last_not_of(' ');
  return out.substr(0, e + 1);
}

std::string Setting::Percent(float value) {
  // Half to even means that 2.25 gives 22.5 and shows "22%", while 2.75 gives 27.5 and shows
  // "28%".
  return std::to_string(static_cast<long long>(engine::RoundHalfEven(double(value) * 10.0))) + "%";
}

// ---------------------------------------------------------------------------------------------------

void Setting::Start() {
  // Avatar ownership is tested by the presence of its key, so writing this one makes avatar 0
  // available on every profile.
  PlayerPrefs::SetString("AvatarIsUnlock0", "Unlocked");
  _currentAvatar = PlayerPrefs::GetInt("_Avatar");
  showAvatar(_currentAvatar);

  const std::string name = PlayerPrefs::HasKey("Name") ? PlayerPrefs::GetString("Name") : "GUEST PLAYER";
  SetText(userName, name);
  // The field has to be filled before PlayerProfile runs, because that method takes the name from
  // the field and stores what it finds.
  if (userInputField) userInputField->SetTextWithoutNotify(name);
  PlayerProfile();

  SetText(totalHeadShot, std::to_string(PlayerPrefs::GetInt("HeadShot")));
  SetText(totalBodyShot, std::to_string(PlayerPrefs::GetInt("BodyShot")));
  SetText(totalGameWins, std::to_string(PlayerPrefs::GetInt("BodyShot")));
  SetText(rankupText, std::to_string(PlayerPrefs::GetInt("Rankup")));

  // With no first-run key the music starts switched on. MusicVoluneOn writes "musicvolume" as 1,
  // so the test that follows reads 1 and keeps it on.
  if (!PlayerPrefs::HasKey("musicvolumeFirst")) MusicVoluneOn();
  if (PlayerPrefs::GetInt("musicvolume") != 0) MusicVoluneOn();
  else MusicVoluneOff();
  if (!PlayerPrefs::HasKey("sfxvolumeFirst")) SfxVolumeOn();
  if (PlayerPrefs::GetInt("sfxvolume") != 0) SfxVolumeOn();
  else SfxVolumeOff();

  if (!PlayerPrefs::HasKey("TouchSens")) PlayerPrefs::SetFloat("TouchSens", 2.0f);
  // Set without notifying, so that loading the stored value does not pass for a change by the
  // player.
  if (sensitivityBar) sensitivityBar->SetValueWithoutNotify(PlayerPrefs::GetFloat("TouchSens"));
  SetText(sensPercenetage, Percent(PlayerPrefs::GetFloat("TouchSens")));

  const std::string d = PlayerPrefs::GetString("Difficulty");
  // Without "DifficultyMode" the result is Easy whatever "Difficulty" holds. Only Medium and Hard
  // write that key, so the test for "Easy" is still needed for a player who chose Medium and later
  // went back to Easy.
  if (!PlayerPrefs::HasKey("DifficultyMode") || d == "Easy") DifficultyEasy();
  else if (d == "Medium") DifficultyMedium();
  else if (d == "Hard") DifficultyHard();

  // Any stored value other than 0 or 1 ends up as High and is stored again as 2.
  switch (PlayerPrefs::GetInt("Quality")) {
    case 0: QualityLow(); break;
    case 1: QualityMedium(); break;
    default: QualityHigh(); break;
  }
}

void Setting::PlayerProfile() {
  const std::string typed = userInputField ? userInputField->text : userNameString;
  userNameString = CleanName(typed);
  // The field is rewritten only when cleaning changed the text, and without a notification, so a
  // change listener on the field cannot be triggered from here.
  if (userInputField && userInputField->text != userNameString) userInputField->SetTextWithoutNotify(userNameString);
  PlayerPrefs::SetString("Name", userNameString);
  SetText(userName, PlayerPrefs::GetString("Name"));
}

// ---- sound ----

void Setting::MusicVoluneOn() {
  PlayerPrefs::SetInt("musicvolume", 1);
  PlayerPrefs::SetInt("musicvolumeFirst", 1);
  Show(musicOn, true);
  Show(musicOff, false);
  if (musicSource) musicSource->gameObject().SetActive(true);
}

void Setting::MusicVoluneOff() {
  PlayerPrefs::SetInt("musicvolume", 0);
  // Start looks only at whether this key exists, so 0 is enough to stop the next start from
  // switching the music back on.
  PlayerPrefs::SetInt("musicvolumeFirst", 0);
  Show(musicOn, false);
  Show(musicOff, true);
  if (musicSource) musicSource->gameObject().SetActive(false);
}

void Setting::SfxVolumeOn() {
  PlayerPrefs::SetInt("sfxvolume", 1);
  PlayerPrefs::SetInt("sfxvolumeFirst", 1);
  Show(soundOn, true);
  Show(soundOff, false);
  if (sfxSource) sfxSource->gameObject().SetActive(true);
  // Must follow the write of "sfxvolume" above, since the mute state is derived from the stored
  // value and not passed in.
  MuteAudioSource();
}

void Setting::SfxVolumeOff() {
  PlayerPrefs::SetInt("sfxvolume", 0);
  PlayerPrefs::SetInt("sfxvolumeFirst", 0);
  Show(soundOn, false);
  Show(soundOff, true);
  if (sfxSource) sfxSource->gameObject().SetActive(false);
  MuteAudioSource();
}

// Brings the sources in audioSources in line with the stored effect switch; they are muted rather
// than deactivated, unlike sfxSource.
void Setting::MuteAudioSource() {
  const bool mute = PlayerPrefs::GetInt("sfxvolume") == 0;
  for (auto& s : audioSources)
    if (s) s->mute = mute;
}

void Setting::ClickAudio(int r) {
  // An index outside uiClips is ignored, so a button set up with a wrong number stays silent
  // instead of reading past the list.
  if (!sfxSource || r < 0 || r >= int(uiClips.size())) return;
  sfxSource->PlayOneShot(uiClips[size_t(r)]);
}

// ---- sensitivity, difficulty, quality ----

void Setting::SensValue() {
  // Without a bar there is no value to read, and the stored sensitivity stays as it was.
  if (!sensitivityBar) return;
  const float v = sensitivityBar->value();
  PlayerPrefs::SetFloat("TouchSens", v);
  PlayerPrefs::SetInt("TouchChange", 1);
  SetText(sensPercenetage, Percent(v));
}

// Turns on entry i and turns off the others in one pass, so at most one marker is lit; an index
// outside the list turns them all off.
void Setting::highlight(std::vector<engine::Ref<engine::GameObject>>& list, int i) {
  for (int k = 0; k < int(list.size()); ++k) Show(list[size_t(k)], k == i);
}

void Setting::DifficultyEasy() {
  PlayerPrefs::SetString("Difficulty", "Easy");
  highlight(difficultyClicked, 0);
}

void Setting::DifficultyMedium() {
  PlayerPrefs::SetString("Difficulty", "Medium");
  PlayerPrefs::SetString("DifficultyMode", "Set");
  highlight(difficultyClicked, 1);
}

void Setting::DifficultyHard() {
  PlayerPrefs::SetString("Difficulty", "Hard");
  PlayerPrefs::SetString("DifficultyMode", "Set");
  highlight(difficultyClicked, 2);
}

// One number serves as the stored value, the marker index and the engine's quality level, so the
// order of qualityClicked has to follow low, medium, high.
void Setting::quality(int level) {
  PlayerPrefs::SetInt("Quality", level);
  highlight(qualityClicked, level);
  engine::Device::SetQualityLevel(level);
}

void Setting::QualityLow() { quality(0); }
void Setting::QualityMedium() { quality(1); }
void Setting::QualityHigh() { quality(2); }

// ---- avatars ----

void Setting::showAvatar(int i) {
  // An avatar number without a picture leaves the images showing what they showed before.
  if (i < 0 || i >= int(avatars.size())) return;
  for (auto& img : userAvatar)
    if (img) img->sprite = avatars[size_t(i)];
}

// Previews avatar i and offers either the select or the buy control. "_Avatar" is not written
// here, so the stored choice survives browsing.
void Setting::SelectedAvatar(int i) {
  _currentAvatar = i;
  showAvatar(i);
  const bool owned = PlayerPrefs::HasKey("AvatarIsUnlock" + std::to_string(i));
  Show(seletAvatar, owned);
  Show(buyAvatar, !owned);
}

// Puts the stored avatar back on the images after a preview; _currentAvatar keeps the previewed
// number.
void Setting::CurrentUnlockedAvatar() { showAvatar(PlayerPrefs::GetInt("_Avatar")); }

void Setting::SelectAvatar() {
  // Only an owned avatar can be taken; the picker shows the video button for the others.
  if (!PlayerPrefs::HasKey("AvatarIsUnlock" + std::to_string(_currentAvatar))) return;
  PlayerPrefs::SetString("AvatarIsUnlock" + std::to_string(_currentAvatar), "Unlocked");
  PlayerPrefs::SetInt("_Avatar", _currentAvatar);
  showAvatar(_currentAvatar);
  if (MenuManager* m = MenuManager::Instance()) {
    m->EnablePanel(MenuManager::kHome);
    // Index 3 exists only when the list has at least four entries, hence the size test before the
    // access.
    if (m->customPanelRef.size() > 3 && m->customPanelRef[3]) m->customPanelRef[3]->SetActive(false);
  }
}

void Setting::BuyAvatar() {
  if (!engine::Device::IsReachable()) return;  // in the menu nothing happens offline
  // Raised before the video is requested, so the flag is already set if the answer arrives during
  // the call.
  isAvatarSelected = true;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
}

// Unlocks and also equips the avatar that _currentAvatar names at the moment of the call, then
// swaps the buy control for the select control.
void Setting::AvatarOnRewarded() {
  PlayerPrefs::SetString("AvatarIsUnlock" + std::to_string(_currentAvatar), "Unlocked");
  PlayerPrefs::SetInt("_Avatar", _currentAvatar);
  showAvatar(_currentAvatar);
  Show(seletAvatar, true);
  Show(buyAvatar, false);
  if (Analyticsmanager::instance) Analyticsmanager::instance->CustomEvent("Avatar" + std::to_string(_currentAvatar));
}

void Setting::Describe(engine::TypeInfo<Setting>& t) {
  // The names are plain strings, so renaming a member in the class does not change the name it is
  // registered under.
  t.inherit<engine::Behaviour>()
      .field("soundOn", &Setting::soundOn)
      .field("soundOff", &Setting::soundOff)
      .field("musicOn", &Setting::musicOn)
      .field("musicOff", &Setting::musicOff)
      .field("musicSource", &Setting::musicSource)
      .field("sfxSource", &Setting::sfxSource)
      .field("uiClips", &Setting::uiClips)
      .field("menuMusic", &Setting::menuMusic)
      .field("sensitivityBar", &Setting::sensitivityBar)
      .field("sensPercenetage", &Setting::sensPercenetage)
      .field("difficultyClicked", &Setting::difficultyClicked)
      .field("qualityClicked", &Setting::qualityClicked)
      .field("userName", &Setting::userName)
      .field("userNameString", &Setting::userNameString)
      .field("userInputField", &Setting::userInputField)
      .field("userAvatar", &Setting::userAvatar)
      .field("avatars", &Setting::avatars)
      .field("totalHeadShot", &Setting::totalHeadShot)
      .field("totalBodyShot", &Setting::totalBodyShot)
      .field("totalGameWins", &Setting::totalGameWins)
      .field("rankupText", &Setting::rankupText)
      .field("seletAvatar", &Setting::seletAvatar)
      .field("buyAvatar", &Setting::buyAvatar)
      .field("audioSources", &Setting::audioSources)
      .field("_currentAvatar", &Setting::_currentAvatar)
      .field("isAvatarSelected", &Setting::isAvatarSelected)
      .method("PlayerProfile", &Setting::PlayerProfile)
      .method("MusicVoluneOn", &Setting::MusicVoluneOn)
      .method("MusicVoluneOff", &Setting::MusicVoluneOff)
      .method("SfxVolumeOn", &Setting::SfxVolumeOn)
      .method("SfxVolumeOff", &Setting::SfxVolumeOff)
      .method("MuteAudioSource", &Setting::MuteAudioSource)
      .method("SensValue", &Setting::SensValue)
      .method("DifficultyEasy", &Setting::DifficultyEasy)
      .method("DifficultyMedium", &Setting::DifficultyMedium)
      .method("DifficultyHard", &Setting::DifficultyHard)
      .method("QualityLow", &Setting::QualityLow)
      .method("QualityMedium", &Setting::QualityMedium)
      .method("QualityHigh", &Setting::QualityHigh)
      .method("ClickAudio", &Setting::ClickAudio)
      .method("SelectedAvatar", &Setting::SelectedAvatar)
      .method("CurrentUnlockedAvatar", &Setting::CurrentUnlockedAvatar)
      .method("SelectAvatar", &Setting::SelectAvatar)
      .method("BuyAvatar", &Setting::BuyAvatar)
      .method("AvatarOnRewarded", &Setting::AvatarOnRewarded);
}

LS_COMPONENT(Setting);

// ---------------------------------------------------------------------------------------------------

float ScreenResolution::ScaleFor(int m) {
  // The first two limits are inclusive and the third is not: 1024 gives 0.5, 2048 gives 0.8, and
  // exactly 3072 already gives the full 1.
  if (m <= 512) return 0.2f;
  if (m <= 1024) return 0.5f;
  if (m < 3072) return 0.8f;
  return 1.f;
}

void ScreenResolution::Awake() {
  // A second copy, such as one met when its scene loads again, destroys itself before it can
  // replace the persistent one or apply the settings again.
  if (instance && instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  engine::DontDestroyOnLoad(&gameObject());
  instance = this;
  engine::Device::SetTargetFrameRate(60);
  const float s = ScaleFor(engine::Device::SystemMemoryMB());
  engine::RenderQuality::SetDeviceScale(s);  // the 3D pass is drawn at this share of the screen
  // At full scale the resolution is left alone. Otherwise both sides shrink by the same factor and
  // are cut to whole pixels: 1920 x 1080 at 0.5 becomes 960 x 540.
  if (s < 1.f) {
    const int w = engine::Device::screenWidth(), h = engine::Device::screenHeight();
    engine::Device::SetResolution(int(float(w) * s), int(float(h) * s), true);
  }
}

LS_COMPONENT(ScreenResolution);
