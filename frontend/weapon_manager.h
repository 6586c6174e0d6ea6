#pragma once
// The weapon shop panel: pages through the weapons, shows name, number, price and three statistic
// bars, tells owned from locked, buys with cash, opens weapons by video or all at once, equips (which
// starts the level), and keeps the zombie mode's own two-weapon list. WeaponPointHandler spins the
// 3D preview when the player drags it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/selectables.h"

class SkinsHandler;

class Weapon_Manager : public engine::Behaviour {
 public:
  static inline engine::Ref<Weapon_Manager> Instance;  // set at creation

  // ---- editor fields, in declaration order ----
  std::vector<engine::Ref<engine::GameObject>> weapons;     // 3D preview per weapon index
  std::vector<engine::Ref<engine::GameObject>> weaponsBtn;  // list button per index; child 0 = lock
  std::vector<engine::Ref<engine::GameObject>> ZombieWeaponsBtn;  // 0 weapon 5, 1 weapon 6
  engine::Ref<engine::GameObject> equiped;
  engine::Ref<engine::GameObject> buy;
  engine::Ref<engine::GameObject> getForFree;
  engine::Ref<engine::Slider> damage;
  engine::Ref<engine::Slider> grip;
  engine::Ref<engine::Slider> range;
  std::vector<int> damageStat;
  std::vector<int> gripStat;
  std::vector<int> rangeStat;
  std::vector<engine::Ref<engine::Text>> specsValue;  // damage, grip, range figures
  engine::Ref<engine::Text> weaponsNameText;
  engine::Ref<engine::Text> weaponNumber;
  std::vector<std::string> weaponsName;
  std::vector<int> weaponPrices;
  engine::Ref<engine::Text> weaponPrice;
  engine::Ref<engine::GameObject> weaponPriceParent;
  engine::Ref<engine::GameObject> notEnoughCash;
  engine::Ref<engine::GameObject> weaponPanel;
  engine::Ref<engine::GameObject> parentObject;  // root of the 3D preview
  int currentWeapon = 0;
  engine::Vector3 originalScale{1, 1, 1};
  engine::Ref<engine::GameObject> freeZombieWeapon;
  std::vector<engine::Ref<engine::GameObject>> selectedBorder;
  std::vector<engine::Ref<engine::GameObject>> selectedBorderZombie;
  engine::Ref<engine::Scrollbar> scrollbarVirtical;
  engine::Ref<engine::GameObject> indicatorHand;
  engine::Ref<engine::GameObject> catRewarded;
  engine::Ref<engine::GameObject> tankRewarded;
  engine::Ref<SkinsHandler> skinsHandler;
  bool getFreeWeapon = false;   // a video was asked for to open the shown weapon
  bool _indicatorCheck = true;
  int _zombieWeaponValue = 0;
  bool isZombieWeapon = false;  // a video was asked for zombie weapon 6

  void Awake() override;
  void Start() override;

  // ---- operations ----
  void NextWeapon();
  void PreviousWeapon();
  void CustomSelect(int index);
  void UpdateStatus();
  void CheckAllStatus();
  void SelectedWeaponsBorder(int i);
  void BorderZombieWeapon(int selectIndex);
  void CloseAllWeapons();
  void BuyWeapon();
  void Not_EnoughcashPanel();
  void BuyForAds();
  void GetForFreeWeapon();
  void PurchaseAllWeapons();
  void _Equiped();
  void CustomShotgun();
  void SetPlayerPrefZombie(int i);
  void ZombieMini();
  void WatchRewardedVideo();
  void GetWeaponOnRewardedZombie();
  void OpenParent();
  void CloseParent();
  void ScrollRectValue();

  // Owned: the weapon's unlock marker exists.
  static bool Owned(int weapon);

  static void Describe(engine::TypeInfo<Weapon_Manager>& t);

 private:
  void show(const engine::Ref<engine::GameObject>& go, bool on) const;
  // Steps the shown weapon by +1/-1, wrapping, skipping weapons without a shown list button.
  void step(int dir);
};

// Drag-to-spin for the shop's 3D preview, with a slow idle spin.
class WeaponPointHandler : public engine::Behaviour, public engine::PointerHandler {
 public:
  engine::Vector3 ObjectRotation{0, 0, 0};
  float RotationSpeed = 0.6f;
  float _sensitivity = 1;
  engine::Vector3 _mouseReference{0, 0, 0};
  engine::Vector3 _mouseOffset{0, 0, 0};
  engine::Vector3 _rotation{0, 0, 0};
  bool _isRotating = false;
  engine::Vector3 OriginalScale{1, 1, 1};
  engine::Vector3 OriginalPos{0, 0, 0};

  void OnPointerDown(const engine::PointerEventData&) override;
  void OnPointerUp(const engine::PointerEventData&) override;
  void LateUpdate() override;

  static void Describe(engine::TypeInfo<WeaponPointHandler>& t);
};
