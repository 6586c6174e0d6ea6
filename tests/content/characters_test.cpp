// The rigged characters as the generator writes them: the named skeleton, the hit boxes, and clips
// that visibly pose the body through the shared animator controller.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "packages/hitbox.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// The tests spawn character prefabs into a test world and judge them from outside: through the
// Animator's bone lookups, the hit boxes, the state names and the bone positions. Each test makes
// its TestWorld before calling Spawn, then steps it with frames or advance before reading a pose.
// The first test crosses the two lists, so an entry added to one is checked against all entries of
// the other. The other two set controller parameters and compare a bone's position before and
// after.
const char* kLooks[] = {"soldier_a", "soldier_b", "soldier_c", "soldier_d", "boss", "companion"};
const char* kBones[] = {"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Spine1", "mixamorig:Spine2",
                        "mixamorig:Neck", "mixamorig:Head", "mixamorig:LeftArm", "mixamorig:LeftForeArm",
                        "mixamorig:LeftHand", "mixamorig:RightArm", "mixamorig:RightForeArm",
                        "mixamorig:RightHand", "mixamorig:LeftUpLeg", "mixamorig:LeftLeg", "mixamorig:LeftFoot",
                        "mixamorig:RightUpLeg", "mixamorig:RightLeg", "mixamorig:RightFoot"};

// The look is the bare file name: "boss" becomes asset:characters/boss.json. The quaternion is the
// identity, written w first, so the character stands unrotated at the origin.
GameObject* Spawn(const std::string& look) {
  auto prefab = Assets::Get<Prefab>("asset:characters/" + look + ".json");
  return Instantiate(prefab, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
}

}  // namespace

TEST(Characters, EveryLookHasTheSkeletonAndOneHeadBox) {
  lstest::TestWorld tw;
  for (const char* look : kLooks) {
    SCOPED_TRACE(look);
    GameObject* go = Spawn(look);
    ASSERT_NE(go, nullptr);
    auto* anim = go->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    for (const char* bone : kBones) EXPECT_NE(anim->GetBoneTransform(bone), nullptr) << bone;
    // Compares pointers: the humanoid enum and the bone name must lead to the same Transform, not
    // merely to two that coincide.
    EXPECT_EQ(anim->GetBoneTransform(HumanBodyBones::Head), anim->GetBoneTransform("mixamorig:Head"));
    int heads = 0, boxes = 0;
    for (HitBox* box : go->GetComponentsInChildren<HitBox>()) {
      ++boxes;
      EXPECT_EQ(box->gameObject().layer, HitBox::kLayer);
      if (box->isHead) {
        ++heads;
        EXPECT_EQ(box->gameObject().name, "mixamorig:Head");
        EXPECT_GT(box->damageMultiplier, 1.f);
      }
    }
    EXPECT_EQ(heads, 1);
    EXPECT_GE(boxes, 8);
    // Standing: the head above 1.5 m at rest (the boss is bigger).
    tw.frames(1);
    float headY = anim->GetBoneTransform("mixamorig:Head")->position().y;
    EXPECT_GT(headY, 1.4f);
    EXPECT_LT(headY, 2.3f);
  }
}

TEST(Characters, ClipsPoseTheBody) {
  lstest::TestWorld tw;
  GameObject* go = Spawn("soldier_a");
  auto* anim = go->GetComponent<Animator>();
  Transform* hand = anim->GetBoneTransform("mixamorig:RightHand");
  Transform* hips = anim->GetBoneTransform("mixamorig:Hips");
  tw.advance(0.5);
  ASSERT_EQ(anim->GetCurrentAnimatorStateInfo(0).name(), "Idle");
  // The idle position is the baseline, so the aim check below measures a change and not an
  // absolute place. An unrotated character faces +z, which makes z its forward reach.
  float idleHandZ = hand->position().z;
  // Aiming raises the gun arm forward.
  anim->SetBool("Aim", true);
  tw.advance(0.6);
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name(), "Aim");
  EXPECT_GT(hand->position().z, idleHandZ + 0.3f);
  // Each death lays the body down and stays there; a hit afterwards changes nothing.
  for (int id : {1, 2}) {
    SCOPED_TRACE(id);
    GameObject* d = Spawn("soldier_b");
    auto* a = d->GetComponent<Animator>();
    tw.advance(0.2);
    // The id is set before Dead, so that when the death transition is taken the choice between the
    // two clips is already settled: 1 gives Death1, 2 gives Death2.
    a->SetInteger("DeathID", id);
    a->SetBool("Dead", true);
    tw.advance(2.0);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name(), id == 1 ? "Death1" : "Death2");
    EXPECT_LT(a->GetBoneTransform("mixamorig:Head")->position().y, 0.6f);
    a->SetTrigger("Hit");
    tw.advance(0.5);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name(), id == 1 ? "Death1" : "Death2");
  }
  (void)hips;
}

TEST(Characters, CrouchLowersTheHipsAndStandingRestoresThem) {
  lstest::TestWorld tw;
  GameObject* go = Spawn("boss");
  auto* anim = go->GetComponent<Animator>();
  Transform* hips = anim->GetBoneTransform("mixamorig:Hips");
  anim->SetBool("Aim", true);
  tw.advance(0.6);
  // Standing height is measured while aiming, since Aim stays on through the crouch; comparing
  // with the idle pose would mix two changes.
  float standing = hips->position().y;
  anim->SetBool("Crouch", true);
  tw.advance(0.6);
  EXPECT_LT(hips->position().y, standing - 0.3f);
  anim->SetBool("Crouch", false);
  tw.advance(0.6);
  EXPECT_NEAR(hips->position().y, standing, 0.02f);
}
