// Queries push moved colliders into Bullet once for a run of queries, yet every query sees where
// things stand: moves made through Transform's methods at once, moves written straight into the local
// fields from the next hook on, and edits of collider fields and activity too.
#include <functional>

#include "tests/engine/physics/physics_test_util.h"

namespace {

using namespace engine;
using namespace physics_test;

// A ray from the origin along +Z, 20 m: the name of what it hits first, or "".
std::string FirstHit() {
  RaycastHit hit;
  if (!Physics::Raycast({0, 0, 0}, vec3::forward, hit, 20)) return "";
  return hit.collider->gameObject().name;
}

// Runs a step of its own in Update (order: created first, so before the Prober).
struct Mover : Behaviour {
  std::function<void(Mover&)> step;
  void Update() override {
    if (step) step(*this);
  }
  static void Describe(TypeInfo<Mover>& t) { t.inherit<Behaviour>(); }
};
struct Prober : Behaviour {
  std::string seen;
  void Update() override { seen = FirstHit(); }
  static void Describe(TypeInfo<Prober>& t) { t.inherit<Behaviour>(); }
};

}  // namespace

LS_COMPONENT(Mover);
LS_COMPONENT(Prober);

namespace {

class QuerySync : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // Moving boxes off the ray; a static wall far down it.
    near = Box(w, "Near", {5, 0, 4}, {1, 1, 1}, 0, false);
    far = Box(w, "Far", {5, 0, 8}, {1, 1, 1}, 0, false);
    holder = w.CreateGameObject("Holder");
    kid = Box(w, "Kid", {0, 0, 0}, {1, 1, 1}, 0, false);
    kid->transform().SetParent(&holder->transform(), false);
    holder->transform().setPosition({5, 0, 6});
    Box(w, "Wall", {0, 0, 15}, {4, 4, 1});
    w.Frames(1);
  }
 public:
  GameObject *near, *far, *holder, *kid;
};

TEST_F(QuerySync, AQueryAfterAMoveSeesTheNewPosition) {
  struct Case {
    const char* what;
    std::function<void(QuerySync&)> move;
    const char* expect;
  };
  const Case cases[] = {
      {"nothing moved", [](QuerySync&) {}, "Wall"},
      {"setPosition onto the ray", [](QuerySync& t) { t.far->transform().setPosition({0, 0, 8}); }, "Far"},
      {"a parent moved onto the ray", [](QuerySync& t) { t.holder->transform().setPosition({0, 0, 6}); }, "Kid"},
      {"Translate onto the ray", [](QuerySync& t) { t.near->transform().Translate({-5, 0, 0}, Transform::Space::World); },
       "Near"},
      {"rotated about a point onto the ray",
       [](QuerySync& t) { t.near->transform().RotateAround({2.5f, 0, 4}, vec3::up, 180); }, "Near"},
      {"an object in the way switched off",
       [](QuerySync& t) {
         t.near->transform().setPosition({0, 0, 4});
         EXPECT_EQ(FirstHit(), "Near");
         t.near->SetActive(false);
       },
       "Wall"},
      {"a collider in the way disabled",
       [](QuerySync& t) {
         t.far->transform().setPosition({0, 0, 8});
         EXPECT_EQ(FirstHit(), "Far");
         t.far->GetComponent<BoxCollider>()->setEnabled(false);
       },
       "Wall"},
      {"setLocalPosition onto the ray", [](QuerySync& t) { t.near->transform().setLocalPosition({0, 0, 4}); },
       "Near"},
      {"a parent turned swings its child onto the ray",
       [](QuerySync& t) {
         // The kid sits 1 m to the holder's right; a half turn about the holder at (1, 0, 6) puts it on the ray.
         t.holder->transform().setPosition({1, 0, 6});
         t.kid->transform().setLocalPosition({1, 0, 0});
         EXPECT_EQ(FirstHit(), "Wall");
         t.holder->transform().setLocalRotation(AngleAxis(180, vec3::up));
       },
       "Kid"},
      {"a parent stretched brings its child in front of the wall",
       [](QuerySync& t) {
         // 4 m before a holder at z 30 (behind the wall); stretched 5x along the ray: at z 10.
         t.holder->transform().setPosition({0, 0, 30});
         t.kid->transform().setLocalPosition({0, 0, -4});
         EXPECT_EQ(FirstHit(), "Wall");
         t.holder->transform().setLocalScale({1, 1, 5});
       },
       "Kid"},
      {"put under a holder that shifts it onto the ray",
       [](QuerySync& t) {
         t.holder->transform().setPosition({-5, 0, 0});
         t.far->transform().SetParent(&t.holder->transform(), false);  // keeps its local (5, 0, 8)
       },
       "Far"},
      {"a move, then Physics::SyncTransforms",
       [](QuerySync& t) {
         t.near->transform().setLocalPosition({0, 0, 4});
         Physics::SyncTransforms();
       },
       "Near"},
  };
  // Each case runs inside a hook of a frame, where queries share syncs, and again from plain code.
  GameObject* brain = w.CreateGameObject("Brain");
  auto* mover = brain->AddComponent<Mover>();
  w.Frames(1);
  for (const Case& c : cases) {
    for (bool inFrame : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (inFrame ? " (in a frame)" : " (outside frames)"));
      auto run = [&](Mover&) {
        near->SetActive(true);
        near->GetComponent<BoxCollider>()->setEnabled(true);
        far->GetComponent<BoxCollider>()->setEnabled(true);
        far->transform().SetParent(nullptr);
        holder->transform().setLocalRotation(Quaternion(1, 0, 0, 0));
        holder->transform().setLocalScale({1, 1, 1});
        kid->transform().setLocalPosition({0, 0, 0});
        near->transform().setPosition({5, 0, 4});
        far->transform().setPosition({5, 0, 8});
        holder->transform().setPosition({5, 0, 6});
        EXPECT_EQ(FirstHit(), "Wall") << "the ray starts clear";
        EXPECT_EQ(FirstHit(), "Wall") << "a second query with nothing moved";
        c.move(*this);
        EXPECT_EQ(FirstHit(), c.expect);
      };
      if (inFrame) {
        mover->step = run;
        w.Frames(1);
        mover->step = nullptr;
      } else {
        run(*mover);
      }
    }
  }
}

