#pragma once
// Navigation components: agents that walk the navmesh and the off-mesh links they cross.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/nav/navmesh.h"

namespace engine {

class NavigationService;

// A jump, vault or climb between two points the walkable surface does not join. Baked into the
// navmesh with the rest of the scene; switching `activated`, the component or its object takes
// effect on the next frame without a re-bake. Moving its transforms needs NavigationService::Rebake.
class OffMeshLink : public Component {
 public:
  Ref<Transform> startTransform;
  Ref<Transform> endTransform;
  bool biDirectional = true;
  bool activated = true;
  float costOverride = -1;  // < 0: the ordinary cost of its length; else the cost per metre

  // True while some agent stands on it.
  bool occupied() const;
  int linkId() const { return linkId_; }

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  static void Describe(TypeInfo<OffMeshLink>& t);

 private:
  friend class NavigationService;
  int linkId_ = 0;  // given by the navigation service, never reused within a world
};

struct OffMeshLinkData {
  bool valid = false;
  bool activated = false;
  Vector3 startPos{0, 0, 0};  // where the agent entered the link (on the mesh)
  Vector3 endPos{0, 0, 0};    // where it leaves it
  Ref<OffMeshLink> offMeshLink;

  static void Describe(TypeInfo<OffMeshLinkData>& t);
};

enum class ObstacleAvoidanceType {
  NoObstacleAvoidance,
  LowQualityObstacleAvoidance,
  MedQualityObstacleAvoidance,
  GoodQualityObstacleAvoidance,
  HighQualityObstacleAvoidance,
};

// Walks its object along the navmesh towards a destination. Agents are stepped once per frame
// after LateUpdate (scaled time) by the NavigationService. Paths are planned at once, so
// pathPending is always false.
class NavMeshAgent : public Behaviour {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  float speed = 3.5f;          // m/s
  float angularSpeed = 120;    // degrees/s, turning the transform towards its motion
  float acceleration = 8;      // m/s², also used to brake
  float stoppingDistance = 0;  // stops this far (along the path) before the destination
  bool autoBraking = true;     // slow down so as to stop at the destination rather than overshoot
  bool autoTraverseOffMeshLink = true;
  bool autoRepath = true;      // re-plan when the path becomes invalid (link switched off, re-bake)
  bool updatePosition = true;  // move the transform; otherwise only nextPosition moves
  bool updateRotation = true;
  float radius = 0.5f;         // for keeping agents apart; the navmesh itself is eroded by the bake radius
  float height = 2;
  float baseOffset = 0;        // transform height above the navmesh surface
  int avoidancePriority = 50;  // lower is more important: pushed aside less
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
  bool isStopped = false;      // keeps the path but brakes to a halt

  // Plans a path to the mesh point nearest target. False (path unchanged) when the agent is not on
  // a navmesh or target is not near one; true also for a partial path.
  bool SetDestination(const Vector3& target);
  Vector3 destination() const;  // the requested point; the agent's position when there is none
  void setDestination(const Vector3& target) { SetDestination(target); }
  void ResetPath();
  // Puts the agent on the mesh point nearest position (moving the transform) and re-plans to its
  // destination; false when no mesh is near.
  bool Warp(const Vector3& position);
  // Moves by offset along the mesh surface (walls stop it).
  void Move(const Vector3& offset);
  // Ends a link crossing: the agent stands at the link's end and walks on along its path.
  void CompleteOffMeshLink();
  bool CalculatePath(const Vector3& target, NavMeshPath& path) const;
  void Stop() { isStopped = true; }
  void Resume() { isStopped = false; }

  bool hasPath() const;
  bool pathPending() const { return false; }
  bool isPathStale() const;
  NavMeshPathStatus pathStatus() const;
  NavMeshPath path() const;  // corners from the agent's position to the path's end
  float remainingDistance() const;  // along the path; 0 without one
  Vector3 desiredVelocity() const;
  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  Vector3 steeringTarget() const;
  Vector3 nextPosition() const;  // the simulated position on the mesh (plus baseOffset)
  void setNextPosition(const Vector3& p);
  bool isOnNavMesh() const;
  bool isOnOffMeshLink() const;
  OffMeshLinkData currentOffMeshLinkData() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(TypeInfo<NavMeshAgent>& t);

  struct Impl;

 private:
  friend class NavigationService;
  NavigationService* service() const;
  void simulate(NavigationService& nav, float dt);  // move on the mesh
  void commit(float dt);                            // write the transform
  // For keeping agents apart.
  bool navFree() const;  // on the mesh and not crossing a link
  Vector3 navPos() const;
  void navPush(const Vector3& offset);
  int navLinkId() const;  // the link being crossed, 0 when none
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
