#pragma once
// Yaw of the player body from the swipe axis "Mouse X", with the kickback sway, the ladder facing and
// the touch-sensitivity setting with its two aim-assist presets.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"

class playerrotate : public engine::Behaviour {
 public:
  static inline engine::Ref<playerrotate> LocalInstance;

  // Looks the component up on every call and caches it.
  static playerrotate* Instance() {
    LocalInstance = engine::FindObjectOfType<playerrotate>();
    return LocalInstance.get();
  }

  // ---- editor fields, in declaration order ----
  float sensitivityX = 5.5f;
  float minimumX = -360;
  float maximumX = 360;
  float rotationX = 0;  // yaw, degrees
  float aimSens = 2;
  float normalSens = 0;  // from "TouchSens" at creation
  bool climbing = false;
  bool stop = false;
  float offsetX = 0;
  float totalOffsetX = 0;
  float resetSpeed = 1;
  float resetDelay = 0;
  float maxKickback = 0;
  float smoothFactor = 2;
  engine::Quaternion tRotation{1, 0, 0, 0};
  engine::Vector3 ladderforward{0, 0, 1};
  engine::Quaternion originalRotation{1, 0, 0, 0};
  engine::Quaternion ladderrotation{1, 0, 0, 0};
  engine::Ref<engine::Slider> SensitivityBar;
  engine::Ref<engine::Text> SensPercenetage;

  void SensApply();
  void Pointer_Aim_Assist();
  void Normel_Aim_Assist();
  // Wraps once into [-360, 360], then clamps to [min, max].
  static float ClampAngle(float angle, float min, float max);

  void Awake() override;
  void Update() override;

  static void Describe(engine::TypeInfo<playerrotate>& t);
};