TEST_F(QuerySync, LocalWritesAreSeenByTheNextQueryEvenInTheSameHook) {
  // Game code writing the local pose (as the animator does with bones), and a prober in a later
  // Update of the same frame: the prober sees the box where it was written.
  GameObject* brain = w.CreateGameObject("Brain");
  auto* mover = brain->AddComponent<Mover>();
  auto* prober = brain->AddComponent<Prober>();
  w.Frames(1);
  EXPECT_EQ(prober->seen, "Wall");
  mover->step = [this](Mover&) { far->transform().setLocalPosition({0, 0, 8}); };
  w.Frames(1);
  EXPECT_EQ(prober->seen, "Far");
  mover->step = [this](Mover&) { far->transform().setLocalPosition({5, 0, 8}); };
  w.Frames(1);
  EXPECT_EQ(prober->seen, "Wall");
  // A query before and after a move in the same hook: the second sees the move.
  std::string before, after;
  mover->step = [&](Mover&) {
    before = FirstHit();
    kid->transform().setLocalPosition({0, 0, 0});
    holder->transform().setLocalPosition({0, 0, 6});
    after = FirstHit();
  };
  w.Frames(1);
  EXPECT_EQ(before, "Wall");
  EXPECT_EQ(after, "Kid");
}

TEST_F(QuerySync, AQueryPushesOnlyWhatMovedSinceTheLastOne) {
  // 200 moving boxes and a rig of three nested ones; each query in a hook works out the poses of
  // what moved since the one before, not of every moving collider.
  GameObject* crowd = nullptr;
  for (int i = 0; i < 200; ++i)
    crowd = Box(w, "Crowd", {float(10 + i % 20), 0, float(i / 20)}, {0.5f, 0.5f, 0.5f}, 0, false);
  GameObject* rig = Box(w, "Rig", {-10, 0, 0}, {1, 1, 1}, 0, false);
  GameObject* arm = Box(w, "Arm", {0, 0, 0}, {1, 1, 1}, 0, false);
  GameObject* hand = Box(w, "Hand", {0, 0, 0}, {1, 1, 1}, 0, false);
  arm->transform().SetParent(&rig->transform(), false);
  hand->transform().SetParent(&arm->transform(), false);
  GameObject* brain = w.CreateGameObject("Brain");
  auto* mover = brain->AddComponent<Mover>();
  w.Frames(2);
  PhysicsWorld* pw = CurrentPhysics();
  ASSERT_NE(pw, nullptr);
  struct Case {
    const char* what;
    std::function<void()> move;
    long long poses;  // collider poses worked out by the query after the move
  };
  const Case cases[] = {
      {"nothing moved", [] {}, 0},
      {"one crowd box", [&] { crowd->transform().setLocalPosition({40, 0, 40}); }, 1},
      {"the hand", [&] { hand->transform().setLocalPosition({0, 1, 0}); }, 1},
      {"the arm takes the hand along", [&] { arm->transform().setLocalRotation(AngleAxis(30, vec3::up)); }, 2},
      {"the rig and then its arm: each once", [&] {
         rig->transform().setLocalPosition({-12, 0, 0});
         arm->transform().setLocalPosition({0, 0, 1});
       }, 3},
      {"the hand twice", [&] {
         hand->transform().setLocalPosition({0, 2, 0});
         hand->transform().setLocalPosition({0, 3, 0});
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    long long counted = -1;
    mover->step = [&](Mover&) {
      FirstHit();
      long long before = pw->posesChecked();
      c.move();
      FirstHit();
      counted = pw->posesChecked() - before;
    };
    w.Frames(1);
    EXPECT_EQ(counted, c.poses);
  }
  mover->step = nullptr;
}

TEST_F(QuerySync, AnObjectMovedThenDestroyedInTheSameHookIsGoneForTheNextQuery) {
  GameObject* brain = w.CreateGameObject("Brain");
  auto* mover = brain->AddComponent<Mover>();
  w.Frames(1);
  std::string seen;
  for (bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    GameObject* doomed = Box(w, "Doomed", {5, 0, 3}, {1, 1, 1}, 0, false);
    GameObject* child = Box(w, "DoomedChild", {5, 0, 5}, {1, 1, 1}, 0, false);
    child->transform().SetParent(&doomed->transform());
    w.Frames(1);
    mover->step = [&](Mover&) {
      doomed->transform().setPosition({0, 0, 3});
      EXPECT_EQ(FirstHit(), "Doomed");
      child->transform().setLocalPosition({0, 0, 1});
      if (immediate) w.DestroyImmediate(doomed);
      else w.Destroy(doomed);
      seen = FirstHit();
    };
    w.Frames(1);
    mover->step = [&](Mover&) { seen = FirstHit(); };
    w.Frames(1);
    EXPECT_EQ(seen, "Wall") << "nothing of the destroyed tree is hit the frame after";
  }
  mover->step = nullptr;
}

TEST_F(QuerySync, ColliderFieldEditsReachQueriesAtTheNextStepOrAtOnceOutsideFrames) {
  // Shape sizes, triggers and layers are read before every fixed step (and by every query outside a
  // frame); a move of the object reads them too.
  GameObject* grow = Box(w, "Grow", {3, 0, 6}, {1, 1, 1}, 0, false);
  auto* box = grow->GetComponent<BoxCollider>();
  w.Frames(2);
  EXPECT_EQ(FirstHit(), "Wall");
  box->size = {8, 1, 1};  // now reaches x = -1
  EXPECT_EQ(FirstHit(), "Grow") << "outside a frame";
  box->size = {1, 1, 1};
  GameObject* brain = w.CreateGameObject("Brain");
  auto* mover = brain->AddComponent<Mover>();
  auto* prober = brain->AddComponent<Prober>();
  w.Frames(1);
  EXPECT_EQ(prober->seen, "Wall");
  mover->step = [&](Mover&) { box->size = {8, 1, 1}; };
  w.Advance(0.1);  // several fixed steps
  EXPECT_EQ(prober->seen, "Grow");
  mover->step = [&](Mover&) {
    box->size = {1, 1, 1};
    grow->transform().setLocalPosition({3, 0, 6});  // a move reads the fields at once
  };
  w.Frames(1);
  EXPECT_EQ(prober->seen, "Wall");
  mover->step = nullptr;
}

TEST_F(QuerySync, ABodyThatDoesNotMoveStaysOffTheMovedList) {
  // A step writes a body's pose back only when it changed: a frozen body costs the next query nothing.
  GameObject* falling = Box(w, "Falling", {0, 2, 3}, {1, 1, 1}, 0, false);
  falling->AddComponent<Rigidbody>();
  GameObject* frozen = Box(w, "Frozen", {3, 2, 3}, {1, 1, 1}, 0, false);
  frozen->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeAll;
  w.Advance(0.1);
  Physics::SyncTransforms();  // takes the list
  w.Advance(0.1);
  EXPECT_TRUE(falling->transform().queuedAsMoved());
  EXPECT_FALSE(frozen->transform().queuedAsMoved());
  EXPECT_EQ(frozen->transform().position(), Vector3(3, 2, 3));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 3}, vec3::down, hit, 20));
  EXPECT_EQ(hit.collider->gameObject().name, "Falling");
  EXPECT_NEAR(hit.point.y, falling->transform().position().y + 0.5f, 1e-4f) << "the ray sees it where the step put it";
}

}  // namespace
