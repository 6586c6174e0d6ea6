#pragma once
// The scene's navmesh and the stepping of its agents.
#include <cstdint>
#include <filesystem>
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

  // What a bake of the scene reads: CollectStaticGeometry and every OffMeshLink of the world with both
  // ends set (inactive ones too), with the hash of it all.
  struct BakeInputs {
    std::vector<Vector3> verts;
    std::vector<int> tris;
    std::vector<NavMeshLinkDesc> links;
    uint64_t hash = 0;
  };
  BakeInputs CollectInputs();

  // Bakes from CollectInputs. A scene without static geometry has no mesh (false, not logged). On a
  // failed bake the previous mesh is kept, the error is logged and returned by lastBakeError().
  bool Rebake();
  // The first mesh of a scene (at sceneLoaded, or when agents first need one): the mesh stored next
  // to the scene file (StoredMeshFile) when it was baked from the inputs the scene has now;
  // otherwise a warning and a bake. Scenes built in code bake without a word.
  bool LoadOrBake();
  // Whether LoadOrBake may use stored meshes (the baking tool turns it off).
  bool useStoredMeshes = true;
  // "scenes/zombie.json" -> "scenes/zombie.navmesh".
  static std::filesystem::path StoredMeshFile(const std::filesystem::path& sceneFile);
  // Writes the current mesh in its stored form, tagged with the hash of its inputs. False (and *error)
  // when there is no mesh or the file cannot be written.
  bool SaveNavMesh(const std::filesystem::path& file, std::string* error = nullptr) const;
  // Whether the current mesh was read from a stored file, and the input hash it was made from.
  bool meshFromStore() const { return fromStore_; }
  uint64_t meshInputHash() const { return meshHash_; }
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
  bool bake(BakeInputs& in);
  void install(std::shared_ptr<NavMesh> mesh, const BakeInputs& in, bool stored);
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
  bool sceneBaked_ = false;  // the mesh came from the scene (so new scene links call for another)
  bool fromStore_ = false;
  uint64_t meshHash_ = 0;
  std::vector<Vector3> push_;  // scratch for separate()
};

}  // namespace engine
