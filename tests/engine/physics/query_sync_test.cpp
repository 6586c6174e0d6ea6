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
      {"a direct write, then the stamp moved by hand",
       [](QuerySync& t) {
         t.near->transform().setLocalPosition({0, 0, 4});
         Transform::MarkChanged();
       },
       "Near"},
      {"a direct write, then Physics::SyncTransforms",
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

TEST_F(QuerySync, DirectWritesInOneHookAreSeenByQueriesInTheNext) {
  // Game code writing the local fields (as the animator does with bones), and a prober in a later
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
  // A move and a query in the same hook through Transform's methods.
  std::string sameHook;
  mover->step = [&](Mover&) {
    kid->transform().setPosition({0, 0, 6});
    sameHook = FirstHit();
  };
  w.Frames(1);
  EXPECT_EQ(sameHook, "Kid");
}

}  // namespace
