// The ladder volume's contract with whatever climbs, and the camera shake.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/mathf.h"
#include "packages/camerashake/camerashake.h"
#include "packages/ladder/laddervolume.h"
#include "tests/support/test_world.h"

namespace {

using namespace engine;

// The four fields a climber offers, nothing else.
struct Climber : Behaviour {
  // The flag must be a bool for the volume to accept the component. The other three fields are
  // filled while the flag is set.
  bool climbladder = false;
  Vector3 ladderposition{0, 0, 0};
  Vector3 ladderforward{0, 0, 0};
  Vector3 climbdirection{0, 0, 0};
  // The volume knows nothing of this type. The field names and types registered here are all that
  // ties the two together, so renaming a string breaks the link without a compile error.
  static void Describe(TypeInfo<Climber>& t) {
    t.inherit<Behaviour>()
        .field("climbladder", &Climber::climbladder)
        .field("ladderposition", &Climber::ladderposition)
        .field("ladderforward", &Climber::ladderforward)
        .field("climbdirection", &Climber::climbdirection);
  }
};
// A look-alike whose flag has the wrong type: never written.
struct Impostor : Behaviour {
  // Here the flag is an int. The other names and types match a real climber exactly, so the flag's
  // type is the one thing that can turn this component down.
  int climbladder = 0;
  Vector3 ladderposition{0, 0, 0}, ladderforward{0, 0, 0}, climbdirection{0, 0, 0};
  static void Describe(TypeInfo<Impostor>& t) {
    t.inherit<Behaviour>()
        .field("climbladder", &Impostor::climbladder)
        .field("ladderposition", &Impostor::ladderposition)
        .field("ladderforward", &Impostor::ladderforward)
        .field("climbdirection", &Impostor::climbdirection);
  }
};

}  // namespace

// The registrations stand outside any namespace, which is why the unnamed one is closed above and
// opened again below.
LS_COMPONENT(Climber);
LS_COMPONENT(Impostor);

namespace {

class LadderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetCollisionMatrix();
    ladder = tw->CreateGameObject("Ladder");
    // Facing -X, standing up; the line runs through (2, 0, 0).
    ladder->transform().setPosition({2, 0, 0});
    // Turning the ladder to face -X leaves its up axis on +Y. The tests therefore expect (-1, 0,
    // 0) as the ladder's forward and (0, 1, 0) as the climbing direction.
    ladder->transform().setRotation(LookRotation({-1, 0, 0}));
    auto* box = ladder->AddComponent<BoxCollider>();
    // Centred on (2, 0, 0), the trigger spans x from 1.5 to 2.5, y from -3 to 3 and z from -0.5 to
    // 0.5. The positions used in the tests are picked against these bounds.
    box->size = {1, 6, 1};
    box->isTrigger = true;
    vol = ladder->AddComponent<LadderVolume>();
  }
  // A kinematic capsule-ish body that the test moves by hand.
  GameObject* walker(const std::string& tag, Vector3 at) {
    GameObject* go = tw->CreateGameObject("Walker");
    go->tag = tag;
    go->transform().setPosition(at);
    go->AddComponent<SphereCollider>()->radius = 0.3f;
    // A kinematic body is not moved by gravity, so the walker stays where the test puts it and
    // still sets off the trigger.
    go->AddComponent<Rigidbody>()->isKinematic = true;
    return go;
  }
  lstest::TestWorld tw;
  GameObject* ladder = nullptr;
  LadderVolume* vol = nullptr;
};

