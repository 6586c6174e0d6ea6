/*
 * Runs the life of a game world: objects are created, receive their hooks, take part in frames and
 * are torn down, and whole scenes are swapped in and out. A component gets Awake and OnEnable
 * first, which queues it for Start, and the frame loops call its update hooks only once it has
 * started. Step drives one frame in a fixed order: services, starts, fixed steps, updates, delayed
 * calls, coroutines, late updates, rendering, and then queued destroys and a pending scene load.
 * Destruction happens in stages: hooks run, the object is marked destroyed and moved to the
 * graveyard, compact() drops the pointers to it from the lists, and only then may its memory be
 * freed.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
// The world that current() returns. The constructor, Step and LoadSceneFile point it at their own
// world, and the destructor hands it back to the world that was current before.
World* g_current = nullptr;
// A count rather than a flag: if a hook calls Step again, InFrame() stays true until the outermost
// Step has returned.
int g_stepDepth = 0;

// Lowers the count on every way out of Step, including a ContentError thrown by a pending scene
// load.
struct StepScope {
  StepScope() { ++g_stepDepth; }
  ~StepScope() { --g_stepDepth; }
};

// Runs one hook and logs a std::exception instead of letting it end the frame, so the remaining
// components still get their turn. Other thrown types pass through. The component is read again
// after a throw, so its memory must outlast the hook even if the hook destroyed it; that is one
// reason destroyed components are parked in graveyard_.
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  Transform::MarkChanged();  // whatever the previous hook wrote into transforms counts from here
  try {
    f();
  } catch (const std::exception& e) {
    std::string type = c->type() ? c->type()->name : "component";
    CoreLogError(type + "." + hook + " on " + c->gameObject().name + ": " + e.what());
  }
}

// Visits a parent before its children, in child order. The child list is copied first, so f may
// reparent or detach children without upsetting the loop.
void ForEachInTree(GameObject* go, const std::function<void(GameObject*)>& f) {
  f(go);
  auto kids = go->transform().children();
  for (Transform* c : kids) ForEachInTree(&c->gameObject(), f);
}
}  // namespace

// The clocks are static and shared by all worlds, so a new world starts them from zero.
// fixedDeltaTime and maximumDeltaTime keep whatever values they had.
World::World() : previous_(g_current) {
  g_current = this;
  Time::deltaTime = Time::unscaledDeltaTime = 0;
  Time::time = Time::unscaledTime = Time::timeSinceLevelLoad = Time::realtimeSinceStartup = 0;
  Time::timeScale = 1;
  Time::frameCount = 0;
  Time::inFixedStep = false;
}

World::~World() {
  // Objects go first: their OnDisable/OnDestroy may still talk to services.
  for (GameObject* r : std::vector<GameObject*>(roots_)) destroyObjectTree(r, true);
  roots_.clear();
  // Coroutine handles do not free their frames by themselves, so each one left on a stack has to
  // be destroyed by hand before the entries are dropped.
  for (auto& e : routines_)
    for (auto h : e.stack) h.destroy();
  for (auto& e : newRoutines_)
    for (auto h : e.stack) h.destroy();
  routines_.clear();
  newRoutines_.clear();
  // Must come before graveyard_ is cleared: compact() reads the destroyed flag through the raw
  // pointers in the component lists, and those point into the graveyard.
  compact();
  graveyard_.clear();
  objects_.clear();
  serviceOrder_.clear();
  services_.clear();
  g_current = previous_;
}

World& World::current() {
  if (!g_current) throw std::logic_error("no engine world exists");
  return *g_current;
}
World* World::currentOrNull() { return g_current; }

// ---- objects ----

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto go = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
  GameObject* raw = go.get();
  raw->id_ = nextId_++;
  // The object remembers its index in objects_, so destroying it needs no search. compact()
  // renumbers the slots whenever it closes gaps.
  raw->slot_ = objects_.size();
  objects_.push_back(std::move(go));
  Transform::MarkChanged();
  auto t = std::make_unique<Transform>();
  raw->transform_ = t.get();
  raw->attach(std::move(t), &typeInfo<Transform>());
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
    // A child starts with its parent's state in the hierarchy. Under an inactive parent,
    // components added later are registered but get no Awake until the object is activated.
    raw->hierActive_ = parent->gameObject().hierActive_;
  } else {
    roots_.push_back(raw);
  }
  return raw;
}

// Puts a new component into the lists of the hooks its type has and, on a finished active object,
// wakes it at once. On an object still being built it stops after the listing, because wake()
// calls the hooks when the whole tree exists.
void World::registerComponent(Component* c) {
  c->id_ = nextId_++;
  // Transforms have no hooks: keep them out of the per-frame lists (and the type index).
  if (!dynamic_cast<Transform*>(c)) {
    components_.push_back(c);
    indexComponent(c);
    // Without type information the hooks are unknown, so the component joins all three update
    // lists.
    const unsigned hooks = c->type() ? c->type()->hooks : TypeInfoBase::kAllHooks;
    if (hooks & TypeInfoBase::kHookFixedUpdate) fixedUpdaters_.push_back(c);
    if (hooks & TypeInfoBase::kHookUpdate) updaters_.push_back(c);
    if (hooks & TypeInfoBase::kHookLateUpdate) lateUpdaters_.push_back(c);
  }
  GameObject& go = c->gameObject();
  if (go.building_) return;
  if (go.activeInHierarchy()) {
    c->awoken_ = true;
    Guarded(c, "Awake", [&] { c->Awake(); });
    // Checked again because Awake itself may have disabled or destroyed the component, or switched
    // its object off.
    if (c->enabled_ && !c->destroyed_ && go.activeInHierarchy()) callEnable(c);
  }
}

// Clears building_ on the whole tree before the first Awake. From then on a component added by
// some Awake is woken by registerComponent, and the awoken_ test keeps this loop from waking it
// twice. Inactive objects are skipped here and get their Awake from activationChanged when first
// switched on.
void World::wake(GameObject* root) {
  root->refreshActive();
  std::vector<GameObject*> all;
  ForEachInTree(root, [&](GameObject* g) {
    g->building_ = false;
    all.push_back(g);
  });
  for (GameObject* g : all) {
    if (g->destroyed_ || !g->activeInHierarchy()) continue;
    size_t n = g->components_.size();
    for (size_t i = 0; i < n && i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->destroyed_ || c->awoken_) continue;
      c->awoken_ = true;
      Guarded(c, "Awake", [&] { c->Awake(); });
      if (c->enabled_ && !c->destroyed_ && g->activeInHierarchy()) callEnable(c);
    }
  }
}

// onEnableCalled_ pairs each OnEnable with one OnDisable, so repeated calls do nothing. It is set
// before the hook runs, so a nested call from inside OnEnable does not run it again. A component
// toggled before its Start can be queued twice; runStarts filters that out through started_.
void World::callEnable(Component* c) {
  if (c->onEnableCalled_) return;
  c->onEnableCalled_ = true;
  Guarded(c, "OnEnable", [&] { c->OnEnable(); });
  if (!c->started_) pendingStart_.push_back(c);
}

void World::callDisable(Component* c) {
  if (!c->onEnableCalled_) return;
  c->onEnableCalled_ = false;
  Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

// The affected objects are collected before any hook runs, so hooks may change the hierarchy
// without disturbing the walk. An object seeing its first activation gets Awake here, ahead of
// OnEnable.
void World::activationChanged(GameObject* go, bool nowActive) {
  // Visit the subtree that follows this object's state (children switched off stay off).
  std::vector<GameObject*> affected;
  std::function<void(GameObject*)> walk = [&](GameObject* g) {
    affected.push_back(g);
    for (Transform* c : g->transform_->children_)
      if (c->gameObject().activeSelf_) walk(&c->gameObject());
  };
  walk(go);
  for (GameObject* g : affected) {
    size_t n = g->components_.size();
    for (size_t i = 0; i < n && i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->destroyed_) continue;
      if (nowActive) {
        // An earlier hook may have switched this object off again; its remaining components must
        // then not be enabled.
        if (!g->activeInHierarchy()) break;
        if (!c->awoken_) {
          c->awoken_ = true;
          Guarded(c, "Awake", [&] { c->Awake(); });
        }
        if (c->enabled_ && !c->destroyed_) callEnable(c);
      } else {
        callDisable(c);
        // Switching an object off ends its coroutines for good; switching it on again does not
        // resume them. Disabling only the component leaves them running, and delayed calls are not
        // cancelled in either case.
        if (auto* b = dynamic_cast<Behaviour*>(c)) stopRoutines(b);
      }
    }
  }
}

// On an inactive object or before Awake, nothing needs doing: the later activation reads enabled_
// itself.
void World::componentEnabledChanged(Component* c) {
  if (!c->gameObject().activeInHierarchy() || !c->awoken_) return;
  if (c->enabled_) callEnable(c);
  else callDisable(c);
}

// Expects t->parent_ to hold the new parent already. The root list changes only when an object
// gains its first parent or loses its last one; a move between two parents leaves it alone.
void World::reparented(Transform* t, Transform* oldParent) {
  GameObject* go = &t->gameObject();
  if (!oldParent && t->parent_) std::erase(roots_, go);
  if (oldParent && !t->parent_) roots_.push_back(go);
}

// The mark goes on the topmost object because unloadScene looks at roots only, so passing a child
// keeps its entire tree.
void World::DontDestroyOnLoad(GameObject* go) {
  if (go) go->transform().root()->gameObject().dontDestroy_ = true;
}

std::vector<GameObject*> World::allObjects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o && !o->destroyed_) out.push_back(o.get());
  return out;
}

Component* World::FindObjectOfType(const TypeInfoBase& type, bool includeInactive) const {
  if (!type.isInstance) return nullptr;
  for (Component* c : componentsMatching(type.isInstance)) {
    if (c->destroyed_) continue;
    if (includeInactive || c->gameObject().activeInHierarchy()) return c;
  }
  return nullptr;
}

// The returned list is the live index, not a copy. Creating a matching component appends to it and
// may reallocate it, so do not create components while iterating over it.
const std::vector<Component*>& World::componentsMatching(TypeMatch match) const {
  auto it = typeIndex_.find(match);
  if (it != typeIndex_.end()) return it->second;
  // First query for this type: one scan, then the list follows creations and destructions.
  std::vector<Component*> list;
  for (Component* c : components_)
    if (c && !c->destroyed_ && match(c)) list.push_back(c);
  // The cached joins hold pointers to the lists inside typeIndex_. Those pointers survive an
  // insertion, as unordered_map never moves its elements, but the cached sets lack the new list
  // and must be worked out again.
  joinsByType_.clear();  // every concrete type re-learns which lists it joins
  return typeIndex_.emplace(match, std::move(list)).first->second;
}

// The first component of a concrete type is tested against every queried type, and the lists it
// joins are remembered; later ones of that type skip the tests. Before any query there is nothing
// to maintain, since the first query scans components_.
void World::indexComponent(Component* c) {
  if (typeIndex_.empty()) return;
  std::type_index key(typeid(*c));
  auto it = joinsByType_.find(key);
  if (it == joinsByType_.end()) {
    std::vector<std::vector<Component*>*> joins;
    for (auto& [match, list] : typeIndex_)
      if (match(c)) joins.push_back(&list);
    it = joinsByType_.emplace(key, std::move(joins)).first;
  }
  for (std::vector<Component*>* list : it->second) list->push_back(c);
}

// Only queues the object; flushDestroys carries it out at the end of a frame. The delay counts
// scaled game time, so it stands still at time scale 0, and a negative delay counts as 0. Example:
// a delay of 2 at time 10 is due at 12.
void World::Destroy(Object* o, float delay) {
  if (!o || o->destroyed_) return;
  destroys_.push_back({Ref<Object>(o), Time::time + std::max(0.f, delay)});
}

void World::DestroyImmediate(Object* o) {
  if (o && !o->destroyed_) destroyNow(o);
}

void World::destroyNow(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) destroyObjectTree(go);
  else if (auto* c = dynamic_cast<Component*>(o)) {
    if (dynamic_cast<Transform*>(c)) destroyObjectTree(&c->gameObject());  // a transform takes its object along
    else destroyComponentNow(c);
  }
}

// OnDisable comes first, then the component's coroutines and delayed calls stop, then OnDestroy
// runs if Awake ever did. Afterwards the component leaves its object but stays in memory in
// graveyard_, because the world's lists still point to it until compact().
void World::destroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  callDisable(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    stopRoutines(b);
    cancelInvoke(b, "");
  }
  if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
  c->kill();
  GameObject& go = c->gameObject();
  auto it = std::find_if(go.components_.begin(), go.components_.end(), [&](auto& p) { return p.get() == c; });
  if (it != go.components_.end()) {
    graveyard_.push_back(std::move(*it));
    go.components_.erase(it);
  }
  needsCompact_ = true;
}

// Runs all hooks of the tree before anything is marked destroyed, so OnDisable and OnDestroy can
// still reach the other objects in it. With batch set, the dead root stays in roots_ and the
// caller has to remove it.
void World::destroyObjectTree(GameObject* go, bool batch) {
  if (go->destroyed_) return;
  Transform::MarkChanged();
  // Disable everything first, then OnDestroy, children before the parent goes.
  std::vector<GameObject*> all;
  ForEachInTree(go, [&](GameObject* g) { all.push_back(g); });
  for (GameObject* g : all)
    for (auto& c : g->components_) callDisable(c.get());
  // Routines and delayed calls of the tree stop now (before any OnDestroy): one pass over the lists.
  std::unordered_set<const Behaviour*> dying;
  for (GameObject* g : all)
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) dying.insert(b);
  if (!dying.empty()) {
    for (auto* list : {&routines_, &newRoutines_})
      for (auto& e : *list)
        if (dying.count(e.ownerRaw)) e.dead = true;
    for (auto& e : invokes_)
      if (dying.count(e.ownerRaw)) e.dead = true;
  }
  // The list is parent first, so walking it backwards gives children first: for A > B > C the
  // order is C, B, A.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    for (auto& c : (*it)->components_)
      if (c->awoken_ && !c->destroyed_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
  Transform* parent = go->transform_->parent_;
  if (parent) {
    std::erase(parent->children_, go->transform_);
    std::erase(parent->physicsKids_, go->transform_);
  }
  else if (!batch) std::erase(roots_, go);  // a batch (scene unload) drops its roots in one pass
  go->transform_->parent_ = nullptr;
  for (GameObject* g : all) {
    for (auto& c : g->components_) c->kill();
    g->kill();
    g->hierActive_ = false;
    if (Transform* t = g->transform_; t->movedSlot_ >= 0) {
      // The entry is blanked, not erased, because other transforms hold indexes into moved_.
      // takeMoved drops the blanks.
      moved_[size_t(t->movedSlot_)] = nullptr;
      t->movedSlot_ = -1;
    }
  }
  // Each object knows its slot: moving the tree out costs the tree, not the world.
  for (GameObject* g : all)
    if (g->slot_ < objects_.size() && objects_[g->slot_].get() == g) graveyard_.push_back(std::move(objects_[g->slot_]));
  needsCompact_ = true;
}

void World::takeMoved(std::vector<Transform*>& out) {
  out.clear();
  out.swap(moved_);
  std::erase(out, nullptr);
  for (Transform* t : out) t->movedSlot_ = -1;
}

// Drops every pointer to destroyed components and closes the gaps in objects_. It shrinks the
// update lists, so it must not run inside the frame loops, which take their count up front and
// would index past the end.
void World::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  for (auto* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_})
    std::erase_if(*list, [](Component* c) { return c->destroyed_; });
  for (auto& [match, list] : typeIndex_) std::erase_if(list, [](Component* c) { return c->destroyed_; });
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  std::erase_if(objects_, [](auto& o) { return !o; });
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
}

// Destroys queued without delay by an OnDestroy are handled in the next pass. After eight passes
// the rest waits for the next frame, so objects that keep queueing new destroys cannot hang this
// one.
void World::flushDestroys() {
  // A destroy may queue further ones (OnDestroy calling Destroy): loop until quiet.
  for (int guard = 0; guard < 8; ++guard) {
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> keep;
    for (auto& d : destroys_) {
      if (!d.target) continue;
      (d.due <= Time::time + 1e-9 ? due : keep).push_back(d);
    }
    // Replaced before any hook runs, so a Destroy call from a hook goes into the new list and not
    // into the one being walked.
    destroys_ = std::move(keep);
    if (due.empty()) break;
    for (auto& d : due)
      if (Object* o = d.target.get()) destroyNow(o);
  }
  compact();
}

// ---- frame ----

void World::runStarts() {
  // Each round takes the whole queue, and components enabled by a Start land in a fresh one for
  // the next round. Whatever is left after four rounds starts next frame.
  for (int guard = 0; guard < 4 && !pendingStart_.empty(); ++guard) {
    std::vector<Component*> list;
    list.swap(pendingStart_);
    for (Component* c : list) {
      // A component that is inactive now simply leaves the queue; callEnable queues it again when
      // it is next enabled.
      if (c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      Guarded(c, "Start", [&] { c->Start(); });
    }
  }
}

bool World::InFrame() { return g_stepDepth > 0; }

void World::Step(float dt) {
  StepScope inFrame;
  World* prev = g_current;
  g_current = this;
  ++Time::frameCount;
  Time::unscaledDeltaTime = dt;
  // Game time and fixed steps use the capped value, while the unscaled clocks take the full dt. A
  // 0.5 s stall at time scale 1 advances game time by 1/3 s and real time by 0.5 s.
  float capped = std::min(dt, Time::maximumDeltaTime);
  Time::deltaTime = capped * Time::timeScale;
  Time::time += Time::deltaTime;
  Time::unscaledTime += dt;
  Time::realtimeSinceStartup += dt;
  Time::timeSinceLevelLoad += Time::deltaTime;

  Transform::MarkChanged();
  // Iterates over a copy, because a service first requested during the loop makes sortServices
  // rebuild serviceOrder_.
  for (Service* s : std::vector<Service*>(serviceOrder_)) s->frameStart(dt);
  Transform::MarkChanged();
  runStarts();

  // Fixed steps on scaled time: none at all while the time scale is 0.
  fixedAccumulator_ += double(capped) * Time::timeScale;
  int steps = 0;
  // Example at 60 frames per second with a 0.02 s step: the first frame collects 0.0167 and runs
  // no step, the second reaches 0.0333, runs one and carries 0.0133 over.
  while (fixedAccumulator_ + 1e-9 >= Time::fixedDeltaTime && steps < 8) {
    fixedAccumulator_ -= Time::fixedDeltaTime;
    ++steps;
    // Hooks read Time::deltaTime in fixed steps too, so it holds the fixed step for their duration
    // and is put back afterwards.
    float saved = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;
    Time::inFixedStep = true;
    for (size_t i = 0, n = fixedUpdaters_.size(); i < n; ++i) {
      Component* c = fixedUpdaters_[i];
      if (c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) Guarded(c, "FixedUpdate", [&] { c->FixedUpdate(); });
    }
    for (Service* s : std::vector<Service*>(serviceOrder_)) s->fixedStep(Time::fixedDeltaTime);
    resumeRoutines(true);
    Time::inFixedStep = false;
    Time::deltaTime = saved;
  }
  // Example: a capped 1/3 s needs 16 steps of 0.02 s; eight run and the remaining 0.173 s is
  // dropped.
  if (steps == 8) fixedAccumulator_ = 0;  // do not spiral after a long stall

  // Indexed with a count taken beforehand: an Update may add components, which can reallocate the
  // list, and the new ones wait for a later frame.
  for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
    Component* c = updaters_[i];
    if (c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) Guarded(c, "Update", [&] { c->Update(); });
  }
  runInvokes();
  resumeRoutines(false);
  for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
    Component* c = lateUpdaters_[i];
    if (c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) Guarded(c, "LateUpdate", [&] { c->LateUpdate(); });
  }
  for (Service* s : std::vector<Service*>(serviceOrder_)) {
    Transform::MarkChanged();
    s->lateFrame(Time::deltaTime);
  }
  Transform::MarkChanged();
  for (Service* s : std::vector<Service*>(serviceOrder_)) s->render();

  // Comes after rendering, so an object given to Destroy during this frame is still drawn in it.
  flushDestroys();
  if (pendingScene_ >= 0) {
    int idx = pendingScene_;
    // Cleared before loading, so a LoadScene call from the new scene's Awake is kept for the next
    // frame.
    pendingScene_ = -1;
    LoadSceneNow(idx);
  }
  graveyard_.clear();
  g_current = prev ? prev : this;
}

void World::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) Step(dt);
}

// Runs whole frames, so it may overshoot: 0.1 s in frames of 0.04 s takes three frames and ends at
// 0.12. dt must be positive, or the loop never ends.
void World::Advance(double seconds, float dt) {
  double end = Time::realtimeSinceStartup + seconds - 1e-9;
  while (Time::realtimeSinceStartup < end) Step(dt);
}

// ---- routines ----

Coroutine World::startRoutine(Behaviour* owner, Routine r) {
  if (!r) return {};
  if (!owner || owner->destroyed_ || !owner->gameObject().activeInHierarchy()) {
    CoreLogError("Coroutine couldn't be started because the game object '" +
                 (owner ? owner->gameObject().name : std::string("?")) + "' is inactive!");
    return {};
  }
  // The entry takes over the coroutine frame from r. The first stretch runs right here, before the
  // caller receives the handle, and the entry is listed only if the coroutine is still waiting
  // afterwards.
  RoutineEntry e{nextRoutine_++, Ref<Behaviour>(owner), owner, {r.release()}};
  Coroutine handle{e.id};
  bool alive = advanceRoutine(e);
  // While resumeRoutines walks routines_, new entries go to newRoutines_, because growing the
  // walked vector would invalidate the references it holds.
  if (alive) (resuming_ ? newRoutines_ : routines_).push_back(std::move(e));
  return handle;
}

// Runs the innermost coroutine on the stack until it waits for something. If A waits for B, the
// stack grows from [A] to [A, B]; when B finishes it is popped and A continues in the same call.
bool World::advanceRoutine(RoutineEntry& e) {
  while (!e.stack.empty()) {
    // Tested on every turn, since the last resume may have destroyed the owner; the parent
    // coroutine must then not continue.
    if (e.dead || !e.owner) return false;
    Routine::Handle top = e.stack.back();
    Transform::MarkChanged();
    top.resume();
    if (top.done()) {
      if (auto err = top.promise().error) {
        try {
          std::rethrow_exception(err);
        } catch (const std::exception& ex) {
          CoreLogError("routine on " + (e.owner ? e.owner->gameObject().name : std::string("?")) + ": " + ex.what());
        } catch (...) {
        }
        // An uncaught exception ends the whole stack. Outer coroutines are destroyed with the
        // inner one and get no chance to catch it.
        for (auto h : e.stack) h.destroy();
        e.stack.clear();
        return false;
      }
      top.destroy();
      e.stack.pop_back();
      if (e.stack.empty()) return false;
      // The parent continues in the same frame.
      e.stack.back().promise().wait = Wait{};
      continue;
    }
    Wait& w = top.promise().wait;
    if (w.kind == Wait::Kind::Child) {
      auto child = Routine::Handle::from_address(w.child.address());
      w = Wait{Wait::Kind::Child};
      e.stack.push_back(child);
      continue;  // a nested routine starts at once
    }
    return true;
  }
  return false;
}

// Called with true in each fixed step and with false once per frame; every kind of wait is served
// in just one of the two phases. Only the innermost coroutine's wait counts, as the outer ones are
// waiting for it.
void World::resumeRoutines(bool fixedPhase) {
  resuming_ = true;
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (e.dead) continue;
    if (!e.owner || !e.owner->gameObject().activeInHierarchy()) {
      e.dead = true;
      continue;
    }
    Wait& w = e.stack.back().promise().wait;
    bool ready = false;
    switch (w.kind) {
      case Wait::Kind::None: ready = !fixedPhase; break;
      // Needs a later frame than the recorded one: a wait recorded in frame 5 is ready in frame 6.
      case Wait::Kind::Frame: ready = !fixedPhase && Time::frameCount > w.frame; break;
      // Game time stands still at time scale 0 and holds this wait back, while the real-time wait
      // below still runs out.
      case Wait::Kind::GameTime: ready = !fixedPhase && Time::time + 1e-9 >= w.until; break;
      case Wait::Kind::RealTime: ready = !fixedPhase && Time::realtimeSinceStartup + 1e-9 >= w.until; break;
      case Wait::Kind::Fixed: ready = fixedPhase; break;
      // Without a predicate, Until never becomes ready, whereas While is ready at once.
      case Wait::Kind::Until: ready = !fixedPhase && w.pred && w.pred(); break;
      case Wait::Kind::While: ready = !fixedPhase && (!w.pred || !w.pred()); break;
      case Wait::Kind::Child: ready = false; break;
    }
    if (!ready) continue;
    RoutineEntry moved = std::move(e);
    bool alive = advanceRoutine(moved);
    routines_[i] = std::move(moved);
    if (!alive) routines_[i].dead = true;
  }
  resuming_ = false;
  for (auto& e : routines_)
    if (e.dead) {
      for (auto h : e.stack) h.destroy();
      e.stack.clear();
    }
  std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead; });
  for (auto& e : newRoutines_) routines_.push_back(std::move(e));
  newRoutines_.clear();
}

// Only marks the entry. Its frames are destroyed by resumeRoutines after its loop, since
// destroying a coroutine frame that is still executing is undefined behaviour.
void World::stopRoutine(Coroutine c) {
  for (auto* list : {&routines_, &newRoutines_})
    for (auto& e : *list)
      if (e.id == c.id) e.dead = true;
}

void World::stopRoutines(Behaviour* owner) {
  for (auto* list : {&routines_, &newRoutines_})
    for (auto& e : *list)
      if (e.ownerRaw == owner) e.dead = true;
}

// ---- delayed calls ----

void World::invoke(Behaviour* owner, std::string_view method, float delay, float rate) {
  // The method is kept by name and looked up when the call falls due, so an unknown name is
  // reported then and not here. A delay of 1 and a rate of 0.5 set at time 10 give calls at 11,
  // 11.5 and 12.
  invokes_.push_back({Ref<Behaviour>(owner), owner, std::string(method), Time::time + std::max(0.f, delay), rate});
}

void World::cancelInvoke(Behaviour* owner, std::string_view method) {
  for (auto& e : invokes_)
    if (e.ownerRaw == owner && (method.empty() || e.method == method)) e.dead = true;
}

bool World::isInvoking(const Behaviour* owner, std::string_view method) const {
  for (auto& e : invokes_)
    if (!e.dead && e.ownerRaw == owner && e.owner && (method.empty() || e.method == method)) return true;
  return false;
}

// Entries are reached by index each time, because a called method may add delayed calls and
// reallocate the list. Calls added that way lie beyond n and wait for the next frame.
void World::runInvokes() {
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].dead) continue;
    if (!invokes_[i].owner) {
      invokes_[i].dead = true;
      continue;
    }
    if (Time::time + 1e-9 < invokes_[i].due) continue;
    Behaviour* b = invokes_[i].owner.get();
    std::string method = invokes_[i].method;
    // Rescheduled before the call, so the method can cancel its own repetition. Adding to due
    // rather than to the current time keeps the rhythm: due at 1.0 and run at 1.01, a rate of 0.5
    // gives 1.5 next. An entry runs at most once per frame, even when its rate is shorter.
    if (invokes_[i].rate >= 0) invokes_[i].due += std::max(invokes_[i].rate, 1e-4f);
    else invokes_[i].dead = true;
    const MethodInfo* m = b->type() ? b->type()->findMethod(method) : nullptr;
    if (!m) {
      CoreLogError("Trying to Invoke method: " + (b->type() ? b->type()->name : std::string("?")) + "." + method +
                   " couldn't be called.");
      continue;
    }
    Guarded(b, method.c_str(), [&] { m->invoke(b->self(), nullptr); });
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.dead; });
}

// ---- scenes ----

void World::LoadBuildTable(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ContentError(file.string() + ": cannot read the build table");
  json j = ParseJson(in, file.string());
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw ContentError(file.string() + ": expected {\"scenes\": [...]}");
  // Filled separately and swapped in at the end, so a faulty entry throws without touching the
  // current table. The build index is the position in the array.
  std::vector<SceneInfo> table;
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    const json& s = j["scenes"][i];
    SceneInfo info;
    info.buildIndex = int(i);
    if (s.is_string()) {
      info.path = s.get<std::string>();
    } else if (s.is_object() && s.contains("path") && s["path"].is_string()) {
      info.path = s["path"].get<std::string>();
      if (s.contains("name")) {
        if (!s["name"].is_string())
          throw ContentError(file.string() + ": /scenes/" + std::to_string(i) + "/name: expected a string");
        info.name = s["name"].get<std::string>();
      }
    } else {
      throw ContentError(file.string() + ": /scenes/" + std::to_string(i) + ": expected a scene file path");
    }
    // The fallback name is the file name without its extension: "scenes/menu.json" becomes "menu".
    if (info.name.empty()) info.name = std::filesystem::path(info.path).stem().string();
    table.push_back(info);
  }
  buildTable_ = std::move(table);
}

void World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(buildTable_.size())) {
    CoreLogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: not in the build table");
    return;
  }
  // Only the request is stored, so the last valid one in a frame wins. An invalid index leaves an
  // earlier request in place.
  pendingScene_ = buildIndex;
}

void World::LoadScene(const std::string& name) {
  for (auto& s : buildTable_)
    if (s.name == name) {
      pendingScene_ = s.buildIndex;
      return;
    }
  CoreLogError("Scene '" + name + "' couldn't be loaded because it is not in the build table");
}

void World::unloadScene(const std::vector<GameObject*>& keep) {
  // Services hear of the unload while the old objects still exist. By now the new scene's roots
  // are in roots_ too, and keep is what protects them.
  for (Service* s : std::vector<Service*>(serviceOrder_)) s->sceneUnloading();
  std::unordered_set<GameObject*> kept(keep.begin(), keep.end());
  for (GameObject* r : std::vector<GameObject*>(roots_))
    if (!r->dontDestroy_ && !kept.count(r)) destroyObjectTree(r, true);
  std::erase_if(roots_, [](GameObject* r) { return r->destroyed_; });
  // Destroys queued for the old scene's objects are void now.
  std::erase_if(destroys_, [](const PendingDestroy& d) { return !d.target; });
  compact();
}

namespace {
// Scene files kept parsed: loading a scene again (a restart, the menu after a level) builds it from
// memory. The file is still read each time and its text compared, so an edited file is parsed anew.
// A few scenes at most, the last used kept.
struct ParsedScene {
  std::string path, text;
  std::shared_ptr<const json> data;
};
std::vector<ParsedScene>& ParsedScenes() {
  static std::vector<ParsedScene> cache;
  return cache;
}
constexpr size_t kParsedScenesKept = 3;
}  // namespace

std::shared_ptr<const json> World::ParsedSceneFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(file.string() + ": cannot read the scene file");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ContentError(file.string() + ": cannot read the scene file");
  auto& cache = ParsedScenes();
  // Normalising the path lets different spellings of it, such as "a/../b.json" and "b.json", share
  // one cache entry.
  const std::string key = file.lexically_normal().string();
  for (size_t i = 0; i < cache.size(); ++i)
    if (cache[i].path == key) {
      if (cache[i].text == text) {
        // Moves the hit to the front and shifts the ones before it back: [a, b, c] with a hit on c
        // becomes [c, a, b]. The last entry is therefore the least recently used, and that is the
        // one dropped when the cache overflows.
        std::rotate(cache.begin(), cache.begin() + std::ptrdiff_t(i), cache.begin() + std::ptrdiff_t(i) + 1);
        return cache.front().data;
      }
      cache.erase(cache.begin() + std::ptrdiff_t(i));
      break;
    }
  auto data = std::make_shared<const json>(ParseJson(std::string_view(text), file.string()));
  cache.insert(cache.begin(), ParsedScene{key, std::move(text), data});
  if (cache.size() > kParsedScenesKept) cache.pop_back();
  // Shared ownership keeps the data alive for a caller even after its cache entry is dropped.
  return data;
}

void World::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(buildTable_.size()))
    throw ContentError("scene build index " + std::to_string(buildIndex) + " is not in the build table");
  const SceneInfo& info = buildTable_[size_t(buildIndex)];
  std::filesystem::path file = info.path;
  LoadSceneFile(file.is_absolute() ? file : Assets::Resolve(info.path), buildIndex);
  // The build table's name takes precedence over the one LoadSceneFile took from the file.
  active_.name = info.name;
}

void World::LoadSceneFile(const std::filesystem::path& file, int buildIndex) {
  // The new scene is parsed and built (its hooks held back) before the old one is torn down, so a
  // broken file leaves the current scene as it was.
  std::shared_ptr<const json> parsed = ParsedSceneFile(file);
  const json& j = *parsed;
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw ContentError(file.string() + ": expected {\"name\": ..., \"objects\": [...]}");
  // Everything about the file is checked here, before the old scene goes.
  if (j.contains("name") && !j["name"].is_string())
    throw ContentError(file.string() + ": /name: expected a string, got " + BriefJson(j["name"]));
  const std::string sceneName = j.value("name", file.stem().string());
  World* prev = g_current;
  g_current = this;
  LoadContext ctx;
  ctx.world = this;
  ctx.file = file.string();
  std::vector<GameObject*> built;
  ctx.scope = &built;
  try {
    for (size_t i = 0; i < j["objects"].size(); ++i) {
      ctx.pointer = {"objects", std::to_string(i)};
      ctx.root = nullptr;
      built.push_back(BuildObject(ctx, j["objects"][i], nullptr));
    }
    // References are resolved only after every object is built, so they may point to objects that
    // come later in the file.
    ctx.resolveAll();
  } catch (...) {
    // These objects were never woken, so tearing them down calls none of their hooks.
    for (GameObject* g : built) destroyObjectTree(g, true);
    std::erase_if(roots_, [](GameObject* r) { return r->destroyed_; });
    compact();
    g_current = prev;
    throw;
  }
  // The old scene goes before the new one wakes, so the new Awake hooks find only their own scene
  // and the kept objects. active_ and the level clock are set in between, so those hooks already
  // read the new values.
  unloadScene(built);
  active_.buildIndex = buildIndex;
  active_.path = file.string();
  active_.name = sceneName;
  Time::timeSinceLevelLoad = 0;
  for (GameObject* g : built) wake(g);
  for (Service* s : std::vector<Service*>(serviceOrder_)) s->sceneLoaded();
  g_current = prev ? prev : this;
}

// Rebuilds the run order after a service is added. The map has no dependable order, so services
// with the same order() value must not rely on which of them runs first.
void World::sortServices() {
  serviceOrder_.clear();
  for (auto& [k, s] : services_) serviceOrder_.push_back(s.get());
  std::stable_sort(serviceOrder_.begin(), serviceOrder_.end(),
                   [](Service* a, Service* b) { return a->order() < b->order(); });
}

}  // namespace engine
