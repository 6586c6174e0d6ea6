/*
 * Checks the easing curves, the tweens built on them and the gradual reveal of text. A tween is
 * started by a static call and moves on when the test world runs frames: elapsed time becomes
 * progress, the ease bends it, and the callback receives the resulting value, with the completion
 * after the last one. The callbacks write into captured locals, which the tests read between
 * frames. Tweens follow real time unless scaledTime is set, so several tests pause or change the
 * time scale to tell the two clocks apart.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// An eighth is exact in binary, so frames add up to exactly 0.25, 0.5 or 1 s and the number of
// callbacks does not depend on rounding.
constexpr float kDt = 0.125f;

TEST(Easing, EndsAndKnownPoints) {
  const Ease all[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,     Ease::InOutQuad,  Ease::InCubic,
                      Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,     Ease::OutSine,    Ease::InOutSine,
                      Ease::InBack,    Ease::OutBack,   Ease::InOutBack,   Ease::InElastic,  Ease::OutElastic,
                      Ease::InOutElastic, Ease::InBounce, Ease::OutBounce, Ease::InOutBounce};
  for (Ease e : all) {
    SCOPED_TRACE(int(e));
    // Every curve must start at 0 and end at 1, so a tween lands on its end value whatever its
    // ease. Between those ends the back and elastic curves may leave the range, as checked at the
    // bottom.
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5);
    EXPECT_NEAR(Evaluate(e, -3), 0, 1e-5);  // clamped
    EXPECT_NEAR(Evaluate(e, 7), 1, 1e-5);
  }
  struct Point {
    Ease e;
    float t, v;
  };
  // Values worked out from the formulas: InOutQuad at 0.25 is 2 * 0.0625 = 0.125, OutSine at a
  // third is the sine of 30 degrees, and OutBounce at 0.5 is 7.5625 * (0.5 - 6/11)^2 + 0.75 =
  // 0.765625.
  const Point points[] = {{Ease::Linear, 0.3f, 0.3f},     {Ease::InQuad, 0.5f, 0.25f},  {Ease::OutQuad, 0.5f, 0.75f},
                          {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f},
                          {Ease::InOutCubic, 0.5f, 0.5f}, {Ease::InOutSine, 0.5f, 0.5f}, {Ease::OutSine, 1.f / 3, 0.5f},
                          {Ease::OutBounce, 0.5f, 0.765625f}};
  for (const Point& p : points) {
    SCOPED_TRACE(int(p.e));
    EXPECT_NEAR(Evaluate(p.e, p.t), p.v, 1e-5);
  }
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.f);   // pulls back first
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);  // overshoots
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.f);
}

TEST(TweenTest, FloatReachesItsEndOnRealTimeWhilePaused) {
  lstest::TestWorld tw;
  Time::timeScale = 0;
  std::vector<float> values;
  int completed = 0;
  TweenOptions o;
  o.ease = Ease::Linear;
  Tween::Float(10, 20, 0.5f, [&](float v) { values.push_back(v); }, [&] { ++completed; }, o);
  tw->Frames(3, kDt);
  // Each frame is a quarter of the duration, giving 12.5, 15 and 17.5. The first update already
  // includes one frame of progress, so the start value 10 is not reported.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FLOAT_EQ(values[0], 12.5f);
  EXPECT_FLOAT_EQ(values[2], 17.5f);
  EXPECT_EQ(completed, 0);
  // This frame reaches 0.5 s exactly, so the end value and the completion arrive together. Later
  // frames must repeat neither.
  tw->Frames(1, kDt);
  EXPECT_FLOAT_EQ(values.back(), 20.f);
  EXPECT_EQ(completed, 1);
  tw->Frames(10, kDt);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(TweenTest, ScaledTweenFollowsTheTimeScale) {
  lstest::TestWorld tw;
  float v = 0;
  TweenOptions o;
  o.scaledTime = true;
  o.ease = Ease::Linear;
  Tween::Float(0, 1, 1, [&](float x) { v = x; }, {}, o);
  Time::timeScale = 0;
  tw->Frames(4, kDt);
  EXPECT_FLOAT_EQ(v, 0.f);
  Time::timeScale = 1;
  // The paused frames added nothing, so these four make up 0.5 s of the one-second tween.
  tw->Frames(4, kDt);
  EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST(TweenTest, DelayHoldsTheFirstUpdate) {
  lstest::TestWorld tw;
  std::vector<float> values;
  TweenOptions o;
  o.delay = 0.25f;
  o.ease = Ease::Linear;
  Tween::Float(0, 1, 0.25f, [&](float v) { values.push_back(v); }, {}, o);
  tw->Frames(1, kDt);
  EXPECT_TRUE(values.empty());
  tw->Frames(2, kDt);  // the delay ends at 0.25 s: the start value, then half way
  EXPECT_EQ(values, (std::vector<float>{0, 0.5f}));
}

TEST(TweenTest, ZeroLengthTweenCompletesOnItsFirstFrame) {
  lstest::TestWorld tw;
  float v = 0;
  int done = 0;
  // With no duration there is no fraction to compute, so the tween must go straight to its end
  // value.
  Tween::Float(0, 3, 0, [&](float x) { v = x; }, [&] { ++done; });
  tw->Frames(1, kDt);
  EXPECT_FLOAT_EQ(v, 3.f);
  EXPECT_EQ(done, 1);
}

TEST(TweenTest, CancelById) {
  lstest::TestWorld tw;
  int updates = 0, done = 0;
  float last = 0;
  TweenId a = Tween::Float(0, 1, 1, [&](float x) { ++updates; last = x; }, [&] { ++done; });
  TweenId b = Tween::Float(0, 5, 1, [&](float x) { last = x; }, [&] { ++done; });
  EXPECT_NE(a, b);
  tw->Frames(2, kDt);
  EXPECT_TRUE(Tween::IsActive(a));
  // A plain cancel gives neither an end value nor a completion. The result tells whether the tween
  // was still active, so the second call returns false.
  EXPECT_TRUE(Tween::Cancel(a));
  EXPECT_FALSE(Tween::IsActive(a));
  EXPECT_FALSE(Tween::Cancel(a));  // already gone
  int before = updates;
  tw->Frames(2, kDt);
  EXPECT_EQ(updates, before);
  EXPECT_EQ(done, 0);
  // Cancel with completion: the end value, then the completion, once.
  EXPECT_TRUE(Tween::Cancel(b, true));
  EXPECT_FLOAT_EQ(last, 5.f);
  EXPECT_EQ(done, 1);
  tw->Frames(20, kDt);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(Tween::Cancel(0));
}

TEST(TweenTest, TweenDiesWithItsOwner) {
  lstest::TestWorld tw;
  GameObject* label = tw->CreateGameObject("Label");
  int updates = 0, done = 0;
  TweenOptions o;
  o.owner = label;
  Tween::Float(0, 1, 1, [&](float) { ++updates; }, [&] { ++done; }, o);
  tw->Frames(2, kDt);
  EXPECT_EQ(updates, 2);
  tw->Destroy(label);  // takes effect at the end of this frame
  tw->Frames(1, kDt);
  // The owner is still there while tweens update in this frame, which allows a third call. After
  // that the tween is dropped without its completion.
  EXPECT_EQ(updates, 3);
  tw->Frames(20, kDt);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

// The last-kill slow motion: down to 0.1 in 0.1 s, then back to 1 over 4 s, both on real time.
TEST(TweenTest, ChainedTimeScaleTweens) {
  lstest::TestWorld tw;
  int finished = 0;
  // The inner start value is read when the completion runs. The last update has stored 0.1 by
  // then, so the second tween continues from there without a jump.
  Tween::Float(Time::timeScale, 0.1f, 0.1f, [](float v) { Time::timeScale = v; }, [&] {
    Tween::Float(Time::timeScale, 1.f, 4.f, [](float v) { Time::timeScale = v; }, [&] { ++finished; });
  });
  tw->Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(Time::timeScale, 0.1f);
  EXPECT_EQ(Tween::ActiveCount(), 1);  // the second one, made by the first one's completion
  tw->Frames(20, 0.1f);
  EXPECT_GT(Time::timeScale, 0.1f);
  EXPECT_LT(Time::timeScale, 1.f);
  // The 20 frames above covered 2 of the 4 seconds; 2.5 more passes the end.
  tw->Advance(2.5, 0.1f);
  EXPECT_FLOAT_EQ(Time::timeScale, 1.f);
  EXPECT_EQ(finished, 1);
}

TEST(TweenTest, CallbackCancellingAnotherTweenIsSafe) {
  lstest::TestWorld tw;
  TweenId victim = 0;
  int victimUpdates = 0;
  // The id is captured by reference, so the callback sees the value assigned on the next line.
  // This tween updates first and removes the other in the middle of the same pass, before that one
  // has had any update. Later frames cancel an id that is already gone, which does nothing.
  Tween::Float(0, 1, 1, [&](float) { Tween::Cancel(victim); });
  victim = Tween::Float(0, 1, 1, [&](float) { ++victimUpdates; });
  tw->Frames(3, kDt);
  EXPECT_EQ(victimUpdates, 0);
  EXPECT_EQ(Tween::ActiveCount(), 1);
}

TEST(TextReveal, RevealTextSteps) {
  // The number of characters shown is progress times the visible characters, rounded down: 0.5 * 4
  // = 2 here, and 0.7 * 3 = 2.1 gives 2 in the last check.
  EXPECT_EQ(RevealText("1500", 0.5f, false), "15");
  EXPECT_EQ(RevealText("1500", 0.f, false), "");
  EXPECT_EQ(RevealText("1500", 1.f, true), "1500");
  std::string s = RevealText("1500", 0.5f, true);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s.substr(0, 2), "15");
  // The filler characters are not fixed, so only their kind is checked, while the total length
  // stays that of the full text.
  for (char c : s.substr(2)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << s;
  // Tags are kept whole and never scrambled; spaces stay spaces.
  std::string tagged = RevealText("<color=#00ff00>ab cd</color>", 0.25f, true);
  // The opening tag takes 15 characters, so index 15 is the first visible letter and index 17 the
  // space.
  EXPECT_EQ(tagged.substr(0, 15), "<color=#00ff00>");
  EXPECT_EQ(tagged.substr(tagged.size() - 8), "</color>");
  EXPECT_EQ(tagged[15], 'a');
  EXPECT_EQ(tagged[17], ' ');
  EXPECT_EQ(RevealText("<b>ab</b>", 0.5f, false), "<b>a</b>");
  // Multi-byte characters count as one and are never cut.
  EXPECT_EQ(RevealText("é€x", 0.7f, false), "é€");
}

TEST(TextReveal, EndsWithTheExactText) {
  lstest::TestWorld tw;
  Time::timeScale = 0;  // a paused game still animates its label
  std::vector<std::string> shown;
  TweenOptions o;
  o.ease = Ease::Linear;
  Tween::Text([&](const std::string& s) { shown.push_back(s); }, "12345678", 1.f, true, o);
  tw->Frames(4, kDt);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[3].substr(0, 4), "1234");
  EXPECT_EQ(shown[3].size(), 8u);
  tw->Frames(4, kDt);
  // At full progress no filler is left, and once the tween has ended the label is not written
  // again.
  EXPECT_EQ(shown.back(), "12345678");
  size_t n = shown.size();
  tw->Frames(5, kDt);
  EXPECT_EQ(shown.size(), n);
}

TEST(TextReveal, WithoutScrambleOnlyChangesWhenACharacterAppears) {
  lstest::TestWorld tw;
  std::vector<std::string> shown;
  TweenOptions o;
  o.ease = Ease::Linear;
  Tween::Text([&](const std::string& s) { shown.push_back(s); }, "ab", 1.f, false, o);
  tw->Frames(8, kDt);
  // Eight frames give only three calls, because an unchanged string is not sent again: empty at
  // first, one letter from 0.5 s, both at 1 s.
  EXPECT_EQ(shown, (std::vector<std::string>{"", "a", "ab"}));
}

}  // namespace
