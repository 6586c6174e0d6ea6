// Off-screen arrows: where they sit and point, and when they show.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "packages/indicator/offscreenindicator.h"
#include "packages/soldier/soldierai.h"
#include "packages/soldier/soldierlinks.h"
#include "tests/support/test_world.h"

using namespace engine;

// Checks the arrow's placement first as plain arithmetic on viewport points, then on live objects.
// The first test calls the placing function directly, with no world, and compares angle and edge
// position. The other two put a camera at the origin and an indicator in the scene, step a frame
// after each change so that the indicator can update, and read whether its arrow shows. They cover
// leaving the view, switching the component off and on, destroying its owner and the death of a
// soldier.
TEST(OffScreenIndicator, PlacesTheArrowOnTheEdgeTowardsTheTarget) {
  const float aspect = 16.f / 9.f, m = 0.05f;
  struct Case {
    const char* what;
    Vector3 v;  // viewport point, z = depth
    bool shows;
    float angle;
    // The margin is a share of the screen's height, so across the width it shrinks to 0.05 /
    // (16/9), about 0.028, and the right edge lies at about 0.972. A case that leaves this at zero
    // skips the exact position check.
    Vector2 at;  // expected edge position (when shown)
  } cases[] = {
      {"on screen", {0.3f, 0.6f, 5}, false, 0, {}},
      {"to the right", {1.6f, 0.5f, 5}, true, 0, {1 - m / aspect, 0.5f}},
      {"above", {0.5f, 1.8f, 5}, true, 90, {0.5f, 1 - m}},
      {"down-left", {-0.5f, -0.5f, 5}, true, -180 + glm::degrees(std::atan2(1.f, aspect)), {}},
      // Behind the camera the projection is mirrored: a point that lands right of centre is on the left.
      {"behind, left", {0.8f, 0.5f, -5}, true, 180, {m / aspect, 0.5f}},
      {"straight behind", {0.5f, 0.5f, -5}, true, -90, {0.5f, m}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vector2 at;
    float angle = 0;
    ASSERT_EQ(IndicatorService::Place(c.v, aspect, m, at, angle), c.shows);
    if (!c.shows) continue;
    // Compares angles modulo a full turn, so 270 and -90 count as equal.
    EXPECT_NEAR(std::remainder(angle - c.angle, 360.f), 0, 0.01f);
    // Always on the margin frame.
    bool onX = std::abs(at.x - m / aspect) < 1e-4f || std::abs(at.x - (1 - m / aspect)) < 1e-4f;
    bool onY = std::abs(at.y - m) < 1e-4f || std::abs(at.y - (1 - m)) < 1e-4f;
    EXPECT_TRUE(onX || onY) << at.x << ", " << at.y;
    if (c.at != Vector2(0, 0)) {
      EXPECT_NEAR(at.x, c.at.x, 1e-4f);
      EXPECT_NEAR(at.y, c.at.y, 1e-4f);
    }
  }
}

TEST(OffScreenIndicator, ShowsOnlyWhileEnabledAndOffScreen) {
  lstest::TestWorld tw;
  GameObject* camObj = tw->CreateGameObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->AddComponent<Camera>();
  GameObject* enemy = tw->CreateGameObject("Enemy");
  enemy->transform().setPosition({0, 0, 10});
  auto* ind = enemy->AddComponent<OffScreenIndicator>();
  tw.frames(1);
  EXPECT_FALSE(ind->showing) << "in view: no arrow";
  // One metre ahead but 30 m to the side, about 88 degrees off the view axis: still in front of
  // the camera, yet far outside the picture.
  enemy->transform().setPosition({30, 0, 1});
  tw.frames(1);
  ASSERT_TRUE(ind->showing);
  ASSERT_TRUE(ind->arrow);
  EXPECT_TRUE(ind->arrow->gameObject().activeInHierarchy());
  EXPECT_NEAR(ind->angle, 0, 5) << "points right";
  EXPECT_NEAR(ind->arrow->rotation, ind->angle, 1e-4f);
  EXPECT_GT(ind->viewportPos.x, 0.9f);
  // The level switches it off; the arrow goes at once.
  ind->setEnabled(false);
  tw.frames(1);
  EXPECT_FALSE(ind->showing);
  EXPECT_FALSE(ind->arrow->gameObject().activeSelf());
  ind->setEnabled(true);
  tw.frames(1);
  EXPECT_TRUE(ind->arrow->gameObject().activeSelf());
  // Removing the object removes its arrow.
  Ref<GameObject> arrowObj(&ind->arrow->gameObject());
  // Destruction takes effect as frames run, hence the two frames before the reference is expected
  // to read as empty.
  Destroy(enemy);
  tw.frames(2);
  EXPECT_FALSE(arrowObj);
}

TEST(OffScreenIndicator, ASoldiersArrowGoesWhenItDies) {
  lstest::TestWorld tw;
  // The soldier hooks are static, so any left by an earlier test are cleared before this soldier
  // can die and call them.
  soldier::Links::Clear();
  GameObject* camObj = tw->CreateGameObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->AddComponent<Camera>();
  auto prefab = Assets::Get<Prefab>("asset:prefabs/soldiers/soldier_b.json");
  GameObject* go = Instantiate(prefab, Vector3(0, 0, -10), Quaternion(1, 0, 0, 0));
  // The templates come out of Instantiate inactive, and the indicator needs an active object to
  // update.
  go->SetActive(true);
  auto* ind = go->GetComponent<OffScreenIndicator>();
  ASSERT_NE(ind, nullptr) << "every soldier template carries one";
  tw.frames(1);
  EXPECT_TRUE(ind->showing) << "behind the camera";
  go->GetComponent<SoldierAI>()->TakeDamage(1000, nullptr);
  tw.frames(1);
  EXPECT_FALSE(ind->enabled());
  EXPECT_FALSE(ind->showing);
}
