#pragma once
// Texture skins for the shop's weapons: the shown weapon's skins as buttons, a preview by swapping
// the texture of the weapon's two shared materials, the chosen skin kept per weapon, and a locked
// skin opened by a rewarded video. WeaponSkin puts a weapon's chosen skin back on its materials
// wherever the weapon model is built (the shop preview, the level's weapon), so the choice lasts
// into the level and across restarts.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/ui/selectables.h"

struct Skins {
  int pirce = 0;                            // price figure; not charged
  std::shared_ptr<engine::Texture> skin;    // the texture put on both materials
  std::string skinSprite;                   // picture of the skin button
  static void Describe(engine::TypeInfo<Skins>& t);
};

// Data asset, one per weapon that has skins.
struct WeaponsSkin {
  std::vector<Skins> skins;
  std::shared_ptr<engine::Material> standardMat;
  std::shared_ptr<engine::Material> mobileMat;

  // Puts skin `index` on both materials (nothing for an index out of range).
  void Apply(int index) const;
  static void Describe(engine::TypeInfo<WeaponsSkin>& t);
};

class SkinsHandler : public engine::Behaviour {
 public:
  // ---- editor fields, in declaration order ----
  std::vector<std::shared_ptr<WeaponsSkin>> weaponsSkins;  // per weapon index (null: none)
  std::vector<engine::Ref<engine::GameObject>> weaponsSkinsLock;  // per slot; child 2 = lock icon
  std::vector<engine::Ref<engine::GameObject>> skinsButtons;      // per slot; child 0 = picture
  std::vector<int> checkWeaponCustomization;  // weapon indices without skins
  engine::Ref<engine::GameObject> buySkin;
  engine::Ref<engine::Slider> damageSlider;
  int _currentSkin = 0;
  int _displaycurrentSkin = 0;
  bool siSkinsRewarded = false;  // a video was asked for the previewed skin

  void Start() override;

  // ---- operations ----
  void SelectSkin(int index);
  void SkinStatus();
  void CheckSkins(int index);
  void ShowRewardedSkin();
  void RewardedSkin();
  void RevertSkin();

  // Ownership: skin 0 always; others by their marker key.
  static bool Owned(int weapon, int skin);
  static std::string OwnershipKey(int weapon, int skin);
  static std::string SelectedKey(int weapon);
  // The stored choice of `weapon` when it is still owned, else 0.
  static int StoredSkin(int weapon);

  static void Describe(engine::TypeInfo<SkinsHandler>& t);

 private:
  int shownWeapon() const;
  const WeaponsSkin* skinsOf(int weapon) const;
  bool listed(int weapon) const;
};

// On a weapon model: at creation its materials take the weapon's stored skin.
class WeaponSkin : public engine::Behaviour {
 public:
  int weaponIndex = 0;
  std::shared_ptr<WeaponsSkin> skins;

  void Awake() override;
  static void Describe(engine::TypeInfo<WeaponSkin>& t);
};
