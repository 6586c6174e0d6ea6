#pragma once
// Puts the range's weapon rig (weapons, ray firer, grenade and melee hands) on the player's eye and
// gives it its own camera: the held weapon is drawn by a second camera over the world, so it never
// sinks into walls. The rig is a separate scene object because the player prefab cannot take
// children under its camera from a scene; on Awake it moves under `eye`, keeping its local pose.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/camera.h"

class WeaponViewRig : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> eye;  // the player's main camera
  int weaponLayer = 10;                // drawn only by the weapon camera
  float weaponFieldOfView = 50;
  engine::Ref<engine::Camera> weaponCamera;  // made on Awake when unset

  void Awake() override;
  static void Describe(engine::TypeInfo<WeaponViewRig>& t);

  static void SetLayerRecursively(engine::GameObject& go, int layer);
};
