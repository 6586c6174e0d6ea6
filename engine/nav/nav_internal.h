#pragma once
// Shared between the navmesh and the agents; not for game code.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

#include "engine/nav/navmesh.h"

namespace engine {

inline constexpr unsigned short kFlagWalk = 0x01;
inline constexpr unsigned short kFlagDisabled = 0x02;  // a switched-off link
inline constexpr unsigned char kAreaGround = 0;
inline constexpr unsigned char kAreaLink = 1;  // links of ordinary cost; 2.. carry a cost override
inline constexpr int kMaxPathPolys = 1024;
inline constexpr int kMaxCorners = 256;

struct NavMesh::Impl {
  NavMeshBuildSettings settings;
  Vector3 bmin{0}, bmax{0}, extents{2, 3, 2};
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  std::vector<NavMeshLinkDesc> links;  // as baked; Detour's user id is the index here
  std::vector<bool> linkActive;
  std::vector<std::vector<dtPolyRef>> linkPolys;
  std::vector<int> droppedLinks;  // ids of links whose ends found no surface
  // Positions in the bake's input list of the links kept (parallel to `links`) and dropped, so a
  // stored mesh can give them the ids of the links of the scene it is loaded into.
  std::vector<int> linkInputs, droppedInputs;
  std::vector<dtTileRef> addOrder;  // tiles in the order they were (last) added

  // A* from (sref, start) to (eref, target); false when either polygon is 0. `end` is where the
  // path really ends: the target, or the reachable point nearest it when partial.
  bool plan(dtPolyRef sref, const Vector3& start, dtPolyRef eref, const Vector3& target, std::vector<dtPolyRef>& polys,
            Vector3& end, bool& partial) const;
  void straightPath(const Vector3& start, const Vector3& end, const dtPolyRef* polys, int n, std::vector<Vector3>& out,
                    std::vector<unsigned char>* flags = nullptr, std::vector<dtPolyRef>* refs = nullptr) const;
};

// Fills linkActive (all on) and linkPolys from the off-mesh connections in the tiles.
void IndexLinkPolys(NavMesh::Impl& im);

}  // namespace engine
