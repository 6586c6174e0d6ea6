#pragma once
// The player's weapon carrier: one child object per slot (firearms, sniper rifle, flamethrower,
// fists), of which one is active. Picks the start slot for the mode, switches on request, keeps the
// grenades, writes the magazine labels and the aim marker, and spawns what dead soldiers drop.
// Fixed slots: 5 and 6 the zombie-mode guns, 7 the sniper rifle, 8 the bare hands.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"

class playercontroller;

class weaponselector : public engine::Behaviour {
 public:
  static inline engine::Ref<weaponselector> LocalInstance;

  static constexpr int kZombieSlot = 5;
  static constexpr int kZombieMiniSlot = 6;
  static constexpr int kSniperSlot = 7;
  static constexpr int kNoWeaponSlot = 8;

  // ---- editor fields, in declaration order ----
  std::vector<engine::Ref<engine::Transform>> Weapons;          // weapon objects by slot
  std::vector<std::shared_ptr<engine::Prefab>> AI_WeaponDrop;  // pickups dropped by soldiers
  int grenade = 0;             // grenades carried (10 at creation)
  float lastGrenade = 0;       // time since level load of the last throw
  int previousWeapon = 0;      // receives "doRetract" before a switch; never changed
  std::vector<engine::Ref<engine::Text>> Ammo;       // magazine count labels (0 and 1 written)
  std::vector<engine::Ref<engine::Text>> TotalAmmo;  // magazine size labels (0 and 1 written)
  engine::Ref<engine::Text> grenadetext;
  int currentammo = 10;  // magazine of the held weapon, written every frame by the weapon
  engine::Ref<engine::GameObject> AIM;
  int oldAmmo = -1;  // last count written to the labels
  int currentweapon = 0;
  engine::Ref<playercontroller> playercontrol;
  std::shared_ptr<engine::Prefab> pickupGrenade;
  std::shared_ptr<engine::Prefab> pickupHealth;
  bool actionCamActive = false;  // tracer and bullet-time branch of the shot contract
  std::vector<int> weaponsMagSize;  // magazine size shown per slot after a switch
  std::vector<engine::Ref<engine::GameObject>> muzzles;  // hidden at every switch
  int index = 0;  // last drop template picked

  // Looks the carrier up on every call and caches it.
  static weaponselector* Instance() {
    LocalInstance = engine::FindObjectOfType<weaponselector>();
    return LocalInstance.get();
  }

  // ---- operations ----
  engine::Routine selectWeapon(int index);
  void SwitchWeapon(int i);
  void WeaponSwitch(int index) { SwitchWeapon(index); }
  void CurrentClipSize(int i);
  void ShowAim(bool show);
  void BulletCountEnable();
  void BulletCountDisable();
  void CheckWeaponForActionCam() { BulletCountEnable(); }
  void DropWeapon(const engine::Transform& location);
  void DropGrenades(const engine::Transform& location);
  void DropHealth(const engine::Transform& location);

  // The slot a level starts with, from "Mode", "zombiegun" and "Weapon".
  static int StartSlot();

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(engine::TypeInfo<weaponselector>& t);

 private:
  engine::GameObject* slotObject(int i) const;
  void writeLabels(const std::vector<engine::Ref<engine::Text>>& labels, int value) const;
};
