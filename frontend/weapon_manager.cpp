/*
 * Runs the weapon shop around one index, currentWeapon: paging and list buttons change it, and
 * UpdateStatus redraws the panel from it. Ownership is not held in memory but read from keys in
 * PlayerPrefs, so an unlocking method stores its key first and redraws afterwards. Asking for a
 * rewarded video and granting its reward are separate methods, linked by flags on the component.
 * The zombie guns, weapons 5 and 6, have their own markers and borders. WeaponPointHandler is
 * independent of the shop state and only turns its own object.
 */
#include "frontend/weapon_manager.h"

#include <string>

#include "core/applicationcontroller.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/input/touch_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "frontend/menumanager.h"
#include "frontend/setting.h"
#include "frontend/skinshandler.h"
#include "services/adscontroller.h"
#include "services/analyticsmanager.h"

using engine::PlayerPrefs;

namespace {

using ObjRef = engine::Ref<engine::GameObject>;

// Gives null for an empty reference or a missing child, so callers can test one pointer. The
// caller does not own the result.
engine::GameObject* Child(const ObjRef& go, int i) {
  if (!go) return nullptr;
  auto& kids = go->transform().children();
  if (i < 0 || i >= int(kids.size())) return nullptr;
  return &kids[size_t(i)]->gameObject();
}

template <class T>
bool InRange(const std::vector<T>& v, int i) {
  return i >= 0 && i < int(v.size());
}

// Out of range gives a default value: 0, an empty string or an empty reference. Editor lists of
// unequal length therefore show blanks instead of reading past the end.
template <class T>
T At(const std::vector<T>& v, int i) {
  return InRange(v, i) ? v[size_t(i)] : T{};
}

// Weapon 4 gives "WeaponIsUnlock4". Saved games hold these keys, so a changed prefix would lose
// earlier unlocks.
std::string UnlockKey(int w) { return "WeaponIsUnlock" + std::to_string(w); }

}  // namespace

// Only the key's presence counts; the text stored under it is not read.
bool Weapon_Manager::Owned(int weapon) { return PlayerPrefs::HasKey(UnlockKey(weapon)); }

void Weapon_Manager::show(const ObjRef& go, bool on) const {
  if (go) go->SetActive(on);
}

// ---------------------------------------------------------------------------------------------------

void Weapon_Manager::Awake() {
  Instance = this;
  // Must come before UpdateStatus, which reads ownership, so that the first weapon counts as owned
  // even on a first run.
  PlayerPrefs::SetString(UnlockKey(0), "Unlocked");
  // The shop opens on the weapon last equipped, not the one last looked at.
  currentWeapon = PlayerPrefs::GetInt("Weapon");
  show(notEnoughCash, false);
  _indicatorCheck = true;
  UpdateStatus();
}

// UpdateStatus sets the lock icon of the shown weapon only, so the rest of the list is brought up
// to date here.
void Weapon_Manager::Start() {
  CheckAllStatus();
  if (PlayerPrefs::HasKey("zombiemini")) {
    show(freeZombieWeapon, false);
    if (engine::GameObject* lock = Child(At(ZombieWeaponsBtn, 1), 0)) lock->SetActive(false);
  }
}

// ---------------------------------------------------------------------------------------------------
// Paging and showing

void Weapon_Manager::step(int dir) {
  // Walks from the shown weapon in the given direction, wrapping at both ends: with 9 weapons, a
  // step forward from 8 becomes 9 and then 0. From a valid start, n tries lead back to that start,
  // so the loop ends even when no button is active.
  const int n = int(weapons.size());
  if (n == 0) return;
  int w = currentWeapon;
  for (int tries = 0; tries < n; ++tries) {
    w += dir;
    if (w >= n) w = 0;
    if (w < 0) w = n - 1;
    // Weapons the list does not offer (zombie guns, the sniper rifle, bare hands) are skipped.
    const ObjRef btn = At(weaponsBtn, w);
    // An empty button reference also ends the search; only an existing, inactive button is passed
    // over.
    if (!btn || btn->activeSelf()) break;
  }
  currentWeapon = w;
  CloseAllWeapons();
  show(At(weapons, currentWeapon), true);
  UpdateStatus();
}

void Weapon_Manager::NextWeapon() { step(+1); }
void Weapon_Manager::PreviousWeapon() { step(-1); }

