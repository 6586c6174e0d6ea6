/*
 * Lets the player preview, choose and unlock weapon skins in the shop, and puts the kept skin on a
 * weapon when it wakes. Two PlayerPrefs keys carry the state, one for ownership per weapon and
 * skin and one for the chosen skin per weapon; StoredSkin combines them. SelectSkin either equips
 * an owned skin or previews a locked one, remembering it in _displaycurrentSkin. From there
 * RewardedSkin unlocks the preview, or RevertSkin puts the kept skin back. The weapon number comes
 * from the shop's currentWeapon.
 */
#include "frontend/skinshandler.h"

#include <algorithm>

#include "engine/prefs/player_prefs.h"
#include "engine/ui/graphics.h"
#include "frontend/weapon_manager.h"
#include "services/adscontroller.h"
#include "services/analyticsmanager.h"

using engine::PlayerPrefs;

namespace {

using ObjRef = engine::Ref<engine::GameObject>;

// Gives null for an empty reference or a missing child, so callers can test the result once
// instead of checking both.
engine::GameObject* Child(const ObjRef& go, int i) {
  if (!go) return nullptr;
  auto& kids = go->transform().children();
  if (i < 0 || i >= int(kids.size())) return nullptr;
  return &kids[size_t(i)]->gameObject();
}

template <class T>
bool InRange(const std::vector<T>& v, int i) {
  // The size is cast to int so that the comparison stays signed; a negative index is rejected by
  // the first test.
  return i >= 0 && i < int(v.size());
}

void Show(const ObjRef& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void Skins::Describe(engine::TypeInfo<Skins>& t) {
  t.field("pirce", &Skins::pirce).range(0, 1e9).field("skin", &Skins::skin).field("skinSprite", &Skins::skinSprite);
}

// Changes the shared materials, not this record, which is why it can be const. A bad index or a
// skin without a texture leaves the current look in place.
void WeaponsSkin::Apply(int index) const {
  if (!InRange(skins, index) || !skins[size_t(index)].skin) return;
  for (const auto& m : {standardMat, mobileMat})
    if (m) m->mainTexture = skins[size_t(index)].skin;
}

void WeaponsSkin::Describe(engine::TypeInfo<WeaponsSkin>& t) {
  t.field("skins", &WeaponsSkin::skins)
      .field("standardMat", &WeaponsSkin::standardMat)
      .field("mobileMat", &WeaponsSkin::mobileMat);
}

// ---------------------------------------------------------------------------------------------------

std::string SkinsHandler::OwnershipKey(int weapon, int skin) {
  // Weapon 3 with skin 2 gives "3SkinIsUnlock2". The text between the numbers keeps pairs such as
  // 1 and 12 apart from 11 and 2.
  return std::to_string(weapon) + "SkinIsUnlock" + std::to_string(skin);
}
std::string SkinsHandler::SelectedKey(int weapon) { return std::to_string(weapon) + "SelectedSkin"; }

// Skin 0 counts as owned without a lookup; for the others the presence of the key decides and its
// value is not read.
bool SkinsHandler::Owned(int weapon, int skin) { return skin == 0 || PlayerPrefs::HasKey(OwnershipKey(weapon, skin)); }

// A stored choice counts only while its ownership key exists. If 2 is stored but not owned, the
// weapon falls back to skin 0.
int SkinsHandler::StoredSkin(int weapon) {
  const int s = PlayerPrefs::GetInt(SelectedKey(weapon));
  return s > 0 && Owned(weapon, s) ? s : 0;
}

// Without a shop the answer is weapon 0, so callers always get a number they can build a key from.
int SkinsHandler::shownWeapon() const {
  Weapon_Manager* shop = Weapon_Manager::Instance.get();
  return shop ? shop->currentWeapon : 0;
}

// Null means the number is out of range or its entry is empty; callers have to test for it.
const WeaponsSkin* SkinsHandler::skinsOf(int weapon) const {
  return InRange(weaponsSkins, weapon) ? weaponsSkins[size_t(weapon)].get() : nullptr;
}

// Being in checkWeaponCustomization means the weapon gets no skin choice: CheckSkins shows no
// buttons for it and RevertSkin leaves it alone.
bool SkinsHandler::listed(int weapon) const {
  return std::find(checkWeaponCustomization.begin(), checkWeaponCustomization.end(), weapon) !=
         checkWeaponCustomization.end();
}

void SkinsHandler::Start() {
  for (int w : {0, 1, 3, 4, 6, 8, 11}) PlayerPrefs::SetString(OwnershipKey(w, 0), "Unlocked");
  // The shop opens on the weapon's kept skin (skin 0 when none was chosen).
  SelectSkin(StoredSkin(shownWeapon()));
  // SelectSkin updates the lock icon of the chosen skin only, so the rest are refreshed here.
  SkinStatus();
}

// An owned skin is equipped and stored at once. A locked one is only shown: _currentSkin and the
// stored choice stay unchanged, and the buy control appears.
void SkinsHandler::SelectSkin(int index) {
  Weapon_Manager* shop = Weapon_Manager::Instance.get();
  if (!shop) return;
  const int w = shop->currentWeapon;
  bool lock;
  if (Owned(w, index)) {
    _currentSkin = index;
    Show(buySkin, false);
    PlayerPrefs::SetInt(SelectedKey(w), index);
    lock = false;
  } else {
    Show(buySkin, true);
    lock = true;
  }
  // The third child of each entry is the lock icon.
  if (InRange(weaponsSkinsLock, index))
    if (engine::GameObject* icon = Child(weaponsSkinsLock[size_t(index)], 2)) icon->SetActive(lock);
  // Set for owned and locked skins alike, because RewardedSkin unlocks whichever skin this names.
  _displaycurrentSkin = index;
  if (const WeaponsSkin* ws = skinsOf(w)) ws->Apply(index);  // a locked skin is previewed too

  // Skin 2 adds 50 to the bar but doubles the printed figure: a base of 40 gives a bar of 90 and
  // the text "80". Other skins show the base in both places.
  const int base = InRange(shop->damageStat, w) ? shop->damageStat[size_t(w)] : 0;
  const int bar = index == 2 ? base + 50 : base;
  const int figure = index == 2 ? 2 * base : base;
  if (shop->damage) shop->damage->SetValueWithoutNotify(float(bar));
  if (!shop->specsValue.empty() && shop->specsValue[0]) shop->specsValue[0]->text = std::to_string(figure);
}

void SkinsHandler::SkinStatus() {
  const int w = shownWeapon();
  // Starts at 1 because skin 0 is always owned and needs no lock refresh.
  for (int i = 1; i < int(weaponsSkinsLock.size()); ++i)
    if (engine::GameObject* icon = Child(weaponsSkinsLock[size_t(i)], 2)) icon->SetActive(!Owned(w, i));
}

// Here index is a weapon number, not a skin number.
void SkinsHandler::CheckSkins(int index) {
  // All buttons are hidden first, since the weapon shown before may have had more skins than this
  // one.
  for (auto& b : skinsButtons) Show(b, false);
  if (listed(index)) {
    Show(buySkin, false);
    return;
  }
  const WeaponsSkin* ws = skinsOf(index);
  if (ws) {
    // Stops at the shorter of the two lists, so extra skins get no button and extra buttons stay
    // hidden.
    for (int i = 0; i < int(ws->skins.size()) && i < int(skinsButtons.size()); ++i) {
      Show(skinsButtons[size_t(i)], true);
      if (engine::GameObject* pic = Child(skinsButtons[size_t(i)], 0))
        if (auto* img = pic->GetComponent<engine::Image>()) img->sprite = ws->skins[size_t(i)].skinSprite;
    }
  }
  Show(buySkin, false);
}

void SkinsHandler::ShowRewardedSkin() {
  // Raised before the request so that it is already set when the video's result comes in.
  siSkinsRewarded = true;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
}

void SkinsHandler::RewardedSkin() {
  const int w = shownWeapon();
  // Ownership has to be stored before SkinStatus runs, as the lock icons are derived from it.
  // StoredSkin also needs this key before it accepts the choice written below.
  PlayerPrefs::SetString(OwnershipKey(w, _displaycurrentSkin), "Unlocked");
  _currentSkin = _displaycurrentSkin;
  PlayerPrefs::SetInt(SelectedKey(w), _currentSkin);
  Show(buySkin, false);
  SkinStatus();
  if (Analyticsmanager::instance)
    Analyticsmanager::instance->CustomEvent(std::to_string(w) + "Skin" + std::to_string(_displaycurrentSkin));
}

// Reads the stored choice instead of _currentSkin, which is one value for all weapons and may
// belong to a weapon visited earlier.
void SkinsHandler::RevertSkin() {
  const int w = shownWeapon();
  if (listed(w)) return;
  // Back to the weapon's own kept skin: a locked preview never leaves the shop.
  if (const WeaponsSkin* ws = skinsOf(w)) ws->Apply(StoredSkin(w));
  Show(buySkin, false);
}

void SkinsHandler::Describe(engine::TypeInfo<SkinsHandler>& t) {
  t.inherit<engine::Behaviour>()
      .field("weaponsSkins", &SkinsHandler::weaponsSkins)
      .field("weaponsSkinsLock", &SkinsHandler::weaponsSkinsLock)
      .field("skinsButtons", &SkinsHandler::skinsButtons)
      .field("checkWeaponCustomization", &SkinsHandler::checkWeaponCustomization)
      .field("buySkin", &SkinsHandler::buySkin)
      .field("damageSlider", &SkinsHandler::damageSlider)
      .field("_currentSkin", &SkinsHandler::_currentSkin)
      .field("_displaycurrentSkin", &SkinsHandler::_displaycurrentSkin)
      .field("siSkinsRewarded", &SkinsHandler::siSkinsRewarded)
      .method("SelectSkin", &SkinsHandler::SelectSkin)
      .method("SkinStatus", &SkinsHandler::SkinStatus)
      .method("CheckSkins", &SkinsHandler::CheckSkins)
      .method("ShowRewardedSkin", &SkinsHandler::ShowRewardedSkin)
      .method("RewardedSkin", &SkinsHandler::RewardedSkin)
      .method("RevertSkin", &SkinsHandler::RevertSkin);
}

// The two plain data types are registered as records; only the types that inherit Behaviour are
// registered as components.
LS_RECORD(Skins);
LS_RECORD(WeaponsSkin);
LS_COMPONENT(SkinsHandler);

// ---------------------------------------------------------------------------------------------------

void WeaponSkin::Awake() {
  // Needs no shop or SkinsHandler object, as StoredSkin works from PlayerPrefs alone. weaponIndex
  // must be the number the shop uses for this weapon, or another weapon's choice is applied.
  if (skins) skins->Apply(SkinsHandler::StoredSkin(weaponIndex));
}

void WeaponSkin::Describe(engine::TypeInfo<WeaponSkin>& t) {
  t.inherit<engine::Behaviour>().field("weaponIndex", &WeaponSkin::weaponIndex).field("skins", &WeaponSkin::skins);
}

LS_COMPONENT(WeaponSkin);
