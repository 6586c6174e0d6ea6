#pragma once
// Clips for the legacy Animation player, and small value curves.
//
// We have no skinned keyframe data: a clip is a name, a length and a wrap mode, plus an optional
// handful of transform keys (local position / local Euler angles at times) so that a door, a card
// or a weapon model can visibly move. Game code mostly cares about the length and whether it plays.
#include <string>
#include <vector>

#include "engine/core/assets.h"  // clip assets: LoadAsset must be visible where fields are described
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

// Unity's values, so content written against them reads the same.
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

struct Vector3Key {
  float time = 0;
  Vector3 value{0, 0, 0};
  bool operator==(const Vector3Key&) const = default;
  static void Describe(TypeInfo<Vector3Key>& t) { t.field("time", &Vector3Key::time).field("value", &Vector3Key::value); }
};

// Keys for one bone of a rig: the descendant of the animated object with this name (the first
// found depth-first), so a clip authored for a skeleton plays on any character built on it.
struct BoneTrack {
  std::string bone;
  std::vector<Vector3Key> positionKeys;  // localPosition
  std::vector<Vector3Key> rotationKeys;  // localEulerAngles, interpolated as rotations
  bool operator==(const BoneTrack&) const = default;
  float lastKeyTime() const;
  // The keyed parts of the pose at `time` (clamped at both ends); false for a part without keys.
  bool position(float time, Vector3& out) const;
  bool rotation(float time, Quaternion& out) const;
  static void Describe(TypeInfo<BoneTrack>& t) {
    t.field("bone", &BoneTrack::bone).field("positionKeys", &BoneTrack::positionKeys).field("rotationKeys", &BoneTrack::rotationKeys);
  }
};

class AnimationClip {
 public:
  std::string name;
  float length = 0;  // seconds; 0 means "up to the last key"
  WrapMode wrapMode = WrapMode::Default;
  std::string path;  // child below the animated object ("" = the object itself)
  std::vector<Vector3Key> positionKeys;  // localPosition
  std::vector<Vector3Key> rotationKeys;  // localEulerAngles, interpolated as rotations
  std::vector<BoneTrack> tracks;         // whole-body poses (character rigs)

  // Seconds of one pass at speed 1.
  float Length() const;
  bool hasKeys() const { return !positionKeys.empty() || !rotationKeys.empty() || !tracks.empty(); }
  // Poses the target (the object or the child named by `path`) at `time` seconds.
  void Sample(Transform& root, float time) const;

  static void Describe(TypeInfo<AnimationClip>& t) {
    t.field("name", &AnimationClip::name)
        .field("length", &AnimationClip::length)
        .field("wrapMode", &AnimationClip::wrapMode)
        .field("path", &AnimationClip::path)
        .field("positionKeys", &AnimationClip::positionKeys)
        .field("rotationKeys", &AnimationClip::rotationKeys)
        .field("tracks", &AnimationClip::tracks);
  }
};

// Rotation keys (Euler degrees) slerped at `time`, clamped at both ends; keys non-empty and sorted.
Quaternion SampleRotationKeys(const std::vector<Vector3Key>& keys, float time);
// The descendant of `root` named `name`, depth-first (root itself excluded); null when absent.
Transform* FindBone(Transform& root, std::string_view name);

// Linear interpolation of keys (clamped at both ends); keys must be sorted by time.
Vector3 SampleKeys(const std::vector<Vector3Key>& keys, float time);

struct CurveKey {
  float time = 0;
  float value = 0;
  static void Describe(TypeInfo<CurveKey>& t) { t.field("time", &CurveKey::time).field("value", &CurveKey::value); }
};

// A value over time (jump heights over off-mesh links, fades). Smooth curves use cubic Hermite
// segments with tangents from the neighbouring keys and flat ends; an empty curve evaluates to 0.
class AnimationCurve {
 public:
  std::vector<CurveKey> keys;
  bool smooth = true;

  float Evaluate(float time) const;
  int length() const { return int(keys.size()); }
  void AddKey(float time, float value);  // keeps the keys sorted

  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static void Describe(TypeInfo<AnimationCurve>& t) {
    t.field("keys", &AnimationCurve::keys).field("smooth", &AnimationCurve::smooth);
  }
};

}  // namespace engine