TEST_F(LadderTest, SetsTheLadderWhileThePlayerIsInsideAndClearsItOnLeaving) {
  GameObject* p = walker("Player", {-5, 1.5f, 0.2f});
  auto* c = p->AddComponent<Climber>();
  tw.frames(3);
  EXPECT_FALSE(c->climbladder);
  // The walker enters off-centre on purpose. Its offsets of 0.2 in x and z must be dropped and its
  // height kept, so (2.2, 1.5, 0.2) gives the line point (2, 1.5, 0).
  p->transform().setPosition({2.2f, 1.5f, 0.2f});
  tw.frames(3);
  ASSERT_TRUE(c->climbladder);
  EXPECT_NEAR(glm::length(c->ladderposition - Vector3(2, 1.5f, 0)), 0.f, 1e-4f) << "the line point at the player's height";
  EXPECT_NEAR(glm::length(c->ladderforward - Vector3(-1, 0, 0)), 0.f, 1e-4f);
  EXPECT_NEAR(glm::length(c->climbdirection - Vector3(0, 1, 0)), 0.f, 1e-4f);
  p->transform().setPosition({2.2f, 2.5f, 0.2f});
  tw.frames(2);
  EXPECT_NEAR(c->ladderposition.y, 2.5f, 1e-4f) << "follows the climber up";
  p->transform().setPosition({-5, 1.5f, 0});
  tw.frames(3);
  EXPECT_FALSE(c->climbladder);
}

// Both walkers stand inside the trigger, so position is no reason to skip them. The first has the
// right component but the wrong tag, the second the right tag but the wrong component.
TEST_F(LadderTest, IgnoresOthersAndLooksAlikes) {
  GameObject* a = walker("Enemy", {2, 1, 0});
  auto* ca = a->AddComponent<Climber>();
  GameObject* b = walker("Player", {2, 2, 0});
  auto* imp = b->AddComponent<Impostor>();
  tw.frames(3);
  EXPECT_FALSE(ca->climbladder) << "only the player climbs";
  EXPECT_EQ(imp->climbladder, 0);
  EXPECT_FALSE(vol->climber);
}

TEST_F(LadderTest, SwitchingTheLadderOffLetsGo) {
  GameObject* p = walker("Player", {2, 1, 0});
  auto* c = p->AddComponent<Climber>();
  tw.frames(3);
  ASSERT_TRUE(c->climbladder);
  // No frame runs between switching off and the check. The volume must let go at once, since a
  // disabled object gets no later update in which to clear the flag.
  ladder->SetActive(false);
  EXPECT_FALSE(c->climbladder);
}

TEST(CameraShake, ShakesYawAndRollOnlyAndReturnsToRest) {
  lstest::TestWorld tw;
  GameObject* cam = tw->CreateGameObject("Camera");
  // The rest pose has a pitch and a yaw other than zero, so a shake that wrote absolute angles or
  // reset to zero would show.
  cam->transform().setLocalEulerAngles({10, 20, 0});
  auto* s = cam->AddComponent<CameraShake>();
  EXPECT_EQ(CameraShake::Instance(), s);
  PlayerPrefs::SetInt("Vibration", 0);
  // The vibration count is global, so it is compared with its value before the shake and not with
  // zero.
  int buzz = Device::VibrateCount();
  s->Shake();
  EXPECT_EQ(Device::VibrateCount(), buzz);
  bool moved = false;
  // The offset is sampled on five frames and the result gathered in moved, because a single frame
  // may happen to lie close to rest. Each sample must keep the pitch at 10 and the yaw within 4
  // degrees of 20.
  for (int i = 0; i < 5; ++i) {
    tw.frames(1);
    Vector3 e = cam->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 10.f, 1e-3f);
    // DeltaAngle takes the short way round the circle, so 359 against 1 counts as 2 degrees and
    // not 358.
    float dy = std::fabs(Mathf::DeltaAngle(e.y, 20.f));
    EXPECT_LE(dy, 4.f + 1e-3f);
    moved |= dy > 1e-3f;
  }
  EXPECT_TRUE(moved);
  tw.advance(0.2);
  EXPECT_FALSE(s->shaking());
  Vector3 e = cam->transform().localEulerAngles();
  EXPECT_NEAR(e.y, 20.f, 1e-3f);
  EXPECT_NEAR(std::fmod(e.z + 360.f, 360.f), 0.f, 1e-3f);
  // The same call with the setting on must add exactly one vibration, which shows that the setting
  // and not the shake decides.
  PlayerPrefs::SetInt("Vibration", 1);
  s->Shake();
  EXPECT_EQ(Device::VibrateCount(), buzz + 1);
}

}  // namespace
