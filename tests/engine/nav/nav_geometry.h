#pragma once
// Little level builder for the navigation tests: floors and boxes as a triangle soup.
#include <vector>

#include "engine/core/math.h"

namespace navtest {

using engine::Vector3;

struct Soup {
  std::vector<Vector3> verts;
  std::vector<int> tris;

  // Axis-aligned box from min to max, outward faces.
  Soup& box(Vector3 mn, Vector3 mx) {
    const int b = int(verts.size());
    for (int i = 0; i < 8; ++i)
      verts.emplace_back(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
    const int f[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& q : f) tris.insert(tris.end(), {b + q[0], b + q[1], b + q[2], b + q[0], b + q[2], b + q[3]});
    return *this;
  }
  // A floor slab whose top is at y, spanning [x0, x1] x [z0, z1].
  Soup& floor(float x0, float z0, float x1, float z1, float y = 0) { return box({x0, y - 0.2f, z0}, {x1, y, z1}); }
  // A wall (or pillar) standing on y = 0, 3 m tall.
  Soup& wall(float x0, float z0, float x1, float z1) { return box({x0, 0, z0}, {x1, 3, z1}); }
};

// Shortest distance on the ground plane from p to the rectangle [x0, x1] x [z0, z1] (0 inside).
inline float DistToRect(const Vector3& p, float x0, float z0, float x1, float z1) {
  const float dx = std::max({x0 - p.x, 0.f, p.x - x1});
  const float dz = std::max({z0 - p.z, 0.f, p.z - z1});
  return std::sqrt(dx * dx + dz * dz);
}

// Closest approach of segment a-b to the rectangle, by sampling every 2 cm.
inline float SegmentDistToRect(const Vector3& a, const Vector3& b, float x0, float z0, float x1, float z1) {
  const int n = std::max(1, int(glm::distance(a, b) / 0.02f));
  float best = 1e9f;
  for (int i = 0; i <= n; ++i) best = std::min(best, DistToRect(a + (b - a) * (float(i) / n), x0, z0, x1, z1));
  return best;
}

inline float PathLength(const std::vector<Vector3>& c) {
  float d = 0;
  for (size_t i = 1; i < c.size(); ++i) d += glm::distance(c[i - 1], c[i]);
  return d;
}

}  // namespace navtest
