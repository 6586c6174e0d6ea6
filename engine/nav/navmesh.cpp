/*
 * Builds a tiled Detour navmesh from triangles and link descriptions, turns it into bytes and
 * back, and answers nearest-point, path and ray queries on it. Bake runs Recast tile by tile, adds
 * the tiles plain, snaps the link ends onto them and then adds the tiles concerned again with
 * their links; Deserialise rebuilds the same Impl from stored bytes. The queries share one filter,
 * so a link flagged as disabled drops out of all of them. A link's index in Impl::links is the
 * user id inside the tile data, so that order must stay fixed once tiles hold links.
 */
#include "engine/nav/navmesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <type_traits>

#include "engine/nav/nav_internal.h"

// Detour can also be built with 64-bit refs. FindNearestPoly and linkForPoly would then cut them
// short, and the split of bits in Bake assumes 32.
static_assert(std::is_same_v<dtPolyRef, unsigned int>, "NavMesh's API passes polygon refs as unsigned int");

namespace engine {

namespace {

// Recast scratch objects, freed however the build of a tile ends.
struct TileScratch {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  TileScratch() = default;
  TileScratch(const TileScratch&) = delete;
  // Moving swaps with members that start as null, so the source is left empty and no object is
  // freed twice.
  TileScratch(TileScratch&& o) noexcept { *this = std::move(o); }
  TileScratch& operator=(TileScratch&& o) noexcept {
    std::swap(hf, o.hf);
    std::swap(chf, o.chf);
    std::swap(cset, o.cset);
    std::swap(pmesh, o.pmesh);
    std::swap(dmesh, o.dmesh);
    return *this;
  }
  // Releases what is needed only until the polygon and detail meshes exist. The pointers are reset
  // because the destructor calls this again.
  void freeIntermediate() {
    rcFreeHeightField(hf);
    hf = nullptr;
    rcFreeCompactHeightfield(chf);
    chf = nullptr;
    rcFreeContourSet(cset);
    cset = nullptr;
  }
  ~TileScratch() {
    freeIntermediate();
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

struct BuiltTile {
  int tx = 0, ty = 0;
  TileScratch mesh;  // only pmesh and dmesh kept
};

// Rounds up to a power of two by copying the highest set bit of v - 1 into all lower bits. 5
// becomes 4, then 7, then 8; an exact power such as 8 goes to 7 and comes back as 8.
unsigned NextPow2(unsigned v) {
  v--;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}
// Rounds down: 8 gives 3 and 9 gives 3 as well, while 0 and 1 both give 0.
unsigned ILog2(unsigned v) {
  unsigned r = 0;
  while (v >>= 1) ++r;
  return r;
}

}  // namespace

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() {
  if (impl_) {
    // The query refers to the mesh, so it goes first. Either may still be null after a failed bake
    // or load, which Detour's free functions accept. Tile data goes with the mesh, since it was
    // added with DT_TILE_FREE_DATA.
    dtFreeNavMeshQuery(impl_->query);
    dtFreeNavMesh(impl_->mesh);
  }
}

// Returns null and fills *error on any failure. The scratch objects and the half-built mesh are
// owned by destructors, so each early return releases them.
std::shared_ptr<NavMesh> NavMesh::Bake(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                                       const NavMeshBuildSettings& s, const std::vector<NavMeshLinkDesc>& links,
                                       std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<NavMesh> {
    if (error) *error = "navmesh bake: " + why;
    return nullptr;
  };
  if (tris.size() % 3 != 0) return fail(fmt::format("{} triangle indices is not a multiple of 3", tris.size()));
  if (tris.empty()) return fail("no static geometry");
  // Recast reads vertices through these indices without checking them, so a bad one would read
  // outside the array.
  for (size_t i = 0; i < tris.size(); ++i)
    if (tris[i] < 0 || size_t(tris[i]) >= verts.size())
      return fail(fmt::format("triangle index {} at position {} is outside the {} vertices", tris[i], i, verts.size()));
  // A single NaN or infinity would spoil the bounds and the grid size derived from them.
  for (size_t i = 0; i < verts.size(); ++i)
    if (!std::isfinite(verts[i].x) || !std::isfinite(verts[i].y) || !std::isfinite(verts[i].z))
      return fail(fmt::format("vertex {} is not a finite number", i));
  // Written as negated comparisons so that NaN is refused too; a test such as cellSize <= 0 would
  // let it pass.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentRadius >= 0) || !(s.agentHeight > 0) || !(s.agentClimb >= 0) ||
      !(s.agentSlope > 0 && s.agentSlope < 90) || s.tileSize < 8)
    return fail("settings out of range (cell sizes and height must be > 0, slope in (0, 90), tileSize >= 8)");

  // Providers do not all agree on winding, so a face counts as walkable by the steepness of its
  // plane whichever side it shows: the top of the column Recast keeps is what agents stand on.
  const std::vector<int>& rtris = tris;
  // A face is walkable when the vertical part of its unit normal reaches this value: for a slope
  // of 45 degrees about 0.707, for 60 degrees 0.5.
  const float walkableCos = std::cos(s.agentSlope * float(M_PI) / 180.f);
  const float* rverts = &verts[0].x;
  const int nverts = int(verts.size());
  const int ntris = int(tris.size() / 3);

