/*
 * Carries the player's weapons as one object per slot and keeps the HUD in step with the held one.
 * Awake hides the slots and picks the start slot, Start brings that slot up through the
 * selectWeapon routine, and later changes go through SwitchWeapon, which acts at once. The
 * magazine count arrives in currentammo, and Update copies it to the labels when it differs from
 * oldAmmo. Slot numbers may come straight from the preferences, so slotObject turns a bad or empty
 * slot into null and its callers test for that.
 */
#include "player/weaponselector.h"

#include <string>

#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"
#include "player/hudlinks.h"
#include "player/playercontroller.h"
#include "services/analyticsmanager.h"

using engine::PlayerPrefs;

engine::GameObject* weaponselector::slotObject(int i) const {
  if (i < 0 || size_t(i) >= Weapons.size() || !Weapons[size_t(i)]) return nullptr;
  return &Weapons[size_t(i)]->gameObject();
}

// Fills at most the first two labels; a shorter list or a null entry is skipped.
void weaponselector::writeLabels(const std::vector<engine::Ref<engine::Text>>& labels, int value) const {
  for (size_t k = 0; k < 2 && k < labels.size(); ++k)
    if (labels[k]) labels[k]->text = std::to_string(value);
}

// Mode decides first: "Sniper" gives 7, "Zombie" gives 6 when "zombiegun" is 3 and 5 otherwise.
// Other modes return "Weapon" as stored, without a range check.
int weaponselector::StartSlot() {
  std::string mode = PlayerPrefs::GetString("Mode");
  if (mode == "Sniper") return kSniperSlot;
  if (mode == "Zombie") return PlayerPrefs::GetInt("zombiegun") == 3 ? kZombieMiniSlot : kZombieSlot;
  return PlayerPrefs::GetInt("Weapon");
}

void weaponselector::Awake() {
  playercontrol = GetComponent<playercontroller>();
  for (auto& w : Weapons)
    if (w) w->gameObject().SetActive(false);
  // Replaces whatever count the scene file gave the field.
  grenade = 10;
  currentweapon = StartSlot();
  if (PlayerPrefs::GetString("Mode") == "Zombie")
    engine::Debug::Log("Current Weapon In Zombie " + std::to_string(currentweapon));
  // This preference is shown until SwitchWeapon or CurrentClipSize writes another size.
  writeLabels(TotalAmmo, PlayerPrefs::GetInt("Totalammo"));
  if (Analyticsmanager::instance) Analyticsmanager::instance->GunsTrackingGame(currentweapon);
}

void weaponselector::Start() {
  StartCoroutine(selectWeapon(currentweapon));
  BulletCountEnable();
}

// Retracts the previous weapon, gives it 0.1 seconds, then swaps the objects. It leaves
// currentweapon alone, since Awake has already set it for the start slot.
engine::Routine weaponselector::selectWeapon(int slot) {
  if (engine::GameObject* prev = slotObject(previousWeapon)) prev->BroadcastMessage("doRetract");
  co_await engine::WaitForSeconds{0.1f};
  // Hiding must come before showing: when previousWeapon and slot are both 0, the same object goes
  // off and on again, while the reverse order would leave it hidden.
  if (engine::GameObject* prev = slotObject(previousWeapon)) prev->SetActive(false);
  engine::GameObject* next = slotObject(slot);
  if (!next) {
    // Slots not built yet (sniper rifle, flamethrower) hold nothing.
    engine::Debug::LogWarning("weaponselector: slot " + std::to_string(slot) + " has no weapon");
    co_return;
  }
  next->SetActive(true);
  next->BroadcastMessage("doNormal");
}

// Switches without a wait by hiding all slots and showing one. An empty slot leaves no weapon
// visible, yet currentweapon still takes its number.
void weaponselector::SwitchWeapon(int i) {
  if (engine::GameObject* prev = slotObject(previousWeapon)) prev->BroadcastMessage("doRetract");
  for (auto& w : Weapons)
    if (w) w->gameObject().SetActive(false);
  if (engine::GameObject* next = slotObject(i)) {
    next->SetActive(true);
    next->BroadcastMessage("doNormal");
  } else {
    engine::Debug::LogWarning("weaponselector: slot " + std::to_string(i) + " has no weapon");
  }
  // weaponsMagSize may be shorter than Weapons; a slot without an entry keeps the size already on
  // the labels.
  if (i >= 0 && size_t(i) < weaponsMagSize.size()) writeLabels(TotalAmmo, weaponsMagSize[size_t(i)]);
  hudlinks::Call("ReloadEnd");
  currentweapon = i;
  BulletCountEnable();
  for (auto& m : muzzles)
    if (m) m->SetActive(false);
}

void weaponselector::CurrentClipSize(int i) { writeLabels(TotalAmmo, i); }

void weaponselector::ShowAim(bool show) {
  if (AIM) AIM->SetActive(true);
  if (show) {
    hudlinks::Call("CrosshairEnable");
  } else {
    if (AIM) AIM->SetActive(false);
    hudlinks::Call("CrosshairDisable");
  }
}

