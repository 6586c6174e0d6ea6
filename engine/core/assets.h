#pragma once
// Data assets: content files loaded once and shared by every holder, so run-time state written into
// an asset is seen by all of them. A reference is "asset:<path under content/>" (the prefix may be left out).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/registry.h"

namespace engine {

// How a type is built from a content file. The default reads JSON into a described record; modules
// specialise it for other formats (sounds, textures, meshes).
template <class T>
struct AssetLoader {
  static std::shared_ptr<T> Load(const std::filesystem::path& file, const std::string& ref);
};

class Assets {
 public:
  // The content folder: LS_CONTENT_DIR if set, else the source tree's content/.
  static std::filesystem::path ContentRoot();
  static void SetContentRoot(std::filesystem::path p);
  // "asset:weapons/ak47.json" -> <content>/weapons/ak47.json; refuses paths that leave the content folder.
  static std::filesystem::path Resolve(const std::string& ref);
  static std::string Normalise(const std::string& ref);  // "asset:<relative path>"

  template <class T>
  static std::shared_ptr<T> Get(const std::string& ref) {
    std::string key = Normalise(ref);
    auto& slot = cache()[{key, typeid(T)}];
    if (auto p = std::static_pointer_cast<T>(slot.lock())) return p;
    std::shared_ptr<T> p = AssetLoader<T>::Load(Resolve(key), key);
    slot = p;
    // Assets stay loaded for the session (a scene reload must see the same shared state).
    keep().push_back(p);
    refs()[p.get()] = key;
    return p;
  }
  static std::string RefOf(const void* p);
  // Parsed JSON of a content file, cached; throws ContentError with the file on a parse error.
  static const json& Json(const std::string& ref);
  static void ClearCache();  // tests

 private:
  struct Key {
    std::string ref;
    std::type_index type;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<std::string>()(k.ref) ^ k.type.hash_code(); }
  };
  static std::unordered_map<Key, std::weak_ptr<void>, KeyHash>& cache();
  static std::vector<std::shared_ptr<void>>& keep();
  static std::unordered_map<const void*, std::string>& refs();
};

template <class T>
std::shared_ptr<T> AssetLoader<T>::Load(const std::filesystem::path& file, const std::string& ref) {
  const json& j = Assets::Json(ref);
  auto p = std::make_shared<T>();
  try {
    codecOf<T>().fromJson(p.get(), j, nullptr);
  } catch (const ContentError& e) {
    throw ContentError(file.string() + ": " + e.what());
  }
  return p;
}

template <class T>
std::shared_ptr<T> LoadAsset(const std::string& ref) {
  return Assets::Get<T>(ref);
}

}  // namespace engine