  float bmin[3], bmax[3];
  rcCalcBounds(rverts, nverts, bmin, bmax);
  // Link ends count towards the bounds, so the grid also covers an end that lies outside the
  // geometry's box.
  for (auto& l : links)
    for (const Vector3& p : {l.start, l.end})
      for (int k = 0; k < 3; ++k) {
        bmin[k] = std::min(bmin[k], p[k]);
        bmax[k] = std::max(bmax[k], p[k]);
      }
  // Room above and below so link ends near the surface still fall inside the tiles' boxes.
  bmin[1] -= s.agentHeight;
  bmax[1] += s.agentHeight;

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Rounding favours clearance: height and radius go up, climb goes down. A radius of 0.5 with
  // cells of 0.2 becomes 3 cells, and a climb of 0.5 with a cell height of 0.2 becomes 2, that is
  // 0.4.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // Recast counts regions in cells, so areas are divided by the area of one cell: 2 square metres
  // with cells of 0.25 give 32.
  cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = int(s.mergeRegionArea / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // A sample distance of 0 turns off height sampling inside polygons. Otherwise the setting counts
  // cells and is turned into metres here.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  // The border has to reach beyond the erosion radius. Without it a tile's edge would be eroded as
  // if it were a wall, leaving a gap along the seam with its neighbour.
  cfg.borderSize = cfg.walkableRadius + 3;

  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
  gw = std::max(gw, 1);  // flat-on-edge geometry still makes one tile (with nothing walkable)
  gh = std::max(gh, 1);
  // 32-bit polygon refs share 22 bits between tile and polygon indices: grow tiles until the grid fits.
  int ts = s.tileSize;
  int tw = 0, th = 0;
  unsigned tileBits = 0;
  // Doubling the tile size roughly quarters the tile count. For 10000 x 10000 cells and a size of
  // 64 there are 157 x 157 tiles, needing 15 bits; 128 gives 79 x 79 and 13 bits; 256 gives 40 x
  // 40 and 11 bits, which fits.
  for (;;) {
    tw = (gw + ts - 1) / ts;
    th = (gh + ts - 1) / ts;
    tileBits = std::max(1u, ILog2(NextPow2(unsigned(tw * th))));
    if (tileBits <= 12 || ts >= 512) break;
    ts *= 2;
  }
  if (tileBits > 12) return fail(fmt::format("level of {}x{} cells is too large", gw, gh));
  // The polygon index gets what the tiles leave of the 22 bits, 16 at most. The other 10 bits of a
  // ref go to the tile's salt, and Detour's init refuses fewer. With 11 tile bits, 11 remain for
  // polygons.
  const unsigned polyBits = std::min(22u - tileBits, 16u);
  cfg.tileSize = ts;
  cfg.width = ts + cfg.borderSize * 2;
  cfg.height = ts + cfg.borderSize * 2;
  const float tcs = ts * cfg.cs;

  // Triangles per tile, by their ground-plane bounds against the tile's box with its border.
  std::vector<std::vector<int>> tileTris(size_t(tw * th));
  const float border = cfg.borderSize * cfg.cs;
  for (int t = 0; t < ntris; ++t) {
    float mnx = FLT_MAX, mnz = FLT_MAX, mxx = -FLT_MAX, mxz = -FLT_MAX;
    for (int k = 0; k < 3; ++k) {
      const Vector3& v = verts[size_t(rtris[size_t(t * 3 + k)])];
      mnx = std::min(mnx, v.x);
      mxx = std::max(mxx, v.x);
      mnz = std::min(mnz, v.z);
      mxz = std::max(mxz, v.z);
    }
    // Widening by the border lists a triangle in each tile whose bordered box it may touch. With
    // bmin at 0, tiles 16 wide and a border of 1.5, a triangle from x 14.9 to 15.5 covers 13.4 to
    // 17 and goes to tiles 0 and 1. The clamp catches what the border pushes past the grid.
    int x0 = std::clamp(int(std::floor((mnx - border - bmin[0]) / tcs)), 0, tw - 1);
    int x1 = std::clamp(int(std::floor((mxx + border - bmin[0]) / tcs)), 0, tw - 1);
    int z0 = std::clamp(int(std::floor((mnz - border - bmin[2]) / tcs)), 0, th - 1);
    int z1 = std::clamp(int(std::floor((mxz + border - bmin[2]) / tcs)), 0, th - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) tileTris[size_t(z * tw + x)].push_back(t);
  }

  rcContext ctx(false);
  std::vector<BuiltTile> built;
  std::vector<int> localTris;
  std::vector<unsigned char> areas;
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx) {
      const auto& list = tileTris[size_t(ty * tw + tx)];
      if (list.empty()) continue;
      rcConfig tc = cfg;
      tc.bmin[0] = bmin[0] + tx * tcs - border;
      tc.bmin[1] = bmin[1];
      tc.bmin[2] = bmin[2] + ty * tcs - border;
      tc.bmax[0] = bmin[0] + (tx + 1) * tcs + border;
      tc.bmax[1] = bmax[1];
      tc.bmax[2] = bmin[2] + (ty + 1) * tcs + border;

      TileScratch sc;
      sc.hf = rcAllocHeightfield();
      if (!sc.hf || !rcCreateHeightfield(&ctx, *sc.hf, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch))
        return fail("out of memory (heightfield)");
      localTris.clear();
      for (int t : list)
        for (int k = 0; k < 3; ++k) localTris.push_back(rtris[size_t(t * 3 + k)]);
      const int nt = int(list.size());
      // Every face starts unwalkable but is rasterised all the same, so walls and steep slopes
      // still block what lies around them.
      areas.assign(size_t(nt), 0);
      for (int t = 0; t < nt; ++t) {
        const Vector3& a = verts[size_t(localTris[size_t(t * 3)])];
        const Vector3 n = glm::cross(verts[size_t(localTris[size_t(t * 3 + 1)])] - a, verts[size_t(localTris[size_t(t * 3 + 2)])] - a);
        const float len = glm::length(n);
        // The absolute value ignores winding: a flat face with normal (0, -2, 0) gives 2 / 2 = 1
        // and is walkable. The length test keeps degenerate triangles from dividing by zero.
        if (len > 0 && std::abs(n.y) / len >= walkableCos) areas[size_t(t)] = RC_WALKABLE_AREA;
      }
      if (!rcRasterizeTriangles(&ctx, rverts, nverts, localTris.data(), areas.data(), nt, *sc.hf, tc.walkableClimb))
        return fail("rasterising triangles failed");
      // This filter can turn spans walkable, such as a kerb within climbing height, while the next
      // two take walkability away. Run after them, it could bring back spans they had removed.
      rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *sc.hf);
      rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *sc.hf);
      rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *sc.hf);
      sc.chf = rcAllocCompactHeightfield();
      if (!sc.chf || !rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *sc.hf, *sc.chf))
        return fail("building the compact heightfield failed");
      // The heightfield is no longer needed once the compact form exists. The pointer is cleared
      // because the destructor of sc frees whatever is left.
      rcFreeHeightField(sc.hf);
      sc.hf = nullptr;
      // Shrinks the walkable area by the agent's radius, so paths can treat the agent as a point.
      // It must come before the distance field, which measures the area that remains, and the
      // regions are grown from that field.
      if (!rcErodeWalkableArea(&ctx, tc.walkableRadius, *sc.chf)) return fail("eroding the walkable area failed");
      if (!rcBuildDistanceField(&ctx, *sc.chf)) return fail("building the distance field failed");
      if (!rcBuildRegions(&ctx, *sc.chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea))
        return fail("building regions failed");
      sc.cset = rcAllocContourSet();
      if (!sc.cset || !rcBuildContours(&ctx, *sc.chf, tc.maxSimplificationError, tc.maxEdgeLen, *sc.cset))
        return fail("building contours failed");
      // A tile with triangles but nothing to stand on is skipped, not an error. The bake fails
      // further down if no tile at all has a surface.
      if (sc.cset->nconts == 0) continue;
      sc.pmesh = rcAllocPolyMesh();
      if (!sc.pmesh || !rcBuildPolyMesh(&ctx, *sc.cset, tc.maxVertsPerPoly, *sc.pmesh))
        return fail("building the polygon mesh failed");
      sc.dmesh = rcAllocPolyMeshDetail();
      if (!sc.dmesh || !rcBuildPolyMeshDetail(&ctx, *sc.pmesh, *sc.chf, tc.detailSampleDist, tc.detailSampleMaxError, *sc.dmesh))
        return fail("building the detail mesh failed");
      sc.freeIntermediate();
      if (sc.pmesh->npolys == 0) continue;
      // The polygon index must fit in polyBits: with 11 bits a tile of 2048 polygons or more is
      // refused.
      if (sc.pmesh->npolys >= (1 << polyBits))
        return fail(fmt::format("tile {},{} has {} polygons, more than the {} a tile can hold", tx, ty, sc.pmesh->npolys,
                                1 << polyBits));
      // Replaces Recast's area numbers with the ones used here. The flag is derived first because
      // the next statement overwrites the area it reads. A polygon left with flag 0 is invisible
      // to the filter, which asks for kFlagWalk.
      for (int i = 0; i < sc.pmesh->npolys; ++i) {
        sc.pmesh->flags[i] = sc.pmesh->areas[i] == RC_WALKABLE_AREA ? kFlagWalk : 0;
        sc.pmesh->areas[i] = kAreaGround;
      }
      BuiltTile b;
      b.tx = tx;
      b.ty = ty;
      // Hands over the polygon and detail meshes. They must outlive this loop, since a tile that
      // holds link starts is created from them a second time.
      b.mesh = std::move(sc);
      built.push_back(std::move(b));
    }
  if (built.empty()) return fail("the geometry has no walkable surface");

  std::shared_ptr<NavMesh> nm(new NavMesh());
  Impl& im = *nm->impl_;
  im.settings = s;
  // Records the size really used, which the loop above may have raised from the one asked for.
  im.settings.tileSize = ts;
  // Takes the vertical padding off again, so the bounds reported are those of the geometry and the
  // link ends. The Detour origin below keeps the padded corner.
  im.bmin = Vector3(bmin[0], bmin[1] + s.agentHeight, bmin[2]);
  im.bmax = Vector3(bmax[0], bmax[1] - s.agentHeight, bmax[2]);
  // Half-size of the box in which path queries look for a polygon near a point. A radius of 0.5
  // and a height of 2 give (2, 3, 2).
  im.extents = Vector3(std::max(2.f, s.agentRadius * 4), std::max(2.f, s.agentHeight * 1.5f), std::max(2.f, s.agentRadius * 4));

  dtNavMeshParams np{};
  np.orig[0] = bmin[0];
  np.orig[1] = bmin[1];
  np.orig[2] = bmin[2];
  np.tileWidth = tcs;
  np.tileHeight = tcs;
  np.maxTiles = 1 << tileBits;
  np.maxPolys = 1 << polyBits;
  im.mesh = dtAllocNavMesh();
  if (!im.mesh || dtStatusFailed(im.mesh->init(&np))) return fail("initialising the Detour mesh failed");
  im.query = dtAllocNavMeshQuery();
  // 8192 is the size of the search's node pool. A search that uses it up ends with the best route
  // so far, which plan reports as partial.
  if (!im.query || dtStatusFailed(im.query->init(im.mesh, 8192))) return fail("initialising the Detour query failed");
  // A link is switched by swapping one flag for the other, so a disabled one both lacks the
  // required flag and carries the excluded one.
  im.filter.setIncludeFlags(kFlagWalk);
  im.filter.setExcludeFlags(kFlagDisabled);
  for (int a = 0; a < DT_MAX_AREAS; ++a) im.filter.setAreaCost(a, 1.f);

  // Tiles are added twice when links exist: first plain, so the link ends can be snapped onto the
  // mesh, then again with the links that start inside them.
  struct LinkParams {
    std::vector<float> verts, rad;
    std::vector<unsigned char> dir, areas;
    std::vector<unsigned short> flags;
    std::vector<unsigned int> ids;
  };
  // Creates Detour's data for one tile and puts it in place of the tile already there, if any. An
  // empty string means success.
  auto addTile = [&](BuiltTile& b, const LinkParams* lp) -> std::string {
    const rcPolyMesh& pm = *b.mesh.pmesh;
    const rcPolyMeshDetail& dm = *b.mesh.dmesh;
    dtNavMeshCreateParams p{};
    p.verts = pm.verts;
    p.vertCount = pm.nverts;
    p.polys = pm.polys;
    p.polyAreas = pm.areas;
    p.polyFlags = pm.flags;
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = dm.meshes;
    p.detailVerts = dm.verts;
    p.detailVertsCount = dm.nverts;
    p.detailTris = dm.tris;
    p.detailTriCount = dm.ntris;
    // The complete link list is passed to each tile; Detour keeps the entries that start inside
    // it.
    if (lp && !lp->ids.empty()) {
      p.offMeshConVerts = lp->verts.data();
      p.offMeshConRad = lp->rad.data();
      p.offMeshConDir = lp->dir.data();
      p.offMeshConAreas = lp->areas.data();
      p.offMeshConFlags = lp->flags.data();
      p.offMeshConUserID = lp->ids.data();
      p.offMeshConCount = int(lp->ids.size());
    }
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = b.tx;
    p.tileY = b.ty;
    p.tileLayer = 0;
    rcVcopy(p.bmin, pm.bmin);
    rcVcopy(p.bmax, pm.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fmt::format("creating tile {},{} failed", b.tx, b.ty);
    // Detour refuses a second tile at an occupied place, so the old one has to go first. Its ref
    // leaves addOrder too, so the list holds each tile once, at the position of its latest
    // addition.
    if (dtTileRef old = im.mesh->getTileRefAt(b.tx, b.ty, 0)) {
      im.mesh->removeTile(old, nullptr, nullptr);
      std::erase(im.addOrder, old);
    }
    dtTileRef ref = 0;
    if (dtStatusFailed(im.mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, &ref))) {
      // The mesh takes ownership of the data only when addTile succeeds; after a failure it has to
      // be freed here.
      dtFree(data);
      return fmt::format("adding tile {},{} failed", b.tx, b.ty);
    }
    im.addOrder.push_back(ref);
    return {};
  };
  for (auto& b : built)
    if (auto e = addTile(b, nullptr); !e.empty()) return fail(e);

  if (!links.empty()) {
    // Snap both ends, then give each cost its own area (Detour prices links by area).
    const float snapExt[3] = {2.f, std::max(2.f, s.agentHeight), 2.f};
    std::map<float, unsigned char> costAreas;
    LinkParams all;
    for (size_t li = 0; li < links.size(); ++li) {
      const NavMeshLinkDesc& l = links[li];
      float ends[2][3];
      bool ok = true;
      const Vector3* src[2] = {&l.start, &l.end};
      for (int e = 0; e < 2 && ok; ++e) {
        dtPolyRef ref = 0;
        float c[3] = {src[e]->x, src[e]->y, src[e]->z};
        // The search reports success even when its box holds no polygon, so the ref must be tested
        // as well.
        ok = dtStatusSucceed(im.query->findNearestPoly(c, snapExt, &im.filter, &ref, ends[e])) && ref;
        // The box picks polygons, not points, so the nearest point can lie outside the 2 m circle:
        // an offset of 1.8 on both x and z is about 2.55 away and is refused. Height does not
        // count here.
        if (ok && dtVdist2D(c, ends[e]) > 2.f) ok = false;
      }
      if (!ok) {
        im.droppedLinks.push_back(l.id);
        // Kept in step with droppedLinks: the id serves this run, and the position lets a stored
        // mesh find the id again.
        im.droppedInputs.push_back(int(li));
        continue;
      }
      unsigned char area = kAreaLink;
      // Equal costs share an area. If the first override is 3 it gets area 2, a following 5 gets
      // area 3, and a later 3 reuses area 2. Negative overrides stay in kAreaLink, whose cost is
      // 1.
      if (l.costOverride >= 0) {
        auto it = costAreas.find(l.costOverride);
        if (it == costAreas.end()) {
          if (int(kAreaLink + 1 + costAreas.size()) >= DT_MAX_AREAS) return fail("more than 60 different link costs");
          area = (unsigned char)(kAreaLink + 1 + costAreas.size());
          costAreas[l.costOverride] = area;
          im.filter.setAreaCost(area, l.costOverride);
        } else {
          area = it->second;
        }
      }
      // Copies the link with its snapped ends, so linkById and linkForPoly report points on the
      // mesh and not the positions of the transforms.
      NavMeshLinkDesc snapped = l;
      snapped.start = Vector3(ends[0][0], ends[0][1], ends[0][2]);
      snapped.end = Vector3(ends[1][0], ends[1][1], ends[1][2]);
      im.links.push_back(snapped);
      im.linkInputs.push_back(int(li));
      for (int e = 0; e < 2; ++e)
        for (int k = 0; k < 3; ++k) all.verts.push_back(ends[e][k]);
      // An agent radius of 0 is allowed, but Detour uses this radius to find the polygon at each
      // end of the link and needs some reach.
      all.rad.push_back(std::max(0.1f, s.agentRadius));
      all.dir.push_back(l.biDirectional ? DT_OFFMESH_CON_BIDIR : 0);
      all.areas.push_back(area);
      all.flags.push_back(kFlagWalk);
      all.ids.push_back(unsigned(im.links.size() - 1));  // index into im.links
    }
    // Each tile takes the links starting in it (Detour classifies them itself); a two-way link is
    // also reachable from its end's tile through the connection Detour makes between tiles.
    for (auto& b : built) {
      const float x0 = bmin[0] + b.tx * tcs, x1 = x0 + tcs, z0 = bmin[2] + b.ty * tcs, z1 = z0 + tcs;
      bool mine = false;
      for (size_t i = 0; i < all.ids.size() && !mine; ++i) {
        const float* a = &all.verts[i * 6];
        mine = a[0] >= x0 && a[0] < x1 && a[2] >= z0 && a[2] < z1;
      }
      // Tiles in which no link starts keep the plain data from the first pass.
      if (!mine) continue;
      if (auto e = addTile(b, &all); !e.empty()) return fail(e);
    }
    // Has to wait until every tile is in its final form: adding a tile again gives it a new ref,
    // which would leave earlier entries pointing nowhere.
    IndexLinkPolys(im);
  }
  if (error) error->clear();
  return nm;
}

