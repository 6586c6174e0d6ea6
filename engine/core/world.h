#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"

namespace engine {

class Prefab;

// An engine module hooked into the frame (physics, audio, animation, rendering, ...).
class Service {
 public:
  virtual ~Service() = default;
  virtual void frameStart(float unscaledDt) {}  // before anything else: input, device events
  virtual void fixedStep(float dt) {}           // after FixedUpdate: the physics step and its callbacks
  virtual void lateFrame(float dt) {}           // after LateUpdate: animators, audio, tweens, particles
  virtual void render() {}                      // draw the frame
  virtual void sceneUnloading() {}              // the non-persistent objects are about to go
  virtual void sceneLoaded() {}                 // a new scene has been built and awoken
  virtual int order() const { return 0; }       // lower runs first
};

struct SceneInfo {
  int buildIndex = -1;
  std::string name;
  std::string path;
};

// Owns every object and runs the frame. One world is current at a time (the game has one; tests
// make a fresh one per case).
class World {
 public:
  World();
  ~World();
  static World& current();
  static World* currentOrNull();

  // ---- objects ----
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  void Destroy(Object* o, float delay = 0);
  void DestroyImmediate(Object* o);
  void DontDestroyOnLoad(GameObject* go);
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Every live object in creation order (including inactive ones).
  std::vector<GameObject*> allObjects() const;
  // The first / every live component of that type (or derived from it) in creation order, on objects
  // active in the hierarchy unless includeInactive. Served from a per-type index (built on the first
  // query for a type, then kept current as components are created and destroyed), so a lookup costs
  // the matches it steps over, not the scene. Transforms are not indexed and never found.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  Component* FindObjectOfType(const TypeInfoBase& type, bool includeInactive = false) const;
  using TypeMatch = bool (*)(const Component*);
  // The index's list for a type test (live and destroyed-not-yet-compacted components, creation order).
  const std::vector<Component*>& componentsMatching(TypeMatch match) const;

  // ---- frame ----
  // One frame of `unscaledDt` seconds (real time).
  void Step(float unscaledDt);
  void Frames(int n, float dt = 1.f / 60.f);
  void Advance(double seconds, float dt = 1.f / 60.f);  // frames until that much real time has passed
  long long frame() const { return Time::frameCount; }
  // Whether a world is inside Step (its hooks and services running) right now.
  static bool InFrame();

  // ---- scenes ----
  void SetBuildTable(std::vector<SceneInfo> scenes) { buildTable_ = std::move(scenes); }
  // Reads content/build.json (list of scene files by build index).
  void LoadBuildTable(const std::filesystem::path& file);
  const std::vector<SceneInfo>& buildTable() const { return buildTable_; }
  void LoadScene(int buildIndex);         // at the end of this frame
  void LoadScene(const std::string& name);
  void LoadSceneNow(int buildIndex);      // immediately (start-up, console, tests)
  void LoadSceneFile(const std::filesystem::path& file, int buildIndex = -1);  // immediately
  // The scene file parsed (kept for the few scenes used last while the file's text stays the same).
  static std::shared_ptr<const json> ParsedSceneFile(const std::filesystem::path& file);
  const SceneInfo& activeScene() const { return active_; }
  bool sceneLoadPending() const { return pendingScene_ >= 0; }

  // ---- services ----
  template <class S>
  S& service();
  template <class S>
  S* findService() const;

  // ---- routines and delayed calls (used by Behaviour) ----
  Coroutine startRoutine(Behaviour* owner, Routine r);
  void stopRoutine(Coroutine c);
  void stopRoutines(Behaviour* owner);
  void invoke(Behaviour* owner, std::string_view method, float delay, float rate);
  void cancelInvoke(Behaviour* owner, std::string_view method);  // empty: all of the owner's
  bool isInvoking(const Behaviour* owner, std::string_view method) const;
  size_t routineCount() const { return routines_.size(); }

  // ---- internal, for GameObject / Component / scene building ----
  void registerComponent(Component* c);
  void activationChanged(GameObject* go, bool nowActive);
  void componentEnabledChanged(Component* c);
  void wake(GameObject* go);  // Awake/OnEnable on a freshly built tree
  void reparented(Transform* t, Transform* oldParent);

  // Transforms whose local pose (or parent) changed since the list was last taken, each once, in the
  // order they first moved; everything below a listed transform moved with it, so a transform whose
  // parent is listed when it moves is not listed itself (an animator posing a rig from the root down
  // lists the root). Destroyed transforms leave the list. Physics takes it before each sync.
  // `out` is cleared and gets the list (and the world keeps out's old storage for the next one).
  void takeMoved(std::vector<Transform*>& out);
  size_t movedCount() const { return moved_.size(); }

