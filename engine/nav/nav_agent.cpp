/*
 * Walks a game object over a Detour navmesh. The agent keeps its own surface position (npos) and a
 * path corridor: SetDestination plans into the corridor, simulate advances npos along it, and
 * commit copies the result to the transform, so simulate belongs before commit in a step. The
 * transform sits baseOffset above npos. On an off-mesh link the corridor jumps to the far end at
 * once while npos is carried across, and normal steering pauses. Moves and replans bump a stamp
 * that tells the remaining-distance cache to recompute. The end of the file exposes links and
 * agents to the type registry.
 */
#include "engine/nav/nav_agent.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/nav/nav_internal.h"
#include "engine/nav/navigation.h"

namespace engine {

namespace {

// Cap on straight-path points fetched per query. Braking needs the path's end to be among them, so
// a lower cap makes agents on winding paths notice the end later.
constexpr int kSteerCorners = 4;
constexpr float kOptimiseInterval = 0.2f;  // s between corridor shortcuts per agent

// Horizontal distance; callers test the y difference separately, against the agent's height.
float Dist2D(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Moves v towards target by at most maxDelta, without overshooting. From (0,0,0) to (10,0,0) with
// maxDelta 2 the result is (2,0,0); with maxDelta 12 it is the target itself. The tiny-length test
// keeps the division away from zero.
Vector3 Approach(const Vector3& v, const Vector3& target, float maxDelta) {
  Vector3 d = target - v;
  float len = glm::length(d);
  if (len <= maxDelta || len < 1e-6f) return target;
  return v + d * (maxDelta / len);
}

}  // namespace

// Simulation state behind the component. While placed is true, mesh is set and the corridor's refs
// belong to it. Outside a link, npos matches the corridor's position; on a link they differ until
// the crossing ends.
struct NavMeshAgent::Impl {
  std::shared_ptr<NavMesh> mesh;  // the mesh the corridor's polygon refs belong to
  dtPathCorridor corridor;
  bool placed = false;
  // Position on the mesh surface, without baseOffset.
  Vector3 npos{0};
  Vector3 vel{0};
  // Direction to the next corner at full speed, before acceleration and braking are applied; vel
  // is what really moves the agent.
  Vector3 dvel{0};
  Vector3 steer{0};
  bool hasDest = false;
  // The point the caller asked for. The corridor's target can differ, since it is snapped to the
  // mesh and a partial path stops elsewhere.
  Vector3 dest{0};
  bool hasPath = false;
  // Set when the corridor fails its validity check. It also stops replan from taking its shortcut,
  // so a full search follows.
  bool stale = false;
  NavMeshPathStatus status = NavMeshPathStatus::PathComplete;
  float optimiseTimer = 0;

  // True from entering a link until CompleteOffMeshLink, or until the agent is placed anew or
  // taken off the mesh.
  bool onLink = false;
  int linkId = 0;
  Vector3 linkStart{0}, linkEnd{0};
  OffMeshLinkData linkData;

  bool written = false;  // the transform holds what we last wrote (external moves are noticed)
  Vector3 lastWritten{0};

  // Corridor corners for steering this frame.
  float corners[kSteerCorners * 3];
  // Detour's DT_STRAIGHTPATH flags per corner; simulate looks for the END flag to know that the
  // destination is in sight.
  unsigned char cornerFlags[kSteerCorners];
  dtPolyRef cornerPolys[kSteerCorners];
  int ncorners = 0;

  // Path length cache, refreshed when anything moved.
  mutable unsigned stamp = 1, remainingStamp = 0;
  // Path length as of remainingStamp. The stamps start out unequal (1 and 0), so the first query
  // computes it.
  mutable float remaining = 0;

  // The corridor allocates its polygon buffer here, so init has to precede the other corridor
  // calls.
  Impl() { corridor.init(kMaxPathPolys); }

  // Call after changing npos, the corridor or the link state, otherwise fullRemaining keeps
  // returning the old length.
  void touch() { ++stamp; }

  // Puts the agent on polygon ref at p and shrinks the corridor to that polygon. hasPath is left
  // alone, so a caller that had a path must clear the flag and replan. Passing the agent's own
  // mesh as m is fine, as that is a plain self-assignment.
  void place(const std::shared_ptr<NavMesh>& m, dtPolyRef ref, const Vector3& p) {
    mesh = m;
    corridor.reset(ref, &p.x);
    npos = p;
    placed = true;
    onLink = false;
    linkData = {};
    touch();
  }

