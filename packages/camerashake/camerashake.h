#pragma once
// Camera shake: a short jitter of the camera's yaw and roll that puts the camera back when it ends.
// Pitch is left alone so it never fights the look script that owns it. The start operation buzzes
// the device first when the player has vibration on ("Vibration" = 1).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

class CameraShake : public engine::Behaviour {
 public:
  static inline engine::Ref<CameraShake> instance;

  // Finds the shake in the scene only while none is cached (or it is gone).
  static CameraShake* Instance() {
    if (!instance) instance = engine::FindObjectOfType<CameraShake>();
    return instance.get();
  }

  float duration = 0.15f;  // seconds of real time
  float magnitude = 4;     // largest offset, degrees
  engine::Ref<engine::Transform> target;  // what shakes; empty: this object

  // Vibrates once (when enabled in the settings), then shakes for `duration` at `magnitude`.
  void Shake();
  void ShakeFor(float seconds, float strength);
  bool shaking() const { return remaining_ > 0; }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

  static void Describe(engine::TypeInfo<CameraShake>& t);

 private:
  engine::Transform* shaken() const;
  void restore();
  float remaining_ = 0;
  float strength_ = 0;
  engine::Vector3 offset_{0, 0, 0};  // yaw/roll offset applied last frame
};
