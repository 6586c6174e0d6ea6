// The renderer's and physics' lists of live parts after parts are switched off, destroyed and
// switched on again: the live ones, each once, in the order they were last switched on.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/render/renderer.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Compares the renderer's list by object name, and physics by collider count, while five objects
// are switched off, switched on and destroyed. The cases share one world and run in order, so each
// expected list starts from what the previous case left behind. Raycasts afterwards check that
// physics queries still find the right collider.
std::vector<std::string> Names(const std::vector<MeshRenderer*>& list) {
  std::vector<std::string> out;
  for (MeshRenderer* r : list) out.push_back(r->gameObject().name);
  return out;
}

TEST(PartLists, KeepTheLivePartsInOrderThroughRemovals) {
  lstest::TestWorld tw;
  World& w = tw.world();
  Renderer& rs = w.service<Renderer>();
  std::vector<GameObject*> objs;
  for (const char* n : {"A", "B", "C", "D", "E"}) {
    // Each object gets both parts, so one expected list serves twice: its names for the renderers,
    // its size for the colliders.
    GameObject* go = w.CreateGameObject(n);
    go->AddComponent<MeshRenderer>();
    go->AddComponent<BoxCollider>();
    objs.push_back(go);
  }
  PhysicsWorld* pw = CurrentPhysics();
  ASSERT_NE(pw, nullptr);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> renderers;
  };
  const Case cases[] = {
      {"all five", [] {}, {"A", "B", "C", "D", "E"}},
      {"one switched off", [&] { objs[1]->SetActive(false); }, {"A", "C", "D", "E"}},
      {"switched on again: last", [&] { objs[1]->SetActive(true); }, {"A", "C", "D", "E", "B"}},
      {"off and on before the list is read", [&] {
         // Toggles only the renderer, with no read in between: C moves to the end of the list
         // while its collider stays on.
         objs[2]->GetComponent<MeshRenderer>()->setEnabled(false);
         objs[2]->GetComponent<MeshRenderer>()->setEnabled(true);
       }, {"A", "D", "E", "B", "C"}},
      {"two destroyed", [&] {
         // A and E are gone from here on; later steps use only objs[1] and objs[3].
         w.DestroyImmediate(objs[0]);
         w.DestroyImmediate(objs[4]);
       }, {"D", "B", "C"}},
      {"enabled twice stays once", [&] { rs.add(objs[3]->GetComponent<MeshRenderer>()); }, {"D", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Names(rs.meshRenderers()), c.renderers);
    EXPECT_EQ(pw->colliderCount(), c.renderers.size());
  }
  // Queries and steps over the colliders' list with holes in it.
  w.Frames(2);
  RaycastHit hit;
  // Puts D on the ray, 5 along it and inside the reach of 10. B and C are still live but were
  // never moved.
  objs[3]->transform().setPosition({0, 0, 5});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, vec3::forward, hit, 10));
  EXPECT_EQ(hit.collider->gameObject().name, "D");
  objs[1]->SetActive(false);
  objs[3]->SetActive(false);
  // With B and D off, C is the one live collider, and the ray must not report it.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, vec3::forward, hit, 10));
  w.Frames(2);
  EXPECT_EQ(pw->colliderCount(), 1u);
  objs[3]->SetActive(true);
  w.Frames(1);
  // C and D; B stays off.
  EXPECT_EQ(pw->colliderCount(), 2u);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, vec3::forward, hit, 10));
  EXPECT_EQ(hit.collider->gameObject().name, "D");
}

}  // namespace
