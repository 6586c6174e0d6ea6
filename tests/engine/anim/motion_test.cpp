/*
 * Checks keyframed motion on a small three-object rig, first by sampling a clip directly and then
 * through an Animator driven by the world's frames. The direct test reads local positions and
 * rotations straight after sampling. The controller test builds its states from JSON, attaches
 * clips in code, and steps time in fixed slices so that the expected pose can be worked out by
 * hand. The last test covers a controller whose motion reference can't be loaded.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// An eighth of a second is exact in binary, so summed frames land on the intended times: two make
// exactly 0.25 s and eight exactly 1 s.
constexpr float kDt = 0.125f;

Vector3Key K(float t, Vector3 v) { return Vector3Key{t, v}; }

// Two bones deep under the animated object, as a rig's arm hangs under its spine.
struct Rig {
  GameObject* root;
  Transform* spine;
  Transform* arm;
};
Rig MakeRig(lstest::TestWorld& tw) {
  GameObject* root = tw->CreateGameObject("Body");
  GameObject* spine = tw->CreateGameObject("mixamorig:Spine");
  GameObject* arm = tw->CreateGameObject("mixamorig:RightArm");
  spine->transform().SetParent(&root->transform(), false);
  arm->transform().SetParent(&spine->transform(), false);
  return {root, &spine->transform(), &arm->transform()};
}

// Rotates only the arm, about x, between two keys. No clip length is set here, so the time of the
// second key is what marks the end.
std::shared_ptr<AnimationClip> ArmClip(float from, float to, float length) {
  auto c = std::make_shared<AnimationClip>();
  c->name = "swing";
  BoneTrack t;
  t.bone = "mixamorig:RightArm";
  t.rotationKeys = {K(0, {from, 0, 0}), K(length, {to, 0, 0})};
  c->tracks.push_back(t);
  return c;
}

float ArmPitch(const Rig& r) { return QuatToEuler(r.arm->localRotation()).x; }
// Brings an angle above 180 into the negative range so it can be compared with a signed
// expectation: 280 becomes -80, while 45 stays as it is.
float Wrap(float deg) { return deg > 180 ? deg - 360 : deg; }

}  // namespace

TEST(BoneTracks, PoseNamedDescendantsAndSkipMissingBones) {
  lstest::TestWorld tw;
  Rig r = MakeRig(tw);
  AnimationClip c;
  c.length = 1;
  // Halfway between the keys, at 0.5 s, y is 1.5 and the yaw is 45 degrees.
  BoneTrack spine{"mixamorig:Spine", {K(0, {0, 1, 0}), K(1, {0, 2, 0})}, {K(0, {0, 0, 0}), K(1, {0, 90, 0})}};
  // A single key holds its value at any sample time, and the empty position list leaves the arm's
  // position without keys.
  BoneTrack arm{"mixamorig:RightArm", {}, {K(0, {-80, 0, 0})}};
  BoneTrack ghost{"mixamorig:Tail", {K(0, {5, 5, 5})}, {}};
  c.tracks = {spine, arm, ghost};
  EXPECT_TRUE(c.hasKeys());
  EXPECT_FLOAT_EQ(c.Length(), 1.f);
  c.Sample(r.root->transform(), 0.5f);
  EXPECT_NEAR(r.spine->localPosition().y, 1.5f, 1e-5f);
  EXPECT_NEAR(QuatToEuler(r.spine->localRotation()).y, 45.f, 1e-3f);
  EXPECT_NEAR(Wrap(ArmPitch(r)), -80.f, 1e-3f);
  EXPECT_EQ(r.root->transform().localPosition(), Vector3(0, 0, 0));  // no bone named so: untouched
  // The length comes from the last key of any track when none is given.
  c.length = 0;
  // The arm track now ends at 2.5 s, later than the spine's last key at 1 s, so the longest track
  // has to win.
  c.tracks[1].rotationKeys.push_back(K(2.5f, {0, 0, 0}));
  EXPECT_FLOAT_EQ(c.Length(), 2.5f);
}

TEST(StateMotion, LoopsWrapOneShotsHoldAndBlendsMix) {
  lstest::TestWorld tw;
  Rig r = MakeRig(tw);
  auto controller = AnimatorController::FromJson(json::parse(R"({
    "parameters": [{"name": "Go", "type": "Bool"}],
    "states": [{"name": "Loop", "length": 1, "loop": true}, {"name": "Once", "length": 1}],
    "transitions": [{"from": "Loop", "to": "Once", "conditions": [{"param": "Go", "mode": "If"}], "duration": 0.5}]
  })"), "t");
  // The indices follow the order of the JSON states: 0 is Loop, 1 is Once.
  controller->layers[0].states[0].motion = ArmClip(0, 80, 1);
  // Both keys hold -40, so during the blend the destination is the same at any time and the result
  // depends only on the weight and the source.
  controller->layers[0].states[1].motion = ArmClip(-40, -40, 1);
  auto* anim = r.root->AddComponent<Animator>();
  anim->runtimeAnimatorController = controller;

  tw->Frames(2, kDt);  // 0.25 s into the loop
  EXPECT_NEAR(ArmPitch(r), 20.f, 1e-3f);
  tw->Frames(8, kDt);  // 1.25 s: wrapped to 0.25
  EXPECT_NEAR(ArmPitch(r), 20.f, 1e-3f);

  anim->SetBool("Go", true);
  tw->Frames(1, kDt);  // the blend starts; source at 0.375 (30 degrees), destination weight 0
  // Two frames are 0.25 s of the 0.5 s blend, hence the weight of 0.5: (50 + -40) / 2 = 5 degrees.
  tw->Frames(2, kDt);  // weight 0.5 between the source at 0.625 (50) and -40
  EXPECT_NEAR(Wrap(ArmPitch(r)), 5.f, 0.5f);
  tw->Frames(20, kDt);  // the one-shot has ended and holds its last pose
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name(), "Once");
  EXPECT_NEAR(Wrap(ArmPitch(r)), -40.f, 1e-3f);
}

TEST(StateMotion, MissingClipNamesThePlace) {
  try {
    // FromJson itself has to throw, and the message must hold the JSON path of the state, which is
    // its index and not its name.
    AnimatorController::FromJson(json::parse(R"({"states": [{"name": "A", "motion": "asset:characters/clips/nope.json"}]})"), "t");
    FAIL() << "a missing motion clip must not load";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("/states/0/motion"), std::string::npos) << e.what();
  }
}
