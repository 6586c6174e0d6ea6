// FindObjectOfType / FindObjectsOfType answer from a per-type index: the same components in the
// same order as a full scan of the world, whatever was created, switched off or destroyed after the
// index was first built.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/world.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Animal, dog and puppy form a chain, so a search for a base must also return what derives from
// it: a puppy is found as all three.
class IxAnimal : public Behaviour {
 public:
  static void Describe(TypeInfo<IxAnimal>& t) { t.inherit<Behaviour>(); }
};
class IxDog : public IxAnimal {
 public:
  static void Describe(TypeInfo<IxDog>& t) { t.inherit<IxAnimal>(); }
};
class IxPuppy : public IxDog {
 public:
  static void Describe(TypeInfo<IxPuppy>& t) { t.inherit<IxDog>(); }
};
// Derives from Component directly. A search for Behaviour must leave it out, while a search for
// Component must include it.
class IxRock : public Component {
 public:
  static void Describe(TypeInfo<IxRock>& t) { t.inherit<Component>(); }
};

}  // namespace

LS_COMPONENT(IxAnimal);
LS_COMPONENT(IxDog);
LS_COMPONENT(IxPuppy);
LS_COMPONENT(IxRock);

namespace {

// The reference: every live component of the world, in creation order, tested one by one.
template <class T>
std::vector<T*> FullScan(World& w, bool includeInactive) {
  std::vector<Component*> all;
  // Transforms are left out because the lookups never return them, and destroyed components
  // because they may still be listed on their object.
  for (GameObject* go : w.allObjects())
    for (auto& c : go->components())
      if (!c->destroyed() && !dynamic_cast<Transform*>(c.get())) all.push_back(c.get());
  // The walk above groups components by object. Sorting by instance ID puts them in creation order
  // instead, so a rock added late to the first object moves behind everything made before it.
  std::sort(all.begin(), all.end(), [](Component* a, Component* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  std::vector<T*> out;
  // An object that is active itself but sits under a switched-off parent counts as inactive here.
  for (Component* c : all)
    if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->gameObject().activeInHierarchy())) out.push_back(t);
  return out;
}

// Holds the three lookups against the scan: the list must match in content and order, and both
// single lookups must give its first entry, or null when it is empty.
template <class T>
void ExpectSameAsScan(World& w, const char* what) {
  for (bool inactive : {false, true}) {
    SCOPED_TRACE(std::string(what) + (inactive ? " (inactive included)" : ""));
    std::vector<T*> want = FullScan<T>(w, inactive);
    EXPECT_EQ(w.FindObjectsOfType<T>(inactive), want);
    EXPECT_EQ(w.FindObjectOfType<T>(inactive), want.empty() ? nullptr : want.front());
    if (typeInfo<T>().isInstance) {  // registered component types (the console's @Type lookups)
      Component* byInfo = w.FindObjectOfType(typeInfo<T>(), inactive);
      EXPECT_EQ(byInfo, want.empty() ? nullptr : static_cast<Component*>(want.front()));
    }
  }
}

// Goes from the leaf types up to Component, so one new or destroyed component has to show in the
// answer for each of its bases. The first call also makes the lookups run once before a scene
// changes anything.
void ExpectAll(World& w, const char* what) {
  ExpectSameAsScan<IxAnimal>(w, what);
  ExpectSameAsScan<IxDog>(w, what);
  ExpectSameAsScan<IxPuppy>(w, what);
  ExpectSameAsScan<IxRock>(w, what);
  ExpectSameAsScan<Behaviour>(w, what);
  ExpectSameAsScan<Component>(w, what);
}

struct Scene {
  const char* name;
  std::function<void(World&)> build;
  std::function<void(World&)> change;  // after the index exists
};

TEST(TypeIndex, SameObjectsInTheSameOrderAsAFullScan) {
  const Scene scenes[] = {
      {"empty world", [](World&) {}, [](World&) {}},
      {"derived types on one object and on many",
       [](World& w) {
         // The types are mixed on purpose of order: a search for IxAnimal gives puppy, animal, dog
         // and then the five dogs below, eight in all, while IxDog gives seven without the plain
         // animal.
         GameObject* a = w.CreateGameObject("A");
         a->AddComponent<IxPuppy>();
         a->AddComponent<IxAnimal>();
         a->AddComponent<IxDog>();
         for (int i = 0; i < 5; ++i) w.CreateGameObject("B")->AddComponent<IxDog>();
       },
       [](World& w) {
         // A component added later to an old object comes after everything created before it.
         w.allObjects().front()->AddComponent<IxRock>();
         w.allObjects().front()->AddComponent<IxDog>();
         w.CreateGameObject("C")->AddComponent<IxPuppy>();
       }},
      {"inactive objects and parents",
       [](World& w) {
         GameObject* root = w.CreateGameObject("Root");
         GameObject* kid = w.CreateGameObject("Kid", &root->transform());
         kid->AddComponent<IxDog>();
         w.CreateGameObject("Free")->AddComponent<IxDog>();
         GameObject* off = w.CreateGameObject("Off");
         off->AddComponent<IxPuppy>();
         off->SetActive(false);
       },
       [](World& w) {
         // No component is made or destroyed by these switches, yet the active-only answers
         // change: the first dog found is no longer Kid's but Free's.
         for (GameObject* g : w.allObjects()) {
           if (g->name == "Root") g->SetActive(false);  // the first dog is now under a switched-off parent
           if (g->name == "Off") g->SetActive(true);
         }
         // This animal may appear only when inactive objects are included.
         w.CreateGameObject("Late")->AddComponent<IxAnimal>()->gameObject().SetActive(false);
       }},
      {"destroyed objects and components",
       [](World& w) {
         for (int i = 0; i < 6; ++i) {
           GameObject* g = w.CreateGameObject("G" + std::to_string(i));
           g->AddComponent<IxDog>();
           g->AddComponent<IxRock>();
         }
       },
       [](World& w) {
         // The list is taken once, before anything goes, so 0, 2 and 4 still mean G0, G2 and G4.
         // After the change the dogs of G1, G3, G5 and New remain, and the rocks of G1, G2, G3 and
         // G5.
         auto all = w.allObjects();
         w.DestroyImmediate(all[0]);                         // the first match goes
         w.DestroyImmediate(all[2]->GetComponent<IxDog>());    // one component of an object
         w.Destroy(all[4]);                                  // at the end of the frame
         w.Frames(1);
         w.CreateGameObject("New")->AddComponent<IxDog>();
       }},
      {"destroyed before any frame ran",
       [](World& w) {
         w.CreateGameObject("X")->AddComponent<IxAnimal>();
         w.CreateGameObject("Y")->AddComponent<IxAnimal>();
       },
       [](World& w) { w.DestroyImmediate(w.allObjects().front()); }},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.name);
    // A world of its own for each scene, so no components carry over from the one before.
    lstest::TestWorld tw;
    World& w = tw.world();
    s.build(w);
    ExpectAll(w, "built");
    w.Frames(1);
    ExpectAll(w, "after a frame");
    s.change(w);
    ExpectAll(w, "changed");
    w.Frames(1);
    ExpectAll(w, "changed, after a frame");
  }
}

TEST(TypeIndex, TransformsAreNeverFound) {
  lstest::TestWorld tw;
  // The object has a transform from the start, so the empty answers below do not come from an
  // empty world.
  tw->CreateGameObject("A");
  EXPECT_EQ(tw->FindObjectOfType<Transform>(true), nullptr);
  EXPECT_TRUE(tw->FindObjectsOfType<Transform>(true).empty());
}

}  // namespace