  // Takes the agent off the mesh and releases its share of it. The destination is kept, but the
  // path is dropped because its polygon refs mean nothing on another mesh.
  void unplace() {
    placed = false;
    hasPath = false;
    onLink = false;
    linkData = {};
    vel = dvel = Vector3(0);
    mesh.reset();
    touch();
  }

  // A* from the corridor's start to dest; false leaves the path as it was.
  bool replan() {
    if (!placed || !hasDest) return false;
    const NavMesh::Impl& m = mesh->impl();
    Vector3 target;
    // Snap the destination to the mesh. Nothing has been modified yet, so a miss leaves the old
    // path usable.
    const dtPolyRef eref = mesh->FindNearestPoly(dest, m.extents, &target);
    if (!eref) return false;
    const Vector3 start(corridor.getPos()[0], corridor.getPos()[1], corridor.getPos()[2]);
    // Sliding is limited to a fresh, complete path. A partial corridor ends short of the goal and
    // a stale one may contain dead polygons, so those need a real search.
    if (hasPath && !stale && status == NavMeshPathStatus::PathComplete && eref == corridor.getLastPoly()) {
      // Same end polygon: slide the end point instead of searching again.
      if (corridor.moveTargetPosition(&target.x, m.query, &m.filter)) {
        touch();
        return true;
      }
    }
    // Reused between searches to save allocations; setCorridor copies the polygons, so agents on
    // the same thread can share the buffer.
    static thread_local std::vector<dtPolyRef> polys;
    Vector3 end;
    bool partial = false;
    if (!m.plan(corridor.getFirstPoly(), start, eref, target, polys, end, partial)) return false;
    // The end point comes from plan rather than from target, so that a partial path gets the end
    // that goes with its polygons.
    corridor.setCorridor(&end.x, polys.data(), int(polys.size()));
    hasPath = true;
    stale = false;
    status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    // Zero makes the next simulate try a corridor shortcut right away instead of waiting out the
    // interval.
    optimiseTimer = 0;
    touch();
    return true;
  }

  // Refreshes the corners from the corridor's current state. They are a snapshot, so run this
  // again after the corridor is replanned or optimised. The agent must be placed.
  void findCorners() {
    const NavMesh::Impl& m = mesh->impl();
    ncorners = hasPath ? corridor.findCorners(corners, cornerFlags, cornerPolys, kSteerCorners, m.query, &m.filter) : 0;
  }

  // The first off-mesh connection among the next few corridor polygons (0 if none), and where
  // this agent would enter it.
  dtPolyRef nextLink(Vector3* start) const {
    const dtNavMesh* nm = mesh->detour();
    const dtPolyRef* path = corridor.getPath();
    // Looks at indices 1 to 7 at most. The scan starts at 1 because the end points are ordered by
    // the polygon the link is entered from, path[i - 1]; with a two-way link this decides which
    // end is the start.
    const int n = std::min(corridor.getPathCount(), 8);
    for (int i = 1; i < n; ++i) {
      const dtMeshTile* tile = nullptr;
      const dtPoly* poly = nullptr;
      nm->getTileAndPolyByRefUnsafe(path[i], &tile, &poly);
      if (poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      float s[3], e[3];
      if (dtStatusFailed(nm->getOffMeshConnectionPolyEndPoints(path[i - 1], path[i], s, e))) return 0;
      *start = Vector3(s[0], s[1], s[2]);
      return path[i];
    }
    return 0;
  }

  Vector3 corner(int i) const { return Vector3(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]); }

  // Length of the straightened path to the corridor's target, cached until the stamp moves. During
  // a crossing the corridor already begins at the link's far end, so the rest of the crossing is
  // added: 2 left on the link plus 5 beyond gives 7. Returns 0 without a path, which callers can't
  // tell from having arrived unless they also check hasPath.
  float fullRemaining() const {
    if (!hasPath || !placed) return 0;
    if (remainingStamp == stamp) return remaining;
    std::vector<Vector3> pts;
    const Vector3 cpos(corridor.getPos()[0], corridor.getPos()[1], corridor.getPos()[2]);
    const Vector3 tgt(corridor.getTarget()[0], corridor.getTarget()[1], corridor.getTarget()[2]);
    mesh->impl().straightPath(cpos, tgt, corridor.getPath(), corridor.getPathCount(), pts);
    float d = onLink ? glm::distance(npos, linkEnd) : 0;
    for (size_t i = 1; i < pts.size(); ++i) d += glm::distance(pts[i - 1], pts[i]);
    remaining = d;
    remainingStamp = stamp;
    return d;
  }