// Shows a weapon without saving it as the equipped one; _Equiped does that.
void Weapon_Manager::CustomSelect(int index) {
  currentWeapon = index;
  UpdateStatus();
  // UpdateStatus calls CheckSkins only for an owned weapon, so it is called here for locked ones
  // too.
  if (SkinsHandler* skins = skinsHandler.get()) {
    skins->CheckSkins(currentWeapon);
    skins->SkinStatus();
  }
  if (Setting* s = Setting::Instance()) s->ClickAudio(1);
  if (Analyticsmanager::instance) Analyticsmanager::instance->GunsTrackingMenu(index);
}

// Redraws the panel for currentWeapon. Each branch sets all six offer objects, both on and off,
// because any of them may be left over from the weapon shown before.
void Weapon_Manager::UpdateStatus() {
  const int w = currentWeapon;
  bool lock = false;
  if (Owned(w)) {
    show(equiped, true);
    for (auto* o : {&buy, &getForFree, &weaponPriceParent, &catRewarded, &tankRewarded}) show(*o, false);
    if (SkinsHandler* skins = skinsHandler.get()) skins->CheckSkins(w);
  } else {
    lock = true;
    // Weapons 4 and 1 show a video offer in place of price and buy button. BuyWeapon refuses the
    // same two numbers, so both places must change together.
    if (w == 4) {
      show(tankRewarded, true);
      for (auto* o : {&catRewarded, &weaponPriceParent, &buy, &equiped, &getForFree}) show(*o, false);
    } else if (w == 1) {
      show(catRewarded, true);
      for (auto* o : {&weaponPriceParent, &tankRewarded, &buy, &equiped, &getForFree}) show(*o, false);
    } else {
      for (auto* o : {&buy, &getForFree, &weaponPriceParent}) show(*o, true);
      for (auto* o : {&equiped, &tankRewarded, &catRewarded}) show(*o, false);
    }
    // Also written for weapons 1 and 4, where it stays unseen because the price's parent is
    // hidden.
    if (weaponPrice) weaponPrice->text = std::to_string(At(weaponPrices, w));
  }
  // Keeps the list button in step with the panel, so a fresh unlock clears its icon without a pass
  // over the whole list.
  if (engine::GameObject* icon = Child(At(weaponsBtn, w), 0)) icon->SetActive(lock);

  if (damage) damage->SetValueWithoutNotify(float(At(damageStat, w)));
  if (grip) grip->SetValueWithoutNotify(float(At(gripStat, w)));
  if (range) range->SetValueWithoutNotify(float(At(rangeStat, w)));
  if (weaponsNameText) weaponsNameText->text = At(weaponsName, w);
  // Players count from one: index 4 is shown as 5.
  if (weaponNumber) weaponNumber->text = std::to_string(w + 1);
  const int stats[3] = {At(damageStat, w), At(gripStat, w), At(rangeStat, w)};
  for (int i = 0; i < 3; ++i)
    if (engine::Text* t = At(specsValue, i).get()) t->text = std::to_string(stats[i]);

  // The model shown before is not remembered, so all are hidden before the current one is switched
  // on.
  CloseAllWeapons();
  SelectedWeaponsBorder(w);
  show(At(weapons, w), true);
}

// Goes by the list buttons, not the weapons, and leaves currentWeapon alone.
void Weapon_Manager::CheckAllStatus() {
  for (int i = 0; i < int(weaponsBtn.size()); ++i)
    if (engine::GameObject* icon = Child(weaponsBtn[size_t(i)], 0)) icon->SetActive(!Owned(i));
}

// An index outside the list clears the borders and lights none.
void Weapon_Manager::SelectedWeaponsBorder(int i) {
  for (auto& b : selectedBorder) show(b, false);
  show(At(selectedBorder, i), true);
}

// Takes a position in the zombie list, not a weapon number: 0 stands for weapon 5 and 1 for weapon
// 6.
void Weapon_Manager::BorderZombieWeapon(int selectIndex) {
  for (auto& b : selectedBorderZombie) show(b, false);
  show(At(selectedBorderZombie, selectIndex), true);
}

void Weapon_Manager::CloseAllWeapons() {
  for (auto& w : weapons) show(w, false);
}

// ---------------------------------------------------------------------------------------------------
// Opening weapons

