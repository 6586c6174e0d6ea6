#pragma once
// The bullet-time camera of the sniper rig: when a kill shot launches a visible round it picks a
// camera track beside the round whose space is free, rides it on the camera cart in slow motion,
// switches to a free track around the target as the round closes in, and when the round has landed
// (or is gone for any other reason) restores the time scale after a finishing time in real seconds.
// The tracks, the cart and the slow-motion clock are game components reached through the small
// interfaces below.
#include <functional>
#include <vector>

#include "engine/camerarig/dolly.h"
#include "engine/camerarig/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace bullettime {

// A camera track whose space can be tested: the path and the box it needs.
class Track {
 public:
  virtual ~Track() = default;
  virtual bool CheckIfPathISClear(engine::Transform* target, float distance, const engine::Quaternion& orientation) = 0;
  virtual engine::SmoothPath* trackPath() = 0;
};

// The camera cart riding a track.
class Cart {
 public:
  virtual ~Cart() = default;
  virtual void InitDolly(engine::SmoothPath* dollyTrack, engine::Transform* target, float speed) = 0;
};

// The slow-motion clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SlowDownTime() = 0;
  virtual void SpeedUpTime() = 0;
};

// The visible round.
class Round {
 public:
  virtual ~Round() = default;
  virtual float GetBulletSpeed() const = 0;
  virtual engine::Transform* GetHitEnemyTransform() const = 0;
};

struct Hooks {
  // The mission's HUD: false when a sequence starts, true when it ends.
  static inline std::function<void(bool)> hideHUD;
};

}  // namespace bullettime

class BulletTimeCamera : public engine::Behaviour {
 public:
  static inline engine::Ref<BulletTimeCamera> instance;
  static BulletTimeCamera* Instance() {
    if (!instance) instance = engine::FindObjectOfType<BulletTimeCamera>();
    return instance.get();
  }

  // ---- editor ----
  std::vector<engine::Ref<engine::GameObject>> bulletTracks;  // tried in order beside the round
  std::vector<engine::Ref<engine::GameObject>> enemyTracks;   // tried in order around the target
  engine::Ref<engine::GameObject> cart;                       // camera cart (inactive until needed)
  engine::Ref<engine::GameObject> timeScaleController;
  std::vector<engine::Ref<engine::GameObject>> hideDuring;  // switched off while a sequence runs (rig UI)
  std::vector<engine::Ref<engine::Camera>> camerasOff;      // cameras the cart's camera covers: not drawn meanwhile
  float checkDistance = 4;     // how far along the track's forward its box is swept
  float changeDistance = 6;    // round this close to its target: switch to a target track
  float bulletTrackSpeed = 0;  // 0: follow the round's own speed
  float enemyTrackSpeed = 2;
  float finishingTime = 1.2f;  // real seconds after the round has landed
  float maxSequenceTime = 30;  // real seconds; a sequence never outlives this

  // ---- state ----
  bool isRunning = false;
  bool onEnemyTrack = false;
  int bulletTrackIndex = -1;  // chosen track, -1 when none was free
  int enemyTrackIndex = -1;
  int sequences = 0;

  // Starts the sequence on `round` (an object carrying a bullettime::Round) flying at `hitPoint`.
  void StartSequence(engine::GameObject* round, const engine::Vector3& hitPoint);
  // Ends a running sequence at once: time scale back, cameras and HUD restored.
  void EndSequence();

  void OnDisable() override;
  static void Describe(engine::TypeInfo<BulletTimeCamera>& t);

 private:
  engine::Routine run(engine::Ref<engine::GameObject> round, engine::Vector3 hitPoint, int token);
  // Places each candidate at `at` facing `facing` and returns the first whose space is free.
  int chooseTrack(const std::vector<engine::Ref<engine::GameObject>>& tracks, const engine::Vector3& at,
                  const engine::Vector3& facing);
  void ride(const engine::Ref<engine::GameObject>& track, engine::Transform* target, float speed);
  int token_ = 0;
};

// A marker on a target that the bullet-time shot may pick (drones switch theirs off when hit).
class BulletTimeTarget : public engine::Behaviour {
 public:
  bool m_isActive = true;
  static void Describe(engine::TypeInfo<BulletTimeTarget>& t) {
    t.inherit<engine::Behaviour>().field("m_isActive", &BulletTimeTarget::m_isActive);
  }
};