  // Requests a move to p and takes over where the corridor actually ends up. Detour slides the
  // point along the surface and stops it at mesh borders, so npos may fall short of p; copying it
  // back keeps the two in step. If the query fails, npos stays put.
  void moveTo(const Vector3& p) {
    const NavMesh::Impl& m = mesh->impl();
    if (corridor.movePosition(&p.x, m.query, &m.filter)) npos = Vector3(corridor.getPos()[0], corridor.getPos()[1], corridor.getPos()[2]);
    touch();
  }
};

NavMeshAgent::NavMeshAgent() : impl_(std::make_unique<Impl>()) {}
NavMeshAgent::~NavMeshAgent() = default;

bool NavMeshAgent::navFree() const { return impl_->placed && !impl_->onLink; }
Vector3 NavMeshAgent::navPos() const { return impl_->npos; }
// Displaces the agent along the mesh; ignored off the mesh and on a link, where npos isn't tied to
// the corridor.
void NavMeshAgent::navPush(const Vector3& offset) {
  if (navFree()) impl_->moveTo(impl_->npos + offset);
}
// 0 stands for not being on a link.
int NavMeshAgent::navLinkId() const { return impl_->onLink ? impl_->linkId : 0; }

NavigationService* NavMeshAgent::service() const { return &gameObject().world().service<NavigationService>(); }

void NavMeshAgent::OnEnable() { service()->addAgent(this); }

// The service is looked up with findService and checked for null, so disabling also works when the
// world has no navigation service.
void NavMeshAgent::OnDisable() {
  if (auto* nav = gameObject().world().findService<NavigationService>()) nav->removeAgent(this);
  // Like taking the agent off the mesh: it is placed afresh when enabled again.
  impl_->unplace();
  // Unlike a re-bake, disabling forgets the destination. Clearing written as well keeps the next
  // simulate from comparing the transform with a position stored before the agent was disabled.
  impl_->hasDest = false;
  impl_->written = false;
}

void NavMeshAgent::OnDestroy() {
  if (auto* nav = gameObject().world().findService<NavigationService>()) nav->removeAgent(this);
}

// Places the agent on the service's mesh if it is not on it yet (or the mesh was re-baked).
static bool EnsurePlaced(NavMeshAgent& a, NavMeshAgent::Impl& im, NavigationService& nav) {
  const auto& mesh = nav.sharedNavMesh();
  if (!mesh) {
    if (im.placed) im.unplace();
    return false;
  }
  // Pointer identity is the re-bake test: once the service holds a different mesh, the agent is
  // moved over to it.
  if (im.placed && im.mesh == mesh) return true;
  const bool hadPath = im.hasPath;
  // Read the old state before unplace clears it. An agent that was already placed continues from
  // npos, which may differ from the transform when updatePosition is off.
  const Vector3 from = im.placed ? im.npos : a.transform().position() - vec3::up * a.baseOffset;
  im.unplace();
  Vector3 p;
  const dtPolyRef ref = mesh->FindNearestPoly(from, mesh->queryExtents(), &p);
  if (!ref) return false;
  im.place(mesh, ref, p);
  if (hadPath) im.replan();
  return true;
}

// Returns true once a path, complete or partial, leads to target. Repeating the current
// destination costs nothing while its path is intact. If planning fails, the previous destination
// is restored, and replan has left the previous path untouched, so the agent carries on as before.
bool NavMeshAgent::SetDestination(const Vector3& target) {
  if (!isActiveAndEnabled()) return false;
  auto* nav = service();
  if (!EnsurePlaced(*this, *impl_, *nav)) return false;
  Impl& im = *impl_;
  const bool hadDest = im.hasDest;
  const Vector3 oldDest = im.dest;
  if (hadDest && oldDest == target && im.hasPath && !im.stale) return true;
  im.hasDest = true;
  im.dest = target;
  if (!im.replan()) {
    im.hasDest = hadDest;
    im.dest = oldDest;
    return false;
  }
  return true;
}

// Without a destination this reports the agent's own position, so there is no separate value for
// "none".
Vector3 NavMeshAgent::destination() const {
  if (impl_->hasDest) return impl_->dest;
  return impl_->placed ? impl_->npos + vec3::up * baseOffset : transform().position();
}

// Drops destination and path but not velocity, so simulate brakes the agent to a halt rather than
// freezing it. During a crossing the corridor is left alone: it already stands at the link's far
// end, where npos will arrive.
void NavMeshAgent::ResetPath() {
  Impl& im = *impl_;
  im.hasDest = false;
  im.hasPath = false;
  im.stale = false;
  im.status = NavMeshPathStatus::PathComplete;
  im.dvel = Vector3(0);
  im.ncorners = 0;
  if (im.placed && !im.onLink) {
    const dtPolyRef first = im.corridor.getFirstPoly();
    im.corridor.reset(first, &im.npos.x);
  }
  im.touch();
}

// Teleports to the mesh point nearest to position. The lookup comes first, so a failure changes
// nothing. A link crossing is abandoned, and velocity is zeroed so that no momentum carries over.
bool NavMeshAgent::Warp(const Vector3& position) {
  auto* nav = service();
  const auto& mesh = nav->sharedNavMesh();
  if (!mesh) return false;
  Vector3 p;
  const dtPolyRef ref = mesh->FindNearestPoly(position - vec3::up * baseOffset, mesh->queryExtents(), &p);
  if (!ref) return false;
  Impl& im = *impl_;
  const bool hadPath = im.hasPath;
  im.place(mesh, ref, p);
  // place has cut the corridor down to one polygon, so the flag must go before replan; otherwise a
  // failed search would leave hasPath true with no path behind it.
  im.hasPath = false;
  im.vel = im.dvel = Vector3(0);
  if (hadPath) im.replan();
  if (updatePosition) {
    transform().setPosition(p + vec3::up * baseOffset);
    // Read back rather than reusing the value passed in, since the transform may return it
    // slightly rounded and simulate compares against this to detect outside moves.
    im.lastWritten = transform().position();
    im.written = true;
  }
  return true;
}

// Shifts the agent directly, without touching its velocity. The transform is written here and
// recorded, so simulate doesn't mistake the shift for somebody else's.
void NavMeshAgent::Move(const Vector3& offset) {
  Impl& im = *impl_;
  if (!EnsurePlaced(*this, im, *service()) || im.onLink) return;
  im.moveTo(im.npos + offset);
  if (updatePosition) {
    transform().setPosition(im.npos + vec3::up * baseOffset);
    im.lastWritten = transform().position();
    im.written = true;
  }
}

// Ends a crossing. Game code calls this when autoTraverseOffMeshLink is off; simulate calls it
// when its own crossing arrives.
void NavMeshAgent::CompleteOffMeshLink() {
  Impl& im = *impl_;
  if (!im.onLink) return;
  im.onLink = false;
  im.linkData = {};
  im.npos = im.linkEnd;  // the corridor already stands there
  im.vel = Vector3(0);
  im.written = false;    // the game moved the transform during the crossing; ours wins now
  im.touch();
}

// Plans from the agent's position without changing its current path. The corners are cleared
// first, so an early failure leaves none from a previous call.
bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) const {
  path.ClearCorners();
  auto* nav = gameObject().world().findService<NavigationService>();
  if (!nav || !nav->navMesh()) return false;
  const Vector3 from = impl_->placed ? impl_->npos : transform().position() - vec3::up * baseOffset;
  return nav->navMesh()->CalculatePath(from, target, path);
}

bool NavMeshAgent::hasPath() const { return impl_->hasPath; }
bool NavMeshAgent::isPathStale() const { return impl_->stale; }
NavMeshPathStatus NavMeshAgent::pathStatus() const {
  return impl_->hasPath ? impl_->status : NavMeshPathStatus::PathComplete;
}

// Builds the corner list anew on each call. On a link the corridor starts at the far end, so the
// agent's own position is put in front to cover the crossing.
NavMeshPath NavMeshAgent::path() const {
  NavMeshPath p;
  const Impl& im = *impl_;
  if (!im.hasPath || !im.placed) return p;
  const Vector3 cpos(im.corridor.getPos()[0], im.corridor.getPos()[1], im.corridor.getPos()[2]);
  const Vector3 tgt(im.corridor.getTarget()[0], im.corridor.getTarget()[1], im.corridor.getTarget()[2]);
  im.mesh->impl().straightPath(cpos, tgt, im.corridor.getPath(), im.corridor.getPathCount(), p.corners);
  if (im.onLink) p.corners.insert(p.corners.begin(), im.npos);
  p.status = im.status;
  return p;
}

float NavMeshAgent::remainingDistance() const { return impl_->fullRemaining(); }
Vector3 NavMeshAgent::desiredVelocity() const { return impl_->dvel; }
Vector3 NavMeshAgent::velocity() const { return impl_->vel; }
// The new value is where the next simulate starts accelerating from, so steering gradually
// overrides it.
void NavMeshAgent::setVelocity(const Vector3& v) { impl_->vel = v; }
Vector3 NavMeshAgent::steeringTarget() const { return impl_->hasPath ? impl_->steer : impl_->npos; }
Vector3 NavMeshAgent::nextPosition() const {
  return impl_->placed ? impl_->npos + vec3::up * baseOffset : transform().position();
}
void NavMeshAgent::setNextPosition(const Vector3& p) {
  Impl& im = *impl_;
  if (!im.placed || im.onLink) return;
  im.moveTo(p - vec3::up * baseOffset);
}
bool NavMeshAgent::isOnNavMesh() const { return impl_->placed; }
bool NavMeshAgent::isOnOffMeshLink() const { return impl_->onLink; }
OffMeshLinkData NavMeshAgent::currentOffMeshLinkData() const { return impl_->linkData; }

// Advances npos by one step and leaves the transform to commit. In order: get onto the mesh,
// follow outside moves of the transform, continue a crossing, repair the corridor, shorten it,
// enter a link, then steer and brake.
void NavMeshAgent::simulate(NavigationService& nav, float dt) {
  Impl& im = *impl_;
  if (!EnsurePlaced(*this, im, nav)) {
    im.vel = im.dvel = Vector3(0);
    return;
  }
  const NavMesh::Impl& m = im.mesh->impl();

  // Someone else moved the transform (teleport, scripted motion): follow it.
  if (updatePosition && im.written && !im.onLink) {
    const Vector3 tp = transform().position();
    if (glm::distance(tp, im.lastWritten) > 1e-4f) {
      const Vector3 p = tp - vec3::up * baseOffset;
      // A nearby move is slid along the surface and keeps the path; a larger one is a teleport
      // that needs a new polygon and a new search. Being dragged 1.5 sideways on level ground
      // slides, 5 re-places.
      if (Dist2D(p, im.npos) < 2.f && std::abs(p.y - im.npos.y) < height) {
        im.moveTo(p);
      } else {
        Vector3 q;
        if (dtPolyRef ref = im.mesh->FindNearestPoly(p, m.extents, &q)) {
          const bool hadPath = im.hasPath;
          im.place(im.mesh, ref, q);
          im.hasPath = false;
          if (hadPath) im.replan();
        } else {
          // Carried off the mesh: wait where the transform is until it comes back near one.
          im.unplace();
          im.written = false;
          return;
        }
      }
    }
  }

  if (im.onLink) {
    im.dvel = Vector3(0);
    // In manual mode the agent waits here, with npos unchanged, until the game calls
    // CompleteOffMeshLink.
    if (!autoTraverseOffMeshLink) {
      im.vel = Vector3(0);
      return;
    }
    // Crosses in a straight line at constant speed, with no acceleration. At speed 3 and dt 0.1
    // the step is 0.3, so with 1.5 left npos moves by a fifth of d; with 0.3 or less left the
    // crossing completes.
    const Vector3 d = im.linkEnd - im.npos;
    const float len = glm::length(d);
    const float step = speed * dt;
    if (len <= step || len < 1e-4f) {
      CompleteOffMeshLink();
      im.written = true;  // we moved it ourselves
    } else {
      im.npos += d * (step / len);
      im.vel = d * (speed / len);
      im.touch();
    }
    return;
  }

  // Checks up to 16 polygons ahead, so damage further along is noticed as the agent gets closer.
  if (im.hasPath && !im.corridor.isValid(16, m.query, &m.filter)) {
    // Set before replan on purpose: with stale false, replan could slide the end of the broken
    // corridor instead of searching.
    im.stale = true;
    if (autoRepath && im.hasDest) {
      // Keep what is still good, then search again from where we stand.
      im.corridor.trimInvalidPath(im.corridor.getFirstPoly(), &im.npos.x, m.query, &m.filter);
      im.stale = !im.replan();
    }
  }

  im.findCorners();
  // The timer runs down just while there are corners to follow, because the conditions before it
  // short-circuit.
  if (im.hasPath && im.ncorners > 0 && (im.optimiseTimer -= dt) <= 0) {
    im.optimiseTimer = kOptimiseInterval;
    // Aim at the corner after next, or the sole one left, so the shortcut can cut the nearest
    // bend. With radius 0.5 the visibility test reaches 15 units.
    const Vector3 next = im.corner(std::min(1, im.ncorners - 1));
    if (Dist2D(next, im.npos) > 0.01f) {
      im.corridor.optimizePathVisibility(&next.x, 30 * std::max(0.1f, radius), m.query, &m.filter);
      im.findCorners();
    }
  }

  bool moving = false;
  Vector3 stepVec(0);
  im.dvel = Vector3(0);
  if (im.hasPath) {
    if (im.ncorners > 0) im.steer = im.corner(0);
    // At a link's start: hop onto it. The corridor is searched rather than the corners because
    // a link starting right where the agent stands is pruned from them.
    dtPolyRef con = 0;
    Vector3 conStart;
    // A stopped agent leaves con at 0 and so doesn't enter a link.
    if (!isStopped) con = im.nextLink(&conStart);
    // Close enough means within the radius, but at least 0.3, and within half the height
    // vertically. The height test keeps an agent from boarding a link on the floor above or below.
    if (con && Dist2D(im.npos, conStart) < std::max(0.3f, radius) && std::abs(im.npos.y - conStart.y) < height * 0.5f) {
      dtPolyRef refs[2];
      float s[3], e[3];
      // On success the corridor drops the polygons up to and including the link and stands at its
      // end. npos stays where it is, and the crossing starts with the next simulate.
      if (im.corridor.moveOverOffmeshConnection(con, refs, s, e, m.query)) {
        im.onLink = true;
        im.linkStart = Vector3(s[0], s[1], s[2]);
        im.linkEnd = Vector3(e[0], e[1], e[2]);
        im.vel = Vector3(0);
        im.linkData = {};
        im.linkData.valid = true;
        im.linkData.activated = true;
        im.linkData.startPos = im.linkStart;
        im.linkData.endPos = im.linkEnd;
        if (const NavMeshLinkDesc* d = im.mesh->linkForPoly(con)) {
          im.linkId = d->id;
          im.linkData.offMeshLink = nav.linkComponent(d->id);
        }
        im.touch();
        return;
      }
      // The link could not be entered, so search again and refresh the corners before steering by
      // them.
      im.replan();
      im.findCorners();
    }
    if (im.ncorners > 0 && !isStopped) {
      const int lastc = im.ncorners - 1;
      // Distance to the end is summed just when the end is among the corners. Otherwise it is
      // further away than this look-ahead, and the agent runs at full speed.
      const bool endInSight = (im.cornerFlags[lastc] & DT_STRAIGHTPATH_END) != 0;
      float toEnd = 0;
      if (endInSight) {
        Vector3 prev = im.npos;
        for (int i = 0; i < im.ncorners; ++i) {
          toEnd += glm::distance(prev, im.corner(i));
          prev = im.corner(i);
        }
      }
      // Distance to the stopping point, negative once inside stoppingDistance. Corners at 3 and
      // then 2 more with stoppingDistance 1 leave 4.
      const float left = toEnd - stoppingDistance;
      if (!endInSight || left > 1e-3f) {
        Vector3 dir = im.corner(0) - im.npos;
        float len = glm::length(dir);
        // A corner right underfoot gives no usable direction, so head for the following one.
        if (len < 1e-4f && im.ncorners > 1) {
          dir = im.corner(1) - im.npos;
          len = glm::length(dir);
        }
        if (len > 1e-6f) {
          dir /= len;
          float want = speed;
          // The highest speed from which the agent can still stop within left, from v² = 2·a·d.
          // With acceleration 8 and 1 unit left that is 4; with 0.25 left it is 2. The floor of
          // 0.01 keeps the limit above zero when acceleration is 0.
          if (endInSight && autoBraking) want = std::min(want, std::sqrt(2 * std::max(acceleration, 0.01f) * left));
          im.dvel = dir * speed;
          im.vel = Approach(im.vel, dir * want, acceleration * dt);
          stepVec = im.vel * dt;
          const float sl = glm::length(stepVec);
          if (endInSight && sl >= left) {
            // This step arrives: land exactly at the stopping point.
            stepVec *= left / sl;
            im.vel = Vector3(0);
            im.dvel = Vector3(0);
          }
          // Set even when this step arrives and vel is already zero; otherwise the coasting branch
          // below would replace the final step with an empty one.
          moving = true;
        }
      } else {
        im.vel = Vector3(0);  // arrived
      }
    }
  }
  // No steering this step: slow down at the normal acceleration and coast. Velocity 4 with
  // acceleration 8 and dt 0.1 drops to 3.2, a step of 0.32.
  if (!moving) {
    im.vel = Approach(im.vel, Vector3(0), acceleration * dt);
    stepVec = im.vel * dt;
  }
  // Skipping a zero step saves the mesh query and keeps the cached path length valid for an agent
  // at rest.
  if (glm::dot(stepVec, stepVec) > 0) im.moveTo(im.npos + stepVec);
}

// Writes the simulated state to the transform. Recording what was written lets the next simulate
// tell its own output from an outside move.
void NavMeshAgent::commit(float dt) {
  Impl& im = *impl_;
  if (!im.placed) return;
  if (im.onLink && !autoTraverseOffMeshLink) return;  // the game carries it across
  Transform& t = transform();
  if (updateRotation && dt > 0) {
    // Turn about the vertical axis alone, so slopes don't tilt the agent. Below 0.05 the heading
    // is too unsteady to follow, and the rotation stays as it is.
    const Vector3 flat(im.vel.x, 0, im.vel.z);
    if (glm::length(flat) > 0.05f) {
      const Quaternion want = LookRotation(glm::normalize(flat));
      const Quaternion have = t.rotation();
      const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(have) * want)));
      const float maxTurn = angularSpeed * dt;
      // Turns at most angularSpeed degrees per second. With 90 degrees to go, angularSpeed 120 and
      // dt 0.1, the limit is 12 degrees, so slerp gets 12/90. Tiny angles snap, which avoids
      // dividing by almost zero.
      t.setRotation(angle <= maxTurn || angle < 1e-3f ? want : glm::slerp(have, want, maxTurn / angle));
    }
  }
  if (updatePosition) {
    t.setPosition(im.npos + vec3::up * baseOffset);
    im.lastWritten = t.position();
    im.written = true;
  }
}

