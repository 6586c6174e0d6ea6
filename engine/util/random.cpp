/*
 * Integers, floats and points all take 32-bit words from one generator held in a function-local
 * static, so the order of calls across the program decides what each caller gets. Integers reduce
 * a word modulo the span, floats scale its low 23 bits, and the vector functions draw candidates
 * until one fits, so they use a varying number of words. Reseeding restarts the sequence for
 * everyone.
 */
#include "engine/util/random.h"

#include <cmath>

namespace engine {
namespace {

struct XorShift128 {
  std::uint32_t x, y, z, w;
  void Seed(std::uint32_t seed) {
    // Spread the seed over the four words (Knuth's multiplier); a zero state would stay zero.
    x = seed;
    y = x * 1812433253u + 1u;
    z = y * 1812433253u + 1u;
    w = z * 1812433253u + 1u;
    if ((x | y | z | w) == 0) w = 1;
  }
  std::uint32_t Next() {
    std::uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
  }
};

XorShift128& Stream() {
  static XorShift128 s = [] {
    XorShift128 r{};
    r.Seed(Random::kDefaultSeed);
    return r;
  }();
  return s;
}

}  // namespace

void Random::InitState(std::uint32_t seed) { Stream().Seed(seed); }

std::uint32_t Random::Next() { return Stream().Next(); }

int Random::Range(int min, int maxExclusive) {
  // An empty range returns without drawing, so it leaves the shared stream where it was.
  if (maxExclusive == min) return min;
  const std::uint32_t r = Next();
  if (maxExclusive > min) {
    // The span is computed in 64 bits because the difference of two ints can exceed int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
  }
  // Reversed bounds count down from min: Range(5, 2) has span 3 and gives 5, 4 or 3.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(min) - maxExclusive);
  return static_cast<int>(min - static_cast<std::int64_t>(r % span));
}

float Random::value() {
  // 23 random bits over 2^23 - 1 so that both 0 and 1 come out.
  return static_cast<float>(Next() & 0x7FFFFFu) / 8388607.f;
}

float Random::Range(float min, float maxInclusive) {
  const float t = value();
  return min + (maxInclusive - min) * t;
}

glm::vec3 Random::insideUnitSphere() {
  for (;;) {
    glm::vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.f) return p;
  }
}

glm::vec3 Random::onUnitSphere() {
  for (;;) {
    glm::vec3 p = insideUnitSphere();
    const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // A point very near the centre is redrawn, as dividing by a tiny length would blow up its
    // error.
    if (len > 1e-4f) return p / len;
  }
}

glm::vec2 Random::insideUnitCircle() {
  for (;;) {
    glm::vec2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (p.x * p.x + p.y * p.y <= 1.f) return p;
  }
}

}  // namespace engine
