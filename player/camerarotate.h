#pragma once
// Pitch of the camera rig from the swipe axis "Mouse Y", clamped, with the kickback sway; also the
// receiver of weapon recoil and damage kicks ("dorecoil").
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class camerarotate : public engine::Behaviour {
 public:
  static inline engine::Ref<camerarotate> LocalInstance;

  // Looks the component up on every call and caches it.
  static camerarotate* Instance() {
    LocalInstance = engine::FindObjectOfType<camerarotate>();
    return LocalInstance.get();
  }

  // ---- editor fields, in declaration order ----
  float sensitivityY = 0;
  float minimumY = -70;
  float maximumY = 70;
  float rotationY = 0;  // pitch, degrees, positive looks up
  float aimSens = 2;
  float normalSens = 0;
  bool stop = false;
  float offsetY = 0;
  float totalOffsetY = 0;
  float resetSpeed = 1;  // degrees per second
  float resetDelay = 0;  // seconds
  float maxKickback = 0;
  float smoothFactor = 2;
  engine::Quaternion tRotation{1, 0, 0, 0};
  engine::Quaternion originalRotation{1, 0, 0, 0};

  void dorecoil(float recoil);
  static float ClampAngle(float angle, float min, float max);

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeInfo<camerarotate>& t);
};