// ---- OffMeshLink -----------------------------------------------------------------------------

void OffMeshLink::Awake() { gameObject().world().service<NavigationService>().noteLink(this); }
// Awake reports the link too, so noteLink must cope with being given the same link again.
void OffMeshLink::OnEnable() { gameObject().world().service<NavigationService>().noteLink(this); }
void OffMeshLink::OnDestroy() {
  if (auto* nav = gameObject().world().findService<NavigationService>()) nav->forgetLink(this);
}
// Occupancy is tracked by the service; without one the link counts as free.
bool OffMeshLink::occupied() const {
  auto* nav = gameObject().world().findService<NavigationService>();
  return nav && nav->linkOccupied(this);
}

// ---- registration ----------------------------------------------------------------------------

void OffMeshLinkData::Describe(TypeInfo<OffMeshLinkData>& t) {
  t.field("valid", &OffMeshLinkData::valid)
      .field("activated", &OffMeshLinkData::activated)
      .field("startPos", &OffMeshLinkData::startPos)
      .field("endPos", &OffMeshLinkData::endPos)
      .field("offMeshLink", &OffMeshLinkData::offMeshLink);
}

void OffMeshLink::Describe(TypeInfo<OffMeshLink>& t) {
  t.inherit<Component>()
      .field("startTransform", &OffMeshLink::startTransform)
      .field("endTransform", &OffMeshLink::endTransform)
      .field("biDirectional", &OffMeshLink::biDirectional)
      .field("activated", &OffMeshLink::activated)
      .field("costOverride", &OffMeshLink::costOverride)
      .property<bool>("occupied", [](OffMeshLink& l) { return l.occupied(); },
                      [](OffMeshLink&, const bool&) { throw ContentError(": occupied is read-only"); });
}

