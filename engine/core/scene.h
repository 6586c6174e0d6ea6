#pragma once
// Building objects from scene and prefab files.
//
// A scene file: {"name": "Menu", "objects": [OBJECT, ...]}
// OBJECT: {"name", "tag", "layer", "active", "static", "transform": {"position", "rotation" (Euler
//          degrees), "scale"}, "components": [{"type": "GameManager", "enabled": true, "fields": {...}}],
//          "children": [OBJECT, ...]}
//   or {"prefab": "prefabs/x.json", ...the same keys as overrides...}: the prefab's object, with the given
//   name/tag/layer/active/transform replaced, component fields merged into the first component of the same
//   type (or the component added), and children appended.
// References in fields are paths: "/A/B" from the scene root, "./B" from the prefab (or instance) root,
// "path#Type" for one component, null for none.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/world.h"

namespace engine {

// A prefab file, parsed once; instances are built again from it.
class Prefab {
 public:
  std::string ref;  // "asset:prefabs/x.json"
  json data;
  const std::string& name() const;
};
template <>
struct AssetLoader<Prefab> {
  static std::shared_ptr<Prefab> Load(const std::filesystem::path& file, const std::string& ref);
};

// Deepest object tree a scene or prefab may build (prefab instances included): far beyond any content.
inline constexpr int kMaxObjectDepth = 128;

// Throws ContentError when the prefab file reaches itself again: as an instance ({"prefab": ...}) or
// through an asset reference ("asset:....json", such as a weapon's shell prefab or a data asset that
// names one), directly or through other files. Instantiating it would never end.
void CheckPrefabCycles(const std::string& ref, const json& data, const std::string& file);

class LoadContext {
 public:
  World* world = nullptr;
  std::string file;               // for error messages
  GameObject* root = nullptr;     // what "./" means
  std::vector<std::string> pointer;  // JSON pointer of what is being read
  int depth = 0;                     // objects being built, outermost first (capped)
  std::vector<std::string> objects;  // names of the objects being built, outermost first
  bool checkRanges = true;           // off when copying a live object: its state is what play made it
  struct Pending {
    std::string path;
    std::string where;
    GameObject* root;
    std::function<void(GameObject*, std::string_view)> assign;
    std::string objects;  // objectsNote() where the path was read
  };
  std::vector<Pending> pending;
  std::vector<GameObject*> built;  // roots built, in order
  // While a scene replaces another, "/A/B" paths look only at the new scene's roots (and kept objects).
  const std::vector<GameObject*>* scope = nullptr;

  std::string where() const;
  // " (object A/B/C)": the objects being built (the innermost five), for the end of a message.
  std::string objectsNote() const;
  [[noreturn]] void fail(const std::string& what) const;
  void resolveAll();
};

// Builds an object tree from OBJECT json under parent (null: a scene root). Hooks do not run.
GameObject* BuildObject(LoadContext& ctx, const json& obj, Transform* parent);
// Builds, resolves references and wakes (Awake/OnEnable) the tree.
// checkRanges false: the values come from a live object (Instantiate of a copy), not from content.
GameObject* InstantiateJson(World& w, const json& obj, const std::string& file, Transform* parent,
                            bool checkRanges = true);
// Finds an object by path: "/A/B" (roots included when inactive), or relative to `root` for "./".
// With `scope`, absolute paths search only those roots and the objects kept across loads.
GameObject* FindByPath(World& w, std::string_view path, GameObject* root = nullptr,
                       const std::vector<GameObject*>* scope = nullptr);
// The serialised form of a live object tree (references inside it become "./" paths).
json Serialise(const GameObject& go);

}  // namespace engine
