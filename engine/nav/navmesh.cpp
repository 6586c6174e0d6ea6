/*
 * Turns triangles and link descriptions into a tiled Detour navmesh and answers nearest-point,
 * path, ray and link queries on it. Bake checks its input, sizes the grid, runs Recast tile by
 * tile, adds the plain tiles, snaps links onto them, adds the tiles with links again and records
 * the links' polygons. Searches share one filter, so switching a link only means changing its
 * polygon flags. A path query finds the nearest polygons, plans a corridor through them and pulls
 * it straight into corners. links, linkActive and linkPolys share one index, which is also
 * Detour's user id.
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
#include <map>
#include <type_traits>

#include "engine/nav/nav_internal.h"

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
  // The new object starts with null pointers and swaps them into the source, so the source's
  // destructor does not free what was moved.
  TileScratch(TileScratch&& o) noexcept { *this = std::move(o); }
  TileScratch& operator=(TileScratch&& o) noexcept {
    std::swap(hf, o.hf);
    std::swap(chf, o.chf);
    std::swap(cset, o.cset);
    std::swap(pmesh, o.pmesh);
    std::swap(dmesh, o.dmesh);
    return *this;
  }
  // Pointers are nulled because the destructor calls this again after Bake has already done so.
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

// Kept until Bake ends, since a tile in which links start is turned into Detour data a second
// time.
struct BuiltTile {
  int tx = 0, ty = 0;
  TileScratch mesh;  // only pmesh and dmesh kept
};

// Smears the highest set bit of v - 1 downwards, then adds one: 5 becomes 4 (100), 111, then 8.
// The first decrement keeps exact powers, so 8 stays 8. Needs v >= 1, as 0 wraps round to 0.
unsigned NextPow2(unsigned v) {
  v--;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}
// Rounds down: 8 gives 3, 9 also gives 3, and 0 gives 0.
unsigned ILog2(unsigned v) {
  unsigned r = 0;
  while (v >>= 1) ++r;
  return r;
}

}  // namespace

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// The query goes first because it works on the mesh. Either may be null when Bake failed halfway.
NavMesh::~NavMesh() {
  if (impl_) {
    dtFreeNavMeshQuery(impl_->query);
    dtFreeNavMesh(impl_->mesh);
  }
}

std::shared_ptr<NavMesh> NavMesh::Bake(const std::vector<Vector3>& verts, const std::vector<int>& tris,
                                       const NavMeshBuildSettings& s, const std::vector<NavMeshLinkDesc>& links,
                                       std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<NavMesh> {
    if (error) *error = "navmesh bake: " + why;
    return nullptr;
  };
  // Recast reads vertices through these indices without checking them, so a bad one has to be
  // stopped here.
  if (tris.size() % 3 != 0) return fail(fmt::format("{} triangle indices is not a multiple of 3", tris.size()));
  if (tris.empty()) return fail("no static geometry");
  for (size_t i = 0; i < tris.size(); ++i)
    if (tris[i] < 0 || size_t(tris[i]) >= verts.size())
      return fail(fmt::format("triangle index {} at position {} is outside the {} vertices", tris[i], i, verts.size()));
  for (size_t i = 0; i < verts.size(); ++i)
    if (!std::isfinite(verts[i].x) || !std::isfinite(verts[i].y) || !std::isfinite(verts[i].z))
      return fail(fmt::format("vertex {} is not a finite number", i));
  // The negated comparisons also turn away NaN, which a plain `cellSize <= 0` would let through.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentRadius >= 0) || !(s.agentHeight > 0) || !(s.agentClimb >= 0) ||
      !(s.agentSlope > 0 && s.agentSlope < 90) || s.tileSize < 8)
    return fail("settings out of range (cell sizes and height must be > 0, slope in (0, 90), tileSize >= 8)");

  // Providers do not all agree on winding, so a face counts as walkable by the steepness of its
  // plane whichever side it shows: the top of the column Recast keeps is what agents stand on.
  const std::vector<int>& rtris = tris;
  // A face is walkable when its unit normal's |y| reaches this value: at 45 degrees about 0.707,
  // at 60 degrees only 0.5.
  const float walkableCos = std::cos(s.agentSlope * float(M_PI) / 180.f);
  const float* rverts = &verts[0].x;
  const int nverts = int(verts.size());
  const int ntris = int(tris.size() / 3);

  float bmin[3], bmax[3];
  rcCalcBounds(rverts, nverts, bmin, bmax);
  // Link ends may lie outside the geometry; widening the bounds keeps every start inside the tile
  // grid.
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
  // Lengths become whole cells, rounded against the agent: height and radius up, climb down. With
  // 0.3 m cell height, a 2 m agent needs 7 cells of headroom and a 0.4 m climb allows 1.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // Region areas are counted in cells: 2 m² at 0.25 m cells is 32.
  cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = int(s.mergeRegionArea / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // Recast takes either 0, meaning no height sampling, or a spacing of at least 0.9 cells.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  // The border must exceed the erosion radius, so that neighbouring tiles see the same
  // surroundings near their common edge and their polygons meet there.
  cfg.borderSize = cfg.walkableRadius + 3;

  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
  gw = std::max(gw, 1);  // flat-on-edge geometry still makes one tile (with nothing walkable)
  gh = std::max(gh, 1);
  // 32-bit polygon refs share 22 bits between tile and polygon indices: grow tiles until the grid fits.
  int ts = s.tileSize;
  int tw = 0, th = 0;
  unsigned tileBits = 0;
  // For 10000 by 10000 cells and tiles of 64, the grid is 157 by 157, which needs 15 bits. Tiles
  // of 128 still need 13; tiles of 256 give 40 by 40 and 11 bits, so the loop stops there.
  for (;;) {
    tw = (gw + ts - 1) / ts;
    th = (gh + ts - 1) / ts;
    tileBits = std::max(1u, ILog2(NextPow2(unsigned(tw * th))));
    if (tileBits <= 12 || ts >= 512) break;
    ts *= 2;
  }
  if (tileBits > 12) return fail(fmt::format("level of {}x{} cells is too large", gw, gh));
  // Whatever the tiles leave goes to polygons: 11 tile bits leave 11, or 2048 polygons per tile.
  // The largest permitted grid still leaves 10 bits.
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
    // The border puts a triangle into neighbouring tiles too: with 10 m tiles and a 1 m border,
    // one spanning x 10.5 to 12 goes to tiles 0 and 1. Clamping handles triangles on the outer
    // edge, whose index would otherwise fall outside the grid.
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
      // A tile without triangles gets no entry in built, and so no Detour tile.
      if (list.empty()) continue;
      rcConfig tc = cfg;
      // The box grows by the border on each side, matching the extra cells in width and height.
      // Vertically every tile uses the full range.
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
      // Faces left at 0 are too steep to stand on but are still rasterised, so walls block the
      // space they fill.
      areas.assign(size_t(nt), 0);
      for (int t = 0; t < nt; ++t) {
        const Vector3& a = verts[size_t(localTris[size_t(t * 3)])];
        const Vector3 n = glm::cross(verts[size_t(localTris[size_t(t * 3 + 1)])] - a, verts[size_t(localTris[size_t(t * 3 + 2)])] - a);
        const float len = glm::length(n);
        // The length test keeps degenerate triangles, whose normal is zero, from dividing by zero.
        if (len > 0 && std::abs(n.y) / len >= walkableCos) areas[size_t(t)] = RC_WALKABLE_AREA;
      }
      if (!rcRasterizeTriangles(&ctx, rverts, nverts, localTris.data(), areas.data(), nt, *sc.hf, tc.walkableClimb))
        return fail("rasterising triangles failed");
      // This filter has to come first. It makes low steps beside walkable ground walkable, and
      // would undo the ledge filter's result if run after it.
      rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *sc.hf);
      rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *sc.hf);
      rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *sc.hf);
      sc.chf = rcAllocCompactHeightfield();
      if (!sc.chf || !rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *sc.hf, *sc.chf))
        return fail("building the compact heightfield failed");
      // Freed early to save memory before the next stages; the null keeps the destructor from
      // freeing it again.
      rcFreeHeightField(sc.hf);
      sc.hf = nullptr;
      // Shrinks the surface by the agent's radius, so later queries can treat an agent as a point
      // that may stand right at the edge.
      if (!rcErodeWalkableArea(&ctx, tc.walkableRadius, *sc.chf)) return fail("eroding the walkable area failed");
      // rcBuildRegions grows its regions from this field, so the order is fixed.
      if (!rcBuildDistanceField(&ctx, *sc.chf)) return fail("building the distance field failed");
      if (!rcBuildRegions(&ctx, *sc.chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea))
        return fail("building regions failed");
      sc.cset = rcAllocContourSet();
      if (!sc.cset || !rcBuildContours(&ctx, *sc.chf, tc.maxSimplificationError, tc.maxEdgeLen, *sc.cset))
        return fail("building contours failed");
      // Nothing walkable is left in this tile. That is no error by itself; the bake fails only if
      // it holds for every tile.
      if (sc.cset->nconts == 0) continue;
      sc.pmesh = rcAllocPolyMesh();
      if (!sc.pmesh || !rcBuildPolyMesh(&ctx, *sc.cset, tc.maxVertsPerPoly, *sc.pmesh))
        return fail("building the polygon mesh failed");
      sc.dmesh = rcAllocPolyMeshDetail();
      if (!sc.dmesh || !rcBuildPolyMeshDetail(&ctx, *sc.pmesh, *sc.chf, tc.detailSampleDist, tc.detailSampleMaxError, *sc.dmesh))
        return fail("building the detail mesh failed");
      sc.freeIntermediate();
      if (sc.pmesh->npolys == 0) continue;
      if (sc.pmesh->npolys >= (1 << polyBits))
        return fail(fmt::format("tile {},{} has {} polygons, more than the {} a tile can hold", tx, ty, sc.pmesh->npolys,
                                1 << polyBits));
      for (int i = 0; i < sc.pmesh->npolys; ++i) {
        // The flag is read from Recast's area, so it has to be set before the next line overwrites
        // that area with our own numbering.
        sc.pmesh->flags[i] = sc.pmesh->areas[i] == RC_WALKABLE_AREA ? kFlagWalk : 0;
        sc.pmesh->areas[i] = kAreaGround;
      }
      BuiltTile b;
      b.tx = tx;
      b.ty = ty;
      b.mesh = std::move(sc);
      built.push_back(std::move(b));
    }
  if (built.empty()) return fail("the geometry has no walkable surface");

  // From here on a failure needs no cleanup of its own: dropping nm frees the mesh and the query.
  std::shared_ptr<NavMesh> nm(new NavMesh());
  Impl& im = *nm->impl_;
  im.settings = s;
  // Records the tile size really used, which may be larger than the one asked for.
  im.settings.tileSize = ts;
  // Takes the vertical padding off again, so the reported bounds are those of the geometry and
  // link ends.
  im.bmin = Vector3(bmin[0], bmin[1] + s.agentHeight, bmin[2]);
  im.bmax = Vector3(bmax[0], bmax[1] - s.agentHeight, bmax[2]);
  // Half sizes of the box in which queries look for the nearest polygon. A radius of 0.5 and a
  // height of 2 give 2, 3, 2.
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
  // The node count limits how far one A* search can spread. A search that runs out yields a
  // partial path towards the target.
  if (!im.query || dtStatusFailed(im.query->init(im.mesh, 8192))) return fail("initialising the Detour query failed");
  // A switched-off link carries kFlagDisabled in place of kFlagWalk, so it fails both tests.
  im.filter.setIncludeFlags(kFlagWalk);
  im.filter.setExcludeFlags(kFlagDisabled);
  for (int a = 0; a < DT_MAX_AREAS; ++a) im.filter.setAreaCost(a, 1.f);

  // Tiles are added twice when links exist: first plain, so the link ends can be snapped onto the
  // mesh, then again with the links that start inside them.
  struct LinkParams {
    // Parallel arrays in the layout Detour expects: verts has six floats per link, start then end,
    // and the others one entry per link.
    std::vector<float> verts, rad;
    std::vector<unsigned char> dir, areas;
    std::vector<unsigned short> flags;
    std::vector<unsigned int> ids;
  };
  // Returns an empty string on success, otherwise the reason. Detour copies the arrays into data,
  // so lp and b need not outlive the call as far as the mesh is concerned.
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
    // Detour refuses a second tile at an occupied position, so the plain version is removed before
    // the one with links goes in.
    if (dtTileRef old = im.mesh->getTileRefAt(b.tx, b.ty, 0)) im.mesh->removeTile(old, nullptr, nullptr);
    // Once added, the data belongs to the mesh and is freed with the tile. If adding fails it is
    // still ours, hence the dtFree below.
    if (dtStatusFailed(im.mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      return fmt::format("adding tile {},{} failed", b.tx, b.ty);
    }
    return {};
  };
  for (auto& b : built)
    if (auto e = addTile(b, nullptr); !e.empty()) return fail(e);

  if (!links.empty()) {
    // Snap both ends, then give each cost its own area (Detour prices links by area).
    const float snapExt[3] = {2.f, std::max(2.f, s.agentHeight), 2.f};
    std::map<float, unsigned char> costAreas;
    LinkParams all;
    for (const auto& l : links) {
      float ends[2][3];
      bool ok = true;
      const Vector3* src[2] = {&l.start, &l.end};
      for (int e = 0; e < 2 && ok; ++e) {
        dtPolyRef ref = 0;
        float c[3] = {src[e]->x, src[e]->y, src[e]->z};
        ok = dtStatusSucceed(im.query->findNearestPoly(c, snapExt, &im.filter, &ref, ends[e])) && ref;
        // The search volume is a box, so its corners lie farther than 2 m away: an end 1.9 m off
        // in both x and z is about 2.7 m from the surface and is dropped.
        if (ok && dtVdist2D(c, ends[e]) > 2.f) ok = false;
      }
      if (!ok) {
        im.droppedLinks.push_back(l.id);
        continue;
      }
      unsigned char area = kAreaLink;
      // Links of equal cost share an area. Overrides of 5, 3 and 5 get areas 2, 3 and 2. A
      // negative override keeps the ordinary link area, priced at 1 per metre.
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
      NavMeshLinkDesc snapped = l;
      snapped.start = Vector3(ends[0][0], ends[0][1], ends[0][2]);
      snapped.end = Vector3(ends[1][0], ends[1][1], ends[1][2]);
      // Dropped links leave no gap, so positions here can differ from those in the caller's list.
      // The user id below must therefore be taken from im.links.
      im.links.push_back(snapped);
      for (int e = 0; e < 2; ++e)
        for (int k = 0; k < 3; ++k) all.verts.push_back(ends[e][k]);
      // The minimum gives links a usable end radius even when the agent radius is 0.
      all.rad.push_back(std::max(0.1f, s.agentRadius));
      all.dir.push_back(l.biDirectional ? DT_OFFMESH_CON_BIDIR : 0);
      all.areas.push_back(area);
      all.flags.push_back(kFlagWalk);
      all.ids.push_back(unsigned(im.links.size() - 1));  // index into im.links
    }
    // Each tile takes the links starting in it (Detour classifies them itself); a two-way link is
    // also reachable from its end's tile through the connection Detour makes between tiles.
    for (auto& b : built) {
      // The tile's own box without its border, half open, so a start on a shared edge belongs to
      // one tile.
      const float x0 = bmin[0] + b.tx * tcs, x1 = x0 + tcs, z0 = bmin[2] + b.ty * tcs, z1 = z0 + tcs;
      bool mine = false;
      for (size_t i = 0; i < all.ids.size() && !mine; ++i) {
        const float* a = &all.verts[i * 6];
        mine = a[0] >= x0 && a[0] < x1 && a[2] >= z0 && a[2] < z1;
      }
      // Only tiles in which a link starts are rebuilt; the rest keep their plain version.
      if (!mine) continue;
      if (auto e = addTile(b, &all); !e.empty()) return fail(e);
    }
    im.linkActive.assign(im.links.size(), true);
    im.linkPolys.assign(im.links.size(), {});
    // Runs after all tiles are in place, because replacing a tile changes its polygon refs. Refs
    // gathered earlier would be stale and SetLinkActive would have no effect.
    for (int i = 0; i < im.mesh->getMaxTiles(); ++i) {
      const dtMeshTile* tile = static_cast<const dtNavMesh*>(im.mesh)->getTile(i);
      if (!tile || !tile->header) continue;
      // A polygon ref is the tile's base with the polygon index in its low bits, so the two can be
      // joined with an or.
      const dtPolyRef base = im.mesh->getPolyRefBase(tile);
      for (int c = 0; c < tile->header->offMeshConCount; ++c) {
        const dtOffMeshConnection& con = tile->offMeshCons[c];
        if (con.userId < im.linkPolys.size()) im.linkPolys[con.userId].push_back(base | dtPolyRef(con.poly));
      }
    }
  }
  if (error) error->clear();
  return nm;
}

// On failure hit keeps an infinite position and distance. The search covers a cube, so a point
// near a corner can be found and still be rejected for lying beyond maxDistance. The normal is
// plain up rather than the slope of the surface.
bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance) const {
  hit = NavMeshHit{};
  hit.distance = INFINITY;
  hit.position = Vector3(INFINITY);
  if (!(maxDistance > 0)) return false;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, nearest)) || !ref) return false;
  Vector3 p(nearest[0], nearest[1], nearest[2]);
  float d = glm::distance(p, point);
  if (d > maxDistance) return false;
  hit.position = p;
  hit.normal = vec3::up;
  hit.distance = d;
  hit.hit = true;
  return true;
}

// Returns 0 when no polygon passing the filter lies in the box, and then leaves nearest untouched.
// The extents are half sizes around p.
unsigned int NavMesh::FindNearestPoly(const Vector3& p, const Vector3& extents, Vector3* nearest) const {
  dtPolyRef ref = 0;
  float n[3] = {p.x, p.y, p.z};
  if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, &extents.x, &impl_->filter, &ref, n))) return 0;
  if (ref && nearest) *nearest = Vector3(n[0], n[1], n[2]);
  return ref;
}

// Both ends are first moved onto the mesh, so the corners start at the surface point near `from`.
// If no surface is near `to`, plan refuses the zero ref and the status stays PathInvalid.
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
  // Sized to the limit so Detour can write into it, then cut down to the polygons found.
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
  // Besides an unreachable target, this catches a corridor longer than kMaxPathPolys: it is cut
  // off, so its last polygon is not the target's.
  if (dtStatusDetail(st, DT_PARTIAL_RESULT) || polys.back() != eref) partial = true;
  float c[3];
  if (polys.back() == eref && !partial) {
    // Only a complete path may end at the target itself. A partial one ends at the point of its
    // last polygon closest to the target, or at the start if even that fails.
    end = target;
  } else if (dtStatusSucceed(query->closestPointOnPoly(polys.back(), &target.x, c, nullptr))) {
    end = Vector3(c[0], c[1], c[2]);
  } else {
    end = start;
  }
  return true;
}

// Pulls the corridor tight, leaving corners only where the path bends, ends or meets a link. At
// most kMaxCorners come back, so a very winding path is cut short. flagsOut and refsOut line up
// with out index by index; when n is 0 they are left as they were.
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

// Returns true when the way is blocked. A start with no mesh nearby, or a failed query, also
// counts as blocked, at distance 0. Distances are measured from the surface point near `from`, not
// from `from` itself.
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
  // Detour reports FLT_MAX when no wall was met; otherwise t is the fraction of the way covered,
  // so 0.3 of a 10 m ray stops at 3 m.
  if (t == FLT_MAX) {
    // Reached `to`: report the surface point under it.
    hit.position = to;
    if (nvisited > 0) impl_->query->getPolyHeight(visited[nvisited - 1], &to.x, &hit.position.y);
    hit.distance = glm::distance(start, hit.position);
    return false;
  }
  Vector3 p = start + (to - start) * t;
  // The straight line between the two points can run above or below the ground, so the height is
  // taken from the last polygon visited.
  if (nvisited > 0) impl_->query->getPolyHeight(visited[nvisited - 1], &p.x, &p.y);
  hit.position = p;
  hit.normal = Vector3(normal[0], normal[1], normal[2]);
  hit.distance = glm::distance(start, p);
  hit.hit = true;
  return true;
}

int NavMesh::linkCount() const { return int(impl_->links.size()); }

// Null for an unknown id, which includes links the bake dropped. The pointer is into this navmesh
// and dies with it.
const NavMeshLinkDesc* NavMesh::linkById(int id) const {
  for (auto& l : impl_->links)
    if (l.id == id) return &l;
  return nullptr;
}

// Leaves the tiles as they are and only swaps polygon flags, so the filter sees the change in the
// next search. Unknown ids and unchanged states do nothing.
void NavMesh::SetLinkActive(int id, bool active) {
  for (size_t i = 0; i < impl_->links.size(); ++i) {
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

// Null for ordinary ground polygons, which have no connection. For a link, the user id leads
// straight to its description.
const NavMeshLinkDesc* NavMesh::linkForPoly(unsigned int polyRef) const {
  const dtOffMeshConnection* con = impl_->mesh->getOffMeshConnectionByRef(polyRef);
  if (!con || con->userId >= impl_->links.size()) return nullptr;
  return &impl_->links[con->userId];
}

const NavMeshBuildSettings& NavMesh::settings() const { return impl_->settings; }
Vector3 NavMesh::boundsMin() const { return impl_->bmin; }
Vector3 NavMesh::boundsMax() const { return impl_->bmax; }
Vector3 NavMesh::queryExtents() const { return impl_->extents; }
// This pointer and the query below stay owned by the navmesh; callers must not free them.
dtNavMesh* NavMesh::detour() const { return impl_->mesh; }
dtNavMeshQuery* NavMesh::query() const { return impl_->query; }
const dtQueryFilter* NavMesh::filter() const { return &impl_->filter; }
const NavMesh::Impl& NavMesh::impl() const { return *impl_; }

// Detour reserves a power of two of tile slots, so unused ones, which have no header, are skipped.
int NavMesh::tileCount() const {
  int n = 0;
  const dtNavMesh* m = impl_->mesh;
  for (int i = 0; i < m->getMaxTiles(); ++i)
    if (const dtMeshTile* t = m->getTile(i); t && t->header) ++n;
  return n;
}

// Detour stores each link as a polygon of its tile. Subtracting them leaves the walkable surface:
// a tile with 12 polygons and 2 links counts as 10.
int NavMesh::polyCount() const {
  int n = 0;
  const dtNavMesh* m = impl_->mesh;
  for (int i = 0; i < m->getMaxTiles(); ++i)
    if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount - t->header->offMeshConCount;
  return n;
}

}  // namespace engine