// Builds a setter that rejects writes to a computed property with a ContentError. The lambda
// stores the name pointer, not a copy, so pass a string literal.
template <class F>
static std::function<void(NavMeshAgent&, const F&)> ReadOnly(const char* name) {
  return [name](NavMeshAgent&, const F&) { throw ContentError(std::string(": ") + name + " is read-only"); };
}

// Assigning the destination property discards SetDestination's result: a target that can't be
// planned to raises no error and leaves the old destination in place. Call the method when the
// outcome matters.
void NavMeshAgent::Describe(TypeInfo<NavMeshAgent>& t) {
  t.inherit<Behaviour>()
      .field("speed", &NavMeshAgent::speed).range(0, 1000)
      .field("angularSpeed", &NavMeshAgent::angularSpeed).range(0, 1e5)
      .field("acceleration", &NavMeshAgent::acceleration).range(0, 1e5)
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance).range(0, 1e4)
      .field("autoBraking", &NavMeshAgent::autoBraking)
      .field("autoTraverseOffMeshLink", &NavMeshAgent::autoTraverseOffMeshLink)
      .field("autoRepath", &NavMeshAgent::autoRepath)
      .field("updatePosition", &NavMeshAgent::updatePosition)
      .field("updateRotation", &NavMeshAgent::updateRotation)
      .field("radius", &NavMeshAgent::radius).above(0, 100)
      .field("height", &NavMeshAgent::height).above(0, 100)
      .field("baseOffset", &NavMeshAgent::baseOffset)
      .field("avoidancePriority", &NavMeshAgent::avoidancePriority)
      .field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
      .field("isStopped", &NavMeshAgent::isStopped)
      .property<Vector3>("destination", [](NavMeshAgent& a) { return a.destination(); },
                         [](NavMeshAgent& a, const Vector3& v) { a.SetDestination(v); })
      .property<float>("remainingDistance", [](NavMeshAgent& a) { return a.remainingDistance(); },
                       ReadOnly<float>("remainingDistance"))
      .property<bool>("hasPath", [](NavMeshAgent& a) { return a.hasPath(); }, ReadOnly<bool>("hasPath"))
      .property<bool>("pathPending", [](NavMeshAgent& a) { return a.pathPending(); }, ReadOnly<bool>("pathPending"))
      .property<bool>("isPathStale", [](NavMeshAgent& a) { return a.isPathStale(); }, ReadOnly<bool>("isPathStale"))
      .property<NavMeshPathStatus>("pathStatus", [](NavMeshAgent& a) { return a.pathStatus(); },
                                   ReadOnly<NavMeshPathStatus>("pathStatus"))
      .property<Vector3>("desiredVelocity", [](NavMeshAgent& a) { return a.desiredVelocity(); },
                         ReadOnly<Vector3>("desiredVelocity"))
      .property<Vector3>("velocity", [](NavMeshAgent& a) { return a.velocity(); },
                         [](NavMeshAgent& a, const Vector3& v) { a.setVelocity(v); })
      .property<Vector3>("steeringTarget", [](NavMeshAgent& a) { return a.steeringTarget(); },
                         ReadOnly<Vector3>("steeringTarget"))
      .property<Vector3>("nextPosition", [](NavMeshAgent& a) { return a.nextPosition(); },
                         [](NavMeshAgent& a, const Vector3& v) { a.setNextPosition(v); })
      .property<bool>("isOnNavMesh", [](NavMeshAgent& a) { return a.isOnNavMesh(); }, ReadOnly<bool>("isOnNavMesh"))
      .property<bool>("isOnOffMeshLink", [](NavMeshAgent& a) { return a.isOnOffMeshLink(); },
                      ReadOnly<bool>("isOnOffMeshLink"))
      .property<OffMeshLinkData>("currentOffMeshLinkData", [](NavMeshAgent& a) { return a.currentOffMeshLinkData(); },
                                 ReadOnly<OffMeshLinkData>("currentOffMeshLinkData"))
      .method("SetDestination", &NavMeshAgent::SetDestination)
      .method("ResetPath", &NavMeshAgent::ResetPath)
      .method("Warp", &NavMeshAgent::Warp)
      .method("Move", &NavMeshAgent::Move)
      .method("CompleteOffMeshLink", &NavMeshAgent::CompleteOffMeshLink)
      .method("Stop", &NavMeshAgent::Stop)
      .method("Resume", &NavMeshAgent::Resume);
}

}  // namespace engine