 private:
  friend class Transform;
  struct RoutineEntry {
    unsigned long long id;
    Ref<Behaviour> owner;
    Behaviour* ownerRaw;
    std::vector<Routine::Handle> stack;
    bool dead = false;
  };
  struct InvokeEntry {
    Ref<Behaviour> owner;
    Behaviour* ownerRaw;
    std::string method;
    double due;
    float rate;  // < 0: once
    bool dead = false;
  };
  struct PendingDestroy {
    Ref<Object> target;
    double due;  // game time
  };

  void runStarts();
  void resumeRoutines(bool fixedPhase);
  bool advanceRoutine(RoutineEntry& e);  // false when it finished or died
  void runInvokes();
  void flushDestroys();
  void destroyNow(Object* o);
  void destroyObjectTree(GameObject* go, bool batch = false);
  void destroyComponentNow(Component* c);
  void unloadScene(const std::vector<GameObject*>& keep = {});
  void compact();
  void indexComponent(Component* c);
  void callEnable(Component* c);
  void callDisable(Component* c);
  void sortServices();

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // every component in creation order (null holes until compacted)
  // The components whose types have that hook, in creation order (see TypeInfoBase::hooks).
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
  std::vector<Component*> pendingStart_;
  std::vector<std::unique_ptr<Object>> graveyard_;  // destroyed this frame, freed at its end
  std::vector<Transform*> moved_;  // see takeMoved (null where a listed transform was destroyed)
  bool needsCompact_ = false;
  unsigned long long nextId_ = 1;
  // Type index: per queried type test, the components that pass it; per concrete component type,
  // the lists a new component of that type joins (rebuilt when a new type test is added).
  mutable std::unordered_map<TypeMatch, std::vector<Component*>> typeIndex_;
  mutable std::unordered_map<std::type_index, std::vector<std::vector<Component*>*>> joinsByType_;

  std::vector<RoutineEntry> routines_;
  std::vector<RoutineEntry> newRoutines_;
  bool resuming_ = false;
  unsigned long long nextRoutine_ = 1;
  std::vector<InvokeEntry> invokes_;
  std::vector<PendingDestroy> destroys_;

  std::vector<SceneInfo> buildTable_;
  SceneInfo active_;
  int pendingScene_ = -1;

  std::unordered_map<std::type_index, std::unique_ptr<Service>> services_;
  std::vector<Service*> serviceOrder_;
  double fixedAccumulator_ = 0;
  World* previous_ = nullptr;
};

namespace detail {
template <class T>
bool IsA(const Component* c) {
  return dynamic_cast<const T*>(c) != nullptr;
}
}  // namespace detail

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (Component* c : componentsMatching(&detail::IsA<T>)) {
    if (c->destroyed_) continue;
    if (includeInactive || c->gameObject().activeInHierarchy()) return dynamic_cast<T*>(c);
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* c : componentsMatching(&detail::IsA<T>)) {
    if (c->destroyed_) continue;
    if (includeInactive || c->gameObject().activeInHierarchy()) out.push_back(dynamic_cast<T*>(c));
  }
  return out;
}

template <class S>
S& World::service() {
  auto it = services_.find(typeid(S));
  if (it != services_.end()) return *static_cast<S*>(it->second.get());
  auto s = std::make_unique<S>();
  S* raw = s.get();
  services_.emplace(typeid(S), std::move(s));
  sortServices();
  return *raw;
}

template <class S>
S* World::findService() const {
  auto it = services_.find(typeid(S));
  return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = c.get();
  const TypeInfoBase* type = nullptr;
  if constexpr (requires { typeInfo<T>(); }) type = &typeInfo<T>();
  attach(std::move(c), type);
  return raw;
}

// ---- Unity-style free functions on the current world ----
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);
// Copy of a live object (a template placed in the scene), built again from its serialised form.
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
inline void Destroy(Object* o, float delay = 0) { World::current().Destroy(o, delay); }
inline void DontDestroyOnLoad(GameObject* go) { World::current().DontDestroyOnLoad(go); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::current().FindObjectsOfType<T>(includeInactive);
}

struct SceneManager {
  static void LoadScene(int buildIndex) { World::current().LoadScene(buildIndex); }
  static void LoadScene(const std::string& name) { World::current().LoadScene(name); }
  static const SceneInfo& GetActiveScene() { return World::current().activeScene(); }
};

}  // namespace engine
