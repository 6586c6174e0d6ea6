#pragma once
// Sniper ballistics: rounds with a muzzle velocity, gravity drop and flight time, stepped every frame
// on game time (so bullet time slows them too) as short segment casts. Each impact is reported to the
// round's own handler (the ray fire applies its shot contract there) and to every any-hit listener
// (drones); glass is struck and passed through. The system also carries the bullet-time flag the rig's look reads.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

struct BallisticHit {
  engine::RaycastHit hit;          // collider, point, normal, distance along the last segment
  engine::Transform* hitTransform = nullptr;
  engine::Vector3 velocity{0, 0, 0};  // of the round when it struck
  float flightTime = 0;               // seconds of game time since it left the muzzle
};

struct BallisticRound {
  engine::Vector3 position{0, 0, 0};
  engine::Vector3 velocity{0, 0, 0};
  float age = 0;
  float travelled = 0;
  float maxDistance = 0;
  std::function<void(const BallisticHit&)> onImpact;
};

class SniperBallistics : public engine::Behaviour {
 public:
  static inline engine::Ref<SniperBallistics> instance;
  // Looks the system up only while the cache is empty or its object was destroyed.
  static SniperBallistics* Instance() {
    if (!instance) instance = engine::FindObjectOfType<SniperBallistics>();
    return instance.get();
  }

  // ---- editor ----
  float muzzleVelocity = 3000;  // metres per second: a 300 m shot lands in six frames
  float gravity = 9.81f;       // downwards drop, metres per second squared
  float maxFlightTime = 3;     // a round still flying after this is dropped
  int layerMask = ~(1 << engine::Physics::IgnoreRaycastLayer);

  // ---- state ----
  bool isBulletTimeRunning = false;  // set by the bullet-time camera while its sequence runs
  int roundsFired = 0;
  int impacts = 0;

  // Sends a round from `origin` along `direction` (normalised here); `maxDistance` bounds its path.
  void Fire(const engine::Vector3& origin, const engine::Vector3& direction, float maxDistance,
            std::function<void(const BallisticHit&)> onImpact);
  // The first impact a round fired now would make if nothing moved (false: none within reach).
  bool Predict(const engine::Vector3& origin, const engine::Vector3& direction, float maxDistance,
               BallisticHit& out) const;
  // Advances every round by dt seconds; impacts are reported before this returns.
  void Step(float dt);
  size_t inFlight() const { return rounds_.size(); }

  // Any-hit listeners: one call per impact of any round. Returns an id for Unsubscribe.
  static int Subscribe(std::function<void(const BallisticHit&)> f);
  static void Unsubscribe(int id);

  void Update() override;
  void OnDestroy() override;
  static void Describe(engine::TypeInfo<SniperBallistics>& t);

  // One segment of a round's flight: position and velocity after dt; true with `hit` on an impact.
  static bool Advance(BallisticRound& r, float dt, float gravity, int mask, engine::RaycastHit& hit);
  // Rounds go through glass (tag "glass"): the pane is struck and reported, the round flies on.
  static bool Penetrates(const engine::RaycastHit& hit);

 private:
  // Ray queries with one transform update for all of them (restores the setting when done).
  struct BatchedQueries {
    bool previous;
    BatchedQueries();
    ~BatchedQueries();
  };
  static void passThrough(BallisticRound& r);
  std::vector<BallisticRound> rounds_;
  static inline std::vector<std::pair<int, std::function<void(const BallisticHit&)>>> listeners_;
  static inline int nextListener_ = 1;
};