void Weapon_Manager::BuyWeapon() {
  const int w = currentWeapon;
  // Weapons 1 and 4 open only by their video offers; an owned weapon is not sold twice.
  if (Owned(w) || w == 1 || w == 4) return;
  const int price = At(weaponPrices, w);
  const int cash = PlayerPrefs::GetInt("Cash");
  // A negative price is refused because subtracting it would add cash. An exact match is enough:
  // 500 in cash buys a price of 500 and leaves 0.
  if (price < 0 || cash < price) {
    // Too little cash changes nothing; the panel says so until the player closes it.
    show(notEnoughCash, true);
    show(weaponPanel, false);
    show(parentObject, false);
    return;
  }
  // Cash and key are both stored before the redraw, since UpdateStatus reads ownership from the
  // key. CashShown follows because the stored sum has changed.
  PlayerPrefs::SetInt("Cash", cash - price);
  PlayerPrefs::SetString(UnlockKey(w), "Unlocked");
  UpdateStatus();
  if (MenuManager* m = MenuManager::Instance()) m->CashShown();
}

// Reverses the three switches BuyWeapon makes when cash is short.
void Weapon_Manager::Not_EnoughcashPanel() {
  show(notEnoughCash, false);
  show(weaponPanel, true);
  show(parentObject, true);
}

// Only asks for the video; the unlocking is in GetForFreeWeapon. When offline it returns at once
// and leaves the flag as it was.
void Weapon_Manager::BuyForAds() {
  if (!engine::Device::IsReachable()) return;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
  getFreeWeapon = true;
}

// Unlocks the weapon shown at the time of the call, so currentWeapon must still be the one the
// video was asked for.
void Weapon_Manager::GetForFreeWeapon() {
  PlayerPrefs::SetString(UnlockKey(currentWeapon), "Unlocked");
  UpdateStatus();
}

void Weapon_Manager::PurchaseAllWeapons() {
  // Writes keys 0 to 19 whatever the length of the editor lists; a weapon with index 20 or above
  // would need a higher limit.
  for (int i = 0; i < 20; ++i) {
    PlayerPrefs::SetString(UnlockKey(i), "Unlocked");
    PlayerPrefs::SetString("AllWeaponsPurchased", "Done");
  }
  PlayerPrefs::SetString("Unlock_TankGun", "Done");
  PlayerPrefs::SetString("Unlock_CatGun", "Done");
  // Has to be stored before ZombieMini runs below, which then takes its unlocked branch. That call
  // also leaves weapon 6 as the one shown.
  PlayerPrefs::SetString("zombiemini", "GetFree1");
  UpdateStatus();
  CheckAllStatus();
  ZombieMini();
  if (Analyticsmanager::instance) Analyticsmanager::instance->CustomEvent("unlockallweapons");
}

// ---------------------------------------------------------------------------------------------------
// Equip and the zombie list

void Weapon_Manager::_Equiped() {
  // In zombie mode the "Weapon" preference is left alone, so the normal choice survives a zombie
  // round. CustomShotgun also changes currentWeapon, so the tracking call further down reports the
  // zombie gun.
  if (ApplicationController::modeTypes == GameTypes::Zombie) CustomShotgun();
  else PlayerPrefs::SetInt("Weapon", currentWeapon);
  if (SkinsHandler* skins = skinsHandler.get()) skins->RevertSkin();
  if (MenuManager* m = MenuManager::Instance()) m->GameScene();
  CloseParent();
  if (Setting* s = Setting::Instance()) s->ClickAudio(2);
  if (Analyticsmanager::instance) Analyticsmanager::instance->GunsTrackingMenu(currentWeapon);
  if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
}

// Only a stored 3 picks weapon 6; any other number falls to weapon 5. The border index is the
// position in the zombie list.
void Weapon_Manager::CustomShotgun() {
  if (PlayerPrefs::GetInt("zombiegun") == 3) {
    CustomSelect(6);
    BorderZombieWeapon(1);
  } else {
    CustomSelect(5);
    BorderZombieWeapon(0);
  }
}

// Saves the choice that CustomShotgun reads later; the panel itself does not change.
void Weapon_Manager::SetPlayerPrefZombie(int i) { PlayerPrefs::SetInt("zombiegun", i); }

// Shows weapon 6 either ready for use or with its video offer, depending on the "zombiemini"
// marker. That marker is separate from the weapon's ordinary unlock key.
void Weapon_Manager::ZombieMini() {
  engine::GameObject* lock = Child(At(ZombieWeaponsBtn, 1), 0);
  if (PlayerPrefs::HasKey("zombiemini")) {
    CustomSelect(6);
    BorderZombieWeapon(1);
    // Must follow CustomSelect, whose redraw hides this object when weapon 6 has no ordinary
    // unlock key.
    show(equiped, true);
    show(freeZombieWeapon, false);
    if (lock) lock->SetActive(false);
    engine::Debug::Log("Zombie Mini False");
  } else {
    show(freeZombieWeapon, true);
    show(equiped, false);
    CustomSelect(6);
    BorderZombieWeapon(1);
    // Lets GetWeaponOnRewardedZombie grant the gun; without this value it returns at once.
    _zombieWeaponValue = 1;
    if (lock) lock->SetActive(true);
    engine::Debug::Log("Zombie Mini True");
  }
}