// The bool exists so that the lambda runs during static initialisation. The strings are the
// registered names, so renaming one changes what content has to use.
static const bool ls_nav_enums = [] {
  engine::RegisterEnum<engine::NavMeshPathStatus>({{"PathComplete", engine::NavMeshPathStatus::PathComplete},
                                                   {"PathPartial", engine::NavMeshPathStatus::PathPartial},
                                                   {"PathInvalid", engine::NavMeshPathStatus::PathInvalid}});
  engine::RegisterEnum<engine::ObstacleAvoidanceType>(
      {{"NoObstacleAvoidance", engine::ObstacleAvoidanceType::NoObstacleAvoidance},
       {"LowQualityObstacleAvoidance", engine::ObstacleAvoidanceType::LowQualityObstacleAvoidance},
       {"MedQualityObstacleAvoidance", engine::ObstacleAvoidanceType::MedQualityObstacleAvoidance},
       {"GoodQualityObstacleAvoidance", engine::ObstacleAvoidanceType::GoodQualityObstacleAvoidance},
       {"HighQualityObstacleAvoidance", engine::ObstacleAvoidanceType::HighQualityObstacleAvoidance}});
  return true;
}();
using engine::NavMeshAgent;
using engine::OffMeshLink;
using engine::OffMeshLinkData;
LS_RECORD(OffMeshLinkData);
LS_COMPONENT(NavMeshAgent);
LS_COMPONENT(OffMeshLink);
