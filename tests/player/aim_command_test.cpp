// The console's `aim TARGET [BONE]`: the player's body and camera turn so the held weapon's ray
// goes through the target (or the named bone's hit box).
#include <gtest/gtest.h>

#include <sstream>

#include "engine/console/console.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "packages/raycastfire.h"
#include "player/camerarotate.h"
#include "player/playerrotate.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

struct AimRig {
  lstest::TestWorld tw;
  GameObject* body = nullptr;
  GameObject* cam = nullptr;
  raycastfire* gun = nullptr;
  std::ostringstream out, err;
  std::unique_ptr<Console> con;

  AimRig() {
    body = tw->CreateGameObject("Player");
    body->tag = "Player";
    body->transform().setEulerAngles({0, 30, 0});  // a start heading that is not zero
    body->AddComponent<playerrotate>();
    cam = tw->CreateGameObject("MainCamera", &body->transform());
    cam->transform().setLocalPosition({0, 1.75f, 0});
    cam->AddComponent<camerarotate>();
    // The weapon hangs low and right of the eye, as the hip pose holds it.
    GameObject* w = tw->CreateGameObject("Pistol", &cam->transform());
    w->transform().setLocalPosition({0.25f, -0.25f, 0.5f});
    gun = w->AddComponent<raycastfire>();
    tw.frames(2);
    con = std::make_unique<Console>(tw.world(), out, err);
  }
  GameObject* target(const char* name, Vector3 at, Vector3 size, Transform* parent = nullptr) {
    GameObject* t = tw->CreateGameObject(name, parent);
    t->transform().setPosition(at);
    t->AddComponent<BoxCollider>()->size = size;
    return t;
  }
  // What the weapon's ray meets now.
  std::string hit() {
    RaycastHit h;
    if (!Physics::Raycast(gun->transform().position(), gun->transform().forward(), h, 200)) return "nothing";
    return h.collider->gameObject().name;
  }
};

TEST(AimCommand, TurnsTheWeaponRayOntoTheTargetOrItsBone) {
  AimRig r;
  r.target("Crate", {-12, 0.5f, -20}, {1, 1, 1});  // behind and low: a big turn both ways
  GameObject* dummy = r.tw->CreateGameObject("Dummy");
  dummy->transform().setPosition({15, 0, 25});
  r.target("mixamorig:Spine", {15, 1.2f, 25}, {0.5f, 0.6f, 0.3f}, &dummy->transform());
  r.target("mixamorig:Head", {15, 1.7f, 25}, {0.26f, 0.28f, 0.26f}, &dummy->transform());
  struct Case {
    const char* line;
    const char* hits;
  } cases[] = {{"aim /Crate", "Crate"},
               {"aim /Dummy mixamorig:Head", "mixamorig:Head"},
               {"aim /Dummy", "mixamorig:Spine"},  // the middle of its colliders
               {"aim /Crate", "Crate"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(r.con->RunLine(c.line, 1)) << r.err.str();
    EXPECT_EQ(r.hit(), c.hits);
    // It holds: the look scripts keep the new heading on the next frames.
    r.tw.frames(3);
    EXPECT_EQ(r.hit(), c.hits);
  }
  EXPECT_TRUE(r.out.str().empty()) << "aim prints nothing when it works";
}

TEST(AimCommand, BadLinesNameWhatIsWrong) {
  AimRig r;
  r.target("Crate", {0, 0.5f, 10}, {1, 1, 1});
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {{"aim", "wrong number"}, {"aim /Nobody", "Nobody"}, {"aim /Crate mixamorig:Head", "no bone \"mixamorig:Head\""}};
  for (const Case& c : cases) {
    r.err.str("");
    EXPECT_FALSE(r.con->RunLine(c.line, 7)) << c.line;
    EXPECT_NE(r.err.str().find(c.says), std::string::npos) << r.err.str();
  }
}

}  // namespace
