#pragma once
// Camera tracks: a smooth path through waypoints and a cart that rides it.
//
// SmoothPath passes through every waypoint (Catmull-Rom segments; a looped path closes back to the
// first). Positions along it are given in distance units (world units along the curve) unless said
// otherwise; path units are waypoint indices (1.5 = half way from waypoint 1 to 2). Waypoints are in
// the path object's local space.
// DollyCart moves `speed` distance units per second of game time (in Update) and sits at its
// position on the path, facing along it; a looped path wraps, an open one stops at its ends.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"

namespace engine {

struct PathWaypoint {
  Vector3 position{0, 0, 0};
  float roll = 0;  // degrees about the path direction
  bool operator==(const PathWaypoint&) const = default;
  static void Describe(TypeInfo<PathWaypoint>& t) {
    t.field("position", &PathWaypoint::position).field("roll", &PathWaypoint::roll);
  }
};

enum class PathPositionUnits { PathUnits = 0, Distance = 1, Normalized = 2 };

class SmoothPath : public Behaviour {
 public:
  bool looped = false;
  std::vector<PathWaypoint> waypoints;
  int resolution = 20;  // samples per segment for the distance table

  float PathLength() const;
  float MinUnit() const { return 0; }
  float MaxUnit() const;  // last waypoint index, or the count when looped
  // Wraps (looped) or clamps (open) a distance into [0, PathLength].
  float StandardizeDistance(float distance) const;

  Vector3 EvaluatePosition(float distance) const;  // world space
  Vector3 EvaluateTangent(float distance) const;   // world space, unit length
  Quaternion EvaluateOrientation(float distance) const;
  Vector3 EvaluatePositionAtUnit(float pos, PathPositionUnits units) const;

  float ToPathUnits(float pos, PathPositionUnits units) const;
  float FromPathUnits(float pathUnits, PathPositionUnits units) const;
  Vector3 EvaluateLocalPositionAtPathUnit(float pathUnits) const;

  static void Describe(TypeInfo<SmoothPath>& t);

 private:
  void refresh() const;
  float wrapUnits(float u) const;
  float distanceToUnits(float d) const;
  float unitsToDistance(float u) const;
  mutable std::vector<PathWaypoint> cachedPoints_;
  mutable bool cachedLooped_ = false;
  mutable int cachedResolution_ = 0;
  mutable bool cacheValid_ = false;
  mutable std::vector<float> distances_;  // cumulative distance at u = i / resolution
};

class DollyCart : public Behaviour {
 public:
  Ref<SmoothPath> path;
  float speed = 0;
  float position = 0;
  PathPositionUnits positionUnits = PathPositionUnits::Distance;

  // Places the cart at `position` without moving it along.
  void SetCartPosition(float distance);
  void Update() override;
  static void Describe(TypeInfo<DollyCart>& t);

 private:
  void place();
};

using CinemachineSmoothPath = SmoothPath;
using CinemachineDollyCart = DollyCart;

}  // namespace engine
