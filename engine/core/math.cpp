/*
 * Converts between Euler degrees, quaternions and look directions, and measures distances and
 * angles. EulerToQuat and QuatToEuler are a pair and must keep the same order, yaw * pitch * roll.
 * LookRotation and Angle answer near-zero vectors with identity and 0.
 */
#include "engine/core/math.h"

#include <cmath>

namespace engine {

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  // A tiny negative such as -1e-9 rounds to exactly 360 in the addition above, so it is brought
  // back to 0.
  if (a >= 360.f) a -= 360.f;
  return a;
}
}  // namespace

Quaternion EulerToQuat(const Vector3& d) {
  const Vector3 r = glm::radians(d);
  Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
  Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
  Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
  return qy * qx * qz;
}

Vector3 QuatToEuler(const Quaternion& qIn) {
  // Decompose R = Ry * Rx * Rz.
  Quaternion q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  float sx = -m[2][1];  // row 1, col 2
  // Rounding can push the sine just past 1, where asin returns NaN.
  sx = glm::clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything in yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vector3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

Quaternion LookRotation(const Vector3& dir, const Vector3& up) {
  if (glm::length(dir) < 1e-6f) return Quaternion(1, 0, 0, 0);
  Vector3 f = glm::normalize(dir);
  Vector3 u = up;
  // An up nearly parallel to f leaves no sideways axis, so another is substituted.
  if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = std::abs(f.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
  return glm::quatLookAtLH(f, glm::normalize(u));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

float Angle(const Vector3& a, const Vector3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return 0;
  return glm::degrees(std::acos(glm::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)));
}

}  // namespace engine