// The loop runs over Ammo, and the size check inside lets TotalAmmo be shorter.
void weaponselector::BulletCountEnable() {
  for (size_t k = 0; k < Ammo.size(); ++k) {
    if (Ammo[k]) Ammo[k]->gameObject().SetActive(true);
    if (k < TotalAmmo.size() && TotalAmmo[k]) TotalAmmo[k]->gameObject().SetActive(true);
  }
  // Only the value 1 means on. The two HUD groups get opposite states, so one group shows at a
  // time.
  bool autoShoot = PlayerPrefs::GetInt("AutoShoot") == 1;
  for (engine::GameObject* g : hudlinks::Objects("autoShootOn"))
    if (g) g->SetActive(autoShoot);
  for (engine::GameObject* g : hudlinks::Objects("autoShootOff"))
    if (g) g->SetActive(!autoShoot);
}

void weaponselector::BulletCountDisable() {
  for (auto& l : Ammo)
    if (l) l->gameObject().SetActive(false);
  for (auto& l : TotalAmmo)
    if (l) l->gameObject().SetActive(false);
  for (engine::GameObject* g : hudlinks::Objects("autoShootOn"))
    if (g) g->SetActive(false);
  std::vector<engine::GameObject*> off = hudlinks::Objects("autoShootOff");
  for (engine::GameObject* g : off)
    if (g) g->SetActive(true);
  // Runs after the loop that shows the whole group, so entry 0 ends hidden: with three objects, 1
  // and 2 stay visible.
  if (!off.empty() && off[0]) off[0]->SetActive(false);
}

void weaponselector::Update() {
  // oldAmmo starts at -1, so a first count of 10 differs and is written; after that an unchanged
  // count costs no label update.
  if (currentammo != oldAmmo) {
    oldAmmo = currentammo;
    writeLabels(Ammo, currentammo);
  }
  if (grenadetext) grenadetext->text = std::to_string(grenade);
}

// Spawns one randomly picked template 0.8 up and 1 along world z from the location: (2, 0, 5)
// gives (2, 0.8, 6). An empty list is logged and drops nothing, and so does a null pick, though
// without a log line.
void weaponselector::DropWeapon(const engine::Transform& location) {
  if (AI_WeaponDrop.empty()) {
    engine::Debug::LogError("weaponselector: DropWeapon with no AI_WeaponDrop templates");
    return;
  }
  index = engine::Random::Range(0, int(AI_WeaponDrop.size()));
  if (AI_WeaponDrop[size_t(index)])
    engine::Instantiate(AI_WeaponDrop[size_t(index)], location.position() + engine::Vector3(0, 0.8f, 1),
                        engine::Quaternion(1, 0, 0, 0));
}

void weaponselector::DropGrenades(const engine::Transform& location) {
  if (pickupGrenade)
    engine::Instantiate(pickupGrenade, location.position() + engine::Vector3(0, 0.9f, 1), engine::Quaternion(1, 0, 0, 0));
}

void weaponselector::DropHealth(const engine::Transform& location) {
  if (pickupHealth)
    engine::Instantiate(pickupHealth, location.position() + engine::Vector3(0, 0.9f, 1), engine::Quaternion(1, 0, 0, 0));
}

// The strings are the names by which fields and methods are found at run time, so renaming a
// member here also means changing the content and callers that use its name. The drop methods are
// not registered and need a direct call.
void weaponselector::Describe(engine::TypeInfo<weaponselector>& t) {
  t.inherit<engine::Behaviour>()
      .field("Weapons", &weaponselector::Weapons)
      .field("AI_WeaponDrop", &weaponselector::AI_WeaponDrop)
      .field("grenade", &weaponselector::grenade)
      .field("lastGrenade", &weaponselector::lastGrenade)
      .field("previousWeapon", &weaponselector::previousWeapon)
      .field("Ammo", &weaponselector::Ammo)
      .field("TotalAmmo", &weaponselector::TotalAmmo)
      .field("grenadetext", &weaponselector::grenadetext)
      .field("currentammo", &weaponselector::currentammo)
      .field("AIM", &weaponselector::AIM)
      .field("oldAmmo", &weaponselector::oldAmmo)
      .field("currentweapon", &weaponselector::currentweapon)
      .field("playercontrol", &weaponselector::playercontrol)
      .field("pickupGrenade", &weaponselector::pickupGrenade)
      .field("pickupHealth", &weaponselector::pickupHealth)
      .field("actionCamActive", &weaponselector::actionCamActive)
      .field("weaponsMagSize", &weaponselector::weaponsMagSize)
      .field("muzzles", &weaponselector::muzzles)
      .field("index", &weaponselector::index)
      .method("selectWeapon", &weaponselector::selectWeapon)
      .method("SwitchWeapon", &weaponselector::SwitchWeapon)
      .method("WeaponSwitch", &weaponselector::WeaponSwitch)
      .method("CurrentClipSize", &weaponselector::CurrentClipSize)
      .method("ShowAim", &weaponselector::ShowAim)
      .method("BulletCountEnable", &weaponselector::BulletCountEnable)
      .method("BulletCountDisable", &weaponselector::BulletCountDisable)
      .method("CheckWeaponForActionCam", &weaponselector::CheckWeaponForActionCam);
}

LS_COMPONENT(weaponselector);
