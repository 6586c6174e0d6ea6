#pragma once
// What a collider's object is made of, read from its tag: the tags shots use to pick their impact
// effect ("concrete", "metal", "wood", "water", "glass") plus "dirt" for bare ground. Shots and
// footsteps share this rule so a floor sounds like what its bullet holes look like.
#include <array>
#include <string_view>

namespace combat {

inline constexpr std::array<std::string_view, 6> kSurfaceTags = {"concrete", "metal", "wood", "water", "glass", "dirt"};

// The surface name of `tag`, or empty when the tag names no material (Untagged, Player, HitBox...).
inline std::string_view SurfaceOfTag(std::string_view tag) {
  for (std::string_view s : kSurfaceTags)
    if (tag == s) return s;
  return {};
}

}  // namespace combat
