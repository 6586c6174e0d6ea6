/*
 * Turns time-sorted keys into poses and values: positions are interpolated linearly, rotations by
 * slerp, curves linearly or with cubic Hermite segments. AnimationClip::Sample looks up each
 * track's bone by name below the given root and writes the parts that track has keys for, then
 * poses the object at `path` from the clip's own keys. The samplers answer times outside the keys
 * with the first or last key; between them, SegmentOf picks the pair to interpolate.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace engine {

namespace {
// The registration is a side effect of initialising this constant, so it happens during static
// initialisation.
const bool kEnums = [] {
  RegisterEnum<WrapMode>({{"Default", WrapMode::Default},
                          {"Once", WrapMode::Once},
                          {"Loop", WrapMode::Loop},
                          {"PingPong", WrapMode::PingPong},
                          {"ClampForever", WrapMode::ClampForever}});
  return true;
}();

// Index of the last key at or before `time` (keys non-empty, sorted).
template <class K>
size_t SegmentOf(const std::vector<K>& keys, float time) {
  // Keys that share a time resolve to the last of them: for key times 0, 1, 1, 2 and time 1,
  // upper_bound stops at index 3 and the result is 2.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const K& k) { return t < k.time; });
  return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
}
}  // namespace

LS_RECORD(BoneTrack);
LS_RECORD(AnimationClip);
LS_RECORD(AnimationCurve);

float AnimationClip::Length() const {
  // An explicit length wins even when keys lie beyond it: length 0.5 with a last key at 2 gives
  // 0.5, while length 0 gives 2.
  if (length > 0) return length;
  float last = 0;
  for (auto& k : positionKeys) last = std::max(last, k.time);
  for (auto& k : rotationKeys) last = std::max(last, k.time);
  for (auto& t : tracks) last = std::max(last, t.lastKeyTime());
  return last;
}

float BoneTrack::lastKeyTime() const {
  float last = 0;
  if (!positionKeys.empty()) last = std::max(last, positionKeys.back().time);
  if (!rotationKeys.empty()) last = std::max(last, rotationKeys.back().time);
  return last;
}

bool BoneTrack::position(float time, Vector3& out) const {
  if (positionKeys.empty()) return false;
  out = SampleKeys(positionKeys, time);
  return true;
}

bool BoneTrack::rotation(float time, Quaternion& out) const {
  if (rotationKeys.empty()) return false;
  out = SampleRotationKeys(rotationKeys, time);
  return true;
}

Transform* FindBone(Transform& root, std::string_view name) {
  for (Transform* c : root.children()) {
    if (c->gameObject().name == name) return c;
    if (Transform* t = FindBone(*c, name)) return t;
  }
  return nullptr;
}

Quaternion SampleRotationKeys(const std::vector<Vector3Key>& keys, float time) {
  // Reads front() at once, so the keys must not be empty; BoneTrack::rotation and
  // AnimationClip::Sample check that before calling.
  if (keys.size() == 1 || time <= keys.front().time) return EulerToQuat(keys.front().value);
  if (time >= keys.back().time) return EulerToQuat(keys.back().value);
  size_t i = SegmentOf(keys, time);
  const Vector3Key& a = keys[i];
  const Vector3Key& b = keys[i + 1];
  float span = b.time - a.time;
  float u = span > 0 ? (time - a.time) / span : 1.f;
  return glm::slerp(EulerToQuat(a.value), EulerToQuat(b.value), u);
}

Vector3 SampleKeys(const std::vector<Vector3Key>& keys, float time) {
  if (keys.empty()) return vec3::zero;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The two clamps above leave a time strictly between the first and last key, so keys[i + 1]
  // exists. Keys at 1 and 3 with time 2 give u = 0.5.
  size_t i = SegmentOf(keys, time);
  const Vector3Key& a = keys[i];
  const Vector3Key& b = keys[i + 1];
  float span = b.time - a.time;
  float u = span > 0 ? (time - a.time) / span : 1.f;
  return a.value + (b.value - a.value) * u;
}

void AnimationClip::Sample(Transform& root, float time) const {
  if (!hasKeys()) return;
  for (const BoneTrack& t : tracks) {
    Transform* bone = FindBone(root, t.bone);
    if (!bone) continue;
    Vector3 p;
    Quaternion q;
    if (t.position(time, p)) bone->setLocalPosition(p);
    if (t.rotation(time, q)) bone->setLocalRotation(q);
  }
  // The clip's own keys are applied after the tracks, so they win when `path` leads to a bone that
  // a track also poses.
  if (positionKeys.empty() && rotationKeys.empty()) return;
  Transform* target = path.empty() ? &root : root.Find(path);
  if (!target) return;
  if (!positionKeys.empty()) target->setLocalPosition(SampleKeys(positionKeys, time));
  if (!rotationKeys.empty()) target->setLocalRotation(SampleRotationKeys(rotationKeys, time));
}

// ---- curves ----

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  size_t i = SegmentOf(keys, time);
  const CurveKey& a = keys[i];
  const CurveKey& b = keys[i + 1];
  float span = b.time - a.time;
  if (span <= 0) return b.value;
  float u = (time - a.time) / span;
  if (!smooth) return a.value + (b.value - a.value) * u;
  // Tangents (value per second) from the neighbours; the first and last keys are flat.
  auto slope = [&](size_t k) -> float {
    if (k == 0 || k + 1 >= keys.size()) return 0.f;
    float dt = keys[k + 1].time - keys[k - 1].time;
    return dt > 0 ? (keys[k + 1].value - keys[k - 1].value) / dt : 0.f;
  };
  // Slopes are per second while u runs from 0 to 1, hence the scaling by span. EaseInOut(0, 0, 1,
  // 1) has flat ends and gives 0.15625 at 0.25, where a linear curve gives 0.25.
  float m0 = slope(i) * span, m1 = slope(i + 1) * span;
  float u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value + (u3 - u2) * m1;
}

void AnimationCurve::AddKey(float time, float value) {
  // A key with an already used time goes in behind the existing ones.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const CurveKey& k) { return t < k.time; });
  keys.insert(it, CurveKey{time, value});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  AnimationCurve c;
  c.smooth = false;
  c.keys = {{t0, v0}, {t1, v1}};
  return c;
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  AnimationCurve c;
  c.keys = {{t0, v0}, {t1, v1}};
  return c;
}

}  // namespace engine