void Weapon_Manager::WatchRewardedVideo() {
  // Raised before the video is requested, so it is already set if anything reads it during that
  // call.
  isZombieWeapon = true;
  if (AdsController* ads = AdsController::Instance()) ads->ShowRewarded();
}

void Weapon_Manager::GetWeaponOnRewardedZombie() {
  // The locked branch of ZombieMini must have run first. The value is not reset here, so a second
  // call just stores the same marker again.
  if (_zombieWeaponValue != 1) return;
  PlayerPrefs::SetString("zombiemini", "GetFree1");
  show(freeZombieWeapon, false);
  if (engine::GameObject* lock = Child(At(ZombieWeaponsBtn, 1), 0)) lock->SetActive(false);
}

void Weapon_Manager::OpenParent() { show(parentObject, true); }

void Weapon_Manager::CloseParent() {
  show(parentObject, false);
  // Arms the scroll hint again, so it can appear the next time the list is scrolled.
  _indicatorCheck = true;
}

void Weapon_Manager::ScrollRectValue() {
  if (!_indicatorCheck || !scrollbarVirtical) return;
  // At 0.85 the hand is shown; at 0.65 it is hidden and the check is switched off. Scrolling back
  // to 0.9 then changes nothing until CloseParent, or a new Awake, switches it on.
  if (scrollbarVirtical->value() < 0.7f) {
    show(indicatorHand, false);
    _indicatorCheck = false;
  } else {
    show(indicatorHand, true);
  }
}

// The call to range belongs to the price field just before it. BuyWeapon still tests for a
// negative price itself.
void Weapon_Manager::Describe(engine::TypeInfo<Weapon_Manager>& t) {
  t.inherit<engine::Behaviour>()
      .staticField("Instance", &Weapon_Manager::Instance)
      .field("weapons", &Weapon_Manager::weapons)
      .field("weaponsBtn", &Weapon_Manager::weaponsBtn)
      .field("ZombieWeaponsBtn", &Weapon_Manager::ZombieWeaponsBtn)
      .field("equiped", &Weapon_Manager::equiped)
      .field("buy", &Weapon_Manager::buy)
      .field("getForFree", &Weapon_Manager::getForFree)
      .field("damage", &Weapon_Manager::damage)
      .field("grip", &Weapon_Manager::grip)
      .field("range", &Weapon_Manager::range)
      .field("damageStat", &Weapon_Manager::damageStat)
      .field("gripStat", &Weapon_Manager::gripStat)
      .field("rangeStat", &Weapon_Manager::rangeStat)
      .field("specsValue", &Weapon_Manager::specsValue)
      .field("weaponsNameText", &Weapon_Manager::weaponsNameText)
      .field("weaponNumber", &Weapon_Manager::weaponNumber)
      .field("weaponsName", &Weapon_Manager::weaponsName)
      .field("weaponPrices", &Weapon_Manager::weaponPrices).range(0, 1e9)
      .field("weaponPrice", &Weapon_Manager::weaponPrice)
      .field("weaponPriceParent", &Weapon_Manager::weaponPriceParent)
      .field("notEnoughCash", &Weapon_Manager::notEnoughCash)
      .field("weaponPanel", &Weapon_Manager::weaponPanel)
      .field("parentObject", &Weapon_Manager::parentObject)
      .field("currentWeapon", &Weapon_Manager::currentWeapon)
      .field("originalScale", &Weapon_Manager::originalScale)
      .field("freeZombieWeapon", &Weapon_Manager::freeZombieWeapon)
      .field("selectedBorder", &Weapon_Manager::selectedBorder)
      .field("selectedBorderZombie", &Weapon_Manager::selectedBorderZombie)
      .field("scrollbarVirtical", &Weapon_Manager::scrollbarVirtical)
      .field("indicatorHand", &Weapon_Manager::indicatorHand)
      .field("catRewarded", &Weapon_Manager::catRewarded)
      .field("tankRewarded", &Weapon_Manager::tankRewarded)
      .field("skinsHandler", &Weapon_Manager::skinsHandler)
      .field("getFreeWeapon", &Weapon_Manager::getFreeWeapon)
      .field("_indicatorCheck", &Weapon_Manager::_indicatorCheck)
      .field("_zombieWeaponValue", &Weapon_Manager::_zombieWeaponValue)
      .field("isZombieWeapon", &Weapon_Manager::isZombieWeapon)
      .method("NextWeapon", &Weapon_Manager::NextWeapon)
      .method("PreviousWeapon", &Weapon_Manager::PreviousWeapon)
      .method("CustomSelect", &Weapon_Manager::CustomSelect)
      .method("UpdateStatus", &Weapon_Manager::UpdateStatus)
      .method("CheckAllStatus", &Weapon_Manager::CheckAllStatus)
      .method("SelectedWeaponsBorder", &Weapon_Manager::SelectedWeaponsBorder)
      .method("BorderZombieWeapon", &Weapon_Manager::BorderZombieWeapon)
      .method("CloseAllWeapons", &Weapon_Manager::CloseAllWeapons)
      .method("BuyWeapon", &Weapon_Manager::BuyWeapon)
      .method("Not_EnoughcashPanel", &Weapon_Manager::Not_EnoughcashPanel)
      .method("BuyForAds", &Weapon_Manager::BuyForAds)
      .method("GetForFreeWeapon", &Weapon_Manager::GetForFreeWeapon)
      .method("PurchaseAllWeapons", &Weapon_Manager::PurchaseAllWeapons)
      .method("_Equiped", &Weapon_Manager::_Equiped)
      .method("CustomShotgun", &Weapon_Manager::CustomShotgun)
      .method("SetPlayerPrefZombie", &Weapon_Manager::SetPlayerPrefZombie)
      .method("ZombieMini", &Weapon_Manager::ZombieMini)
      .method("WatchRewardedVideo", &Weapon_Manager::WatchRewardedVideo)
      .method("GetWeaponOnRewardedZombie", &Weapon_Manager::GetWeaponOnRewardedZombie)
      .method("OpenParent", &Weapon_Manager::OpenParent)
      .method("CloseParent", &Weapon_Manager::CloseParent)
      .method("ScrollRectValue", &Weapon_Manager::ScrollRectValue);
}

