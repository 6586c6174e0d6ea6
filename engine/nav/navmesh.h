#pragma once
// The baked navigation mesh (Recast builds it, Detour answers queries on it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// Bake parameters. The defaults fit a human-sized character.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;   // walkable area is eroded by this much from walls and edges
  float agentHeight = 2.f;    // minimum clearance under ceilings
  float agentClimb = 0.4f;    // highest step walked over
  float agentSlope = 45.f;    // steepest walkable slope, degrees
  float cellSize = 0.2f;      // voxel size on the ground plane (m)
  float cellHeight = 0.1f;    // voxel size vertically (m)
  int tileSize = 64;          // cells per tile side; grown automatically for very large levels
  float minRegionArea = 2.f;  // m²: smaller walkable islands are dropped
  float mergeRegionArea = 20.f;
  float maxEdgeLength = 12.f;          // m
  float maxSimplificationError = 1.3f; // cells
  float detailSampleDistance = 6.f;    // cells
  float detailSampleMaxError = 1.f;    // cell heights
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

struct NavMeshHit {
  Vector3 position{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  bool hit = false;
};

// One off-mesh connection (jump, vault, climb) to bake.
struct NavMeshLinkDesc {
  Vector3 start{0, 0, 0};
  Vector3 end{0, 0, 0};
  bool biDirectional = true;
  float costOverride = -1;  // < 0: the ordinary cost (its length); else the cost per metre
  int id = 0;               // handed back by LinkAt so callers find their own link record
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds a tiled navmesh from a triangle soup (indices into verts, three per triangle). Link ends
  // are snapped onto the walkable surface (within 2 m); a link whose end finds no surface is left
  // out. Null when nothing walkable came out or the input is malformed; *error then says why.
  static std::shared_ptr<NavMesh> Bake(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                                       const NavMeshBuildSettings& settings = {},
                                       const std::vector<NavMeshLinkDesc>& links = {},
                                       std::string* error = nullptr);

  // Hash of everything a bake depends on (vertices, triangles, settings, links in order, and the
  // stored format); a stored mesh is only used while the scene's inputs still hash to its value.
  static uint64_t InputHash(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                            const NavMeshBuildSettings& settings, const std::vector<NavMeshLinkDesc>& links);

  // The stored form: Detour's tile data plus the link table and query set-up, tagged with the hash
  // of the inputs it was baked from. Deserialise takes the links the mesh was baked with (the same
  // list, in the same order: the input hash says so) for their ids. Null on a broken or foreign
  // file (*error says what); the caller bakes instead.
  std::string Serialise(uint64_t inputHash) const;
  static std::shared_ptr<NavMesh> Deserialise(std::string_view bytes, const std::vector<NavMeshLinkDesc>& links,
                                              std::string* error = nullptr);
  // The input hash stored in a serialised mesh, or false when the bytes are not one.
  static bool StoredInputHash(std::string_view bytes, uint64_t& hash);

  // Nearest point on the mesh within maxDistance of point.
  bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance) const;
  // Path between the mesh points nearest from and to (searched within queryExtents). True with
  // PathComplete, or PathPartial ending at the reachable point nearest `to`; false (PathInvalid, no
  // corners) when either end is off the mesh.
  bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const;
  // Walks the mesh surface in a straight line; true when an edge stops it before `to` (hit says where).
  bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) const;

  // Links as baked (ends snapped onto the mesh).
  int linkCount() const;
  const NavMeshLinkDesc* linkById(int id) const;
  void SetLinkActive(int id, bool active);
  bool IsLinkActive(int id) const;
  // The link crossed by a Detour off-mesh polygon, or null.
  const NavMeshLinkDesc* linkForPoly(unsigned int polyRef) const;

  const NavMeshBuildSettings& settings() const;
  Vector3 boundsMin() const;
  Vector3 boundsMax() const;
  int tileCount() const;
  int polyCount() const;
  // Half size of the box searched around a point that should lie on the mesh (agents, path ends).
  Vector3 queryExtents() const;

  // Detour objects, for the agents' corridors. Single-threaded use only.
  dtNavMesh* detour() const;
  dtNavMeshQuery* query() const;
  const dtQueryFilter* filter() const;
  // Nearest polygon to p within extents (0 when none); *nearest gets the point on it.
  unsigned int FindNearestPoly(const Vector3& p, const Vector3& extents, Vector3* nearest) const;

  struct Impl;
  const Impl& impl() const;

 private:
  NavMesh();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
