#pragma once
// Math types used across the engine and the game: glm underneath, Unity-like conventions on top.
// World space is left-handed, Y up, +Z forward; Euler angles are degrees applied Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

namespace vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
}  // namespace vec3

// Euler degrees (x pitch, y yaw, z roll) to a rotation: roll first, then pitch, then yaw.
Quaternion EulerToQuat(const Vector3& degrees);
// The inverse, each angle in [0, 360).
Vector3 QuatToEuler(const Quaternion& q);
// A rotation whose forward (+Z) looks along dir with the given up.
Quaternion LookRotation(const Vector3& dir, const Vector3& up = vec3::up);
Quaternion AngleAxis(float degrees, const Vector3& axis);

float Distance(const Vector3& a, const Vector3& b);
float Angle(const Vector3& a, const Vector3& b);  // degrees, 0..180

}  // namespace engine