LS_COMPONENT(Weapon_Manager);

// ---------------------------------------------------------------------------------------------------
// WeaponPointHandler

void WeaponPointHandler::OnPointerDown(const engine::PointerEventData&) {
  _isRotating = true;
  // Takes the press point as the start of the drag. Without it the first frame would measure from
  // an older position and the model would jump.
  _mouseReference = engine::TouchInput::mousePosition();
}

void WeaponPointHandler::OnPointerUp(const engine::PointerEventData&) {
  _isRotating = false;
  OriginalScale = transform().localScale();
}

void WeaponPointHandler::LateUpdate() {
  // The idle spin goes on during a drag. Scaling by frame time makes it independent of frame rate:
  // an ObjectRotation of 50 on y at speed 0.6 turns 30 per second. With the default zero vector
  // nothing turns.
  transform().Rotate(ObjectRotation * (RotationSpeed * engine::Time::deltaTime));
  if (!_isRotating) return;
  const engine::Vector3 pointer = engine::TouchInput::mousePosition();
  _mouseOffset = pointer - _mouseReference;
  // Both directions feed one turn about y: offsets of 10 and 4 at sensitivity 1 give -14, while 10
  // and -10 cancel out. There is no frame-time factor because the offset is already the movement
  // of one frame.
  _rotation = {0, -(_mouseOffset.x + _mouseOffset.y) * _sensitivity, 0};
  transform().Rotate(_rotation);
  // Moves the reference along, so the next frame sees only new movement; otherwise a pointer held
  // still would keep turning the model.
  _mouseReference = pointer;
}

void WeaponPointHandler::Describe(engine::TypeInfo<WeaponPointHandler>& t) {
  t.inherit<engine::Behaviour>()
      .field("ObjectRotation", &WeaponPointHandler::ObjectRotation)
      .field("RotationSpeed", &WeaponPointHandler::RotationSpeed)
      .field("_sensitivity", &WeaponPointHandler::_sensitivity)
      .field("_mouseReference", &WeaponPointHandler::_mouseReference)
      .field("_mouseOffset", &WeaponPointHandler::_mouseOffset)
      .field("_rotation", &WeaponPointHandler::_rotation)
      .field("_isRotating", &WeaponPointHandler::_isRotating)
      .field("OriginalScale", &WeaponPointHandler::OriginalScale)
      .field("OriginalPos", &WeaponPointHandler::OriginalPos);
}

LS_COMPONENT(WeaponPointHandler);