namespace {

// Stored form, little-endian as the machine writes it (the tiles are Detour's own data, which Detour
// checks again when they are added): magic, format, Detour's version, input hash, settings, bounds,
// mesh parameters, filter, links, dropped links, tiles with their references.
constexpr char kStoreMagic[8] = {'L', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// Part of both the file header and InputHash, so raising it makes older files count as unusable.
// Any change to the order or width of the stored fields calls for that.
constexpr uint32_t kStoreFormat = 1;

// Appends values as raw memory, without tags or lengths. The reading side must therefore ask for
// the same types in the same order.
class ByteWriter {
 public:
  std::string out;
  template <class T>
  void put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&v), sizeof(T));
  }
  void bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
};

// Reads back what ByteWriter wrote. A read that does not fit returns false and leaves the position
// where it was. Views point into the caller's bytes, which must outlive them.
class ByteReader {
 public:
  explicit ByteReader(std::string_view b) : b_(b) {}
  template <class T>
  bool get(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    // pos_ never passes the end, so this subtraction cannot wrap; adding a huge stored size to
    // pos_ instead could.
    if (b_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(&v, b_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool view(size_t n, std::string_view& v) {
    if (b_.size() - pos_ < n) return false;
    v = b_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool done() const { return pos_ == b_.size(); }

 private:
  std::string_view b_;
  size_t pos_ = 0;
};

// Serves both the stored file and InputHash. A new setting has to be added here and at the same
// place in GetSettings, or files no longer read back and changes to it go unnoticed.
void PutSettings(ByteWriter& w, const NavMeshBuildSettings& s) {
  for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight}) w.put(f);
  w.put(int32_t(s.tileSize));
  for (float f : {s.minRegionArea, s.mergeRegionArea, s.maxEdgeLength, s.maxSimplificationError, s.detailSampleDistance,
                  s.detailSampleMaxError})
    w.put(f);
}

// Stops at the first value that does not fit and may leave s partly filled, so a false result
// means s must not be used.
bool GetSettings(ByteReader& r, NavMeshBuildSettings& s) {
  int32_t ts = 0;
  bool ok = r.get(s.agentRadius) && r.get(s.agentHeight) && r.get(s.agentClimb) && r.get(s.agentSlope) &&
            r.get(s.cellSize) && r.get(s.cellHeight) && r.get(ts) && r.get(s.minRegionArea) &&
            r.get(s.mergeRegionArea) && r.get(s.maxEdgeLength) && r.get(s.maxSimplificationError) &&
            r.get(s.detailSampleDistance) && r.get(s.detailSampleMaxError);
  s.tileSize = ts;
  return ok;
}

void PutVec(ByteWriter& w, const Vector3& v) {
  w.put(v.x);
  w.put(v.y);
  w.put(v.z);
}
bool GetVec(ByteReader& r, Vector3& v) { return r.get(v.x) && r.get(v.y) && r.get(v.z); }

// FNV-1a, 64 bits: stable across runs and builds, which std::hash is not.
class Fnv {
 public:
  uint64_t h = 14695981039346656037ull;
  void bytes(const void* p, size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= c[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof(T));
  }
};

}  // namespace

// Lets SetLinkActive reach a link's polygons without searching the tiles. Each connection's user
// id gives the row, and the tile's base ref combined with the polygon index gives the full ref.
void IndexLinkPolys(NavMesh::Impl& im) {
  im.linkActive.assign(im.links.size(), true);
  im.linkPolys.assign(im.links.size(), {});
  for (int i = 0; i < im.mesh->getMaxTiles(); ++i) {
    // Detour makes the const overload of getTile public and keeps the other private, hence the
    // cast.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(im.mesh)->getTile(i);
    // Slots without a header hold no tile at present.
    if (!tile || !tile->header) continue;
    const dtPolyRef base = im.mesh->getPolyRefBase(tile);
    for (int c = 0; c < tile->header->offMeshConCount; ++c) {
      const dtOffMeshConnection& con = tile->offMeshCons[c];
      if (con.userId < im.linkPolys.size()) im.linkPolys[con.userId].push_back(base | dtPolyRef(con.poly));
    }
  }
}

// Hashes raw bytes in order, so the same triangles or links listed in another order give another
// hash. Each list is preceded by its length, so values cannot shift from one list to the next
// unnoticed.
uint64_t NavMesh::InputHash(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                            const NavMeshBuildSettings& settings, const std::vector<NavMeshLinkDesc>& links) {
  Fnv f;
  f.put(kStoreFormat);
  f.put(uint32_t(DT_NAVMESH_VERSION));
  ByteWriter sw;
  PutSettings(sw, settings);
  f.bytes(sw.out.data(), sw.out.size());
  f.put(uint64_t(verts.size()));
  for (const Vector3& v : verts) f.put(v);
  f.put(uint64_t(tris.size()));
  if (!tris.empty()) f.bytes(tris.data(), tris.size() * sizeof(int));
  f.put(uint64_t(links.size()));
  // Ids are left out on purpose: they are handed out at run time and may differ between runs,
  // while the stored mesh refers to links by position.
  for (const NavMeshLinkDesc& l : links) {
    f.put(l.start);
    f.put(l.end);
    f.put(uint8_t(l.biDirectional));
    f.put(l.costOverride);
  }
  return f.h;
}

// Writes the fields in exactly the order Deserialise reads them; the two have to be changed
// together.
std::string NavMesh::Serialise(uint64_t inputHash) const {
  const Impl& im = *impl_;
  ByteWriter w;
  w.bytes(kStoreMagic, sizeof kStoreMagic);
  w.put(kStoreFormat);
  w.put(uint32_t(DT_NAVMESH_VERSION));
  w.put(inputHash);
  PutSettings(w, im.settings);
  PutVec(w, im.bmin);
  PutVec(w, im.bmax);
  PutVec(w, im.extents);
  const dtNavMeshParams* np = im.mesh->getParams();
  for (float f : {np->orig[0], np->orig[1], np->orig[2], np->tileWidth, np->tileHeight}) w.put(f);
  w.put(int32_t(np->maxTiles));
  w.put(int32_t(np->maxPolys));
  w.put(uint16_t(im.filter.getIncludeFlags()));
  w.put(uint16_t(im.filter.getExcludeFlags()));
  // Link polygons carry just an area number, so the cost overrides would be lost without this
  // table.
  for (int a = 0; a < DT_MAX_AREAS; ++a) w.put(im.filter.getAreaCost(a));
  w.put(uint32_t(im.links.size()));
  for (size_t i = 0; i < im.links.size(); ++i) {
    const NavMeshLinkDesc& l = im.links[i];
    // Stores the position in the bake's input list instead of the id, which means nothing in
    // another run.
    w.put(int32_t(im.linkInputs[i]));
    PutVec(w, l.start);
    PutVec(w, l.end);
    w.put(uint8_t(l.biDirectional));
    w.put(l.costOverride);
  }
  w.put(uint32_t(im.droppedInputs.size()));
  for (int d : im.droppedInputs) w.put(int32_t(d));
  // In the order the tiles were last added: Detour links neighbouring polygons as tiles arrive, and
  // the order of those links can decide between paths of equal cost, so the loaded mesh is linked
  // as the baked one was.
  const dtNavMesh* m = im.mesh;
  w.put(uint32_t(im.addOrder.size()));
  for (dtTileRef ref : im.addOrder) {
    const dtMeshTile* t = m->getTileByRef(ref);
    // The ref is stored with the tile so that loading can put it back in the same slot with the
    // same salt.
    w.put(uint32_t(ref));
    w.put(uint32_t(t->dataSize));
    w.bytes(t->data, size_t(t->dataSize));
  }
  // A member of a local object is not moved implicitly on return, so without std::move the whole
  // buffer would be copied.
  return std::move(w.out);
}

// Reads no further than the header, which lets the caller reject a stale file cheaply. hash is
// assigned last and stays as it was when the result is false.
bool NavMesh::StoredInputHash(std::string_view bytes, uint64_t& hash) {
  ByteReader r(bytes);
  std::string_view magic;
  uint32_t format = 0, detour = 0;
  if (!r.view(sizeof kStoreMagic, magic) || magic != std::string_view(kStoreMagic, sizeof kStoreMagic)) return false;
  return r.get(format) && format == kStoreFormat && r.get(detour) && detour == DT_NAVMESH_VERSION && r.get(hash);
}

// Rebuilds a mesh from the output of Serialise. The links must be in the order of the bake, since
// ids are matched by position. The stored hash is read but not compared, so that is up to the
// caller, as LoadOrBake does through StoredInputHash.
std::shared_ptr<NavMesh> NavMesh::Deserialise(std::string_view bytes, const std::vector<NavMeshLinkDesc>& links,
                                              std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<NavMesh> {
    if (error) *error = "stored navmesh: " + why;
    return nullptr;
  };
  ByteReader r(bytes);
  std::string_view magic;
  if (!r.view(sizeof kStoreMagic, magic) || magic != std::string_view(kStoreMagic, sizeof kStoreMagic))
    return fail("not a navmesh file");
  uint32_t format = 0, detour = 0;
  uint64_t hash = 0;
  if (!r.get(format) || !r.get(detour) || !r.get(hash)) return fail("cut off in its header");
  if (format != kStoreFormat) return fail(fmt::format("format {} is not the {} this build reads", format, kStoreFormat));
  if (detour != DT_NAVMESH_VERSION)
    return fail(fmt::format("made for Detour data version {}, this build uses {}", detour, DT_NAVMESH_VERSION));

  std::shared_ptr<NavMesh> nm(new NavMesh());
  Impl& im = *nm->impl_;
  dtNavMeshParams np{};
  int32_t maxTiles = 0, maxPolys = 0;
  uint16_t include = 0, exclude = 0;
  if (!GetSettings(r, im.settings) || !GetVec(r, im.bmin) || !GetVec(r, im.bmax) || !GetVec(r, im.extents) ||
      !r.get(np.orig[0]) || !r.get(np.orig[1]) || !r.get(np.orig[2]) || !r.get(np.tileWidth) ||
      !r.get(np.tileHeight) || !r.get(maxTiles) || !r.get(maxPolys) || !r.get(include) || !r.get(exclude))
    return fail("cut off in its parameters");
  // The same limits as in Bake: at most 12 bits of tiles and 16 bits of polygons.
  if (maxTiles <= 0 || maxTiles > (1 << 12) || maxPolys <= 0 || maxPolys > (1 << 16))
    return fail(fmt::format("{} tiles of {} polygons is out of range", maxTiles, maxPolys));
  np.maxTiles = maxTiles;
  np.maxPolys = maxPolys;
  im.filter.setIncludeFlags(include);
  im.filter.setExcludeFlags(exclude);
  for (int a = 0; a < DT_MAX_AREAS; ++a) {
    float c = 0;
    if (!r.get(c)) return fail("cut off in its area costs");
    // The path search adds up costs and cannot work with negative or non-finite ones.
    if (!std::isfinite(c) || c < 0) return fail(fmt::format("area {} has cost {}", a, c));
    im.filter.setAreaCost(a, c);
  }
  uint32_t nlinks = 0;
  if (!r.get(nlinks)) return fail("cut off before its links");
  // Each stored link came from an input of its own, so there cannot be more of them than inputs.
  // This also bounds the loop before anything is read.
  if (nlinks > links.size()) return fail(fmt::format("{} links stored, the scene has {}", nlinks, links.size()));
  for (uint32_t i = 0; i < nlinks; ++i) {
    int32_t input = 0;
    NavMeshLinkDesc l;
    uint8_t bidir = 0;
    if (!r.get(input) || !GetVec(r, l.start) || !GetVec(r, l.end) || !r.get(bidir) || !r.get(l.costOverride))
      return fail(fmt::format("cut off in link {}", i));
    if (input < 0 || size_t(input) >= links.size())
      return fail(fmt::format("link {} names input {} of {}", i, input, links.size()));
    l.biDirectional = bidir != 0;
    // The stored link takes the id its component has in this run, so SetLinkActive and linkForPoly
    // agree with the scene.
    l.id = links[size_t(input)].id;
    im.links.push_back(l);
    im.linkInputs.push_back(input);
  }
  uint32_t ndropped = 0;
  if (!r.get(ndropped) || ndropped > links.size()) return fail("cut off or out of range in its dropped links");
  for (uint32_t i = 0; i < ndropped; ++i) {
    int32_t input = 0;
    if (!r.get(input) || input < 0 || size_t(input) >= links.size())
      return fail(fmt::format("dropped link {} is cut off or out of range", i));
    im.droppedInputs.push_back(input);
    im.droppedLinks.push_back(links[size_t(input)].id);
  }

  im.mesh = dtAllocNavMesh();
  if (!im.mesh || dtStatusFailed(im.mesh->init(&np))) return fail("initialising the Detour mesh failed");
  uint32_t ntiles = 0;
  if (!r.get(ntiles) || ntiles > uint32_t(maxTiles)) return fail("cut off or out of range in its tile count");
  for (uint32_t i = 0; i < ntiles; ++i) {
    uint32_t ref = 0, size = 0;
    std::string_view data;
    if (!r.get(ref) || !r.get(size) || !r.view(size, data)) return fail(fmt::format("tile {} is cut off", i));
    // Guarantees that the header can be copied out below. It is copied instead of cast because the
    // tile may start at an unaligned place in the file.
    if (size < sizeof(dtMeshHeader)) return fail(fmt::format("tile {} has only {} bytes", i, size));
    // Detour reads the header's counts without checking them against the size: do it here.
    dtMeshHeader h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
      return fail(fmt::format("tile {} is not Detour tile data", i));
    // Detour pads each section of a tile to a multiple of 4 bytes: 5 becomes 8, while 8 stays 8.
    auto align = [](size_t n) { return (n + 3) & ~size_t(3); };
    // A negative count turned into size_t would be enormous and could wrap the sum below to
    // something small.
    if (h.vertCount < 0 || h.polyCount < 0 || h.maxLinkCount < 0 || h.detailMeshCount < 0 ||
        h.detailVertCount < 0 || h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount < 0)
      return fail(fmt::format("tile {} has negative counts", i));
    const size_t need = align(sizeof(dtMeshHeader)) + align(sizeof(float) * 3 * size_t(h.vertCount)) +
                        align(sizeof(dtPoly) * size_t(h.polyCount)) + align(sizeof(dtLink) * size_t(h.maxLinkCount)) +
                        align(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
                        align(sizeof(float) * 3 * size_t(h.detailVertCount)) +
                        align(sizeof(unsigned char) * 4 * size_t(h.detailTriCount)) +
                        align(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
                        align(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
    if (need > size) return fail(fmt::format("tile {} needs {} bytes and has {}", i, need, size));
    for (int c = 0; c < h.offMeshConCount; ++c) {
      dtOffMeshConnection con;
      // The connections are the last section, so they start at the total minus their own size.
      // With 36 bytes each, two of them in a tile needing 1000 bytes start at 928 and 964.
      const size_t at = need - align(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount)) + size_t(c) * sizeof con;
      std::memcpy(&con, data.data() + at, sizeof con);
      // The user id is an index into im.links, so one beyond the list would leave the connection
      // without a link.
      if (con.userId >= im.links.size()) return fail(fmt::format("tile {} has a link to entry {}", i, con.userId));
    }
    // Detour keeps the block, writes into it while linking polygons and frees it with dtFree, so
    // it needs a copy of its own from dtAlloc.
    auto* copy = static_cast<unsigned char*>(dtAlloc(int(size), DT_ALLOC_PERM));
    if (!copy) return fail("out of memory");
    std::memcpy(copy, data.data(), size);
    dtTileRef added = 0;
    // Passing the stored ref restores the tile's slot and salt. From here the mesh owns the copy,
    // unless the call fails.
    if (dtStatusFailed(im.mesh->addTile(copy, int(size), DT_TILE_FREE_DATA, dtTileRef(ref), &added))) {
      dtFree(copy);
      return fail(fmt::format("Detour refused tile {}", i));
    }
    im.addOrder.push_back(added);
  }
  // Left-over bytes show that the sizes read do not describe the file, even if every read
  // succeeded.
  if (!r.done()) return fail("has bytes after its last tile");
  if (ntiles == 0) return fail("has no tiles");
  im.query = dtAllocNavMeshQuery();
  if (!im.query || dtStatusFailed(im.query->init(im.mesh, 8192))) return fail("initialising the Detour query failed");
  IndexLinkPolys(im);
  if (error) error->clear();
  return nm;
}

// On failure the position and distance stay infinite. The normal reported is plain up, whatever
// the slope of the surface.
bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance) const {
  hit = NavMeshHit{};
  hit.distance = INFINITY;
  hit.position = Vector3(INFINITY);
  // Also refuses NaN.
  if (!(maxDistance > 0)) return false;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, nearest)) || !ref) return false;
  Vector3 p(nearest[0], nearest[1], nearest[2]);
  float d = glm::distance(p, point);
  // The search uses a box, while the limit is a radius: with maxDistance 1, a point off by 0.8 on
  // both x and z is about 1.13 away and does not count.
  if (d > maxDistance) return false;
  hit.position = p;
  hit.normal = vec3::up;
  hit.distance = d;
  hit.hit = true;
  return true;
}

