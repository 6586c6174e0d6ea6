/*
 * Holds the navmesh of the current world, moves the registered agents over it and mirrors the
 * state of the link components into it. A mesh comes from a bake, a stored file or SetNavMesh; the
 * first two start by collecting the scene's inputs and end in install. Link ids tie the parts
 * together: noteLink hands them out, the mesh carries them, and bakedLinks_ lists those that
 * syncLinks updates. Each frame, lateFrame obtains a mesh if one is called for and then has
 * StepAgents simulate, separate and commit.
 */
#include "engine/nav/navigation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/mesh.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_internal.h"
#include "engine/util/debug.h"

namespace engine {

NavigationService::BakeInputs NavigationService::CollectInputs() {
  BakeInputs in;
  CollectStaticGeometry(in.verts, in.tris);
  if (World* w = World::currentOrNull()) {
    for (OffMeshLink* l : w->FindObjectsOfType<OffMeshLink>(true)) {
      // Gives the link its id before it is copied into the description. A link still lacking an
      // end is registered as well, so hasUnbakedLink can notice it once both ends are set.
      noteLink(l);
      if (!l->startTransform || !l->endTransform) continue;
      NavMeshLinkDesc d;
      d.start = l->startTransform->position();
      d.end = l->endTransform->position();
      d.biDirectional = l->biDirectional;
      d.costOverride = l->costOverride;
      d.id = l->linkId_;
      in.links.push_back(d);
    }
  }
  in.hash = NavMesh::InputHash(in.verts, in.tris, settings, in.links);
  return in;
}

bool NavigationService::Rebake() {
  BakeInputs in = CollectInputs();
  return bake(in);
}

bool NavigationService::bake(BakeInputs& in) {
  // Set before the outcome is known, so that a failed first bake is not tried again by lateFrame's
  // first branch on each frame.
  triedBake_ = true;
  if (in.tris.empty()) {
    // A scene without static geometry (the menu) has no navmesh; that is not an error.
    mesh_.reset();
    bakedLinks_.clear();
    sceneBaked_ = true;
    fromStore_ = false;
    meshHash_ = 0;
    error_ = "navmesh bake: no static geometry";
    return false;
  }
  std::string err;
  auto mesh = NavMesh::Bake(in.verts, in.tris, settings, in.links, &err);
  if (!mesh) {
    error_ = err;
    Debug::LogWarning(err);
    return false;
  }
  install(std::move(mesh), in, false);
  return true;
}

void NavigationService::install(std::shared_ptr<NavMesh> mesh, const BakeInputs& in, bool stored) {
  error_.clear();
  // Has to run before mesh is moved into the member below.
  for (int id : mesh->impl().droppedLinks)
    if (OffMeshLink* l = linkComponent(id))
      Debug::LogWarning("navmesh bake: off-mesh link on \"" + l->gameObject().name +
                        "\" has an end more than 2 m from any walkable surface; it is left out");
  mesh_ = std::move(mesh);
  bakedLinks_.clear();
  // Takes the dropped links too. Without their ids here, hasUnbakedLink would report them and
  // lateFrame would bake again every frame.
  for (const NavMeshLinkDesc& d : in.links) bakedLinks_.push_back(d.id);
  sceneBaked_ = true;
  fromStore_ = stored;
  meshHash_ = in.hash;
  // A new mesh starts with its links on; this turns off those whose components are switched off.
  syncLinks();
}

std::filesystem::path NavigationService::StoredMeshFile(const std::filesystem::path& sceneFile) {
  std::filesystem::path p = sceneFile;
  return p.replace_extension(".navmesh");
}

bool NavigationService::LoadOrBake() {
  BakeInputs in = CollectInputs();
  World* w = World::currentOrNull();
  const std::string scene = w ? w->activeScene().path : std::string();
  if (in.tris.empty() || scene.empty()) return bake(in);
  const std::filesystem::path file = StoredMeshFile(scene);
  std::string why;
  if (!useStoredMeshes) return bake(in);
  std::ifstream f(file, std::ios::binary);
  if (!f) {
    why = "is missing";
  } else {
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    uint64_t stored = 0;
    std::string err;
    // The header is checked before the body is parsed. Matching hashes also stand for the same
    // links in the same order, which Deserialise needs to give ids by position.
    if (!NavMesh::StoredInputHash(bytes, stored)) {
      why = "is not a navmesh file of this build";
    } else if (stored != in.hash) {
      why = "was baked from other static geometry";
    } else if (auto mesh = NavMesh::Deserialise(bytes, in.links, &err)) {
      triedBake_ = true;
      install(std::move(mesh), in, true);
      return true;
    } else {
      why = "cannot be read (" + err + ")";
    }
  }
  Debug::LogWarning("navmesh: " + file.string() + " " + why + "; baking at load (tools: navbake stores it)");
  return bake(in);
}

bool NavigationService::SaveNavMesh(const std::filesystem::path& file, std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = file.string() + ": " + why;
    return false;
  };
  if (!mesh_) return fail("no navmesh to store");
  const std::string bytes = mesh_->Serialise(meshHash_);
  // An error here is not reported by itself; it shows up as the failed open below.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // Flushing brings out write errors, such as a full disk, that buffering would hide until the
  // stream closes.
  if (!out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) return fail("cannot write it");
  return true;
}

// Clearing sceneBaked_ and setting triedBake_ keeps lateFrame from replacing this mesh with a bake
// of the scene. The mesh's own link ids are taken over, so syncLinks switches off those that no
// live component answers to.
void NavigationService::SetNavMesh(std::shared_ptr<NavMesh> mesh) {
  mesh_ = std::move(mesh);
  triedBake_ = true;
  sceneBaked_ = false;
  fromStore_ = false;
  meshHash_ = 0;
  bakedLinks_.clear();
  if (mesh_)
    for (int i = 0; i < mesh_->linkCount(); ++i) bakedLinks_.push_back(mesh_->impl().links[size_t(i)].id);
  error_.clear();
}

