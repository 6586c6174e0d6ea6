/*
 * Steps a test world by fixed amounts and checks which Animation clip is playing, how far it has
 * got and what its keys do to transforms. The AnimationTest cases that call make() get an object
 * with three clips and automatic play switched off, then start clips by name and advance them
 * through step(). One case builds its object from JSON instead and expects the clip to start by
 * itself. The curve test at the end needs no world and evaluates keys directly.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// A power of two, so adding steps is exact and a clip ends on a predictable step: 0.5 s is exactly
// four.
constexpr float kDt = 0.125f;

AnimationClip Clip(const std::string& name, float length, WrapMode wrap = WrapMode::Default) {
  AnimationClip c;
  c.name = name;
  c.length = length;
  c.wrapMode = wrap;
  return c;
}

class AnimationTest : public ::testing::Test {
 protected:
  // Call this before step-based checks on anim, which is null until then. Automatic play is off so
  // that nothing runs until a test asks for it.
  Animation* make() {
    go = tw->CreateGameObject("Weapon");
    anim = go->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->AddClip(Clip("fire", 0.5f));
    anim->AddClip(Clip("reload", 1.f));
    anim->AddClip(Clip("idle", 1.f, WrapMode::Loop));
    return anim;
  }
  void step(int n = 1) { tw->Frames(n, kDt); }
  lstest::TestWorld tw;
  GameObject* go = nullptr;
  Animation* anim = nullptr;
};

TEST_F(AnimationTest, OnceClipPlaysForItsLengthThenStopsAndRewinds) {
  make();
  EXPECT_FALSE(anim->isPlaying());
  ASSERT_TRUE(anim->Play("fire"));
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_TRUE(anim->IsPlaying("fire"));
  step(3);  // 0.375 of 0.5 s
  EXPECT_TRUE(anim->IsPlaying("fire"));
  EXPECT_FLOAT_EQ(anim->GetState("fire")->normalizedTime(), 0.75f);
  // The fourth step reaches 0.5 s, which stops the clip and puts its time back to 0.
  step();
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FLOAT_EQ(anim->GetState("fire")->time, 0.f);
}

TEST_F(AnimationTest, SpeedStretchesThePlayTime) {
  make();
  (*anim)["fire"]->speed = 0.5f;  // the game's fireAnimSpeed-style tweak
  anim->Play("fire");
  // At half speed seven steps give 0.4375 s of clip time, just short of 0.5; the eighth reaches
  // the end.
  step(7);
  EXPECT_TRUE(anim->isPlaying());
  step();
  EXPECT_FALSE(anim->isPlaying());
  // Speed 0 holds the clip: it still counts as playing.
  (*anim)["fire"]->speed = 0;
  anim->Play("fire");
  step(40);
  EXPECT_TRUE(anim->IsPlaying("fire"));
}

TEST_F(AnimationTest, PlayStopsTheOthersAndKeepsTimeOfARunningClip) {
  make();
  anim->Play("reload");
  step(2);
  anim->Play("reload");  // already playing: no rewind
  EXPECT_FLOAT_EQ(anim->GetState("reload")->time, 0.25f);
  // Starting another clip stops the running one and rewinds it, so reload loses its 0.25 s.
  anim->Play("fire");
  EXPECT_FALSE(anim->IsPlaying("reload"));
  EXPECT_FLOAT_EQ(anim->GetState("reload")->time, 0.f);
  EXPECT_TRUE(anim->IsPlaying("fire"));
  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
  // An unknown name is reported by the return value, false here and null from GetState, so callers
  // can test for it.
  EXPECT_FALSE(anim->Play("missing"));
  EXPECT_EQ(anim->GetState("missing"), nullptr);
}

TEST_F(AnimationTest, LoopAndClampForeverKeepPlaying) {
  make();
  anim->AddClip(Clip("hold", 0.25f, WrapMode::ClampForever));
  anim->Play("idle");
  // 2.5 s is two and a half passes of the looping clip.
  step(20);
  EXPECT_TRUE(anim->IsPlaying("idle"));
  anim->Play("hold");
  // Five times the length of the clip: ClampForever never ends by itself, so Stop is needed.
  step(10);
  EXPECT_TRUE(anim->IsPlaying("hold"));
  anim->Stop("hold");
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, DefaultClipAndPlayAutomatically) {
  make();
  // This also adds the clip to the component, so it can be found by name below.
  anim->SetDefaultClip(Clip("throw", 0.75f));
  EXPECT_EQ(anim->clip, "throw");
  ASSERT_NE(anim->defaultClip(), nullptr);
  EXPECT_FLOAT_EQ(anim->defaultClip()->Length(), 0.75f);
  anim->playAutomatically = true;
  // Activating the rig plays its default clip, deactivating stops it.
  go->SetActive(false);
  // The object was already active when the flag was set, so it has to go off and on again for the
  // flag to act.
  go->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("throw"));
  step(2);
  go->SetActive(false);
  EXPECT_FALSE(anim->isPlaying());
  go->SetActive(true);
  // The 0.25 s played before the deactivation is gone; the clip starts again from 0.
  EXPECT_FLOAT_EQ(anim->GetState("throw")->time, 0.f);
  EXPECT_TRUE(anim->Play());
}

TEST_F(AnimationTest, KeysMoveTheTransform) {
  make();
  AnimationClip door = Clip("open", 1.f);
  door.rotationKeys = {{0, {0, 0, 0}}, {1, {0, 90, 0}}};
  door.positionKeys = {{0, {0, 0, 0}}, {1, {2, 0, 0}}};
  anim->AddClip(door);
  anim->Play("open");
  // Half of the 1 s clip, so the keys blend to half their range: x = 1 and 45 degrees.
  step(4);
  EXPECT_NEAR(go->transform().localPosition().x, 1.f, 1e-5);
  EXPECT_NEAR(go->transform().localEulerAngles().y, 45.f, 1e-3);
  // Four of these steps finish the clip; the other four show that the pose stays after it has
  // stopped.
  step(8);
  // A Once clip ends on its last pose.
  EXPECT_NEAR(go->transform().localPosition().x, 2.f, 1e-5);
  EXPECT_NEAR(go->transform().localEulerAngles().y, 90.f, 1e-3);
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, KeysOnAChildAndLengthFromKeys) {
  make();
  GameObject* lid = tw->CreateGameObject("Lid", &go->transform());
  // With no length set, the last key's time, 0.5, is used. The path sends the keys to the child,
  // so the parent must stay where it is.
  AnimationClip c;
  c.name = "flip";
  c.path = "Lid";
  c.positionKeys = {{0, {0, 0, 0}}, {0.5f, {0, 1, 0}}};
  EXPECT_FLOAT_EQ(c.Length(), 0.5f);
  anim->AddClip(c);
  anim->Play("flip");
  step(2);
  EXPECT_NEAR(lid->transform().localPosition().y, 0.5f, 1e-5);
  EXPECT_NEAR(go->transform().localPosition().y, 0.f, 1e-6);
}

TEST_F(AnimationTest, TimeScaleStopsClips) {
  make();
  anim->Play("fire");
  Time::timeScale = 0;
  // Had these frames counted, the clip would have ended on the fourth.
  step(20);
  EXPECT_TRUE(anim->IsPlaying("fire"));
  Time::timeScale = 1;
  step(4);
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, BuiltFromASceneFile) {
  json obj = json::parse(R"({"name": "Grenade", "components": [{"type": "Animation", "fields": {
      "clip": "throwAnim", "playAutomatically": true,
      "clips": [{"name": "throwAnim", "length": 1.25}, {"name": "spin", "length": 0.5, "wrapMode": "Loop"}]}}]})");
  GameObject* g = InstantiateJson(tw.world(), obj, "test", nullptr);
  Animation* a = g->GetComponent<Animation>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetClipCount(), 2);
  EXPECT_FLOAT_EQ((*a)["throwAnim"]->length(), 1.25f);
  EXPECT_EQ(a->GetClip("spin")->wrapMode, WrapMode::Loop);
  EXPECT_TRUE(a->IsPlaying("throwAnim"));  // played when the object came alive
  // Ten steps make 1.25 s, exactly the clip's length.
  tw.world().Frames(10, kDt);
  EXPECT_FALSE(a->isPlaying());
}

TEST(AnimationCurveTest, EvaluatesKeys) {
  AnimationCurve empty;
  EXPECT_FLOAT_EQ(empty.Evaluate(0.3f), 0.f);
  AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 4);
  // The line rises 2 per unit of time, so 0.5 gives 1. Times outside the keys take the nearest end
  // value.
  EXPECT_FLOAT_EQ(lin.Evaluate(0.5f), 1.f);
  EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0.f);
  EXPECT_FLOAT_EQ(lin.Evaluate(3), 4.f);
  AnimationCurve arc;
  // Added out of order on purpose: the curve keeps its keys sorted by time, so the one at 0.5 ends
  // up in the middle.
  arc.AddKey(1, 0);
  arc.AddKey(0, 0);
  arc.AddKey(0.5f, 1);
  ASSERT_EQ(arc.length(), 3);
  EXPECT_FLOAT_EQ(arc.keys[1].time, 0.5f);
  EXPECT_FLOAT_EQ(arc.Evaluate(0.5f), 1.f);
  EXPECT_GT(arc.Evaluate(0.25f), 0.4f);  // smooth, through the keys
  EXPECT_LT(arc.Evaluate(0.25f), 1.f);
  EXPECT_NEAR(arc.Evaluate(0.25f), arc.Evaluate(0.75f), 1e-6);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
}

}  // namespace