// Returns 0 when no polygon the filter accepts is near, and then leaves *nearest untouched.
// Passing &p.x relies on the three floats lying side by side.
unsigned int NavMesh::FindNearestPoly(const Vector3& p, const Vector3& extents, Vector3* nearest) const {
  dtPolyRef ref = 0;
  float n[3] = {p.x, p.y, p.z};
  if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, &extents.x, &impl_->filter, &ref, n))) return 0;
  if (ref && nearest) *nearest = Vector3(n[0], n[1], n[2]);
  return ref;
}

// The path is reset first, so a false result leaves it empty and marked PathInvalid. A target with
// no mesh nearby gives ref 0, which plan turns down.
bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const {
  path.corners.clear();
  path.status = NavMeshPathStatus::PathInvalid;
  Vector3 start, target;
  const dtPolyRef sref = FindNearestPoly(from, impl_->extents, &start);
  if (!sref) return false;
  const dtPolyRef eref = FindNearestPoly(to, impl_->extents, &target);
  Vector3 end;
  std::vector<dtPolyRef> polys;
  bool partial = false;
  if (!impl_->plan(sref, start, eref, target, polys, end, partial)) return false;
  impl_->straightPath(start, end, polys.data(), int(polys.size()), path.corners);
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

bool NavMesh::Impl::plan(dtPolyRef sref, const Vector3& start, dtPolyRef eref, const Vector3& target,
                         std::vector<dtPolyRef>& polys, Vector3& end, bool& partial) const {
  polys.resize(kMaxPathPolys);
  int n = 0;
  partial = false;
  if (!sref || !eref) {
    polys.clear();
    return false;
  }
  dtStatus st = query->findPath(sref, eref, &start.x, &target.x, &filter, polys.data(), &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) {
    polys.clear();
    return false;
  }
  polys.resize(size_t(n));
  // The search ends at the best polygon it reached when the target is cut off. Comparing the last
  // polygon also catches a corridor cut short at kMaxPathPolys.
  if (dtStatusDetail(st, DT_PARTIAL_RESULT) || polys.back() != eref) partial = true;
  float c[3];
  if (polys.back() == eref && !partial) {
    end = target;
  } else if (dtStatusSucceed(query->closestPointOnPoly(polys.back(), &target.x, c, nullptr))) {
    end = Vector3(c[0], c[1], c[2]);
  } else {
    end = start;
  }
  return true;
}

// Pulls the corridor of polygons tight into corner points, kMaxCorners at most. The optional lists
// run parallel to out; with an empty corridor out is cleared and they are left alone.
void NavMesh::Impl::straightPath(const Vector3& start, const Vector3& end, const dtPolyRef* polys, int n,
                                 std::vector<Vector3>& out, std::vector<unsigned char>* flagsOut,
                                 std::vector<dtPolyRef>* refsOut) const {
  out.clear();
  float pts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  int count = 0;
  if (n <= 0) return;
  query->findStraightPath(&start.x, &end.x, polys, n, pts, flags, refs, &count, kMaxCorners);
  out.reserve(size_t(count));
  for (int i = 0; i < count; ++i) out.emplace_back(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
  if (flagsOut) flagsOut->assign(flags, flags + count);
  if (refsOut) refsOut->assign(refs, refs + count);
}

// Returns true when something blocks the way, false when the ray gets through to `to`. A start off
// the mesh counts as blocked on the spot.
bool NavMesh::Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  Vector3 start;
  const dtPolyRef sref = FindNearestPoly(from, impl_->extents, &start);
  if (!sref) {
    hit.position = from;
    hit.hit = true;
    return true;
  }
  float t = 0, normal[3] = {0, 0, 0};
  dtPolyRef visited[kMaxPathPolys];
  int nvisited = 0;
  if (dtStatusFailed(impl_->query->raycast(sref, &start.x, &to.x, &impl_->filter, &t, normal, visited, &nvisited,
                                           kMaxPathPolys))) {
    hit.position = start;
    hit.hit = true;
    return true;
  }
  // Detour signals an unobstructed ray with this value instead of a fraction.
  if (t == FLT_MAX) {
    // Reached `to`: report the surface point under it.
    hit.position = to;
    if (nvisited > 0) impl_->query->getPolyHeight(visited[nvisited - 1], &to.x, &hit.position.y);
    hit.distance = glm::distance(start, hit.position);
    return false;
  }
  // t is the fraction of the way covered: from x 0 to x 10, a t of 0.4 puts the hit at x 4. The
  // ray is cast in the ground plane, so the height is then taken from the last polygon crossed.
  Vector3 p = start + (to - start) * t;
  if (nvisited > 0) impl_->query->getPolyHeight(visited[nvisited - 1], &p.x, &p.y);
  hit.position = p;
  hit.normal = Vector3(normal[0], normal[1], normal[2]);
  hit.distance = glm::distance(start, p);
  hit.hit = true;
  return true;
}

int NavMesh::linkCount() const { return int(impl_->links.size()); }

// The result points into the mesh's own list and lasts as long as the mesh. Dropped links are not
// in that list.
const NavMeshLinkDesc* NavMesh::linkById(int id) const {
  for (auto& l : impl_->links)
    if (l.id == id) return &l;
  return nullptr;
}

void NavMesh::SetLinkActive(int id, bool active) {
  for (size_t i = 0; i < impl_->links.size(); ++i) {
    // Skipping unchanged links keeps this cheap enough to call for every link on each frame, as
    // syncLinks does.
    if (impl_->links[i].id != id || impl_->linkActive[i] == active) continue;
    impl_->linkActive[i] = active;
    for (dtPolyRef r : impl_->linkPolys[i]) impl_->mesh->setPolyFlags(r, active ? kFlagWalk : kFlagDisabled);
  }
}

bool NavMesh::IsLinkActive(int id) const {
  for (size_t i = 0; i < impl_->links.size(); ++i)
    if (impl_->links[i].id == id) return impl_->linkActive[i];
  return false;
}

// Null for an ordinary ground polygon, which has no off-mesh connection. Otherwise the user id
// leads straight to the link.
const NavMeshLinkDesc* NavMesh::linkForPoly(unsigned int polyRef) const {
  const dtOffMeshConnection* con = impl_->mesh->getOffMeshConnectionByRef(polyRef);
  if (!con || con->userId >= impl_->links.size()) return nullptr;
  return &impl_->links[con->userId];
}

const NavMeshBuildSettings& NavMesh::settings() const { return impl_->settings; }
Vector3 NavMesh::boundsMin() const { return impl_->bmin; }
Vector3 NavMesh::boundsMax() const { return impl_->bmax; }
Vector3 NavMesh::queryExtents() const { return impl_->extents; }
dtNavMesh* NavMesh::detour() const { return impl_->mesh; }
dtNavMeshQuery* NavMesh::query() const { return impl_->query; }
const dtQueryFilter* NavMesh::filter() const { return &impl_->filter; }
const NavMesh::Impl& NavMesh::impl() const { return *impl_; }

// getMaxTiles counts slots, not tiles; a slot is in use when it has a header.
int NavMesh::tileCount() const {
  int n = 0;
  const dtNavMesh* m = impl_->mesh;
  for (int i = 0; i < m->getMaxTiles(); ++i)
    if (const dtMeshTile* t = m->getTile(i); t && t->header) ++n;
  return n;
}

int NavMesh::polyCount() const {
  int n = 0;
  const dtNavMesh* m = impl_->mesh;
  for (int i = 0; i < m->getMaxTiles(); ++i)
    if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount - t->header->offMeshConCount;
  return n;
}

}  // namespace engine