void NavigationService::sceneLoaded() { LoadOrBake(); }

void NavigationService::lateFrame(float dt) {
  // Tests and scenes built in code never see sceneLoaded: bake once when agents first need a mesh.
  if (!triedBake_ && !agents_.empty()) LoadOrBake();
  else if (sceneBaked_ && hasUnbakedLink()) Rebake();
  StepAgents(dt);
}

bool NavigationService::hasUnbakedLink() const {
  for (const auto& e : links_) {
    const OffMeshLink* l = e.link.get();
    if (l && l->startTransform && l->endTransform &&
        std::find(bakedLinks_.begin(), bakedLinks_.end(), e.id) == bakedLinks_.end())
      return true;
  }
  return false;
}

// Runs in whole passes: every agent has moved before overlaps are measured, and transforms are
// written after the pushes. Links are synced first so that this frame's planning sees their
// present state.
void NavigationService::StepAgents(float dt) {
  if (!mesh_ && agents_.empty()) return;
  syncLinks();
  // Copy: a hook run by an agent may not add or remove agents mid-step, but be safe anyway.
  const std::vector<NavMeshAgent*> list = agents_;
  for (NavMeshAgent* a : list) a->simulate(*this, dt);
  separate();
  for (NavMeshAgent* a : list) a->commit(dt);
}

// Compares each pair once and gathers the pushes in push_, parallel to agents_, applying them at
// the end so no pair sees another's correction. Two agents of radius 0.5 standing 0.8 apart
// overlap by 0.2: with equal priority each moves 0.1, with priorities 10 and 50 the second moves
// the full 0.2.
void NavigationService::separate() {
  const size_t n = agents_.size();
  push_.assign(n, Vector3(0));
  auto movable = [](const NavMeshAgent* a) {
    return a->obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance;
  };
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    const NavMeshAgent* a = agents_[i];
    if (!a->navFree()) continue;
    const Vector3 pa = a->navPos();
    for (size_t j = i + 1; j < n; ++j) {
      const NavMeshAgent* b = agents_[j];
      if (!b->navFree()) continue;
      const Vector3 pb = b->navPos();
      const float minD = a->radius + b->radius;
      const float dx = pb.x - pa.x, dz = pb.z - pa.z;
      const float d2 = dx * dx + dz * dz;
      // Squared distances spare a root for pairs that are apart. The height test leaves agents on
      // different floors alone: two of height 2 are ignored when more than 2 apart vertically.
      if (d2 >= minD * minD || std::abs(pb.y - pa.y) > 0.5f * (a->height + b->height)) continue;
      const bool ma = movable(a), mb = movable(b);
      if (!ma && !mb) continue;
      float sa = 0.5f, sb = 0.5f;  // shares of the overlap each takes
      if (!ma) sa = 0, sb = 1;
      else if (!mb) sa = 1, sb = 0;
      else if (a->avoidancePriority < b->avoidancePriority) sa = 0, sb = 1;
      else if (a->avoidancePriority > b->avoidancePriority) sa = 1, sb = 0;
      const float d = std::sqrt(d2);
      Vector3 dir;
      if (d > 1e-4f) {
        dir = Vector3(dx / d, 0, dz / d);
      } else {
        // Exactly on top of each other: split along a fixed direction per pair so it is repeatable.
        const float ang = float(i * 7 + j * 13);
        dir = Vector3(std::cos(ang), 0, std::sin(ang));
      }
      const float overlap = minD - d;
      push_[i] -= dir * (overlap * sa);
      push_[j] += dir * (overlap * sb);
      any = true;
    }
  }
  if (!any) return;
  for (size_t i = 0; i < n; ++i) {
    if (glm::dot(push_[i], push_[i]) <= 0) continue;
    agents_[i]->navPush(push_[i]);
  }
}

void NavigationService::syncLinks() {
  if (!mesh_) return;
  for (int id : bakedLinks_) {
    OffMeshLink* l = linkComponent(id);
    // A destroyed component yields null here, which turns its link off.
    const bool on = l && l->activated && l->isActiveAndEnabled();
    mesh_->SetLinkActive(id, on);
  }
}

void NavigationService::addAgent(NavMeshAgent* a) {
  if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
}

void NavigationService::removeAgent(NavMeshAgent* a) { agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end()); }

void NavigationService::noteLink(OffMeshLink* l) {
  // Id 0 marks a link not yet seen, so repeated calls neither change an id nor add a second entry.
  if (l->linkId_ == 0) {
    l->linkId_ = nextLinkId_++;
    links_.push_back({l->linkId_, Ref<OffMeshLink>(l)});
  }
}

void NavigationService::forgetLink(OffMeshLink* l) {
  links_.erase(std::remove_if(links_.begin(), links_.end(), [&](const LinkEntry& e) { return e.id == l->linkId_; }),
               links_.end());
}

OffMeshLink* NavigationService::linkComponent(int id) const {
  for (auto& e : links_)
    if (e.id == id) return e.link.get();
  return nullptr;
}

bool NavigationService::linkOccupied(const OffMeshLink* l) const {
  // An agent off any link reports 0, as does a component without an id, so 0 must not count as a
  // match.
  for (const NavMeshAgent* a : agents_)
    if (a->navLinkId() != 0 && a->navLinkId() == l->linkId()) return true;
  return false;
}

}  // namespace engine
