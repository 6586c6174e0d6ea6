#pragma once
// The scene's navmesh and the stepping of its agents.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/navmesh.h"

namespace engine {

class NavMeshAgent;
class OffMeshLink;

class NavigationService : public Service {
 public:
  // Used by every bake from the scene.
  NavMeshBuildSettings settings;

  // Bakes from CollectStaticGeometry and every OffMeshLink of the world (inactive ones too, switched
  // off). A scene without static geometry has no mesh (false, not logged). On a failed bake the
  // previous mesh is kept, the error is logged and returned by lastBakeError().
  bool Rebake();
  // Uses a mesh baked elsewhere (tests, tools); scene links are not part of it.
  void SetNavMesh(std::shared_ptr<NavMesh> mesh);
  NavMesh* navMesh() const { return mesh_.get(); }
  const std::shared_ptr<NavMesh>& sharedNavMesh() const { return mesh_; }
  const std::string& lastBakeError() const { return error_; }

  // Moves every enabled agent by dt seconds (what lateFrame does each frame).
  void StepAgents(float dt);

  void lateFrame(float dt) override;
  void sceneLoaded() override;
  int order() const override { return -50; }

  // ---- for the components ----
  void addAgent(NavMeshAgent* a);
  void removeAgent(NavMeshAgent* a);
  const std::vector<NavMeshAgent*>& agents() const { return agents_; }
  void noteLink(OffMeshLink* l);    // created or enabled: gets its id
  void forgetLink(OffMeshLink* l);  // destroyed
  OffMeshLink* linkComponent(int id) const;
  bool linkOccupied(const OffMeshLink* l) const;

 private:
  void syncLinks();
  bool hasUnbakedLink() const;
  void separate();

  std::shared_ptr<NavMesh> mesh_;
  std::string error_;
  std::vector<NavMeshAgent*> agents_;
  struct LinkEntry {
    int id;
    Ref<OffMeshLink> link;
  };
  std::vector<LinkEntry> links_;  // every link component seen, by id
  std::vector<int> bakedLinks_;   // ids in the current mesh
  int nextLinkId_ = 1;
  bool triedBake_ = false;
  bool sceneBaked_ = false;  // the mesh came from Rebake (so new scene links call for another)
  std::vector<Vector3> push_;  // scratch for separate()
};

}  // namespace engine
