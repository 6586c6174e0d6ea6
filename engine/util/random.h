#pragma once
// The game's random numbers: one process-wide xorshift128 stream. The app seeds it from --seed
// (Random::InitState); until then it starts from a fixed seed so that unseeded test runs repeat.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct Random {
  static constexpr std::uint32_t kDefaultSeed = 0x5EED;

  static void InitState(std::uint32_t seed);

  // Integer in [min, maxExclusive); min when the range is empty. With max < min the result lies in
  // (max, min], mirroring the forward case.
  static int Range(int min, int maxExclusive);
  // Float in [min, maxInclusive] (both ends reachable).
  static float Range(float min, float maxInclusive);
  // Float in [0, 1], both ends included.
  static float value();

  static glm::vec3 insideUnitSphere();
  static glm::vec3 onUnitSphere();
  static glm::vec2 insideUnitCircle();

 private:
  static std::uint32_t Next();
};

}  // namespace engine
