/*
 * Holds the Mathf functions too long for the header: rounding, a damped follow step and 2D
 * gradient noise. Rounding goes through RoundHalfEven, with ToIntSaturated guarding the conversion
 * to int. SmoothDamp keeps no state of its own, so the caller must pass the same currentVelocity
 * back on the next step. PerlinNoise hashes the four corners of a lattice cell with Perm, turns
 * each hash into a slope with Grad and blends the results with Fade weights.
 */
#include "engine/util/mathf.h"

#include <array>
#include <cstdint>

#include "engine/util/text.h"

namespace engine {

int Mathf::RoundToInt(float v) { return ToIntSaturated(RoundHalfEven(v)); }
float Mathf::Round(float v) { return static_cast<float>(RoundHalfEven(v)); }

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  // Written as a negation so that a NaN deltaTime also returns here; it also keeps the division by
  // deltaTime below away from zero.
  if (!(deltaTime > 0.f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  // The spring pulls towards a point at most maxChange away, which limits the speed;
  // originalTarget keeps the real goal for the overshoot test.
  target = current - change;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the real target.
  if ((originalTarget - current > 0.f) == (output > originalTarget)) {
    output = originalTarget;
    currentVelocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

namespace {

// Ken Perlin's reference permutation, doubled so lookups never wrap.
constexpr std::array<std::uint8_t, 256> kPerm = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,
    142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252,
    219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,
    175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230,
    220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209,
    76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186,
    3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,
    227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,
    221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178,
    185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,
    145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,
    45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,
    215, 61,  156, 180};

// The mask wraps the index, so the right neighbour of column 255 is column 0 and the sums in
// PerlinNoise need no check.
int Perm(int i) { return kPerm[static_cast<std::size_t>(i & 255)]; }

// The slope is 0 at t = 0 and t = 1, so neighbouring cells join without a crease; 0.5 maps to 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

// Eight gradient directions: the four diagonals and the four axes.
float Grad(int hash, float x, float y) {
  // The low three hash bits pick the direction, and the result is its dot product with the offset
  // (x, y).
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const double fx = std::floor(static_cast<double>(x));
  const double fy = std::floor(static_cast<double>(y));
  // Wrap the lattice cell; the local coordinates keep their precision.
  const int xi = static_cast<int>(static_cast<std::int64_t>(fx) & 255);
  // The mask also works for negative cells: -1 becomes 255, so the pattern runs on across zero and
  // repeats after 256 units.
  const int yi = static_cast<int>(static_cast<std::int64_t>(fy) & 255);
  const float xf = static_cast<float>(static_cast<double>(x) - fx);
  const float yf = static_cast<float>(static_cast<double>(y) - fy);
  const float u = Fade(xf);
  const float v = Fade(yf);
  const int aa = Perm(Perm(xi) + yi);
  const int ab = Perm(Perm(xi) + yi + 1);
  const int ba = Perm(Perm(xi + 1) + yi);
  const int bb = Perm(Perm(xi + 1) + yi + 1);
  // Each corner's gradient gets the offset measured from that corner, hence the - 1.f for the
  // right and upper ones.
  const float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1.f, yf), u);
  const float x2 = LerpUnclamped(Grad(ab, xf, yf - 1.f), Grad(bb, xf - 1.f, yf - 1.f), u);
  const float n = LerpUnclamped(x1, x2, v);  // within [-1, 1] for these gradients
  // Maps -1..1 to 0..1; on a lattice point the one corner with weight has offset (0, 0), so n is 0
  // and the result 0.5.
  return Clamp01((n + 1.f) * 0.5f);
}

}  // namespace engine
