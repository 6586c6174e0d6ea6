/*
 * Checks the static random generator and the scalar math helpers. The Random tests seed the
 * generator before drawing, so a run repeats the same sequence, and then test bounds over many
 * draws. The Mathf tests compare results with fixed numbers or limits; the smoothing test also
 * carries a velocity from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/util/mathf.h"
#include "engine/util/random.h"

using engine::Mathf;
using engine::Random;

namespace {
// Reseeds on each call, so the result depends on the seed alone and not on earlier draws or the
// order of evaluation.
std::vector<float> Draws(std::uint32_t seed, int n) {
  Random::InitState(seed);
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(Random::value());
  return out;
}
}  // namespace

TEST(Random, TheSameSeedRepeatsAndAnotherSeedDoesNot) {
  EXPECT_EQ(Draws(42, 50), Draws(42, 50));
  EXPECT_NE(Draws(42, 50), Draws(43, 50));
  EXPECT_NE(Draws(0, 50), std::vector<float>(50, Draws(0, 1)[0]));  // seed 0 still moves
}

TEST(Random, IntRangeExcludesItsUpperBoundAndReachesEveryValue) {
  Random::InitState(7);
  std::set<int> seen;
  // With six possible values, 2000 draws make a missing one practically impossible unless a bound
  // is wrong.
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(-2, 4);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(Random::Range(5, 5), 5);
  // The first argument stays included and the second excluded when they are swapped, so this
  // yields 2 to 5.
  for (int i = 0; i < 200; ++i) {
    const int v = Random::Range(5, 1);  // reversed: (1, 5]
    ASSERT_GT(v, 1);
    ASSERT_LE(v, 5);
  }
  for (int i = 0; i < 200; ++i) {
    // The width of this range does not fit in an int, so computing it as a plain int difference
    // would overflow.
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(Random, FloatRangeAndValueStayInsideTheirBounds) {
  Random::InitState(9);
  float lo = 1.f, hi = 0.f;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const float r = Random::Range(-3.f, 0.5f);
    ASSERT_GE(r, -3.f);
    ASSERT_LE(r, 0.5f);
  }
  // Bounds alone would also hold for a constant, so the extremes must come within 0.01 of both
  // ends.
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
  const glm::vec3 p = Random::insideUnitSphere();
  EXPECT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.f);
  const glm::vec3 q = Random::onUnitSphere();
  EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 1.f, 1e-5f);
}

TEST(Mathf, RoundToIntSendsHalvesToTheEvenNeighbour) {
  // The last three cases have no int result: values beyond the range stop at its limits, and NaN
  // gives 0.
  const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},  {3.5f, 4},    {-0.5f, 0},
                                         {-1.5f, -2}, {-2.5f, -2}, {2.49f, 2}, {2.51f, 3},   {-2.51f, -3},
                                         {20.f, 20},  {1e10f, INT_MAX}, {-1e10f, INT_MIN}, {NAN, 0}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Mathf::RoundToInt(in), out) << in;
}

TEST(Mathf, AngleAndWrapHelpers) {
  struct Case {
    float a, b, delta;
  };
  // The result is the shorter signed turn, with a half turn counted as +180: 0 to 270 is -90, and
  // -190 to 170 is a full turn, so 0.
  for (const Case& c : {Case{0, 90, 90}, Case{0, 270, -90}, Case{350, 10, 20}, Case{10, 350, -20},
                        Case{0, 180, 180}, Case{720, 0, 0}, Case{-190, 170, 0}}) {
    EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.delta, 1e-4f) << c.a << " -> " << c.b;
  }
  EXPECT_NEAR(Mathf::Repeat(370.f, 360.f), 10.f, 1e-4f);
  EXPECT_NEAR(Mathf::Repeat(-10.f, 360.f), 350.f, 1e-4f);
  EXPECT_NEAR(Mathf::PingPong(3.f, 2.f), 1.f, 1e-6f);
  // The result is not wrapped: 350 plus half of the 20-degree turn is 360, not 0.
  EXPECT_NEAR(Mathf::LerpAngle(350.f, 10.f, 0.5f), 360.f, 1e-4f);
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350.f, 10.f, 5.f), 355.f, 1e-4f);
}

TEST(Mathf, ClampLerpAndMoveTowards) {
  EXPECT_EQ(Mathf::Clamp(5.f, 0.f, 3.f), 3.f);
  EXPECT_EQ(Mathf::Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.f);
  EXPECT_EQ(Mathf::Lerp(0.f, 10.f, 2.f), 10.f);  // t is clamped
  EXPECT_EQ(Mathf::LerpUnclamped(0.f, 10.f, 2.f), 20.f);
  EXPECT_EQ(Mathf::InverseLerp(2.f, 4.f, 3.f), 0.5f);
  // Equal ends give 0 instead of a division by zero.
  EXPECT_EQ(Mathf::InverseLerp(2.f, 2.f, 3.f), 0.f);
  EXPECT_EQ(Mathf::MoveTowards(0.f, 10.f, 3.f), 3.f);
  EXPECT_EQ(Mathf::MoveTowards(9.f, 10.f, 3.f), 10.f);  // never past the target
  EXPECT_EQ(Mathf::MoveTowards(0.f, -10.f, 3.f), -3.f);
  EXPECT_EQ(Mathf::Sign(0.f), 1.f);
  EXPECT_TRUE(Mathf::Approximately(1.f, 1.f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.f, 1.001f));
  EXPECT_TRUE(Mathf::Approximately(0.f, 0.f));
}

TEST(Mathf, SmoothDampArrivesWithoutOvershooting) {
  float v = 0.f, vel = 0.f;
  for (int i = 0; i < 600; ++i) {
    // The velocity is updated through the reference and must be kept between calls. 600 steps of
    // 1/60 make ten seconds, long compared with the smoothing time of 0.3.
    v = Mathf::SmoothDamp(v, 10.f, vel, 0.3f, 1.f / 60.f);
    ASSERT_LE(v, 10.f);
  }
  EXPECT_NEAR(v, 10.f, 1e-3f);
  float w = 0.f, wvel = 0.f;
  w = Mathf::SmoothDamp(w, 100.f, wvel, 0.1f, 5.f, 0.1f);  // speed limit 5/s
  // At most 5 per second for 0.1 seconds, so 0.5 however far away the target is.
  EXPECT_LE(w, 0.5f + 1e-4f);
  const float before = w;
  EXPECT_EQ(Mathf::SmoothDamp(w, 100.f, wvel, 0.1f, 0.f), before);  // no time, no change
}

TEST(Mathf, PerlinNoiseIsSmoothBoundedAndRepeatable) {
  float lo = 1.f, hi = 0.f;
  // Uneven steps sample many positions within a noise cell, on both sides of zero.
  for (float x = -20.f; x < 20.f; x += 0.37f) {
    for (float y = -20.f; y < 20.f; y += 0.41f) {
      const float n = Mathf::PerlinNoise(x, y);
      ASSERT_GE(n, 0.f);
      ASSERT_LE(n, 1.f);
      ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
      ASSERT_LT(std::fabs(Mathf::PerlinNoise(x + 0.001f, y) - n), 0.01f) << x << "," << y;
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
  }
  EXPECT_LT(lo, 0.25f);  // it really varies
  EXPECT_GT(hi, 0.75f);
  // Whole-number coordinates are grid points, where the noise sits at its middle value.
  EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3.f, 7.f), 0.5f);
  EXPECT_FLOAT_EQ(Mathf::PerlinNoise(-3.f, 700.f), 0.5f);
  EXPECT_NE(Mathf::PerlinNoise(0.5f, 0.5f), Mathf::PerlinNoise(1.5f, 0.5f));
}
