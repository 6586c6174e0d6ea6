/*
 * Drives a small world frame by frame and checks what its components, routines, handles, scene
 * files and transforms do. The Core fixture points g_log at its own list, Probe's hooks append to
 * it through Note, and the tests compare the order, clearing the list between steps. Waiter shows
 * through its stage number how far a routine got, and Holder gives the registry and the scene
 * loader fields of many kinds to fill. Loader tests write JSON into the test world's folder and
 * load it from there.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Null outside a Core test, and Note then drops its text. TearDown resets it before the fixture's
// members are destroyed, so hooks that run while the world goes down do not write to the log.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class Probe : public Behaviour {
 public:
  std::string label = "p";
  int hits = 0;
  float lastArg = 0;
  // Counted, not logged: the number of fixed steps in a frame depends on the time passed, and
  // logging them would change the sequences the tests compare.
  int fixed = 0;
  void Awake() override { Note(label + ".Awake"); }
  void OnEnable() override { Note(label + ".OnEnable"); }
  void Start() override { Note(label + ".Start"); }
  void Update() override { Note(label + ".Update"); }
  void FixedUpdate() override { ++fixed; }
  void LateUpdate() override { Note(label + ".LateUpdate"); }
  void OnDisable() override { Note(label + ".OnDisable"); }
  void OnDestroy() override { Note(label + ".OnDestroy"); }
  void Hit() { ++hits; }
  void Damage(float v) {
    ++hits;
    lastArg = v;
  }
  static void Describe(TypeInfo<Probe>& t) {
    t.inherit<Behaviour>().field("label", &Probe::label).field("hits", &Probe::hits)
        .method("Hit", &Probe::Hit).method("Damage", &Probe::Damage);
  }
};

class Waiter : public Behaviour {
 public:
  int stage = 0;
  bool realtime = false;
  float seconds = 1;
  // stage tells where the routine stands: 1 means it ran up to the first wait, 2 that the wait
  // ended, 3 that one more frame came.
  Routine Run() {
    stage = 1;
    // realtime is read once, when the routine gets here, so it must be set before the routine is
    // started.
    if (realtime) co_await WaitForSecondsRealtime{seconds};
    else co_await WaitForSeconds{seconds};
    stage = 2;
    co_await NextFrame{};
    stage = 3;
  }
  Routine Child() {
    co_await WaitForSeconds{0.5f};
    stage += 10;
  }
  // The two routines add different amounts, so stage tells who has run: 10 is the child, 100 the
  // parent, 110 both. A parent that did not wait would show 100 first.
  Routine Parent() {
    co_await Child();
    stage += 100;
  }
  static void Describe(TypeInfo<Waiter>& t) { t.inherit<Behaviour>().field("stage", &Waiter::stage).method("Run", &Waiter::Run); }
};

struct Stats {
  int kills = 0;
  float ratio = 0.5f;
  std::vector<int> stars;
  static void Describe(TypeInfo<Stats>& t) { t.field("kills", &Stats::kills).field("ratio", &Stats::ratio).field("stars", &Stats::stars); }
};

// The gap before 3 makes the value differ from the position in the list, so a lookup that used the
// index would give the wrong mode.
enum class Mode { Campaign = 0, Zombie = 3 };

class Holder : public Behaviour {
 public:
  Ref<GameObject> target;
  Ref<Probe> probe;
  std::vector<Ref<GameObject>> panels;
  Stats stats;
  Mode mode = Mode::Campaign;
  Vector3 spot{0, 0, 0};
  static inline int counter = 0;
  static void Describe(TypeInfo<Holder>& t) {
    t.inherit<Behaviour>()
        .field("target", &Holder::target)
        .field("probe", &Holder::probe)
        .field("panels", &Holder::panels)
        .field("stats", &Holder::stats)
        .field("mode", &Holder::mode)
        .field("spot", &Holder::spot)
        .staticField("counter", &Holder::counter);
  }
};

}  // namespace

LS_COMPONENT(Probe);
LS_COMPONENT(Waiter);
LS_COMPONENT(Holder);
// RegisterEnum runs during static initialisation; the comma operator turns the call into the true
// that the variable needs. The names given here are the ones the tests use for a Mode in JSON.
static const bool mode_registered = (RegisterEnum<Mode>({{"Campaign", Mode::Campaign}, {"Zombie", Mode::Zombie}}), true);

class Core : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
  lstest::TestWorld tw;
};

TEST_F(Core, LifecycleOrderAcrossTheFirstFrames) {
  GameObject* go = tw->CreateGameObject("A");
  // Awake and OnEnable run inside AddComponent because the object is already active; Start waits
  // for the first frame.
  auto* p = go->AddComponent<Probe>();
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  tw.frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate",
                                           "p.Update", "p.LateUpdate"}));
  log.clear();
  go->SetActive(false);
  tw.frames(1);
  // No frame follows, so the log shows that becoming active again calls OnEnable at once and does
  // not repeat Awake.
  go->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));
  log.clear();
  p->setEnabled(false);
  tw.frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable"}));
}

TEST_F(Core, AwakeWaitsUntilTheObjectIsFirstActive) {
  GameObject* parent = tw->CreateGameObject("Parent");
  parent->SetActive(false);
  GameObject* child = tw->CreateGameObject("Child", &parent->transform());
  child->AddComponent<Probe>();
  tw.frames(1);
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  tw.frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(Core, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
  auto* p = tw->CreateGameObject("A")->AddComponent<Probe>();
  // 0.1 s of game time gives five fixed steps. Later, two frames at half speed add up to another
  // 0.1 s and so to five more, 10 in all, while the ten frames at scale 0 add nothing.
  tw.dt = 0.1f;
  tw.frames(1);  // Start happens this frame too
  EXPECT_EQ(p->fixed, 5);
  Time::timeScale = 0;
  tw.frames(10);
  EXPECT_EQ(p->fixed, 5);
  Time::timeScale = 0.5f;
  tw.frames(2);
  EXPECT_EQ(p->fixed, 10);
}

TEST_F(Core, GameTimeWaitsFreezeAtTimeScaleZeroRealTimeWaitsDoNot) {
  auto* game = tw->CreateGameObject("G")->AddComponent<Waiter>();
  auto* real = tw->CreateGameObject("R")->AddComponent<Waiter>();
  real->realtime = true;
  Time::timeScale = 0;
  game->StartCoroutine(game->Run());
  real->StartCoroutine(real->Run());
  // StartCoroutine runs the routine up to its first wait before it returns, so stage is 1 although
  // no frame has run.
  EXPECT_EQ(game->stage, 1);
  tw.advance(2);
  EXPECT_EQ(game->stage, 1);
  EXPECT_EQ(real->stage, 3);
  Time::timeScale = 1;
  // The extra 0.05 s leaves time for the NextFrame after the one-second wait; with exactly 1 s
  // stage could still be 2.
  tw.advance(1.05);
  EXPECT_EQ(game->stage, 3);
}

TEST_F(Core, RoutinesStopWhenTheirObjectIsDeactivatedOrDestroyed) {
  GameObject* a = tw->CreateGameObject("A");
  auto* wa = a->AddComponent<Waiter>();
  wa->StartCoroutine(wa->Run());
  GameObject* b = tw->CreateGameObject("B");
  auto* wb = b->AddComponent<Waiter>();
  wb->StartCoroutine(wb->Run());
  a->SetActive(false);
  Destroy(b);
  tw.frames(1);
  a->SetActive(true);  // a stopped routine never comes back
  tw.advance(2);
  EXPECT_EQ(wa->stage, 1);
  EXPECT_EQ(tw->routineCount(), 0u);
  // Starting one on an inactive object is refused.
  a->SetActive(false);
  EXPECT_FALSE(wa->StartCoroutine(wa->Run()));
}

TEST_F(Core, NestedRoutineRunsToEndBeforeItsParentContinues) {
  auto* w = tw->CreateGameObject("A")->AddComponent<Waiter>();
  w->StartCoroutine(w->Parent());
  // 0.3 s is short of the child's 0.5 s, so neither routine has added its part. By 0.6 s the child
  // has ended and the parent has gone on: 10 + 100.
  tw.advance(0.3);
  EXPECT_EQ(w->stage, 0);
  tw.advance(0.3);
  EXPECT_EQ(w->stage, 110);
}

TEST_F(Core, StopCoroutineAndStopAll) {
  auto* w = tw->CreateGameObject("A")->AddComponent<Waiter>();
  Coroutine c = w->StartCoroutine(w->Run());
  w->StopCoroutine(c);
  tw.advance(2);
  EXPECT_EQ(w->stage, 1);
  // Back to 0, so the final 1 proves that the second Run started and was then stopped. A surviving
  // Parent would have added 110 within the 2 s.
  w->stage = 0;
  w->StartCoroutine(w->Run());
  w->StartCoroutine(w->Parent());
  w->StopAllCoroutines();
  tw.advance(2);
  EXPECT_EQ(w->stage, 1);
}

TEST_F(Core, HandlesReadEmptyAfterDestroyAtTheEndOfTheFrame) {
  GameObject* go = tw->CreateGameObject("A");
  auto* p = go->AddComponent<Probe>();
  GameObject* child = tw->CreateGameObject("Child", &go->transform());
  Ref<GameObject> rg(go), rc(child);
  Ref<Probe> rp(p);
  Destroy(go);
  EXPECT_TRUE(rg);  // still there until the frame ends
  tw.frames(1);
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_EQ(rg.get(), nullptr);
}

TEST_F(Core, DelayedDestroyUsesGameTime) {
  Ref<GameObject> r(tw->CreateGameObject("A"));
  Destroy(r.get(), 1.0f);
  tw.advance(0.9);
  EXPECT_TRUE(r);
  tw.advance(0.2);
  EXPECT_FALSE(r);
}

TEST_F(Core, MessagesReachParentsAndDescendantsAndNeedNoReceiver) {
  GameObject* root = tw->CreateGameObject("Root");
  GameObject* mid = tw->CreateGameObject("Mid", &root->transform());
  GameObject* leaf = tw->CreateGameObject("Leaf", &mid->transform());
  auto* pr = root->AddComponent<Probe>();
  auto* pm = mid->AddComponent<Probe>();
  auto* pl = leaf->AddComponent<Probe>();
  leaf->SendMessageUpwards("Damage", 7.5f);
  EXPECT_EQ(pr->hits + pm->hits + pl->hits, 3);
  EXPECT_FLOAT_EQ(pr->lastArg, 7.5f);
  root->BroadcastMessage("Hit");
  EXPECT_EQ(pl->hits, 2);
  mid->SendMessage("Hit");
  EXPECT_EQ(pm->hits, 3);
  EXPECT_EQ(pr->hits, 2);
  mid->SendMessage("NobodyHasThis");  // silently ignored
  mid->SetActive(false);
  root->BroadcastMessage("Hit");
  EXPECT_EQ(pm->hits, 3);  // inactive objects receive nothing
  EXPECT_EQ(pr->hits, 3);
}

TEST_F(Core, InvokeCallsByNameLaterAndCancelInvokeStopsIt) {
  auto* p = tw->CreateGameObject("A")->AddComponent<Probe>();
  p->Invoke("Hit", 0.5f);
  EXPECT_TRUE(p->IsInvoking("Hit"));
  tw.advance(0.4);
  EXPECT_EQ(p->hits, 0);
  tw.advance(0.2);
  EXPECT_EQ(p->hits, 1);
  // The first call comes after 0.1 s, then one every 0.25 s: 0.1, 0.35 and 0.6 fall within 0.65 s,
  // so hits goes from 1 to 4.
  p->InvokeRepeating("Hit", 0.1f, 0.25f);
  tw.advance(0.65);
  EXPECT_EQ(p->hits, 4);
  p->CancelInvoke();
  tw.advance(1);
  EXPECT_EQ(p->hits, 4);
  Time::timeScale = 0;  // game time: a paused game delays the call
  p->Invoke("Hit", 0.1f);
  tw.advance(1);
  EXPECT_EQ(p->hits, 4);
}

TEST_F(Core, RegistryReadsAndWritesFieldsThroughCursors) {
  auto* h = tw->CreateGameObject("H")->AddComponent<Holder>();
  h->stats.stars = {1, 2};
  const TypeInfoBase* t = h->type();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name, "Holder");
  // A Cursor joins a field's description to one live object, so writing through it changes h
  // itself, not a copy.
  Cursor c = t->findField("stats")->at(h->self());
  EXPECT_EQ(c.show(), "{kills: 0, ratio: 0.5, stars: [1, 2]}");
  Cursor sub;
  // child steps one level down by name and fills the cursor passed in; the result says whether it
  // found that part. In a list the name is the index as text, so "1" is the second star, which
  // turns from 2 to 9.
  ASSERT_TRUE(c.ops->child(c.ptr, "stars", sub));
  Cursor el;
  ASSERT_TRUE(sub.ops->child(sub.ptr, "1", el));
  el.write(json(9));
  EXPECT_EQ(h->stats.stars[1], 9);
  t->findField("mode")->at(h->self()).write(json("Zombie"));
  EXPECT_EQ(h->mode, Mode::Zombie);
  EXPECT_EQ(t->findField("mode")->at(h->self()).show(), "Zombie");
  EXPECT_THROW(t->findField("mode")->at(h->self()).write(json("Nope")), ContentError);
  EXPECT_EQ(t->findField("spot")->at(h->self()).show(), "(0, 0, 0)");
  // A static field belongs to no object, so at takes null here.
  t->findField("counter")->at(nullptr).write(json(5));
  EXPECT_EQ(Holder::counter, 5);
  // Holder does not describe enabled itself; it comes in through inherit<Behaviour>().
  EXPECT_EQ(t->findField("enabled")->at(h->self()).show(), "true");
}

TEST_F(Core, SceneFilesBuildObjectsAndResolveReferences) {
  // Manager refers to Prober, which comes later in the file, so references cannot be settled while
  // the objects are still being read in order. A path starts at a root object, and #Probe picks a
  // component on the object it leads to.
  auto file = tw.write("scene.json", R"({"name": "Test", "objects": [
    {"name": "Canvas", "children": [{"name": "Panel", "active": false}, {"name": "HUD"}]},
    {"name": "Manager", "components": [{"type": "Holder", "fields": {
        "target": "/Canvas/HUD", "probe": "/Prober#Probe", "panels": ["/Canvas/Panel", "/Canvas/HUD"],
        "stats": {"kills": 3}, "mode": "Zombie", "spot": [1, 2, 3]}}]},
    {"name": "Prober", "transform": {"position": [0, 1, 0]}, "components": [{"type": "Probe", "fields": {"label": "q"}}]}
  ]})");
  tw->LoadSceneFile(file);
  auto* h = FindObjectOfType<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->target->name, "HUD");
  EXPECT_EQ(h->probe->label, "q");
  ASSERT_EQ(h->panels.size(), 2u);
  EXPECT_FALSE(h->panels[0]->activeSelf());
  EXPECT_EQ(h->stats.kills, 3);
  EXPECT_EQ(h->mode, Mode::Zombie);
  EXPECT_EQ(h->spot, Vector3(1, 2, 3));
  EXPECT_EQ(tw->activeScene().name, "Test");
  EXPECT_EQ(PathOf(h->probe.get()), "/Prober#Probe");
}

TEST_F(Core, BrokenSceneFilesNameTheFileThePointerAndTheProblem) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "/objects/0/components/0: unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"stats": {"kills": "x"}}}]}]})",
       "/objects/0/components/0/fields/stats/kills: expected an integer"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"target": "/Missing"}}]}]})",
       "/objects/0/components/0/fields/target: no object at \"/Missing\""},
      {R"({"objects": [{"name": "A", "layer": 40}]})", "/objects/0/layer: expected a layer 0-31"},
      {R"({"objects": [{"name": "A", "bogus": 1}]})", "/objects/0/bogus: unknown object key"},
  };
  for (auto& c : cases) {
    auto file = tw.write("bad.json", c.text);
    try {
      tw->LoadSceneFile(file);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const ContentError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find("bad.json"), std::string::npos) << m;
      EXPECT_NE(m.find(c.expect), std::string::npos) << m;
    }
  }
  // A broken file, whether it does not parse or names a bad type or path, leaves the old scene as it was.
  Ref<GameObject> kept(tw->CreateGameObject("Before"));
  auto* probe = kept->AddComponent<Probe>();
  // Drops the Awake and OnEnable that AddComponent has just logged, so whatever the log holds at
  // the end came from the failed loads.
  log.clear();
  EXPECT_THROW(tw->LoadSceneFile(tw.write("bad.json", R"({"objects": [)")), ContentError);
  for (auto& c : cases) EXPECT_THROW(tw->LoadSceneFile(tw.write("bad.json", c.text)), ContentError);
  EXPECT_TRUE(kept);
  EXPECT_EQ(tw->roots().size(), 1u);
  EXPECT_TRUE(probe->enabled());
  EXPECT_TRUE(log.empty());  // nothing of the broken scenes woke, nothing of the old one was disturbed
}

// A fault deep in a tree also names the objects around it, innermost last (five at most).
TEST_F(Core, BrokenSceneFilesEndWithTheObjectsAroundTheFault) {
  // The object path must close the message. F lies six objects deep, one more than is printed, so
  // A gives way to the dots.
  struct Case {
    const char* text;
    const char* ending;
  } cases[] = {
      {R"({"objects": [{"name": "Yard", "children": [{"name": "Gate", "components": [{"type": "Holder", "fields": {"target": "/Nope"}}]}]}]})",
       "no object at \"/Nope\" (object Yard/Gate)"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C", "children": [{"name": "D",
           "children": [{"name": "E", "children": [{"name": "F", "layer": 99}]}]}]}]}]}]})",
       "expected a layer 0-31 (object .../B/C/D/E/F)"},
      {R"({"objects": [{"name": "Solo", "components": [{"type": "Nope"}]}]})", "unknown component type \"Nope\" (object Solo)"},
  };
  for (auto& c : cases) {
    try {
      tw->LoadSceneFile(tw.write("bad.json", c.text));
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const ContentError& e) {
      std::string m = e.what(), end = c.ending;
      // min keeps the start position from wrapping below zero when the message is shorter than the
      // ending, which would make substr throw.
      EXPECT_EQ(m.substr(m.size() - std::min(m.size(), end.size())), end) << m;
    }
  }
}

TEST_F(Core, ANewSceneResolvesPathsAmongItsOwnObjectsNotTheOldSceneOnes) {
  auto a = tw.write("a.json", R"({"name": "A", "objects": [{"name": "Canvas", "children": [{"name": "HUD"}]}]})");
  // M comes before its own Canvas here, and the old scene has an object at the same path. A handle
  // to that one would read empty once scene A is gone.
  auto b = tw.write("b.json", R"({"name": "B", "objects": [
      {"name": "M", "components": [{"type": "Holder", "fields": {"target": "/Canvas/HUD"}}]},
      {"name": "Canvas", "children": [{"name": "HUD"}]}]})");
  tw->LoadSceneFile(a);
  Ref<GameObject> oldHud(GameObject::Find("/Canvas/HUD"));
  tw->LoadSceneFile(b);
  auto* h = FindObjectOfType<Holder>();
  ASSERT_TRUE(h->target);
  EXPECT_FALSE(oldHud);
  EXPECT_EQ(PathOf(h->target.get()), "/Canvas/HUD");
}

TEST_F(Core, SceneLoadHappensAtTheEndOfTheFrameAndKeepsPersistentObjects) {
  auto a = tw.write("a.json", R"({"name": "A", "objects": [{"name": "OnlyInA"}]})");
  auto b = tw.write("b.json", R"({"name": "B", "objects": [{"name": "OnlyInB"}]})");
  tw->SetBuildTable({{0, "A", a.string()}, {1, "B", b.string()}});
  tw->LoadSceneNow(0);
  GameObject* keep = tw->CreateGameObject("Keeper");
  DontDestroyOnLoad(keep);
  Ref<GameObject> inA(GameObject::Find("OnlyInA"));
  ASSERT_TRUE(inA);
  // LoadScene only asks for the change. Until the frame ends, scene A's objects and build index
  // stay current, so the code that called it can go on using them.
  SceneManager::LoadScene("B");
  EXPECT_TRUE(inA);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
  tw.frames(1);
  EXPECT_FALSE(inA);
  EXPECT_NE(GameObject::Find("OnlyInB"), nullptr);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "B");
}

TEST_F(Core, InstantiateCopiesAnObjectAndPointsInnerReferencesAtTheCopy) {
  // target points inside the template and probe outside it. The copy must lead to its own Inner
  // but share the one Probe on Outside.
  auto file = tw.write("s.json", R"({"objects": [{"name": "Tpl", "components": [{"type": "Holder", "fields": {"target": "/Tpl/Inner", "probe": "/Outside#Probe"}}],
      "children": [{"name": "Inner"}]}, {"name": "Outside", "components": [{"type": "Probe"}]}]})");
  tw->LoadSceneFile(file);
  GameObject* tpl = GameObject::Find("Tpl");
  GameObject* copy = Instantiate(*tpl, Vector3(5, 0, 0), Quaternion(1, 0, 0, 0));
  auto* h = copy->GetComponent<Holder>();
  EXPECT_EQ(h->target.get(), &copy->transform().GetChild(0)->gameObject());
  EXPECT_EQ(h->probe->gameObject().name, "Outside");
  EXPECT_EQ(copy->transform().position(), Vector3(5, 0, 0));
}

TEST(TransformMath, EulerRoundTripAndDirections) {
  lstest::TestWorld tw;
  Transform& t = tw->CreateGameObject("T")->transform();
  t.setEulerAngles({0, 90, 0});
  EXPECT_NEAR(t.forward().x, 1, 1e-5);
  t.setEulerAngles({30, 0, 0});  // positive pitch looks down
  EXPECT_LT(t.forward().y, 0);
  t.setLocalEulerAngles({370 - 360, 45, 0});
  Vector3 e = t.localEulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  t.setLocalEulerAngles({-10, 0, 0});
  EXPECT_NEAR(t.localEulerAngles().x, 350, 1e-3);
  Transform& child = tw->CreateGameObject("C", &t)->transform();
  child.setLocalPosition({0, 0, 2});
  t.setEulerAngles({0, 90, 0});
  t.setLocalPosition({1, 0, 0});
  // The turn by 90 degrees swings the child's local z of 2 onto world x, and the parent stands at
  // x = 1, so 1 + 2 = 3.
  EXPECT_NEAR(child.position().x, 3, 1e-5);
  child.SetParent(nullptr);
  EXPECT_NEAR(child.position().x, 3, 1e-5);
}

TEST(TransformMath, EveryPoseChangeListsTheTransformOnceUntilTheListIsTaken) {
  lstest::TestWorld tw;
  World& w = tw.world();
  // takeMoved hands over the list and leaves it empty, so each call reports what moved since the
  // one before.
  auto names = [&] {
    std::vector<Transform*> moved;
    w.takeMoved(moved);
    std::vector<std::string> out;
    for (Transform* t : moved) out.push_back(t->gameObject().name);
    return out;
  };
  Transform& a = w.CreateGameObject("A")->transform();
  Transform& b = w.CreateGameObject("B")->transform();
  Transform& c = w.CreateGameObject("C")->transform();
  names();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> listed;
  };
  // The cases share the three transforms and must stay in this order: re-parenting puts c under a
  // for the cases that follow, a later one takes it out again, and the last destroys b.
  const Case cases[] = {
      {"nothing", [] {}, {}},
      {"each setter and method", [&] {
         a.setLocalPosition({1, 0, 0});
         b.setLocalRotation(AngleAxis(10, vec3::up));
         c.setLocalScale({2, 2, 2});
       }, {"A", "B", "C"}},
      {"world-space methods", [&] {
         c.Translate({0, 1, 0});
         a.Rotate({0, 5, 0});
         b.LookAt(Vector3(5, 0, 5));
       }, {"C", "A", "B"}},
      {"a transform moved twice is listed once, where it first moved", [&] {
         b.setPosition({1, 1, 1});
         a.setPosition({2, 2, 2});
         b.setEulerAngles({0, 90, 0});
       }, {"B", "A"}},
      {"re-parenting", [&] { c.SetParent(&a, false); }, {"C"}},
      {"a child moved after its parent is covered by the parent", [&] {
         // Moving a moves c as well, so whoever takes the list must treat the children of a listed
         // transform as moved.
         a.setLocalPosition({0, 1, 0});
         c.setLocalPosition({0, 2, 0});
       }, {"A"}},
      {"a child moved before its parent is listed too", [&] {
         // a was not listed yet when c moved, so c has its own entry, and a's later entry does not
         // remove it.
         c.setLocalPosition({0, 3, 0});
         a.setLocalPosition({0, 4, 0});
       }, {"C", "A"}},
      {"a child taken from a listed parent is listed itself", [&] {
         a.setLocalPosition({0, 5, 0});
         c.SetParent(nullptr);
       }, {"A", "C"}},
      {"a destroyed transform leaves the list", [&] {
         // b moves first and is destroyed before the list is taken; an entry left behind would
         // point at a dead object.
         b.setLocalPosition({3, 0, 0});
         a.setLocalPosition({4, 0, 0});
         w.DestroyImmediate(&b.gameObject());
       }, {"A"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.change();
    EXPECT_EQ(names(), k.listed);
  }
  // Content and console writes go through the same setters.
  for (const char* field : {"localPosition", "localRotation", "localScale"}) {
    SCOPED_TRACE(field);
    const FieldInfo* f = typeInfo<Transform>().findField(field);
    ASSERT_NE(f, nullptr);
    Cursor cur = f->at(&c);
    ASSERT_TRUE(cur.set);
    cur.set(std::string(field) == "localRotation" ? json::array({1, 0, 0, 0}) : json::array({1, 2, 3}));
    EXPECT_EQ(names(), std::vector<std::string>{"C"});
  }
}

namespace hooks_test {
std::vector<std::string> calls;
struct OnlyLate : Component {
  void LateUpdate() override { calls.push_back("OnlyLate.LateUpdate"); }
};
struct Plain : Component {};
struct Walker : Behaviour {
  void FixedUpdate() override { calls.push_back(std::string(label) + ".FixedUpdate"); }
  void Update() override { calls.push_back(std::string(label) + ".Update"); }
  const char* label = "Walker";
};
struct Runner : Walker {  // inherits its hooks from Walker
  // The inherited hooks print label, so changing it here is what tells a Runner from a Walker in
  // calls.
  Runner() { label = "Runner"; }
};
// Has no LS_COMPONENT line, yet its Update is expected to run like the others.
struct Unregistered : Behaviour {
  void Update() override { calls.push_back("Unregistered.Update"); }
};
// One callback of a family is enough to set the family's bit: Stay alone gives kHookTrigger, Exit
// alone kHookCollision.
struct Toucher : Component {
  void OnTriggerStay(Collider&) override {}
  void OnCollisionExit(const Collision&) override {}
};
struct Sensor : Component {
  void OnTriggerExit(Collider&) override {}
};
}  // namespace hooks_test
LS_COMPONENT(hooks_test::OnlyLate);
LS_COMPONENT(hooks_test::Plain);
LS_COMPONENT(hooks_test::Walker);
LS_COMPONENT(hooks_test::Runner);
LS_COMPONENT(hooks_test::Toucher);
LS_COMPONENT(hooks_test::Sensor);

TEST(WorldHooks, TypesAreCalledForTheHooksTheyOrABaseOverride) {
  using namespace hooks_test;
  struct Case {
    const TypeInfoBase& type;
    unsigned hooks;
  };
  const Case cases[] = {
      {typeInfo<OnlyLate>(), TypeInfoBase::kHookLateUpdate},
      {typeInfo<Plain>(), 0},
      {typeInfo<Walker>(), TypeInfoBase::kHookFixedUpdate | TypeInfoBase::kHookUpdate},
      {typeInfo<Runner>(), TypeInfoBase::kHookFixedUpdate | TypeInfoBase::kHookUpdate},
      {typeInfo<Toucher>(), TypeInfoBase::kHookTrigger | TypeInfoBase::kHookCollision},
      {typeInfo<Sensor>(), TypeInfoBase::kHookTrigger},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type.hooks, c.hooks) << c.type.name;
  lstest::TestWorld tw;
  World& w = tw.world();
  GameObject* go = w.CreateGameObject("G");
  go->AddComponent<Plain>();
  go->AddComponent<OnlyLate>();
  go->AddComponent<Runner>();
  go->AddComponent<Unregistered>();
  go->AddComponent<Walker>();
  w.Frames(1);
  calls.clear();
  w.Step(Time::fixedDeltaTime);  // with the 1/60 s left over from the first frame: one fixed step
  // Hooks run stage by stage: FixedUpdate, Update, then LateUpdate. Within a stage the order is
  // that of adding, Runner before Unregistered before Walker, so OnlyLate comes last although it
  // was added second.
  EXPECT_EQ(calls, (std::vector<std::string>{"Runner.FixedUpdate", "Walker.FixedUpdate", "Runner.Update",
                                             "Unregistered.Update", "Walker.Update", "OnlyLate.LateUpdate"}));
}

TEST_F(Core, RelativePathsInsideAPrefabInstanceStartAtThePrefabRoot) {
  // The instance is renamed to Rifle and sits two objects deep, so a path bound to the name Gun or
  // to the scene root would not find Muzzle.
  tw.write("prefabs/gun.json", R"({"name": "Gun", "components": [{"type": "Holder", "fields": {"target": "./Muzzle"}}],
      "children": [{"name": "Muzzle"}]})");
  Assets::SetContentRoot(tw.dataDir());
  auto file = tw.write("s.json", R"({"objects": [{"name": "Player", "children": [
      {"name": "Hands", "children": [{"prefab": "prefabs/gun.json", "name": "Rifle"}]}]}]})");
  tw->LoadSceneFile(file);
  // Put back before the ASSERT lines, since a failed ASSERT leaves the test at once and the root
  // is shared with later tests.
  Assets::SetContentRoot(std::filesystem::path(LS_SOURCE_DIR) / "content");
  auto* h = FindObjectOfType<Holder>();
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(h->target);
  EXPECT_EQ(PathOf(h->target.get()), "/Player/Hands/Rifle/Muzzle");
}
