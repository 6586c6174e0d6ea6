/*
 * Turns a list of waypoints into a smooth curve that can be addressed by path units, distance or
 * fraction, and moves an object along it. Distance queries go through a cached table of cumulative
 * lengths, which const methods rebuild when the path's settings have changed. A distance is looked
 * up there to get path units, and those units pick a segment and a curve parameter. The cart
 * advances its own position on each update, wraps or clamps it, converts it to a distance, then
 * takes position and orientation from the path.
 */
#include "engine/camerarig/dolly.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine {

namespace {
// The lambda runs during static initialisation for its side effect; the bool only gives it
// something to initialise.
const bool kEnums = [] {
  RegisterEnum<PathPositionUnits>({{"PathUnits", PathPositionUnits::PathUnits},
                                   {"Distance", PathPositionUnits::Distance},
                                   {"Normalized", PathPositionUnits::Normalized}});
  return true;
}();

// The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the slopes there.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.f * p1) + (-p0 + p2) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                 (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3);
}
// Derivative of CatmullRom by t, so (p2 - p0) / 2 at t = 0. Its length varies along the curve, and
// callers that need a direction must normalise it.
Vector3 CatmullRomTangent(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
  float t2 = t * t;
  return 0.5f * ((-p0 + p2) + 2.f * (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t +
                 3.f * (-p0 + 3.f * p1 - 3.f * p2 + p3) * t2);
}
}  // namespace

// ---- path ----------------------------------------------------------------------------------------

float SmoothPath::MaxUnit() const {
  // Four waypoints give 3 when open and 4 when looped, since the closing segment counts too. Fewer
  // than two leave no segment, hence 0.
  int n = int(waypoints.size());
  if (n < 2) return 0;
  return looped ? float(n) : float(n - 1);
}

namespace {
// A place along a path of length `end`: wrapped round on a loop, held at the ends otherwise.
float WrapOrClamp(float x, float end, bool looped) {
  // A zero length would make fmod return NaN.
  if (end <= 0) return 0;
  if (!looped) return std::clamp(x, 0.f, end);
  // fmod keeps the sign of x, so a negative remainder is shifted up: with end 4, -0.5 becomes 3.5,
  // while 4 itself becomes 0.
  x = std::fmod(x, end);
  return x < 0 ? x + end : x;
}
}  // namespace

float SmoothPath::wrapUnits(float u) const { return WrapOrClamp(u, MaxUnit(), looped); }

Vector3 SmoothPath::EvaluateLocalPositionAtPathUnit(float u) const {
  int n = int(waypoints.size());
  if (n == 0) return vec3::zero;
  if (n == 1) return waypoints[0].position;
  u = wrapUnits(u);
  int segs = looped ? n : n - 1;
  // An open path can be asked for its very last unit. With four waypoints, u = 3 must stay in
  // segment 2 with t = 1 instead of starting a segment 3.
  int seg = std::min(int(std::floor(u)), segs - 1);
  float t = u - float(seg);
  auto pt = [&](int i) -> Vector3 {
    // The first segment asks for index -1, and % keeps the sign in C++; adding n before the second
    // % turns -1 into 3 when n is 4.
    if (looped) return waypoints[size_t(((i % n) + n) % n)].position;
    // Open ends: mirror the neighbour so the curve leaves the end waypoint straight.
    if (i < 0) return 2.f * waypoints[0].position - waypoints[1].position;
    if (i >= n) return 2.f * waypoints[size_t(n - 1)].position - waypoints[size_t(n - 2)].position;
    return waypoints[size_t(i)].position;
  };
  return CatmullRom(pt(seg - 1), pt(seg), pt(seg + 1), pt(seg + 2), t);
}

void SmoothPath::refresh() const {
  // resolution is a public field and a divisor below, so zero or negative values are raised to 1.
  int res = std::max(1, resolution);
  // The inputs are public fields that change without notice, so they are compared with the copies
  // taken at the last build. A new field that affects the curve must join this comparison.
  if (cacheValid_ && cachedPoints_ == waypoints && cachedLooped_ == looped && cachedResolution_ == res) return;
  cachedPoints_ = waypoints;
  cachedLooped_ = looped;
  cachedResolution_ = res;
  cacheValid_ = true;
  distances_.clear();
  float maxU = MaxUnit();
  // Entry k belongs to path unit k / res. Four open waypoints at resolution 20 give 60 steps and
  // 61 entries. With no segments only the leading 0 remains, which the conversions detect as a
  // size below 2.
  int samples = int(maxU) * res;
  distances_.reserve(size_t(samples) + 1);
  distances_.push_back(0);
  Vector3 prev = EvaluateLocalPositionAtPathUnit(0);
  for (int k = 1; k <= samples; ++k) {
    // The last sample of a looped path is its start again: evaluate it without wrapping to 0 early.
    float u = float(k) / float(res);
    Vector3 p = k == samples && looped ? waypoints[0].position : EvaluateLocalPositionAtPathUnit(u);
    // Straight chords are summed, so the total comes out slightly short on bends and gets closer
    // as resolution rises.
    distances_.push_back(distances_.back() + glm::length(p - prev));
    prev = p;
  }
}

float SmoothPath::PathLength() const {
  refresh();
  return distances_.empty() ? 0.f : distances_.back();
}

float SmoothPath::StandardizeDistance(float d) const { return WrapOrClamp(d, PathLength(), looped); }

// Inverts the table by binary search and linear interpolation. At resolution 20, a distance half
// way between entries 30 and 31 gives 30.5 / 20 = 1.525 path units.
float SmoothPath::distanceToUnits(float d) const {
  refresh();
  if (distances_.size() < 2) return 0;
  d = StandardizeDistance(d);
  auto it = std::upper_bound(distances_.begin(), distances_.end(), d);
  size_t k = it == distances_.begin() ? 0 : size_t(it - distances_.begin()) - 1;
  // The full length of an open path lands on the last entry, which has no successor to interpolate
  // towards.
  if (k + 1 >= distances_.size()) return MaxUnit();
  float span = distances_[k + 1] - distances_[k];
  float frac = span > 0 ? (d - distances_[k]) / span : 0.f;
  return (float(k) + frac) / float(cachedResolution_);
}

float SmoothPath::unitsToDistance(float u) const {
  refresh();
  if (distances_.size() < 2) return 0;
  float maxU = MaxUnit();
  // Wrapping would turn the end of a loop into distance 0; this keeps it at the full length.
  if (looped && u == maxU) return distances_.back();
  u = wrapUnits(u);
  float s = u * float(cachedResolution_);
  // Keeps k + 1 inside the table: at the end of an open path k is the second last entry and frac
  // is 1.
  size_t k = std::min(size_t(std::floor(s)), distances_.size() - 2);
  float frac = s - float(k);
  return distances_[k] + (distances_[k + 1] - distances_[k]) * frac;
}

// Only distances are wrapped or clamped here; the other units pass through unbounded. Normalized
// is a fraction of the path units, not of the length, so 0.5 on four open waypoints is 1.5 even if
// the waypoints are unevenly spaced.
float SmoothPath::ToPathUnits(float pos, PathPositionUnits units) const {
  switch (units) {
    case PathPositionUnits::PathUnits: return pos;
    case PathPositionUnits::Distance: return distanceToUnits(pos);
    case PathPositionUnits::Normalized: return pos * MaxUnit();
  }
  return pos;
}

float SmoothPath::FromPathUnits(float u, PathPositionUnits units) const {
  switch (units) {
    case PathPositionUnits::PathUnits: return u;
    case PathPositionUnits::Distance: return unitsToDistance(u);
    case PathPositionUnits::Normalized: return MaxUnit() > 0 ? u / MaxUnit() : 0.f;
  }
  return u;
}

Vector3 SmoothPath::EvaluatePosition(float distance) const {
  return EvaluatePositionAtUnit(distance, PathPositionUnits::Distance);
}

Vector3 SmoothPath::EvaluatePositionAtUnit(float pos, PathPositionUnits units) const {
  return transform().TransformPoint(EvaluateLocalPositionAtPathUnit(ToPathUnits(pos, units)));
}

Vector3 SmoothPath::EvaluateTangent(float distance) const {
  int n = int(waypoints.size());
  if (n < 2) return transform().forward();
  float u = distanceToUnits(distance);
  int segs = looped ? n : n - 1;
  // Must choose the segment just as EvaluateLocalPositionAtPathUnit does, or the direction would
  // not match the position.
  int seg = std::min(int(std::floor(u)), segs - 1);
  float t = u - float(seg);
  auto pt = [&](int i) -> Vector3 {
    if (looped) return waypoints[size_t(((i % n) + n) % n)].position;
    if (i < 0) return 2.f * waypoints[0].position - waypoints[1].position;
    if (i >= n) return 2.f * waypoints[size_t(n - 1)].position - waypoints[size_t(n - 2)].position;
    return waypoints[size_t(i)].position;
  };
  Vector3 tan = transform().TransformDirection(CatmullRomTangent(pt(seg - 1), pt(seg), pt(seg + 1), pt(seg + 2), t));
  float len = glm::length(tan);
  // The tangent can vanish, for example where waypoints coincide; the path object's forward then
  // stands in.
  return len > 1e-6f ? tan / len : transform().forward();
}

Quaternion SmoothPath::EvaluateOrientation(float distance) const {
  Quaternion q = LookRotation(EvaluateTangent(distance), transform().up());
  int n = int(waypoints.size());
  if (n < 2) return q;
  float u = distanceToUnits(distance);
  // On an open path a stops one short of the last waypoint so that b stays valid; on a loop the
  // last waypoint blends into the first.
  int a = std::min(int(std::floor(u)), looped ? n - 1 : n - 2);
  int b = looped ? (a + 1) % n : a + 1;
  // The raw degrees are blended, so half way from 350 to 10 is 180, not 0.
  float roll = waypoints[size_t(a)].roll + (waypoints[size_t(b)].roll - waypoints[size_t(a)].roll) * (u - float(a));
  // Multiplying on the right applies the roll about the already turned forward axis, so it does
  // not alter the heading.
  return q * AngleAxis(roll, vec3::forward);
}

void SmoothPath::Describe(TypeInfo<SmoothPath>& t) {
  t.inherit<Behaviour>()
      .field("looped", &SmoothPath::looped)
      .field("waypoints", &SmoothPath::waypoints)
      .field("resolution", &SmoothPath::resolution).range(1, 1000);
}

// ---- cart ----------------------------------------------------------------------------------------

void DollyCart::place() {
  SmoothPath* p = path.get();
  if (!p) return;
  // Evaluation takes distances, so the position goes through path units first, whatever its own
  // unit. This also bounds it without changing the stored field.
  float d = p->FromPathUnits(p->ToPathUnits(position, positionUnits), PathPositionUnits::Distance);
  transform().setPosition(p->EvaluatePosition(d));
  transform().setRotation(p->EvaluateOrientation(d));
}

// The value is taken in positionUnits. Only Distance is normalised in the stored field; other
// units are kept as given until the next Update.
void DollyCart::SetCartPosition(float distance) {
  position = distance;
  if (SmoothPath* p = path.get()) {
    if (positionUnits == PathPositionUnits::Distance) position = p->StandardizeDistance(position);
  }
  place();
}

void DollyCart::Update() {
  SmoothPath* p = path.get();
  if (!p) return;
  // speed is in positionUnits per second: with Normalized, 0.1 covers the path in ten seconds.
  position += speed * Time::deltaTime;
  switch (positionUnits) {
    case PathPositionUnits::Distance: position = p->StandardizeDistance(position); break;
    case PathPositionUnits::PathUnits: {
      float maxU = p->MaxUnit();
      // A loop with fewer than two waypoints has no range to wrap in and falls through to the
      // clamp, giving 0.
      if (p->looped && maxU > 0) {
        position = std::fmod(position, maxU);
        if (position < 0) position += maxU;
      } else {
        position = std::clamp(position, 0.f, maxU);
      }
      break;
    }
    case PathPositionUnits::Normalized:
      if (p->looped) {
        // Carries the overshoot past the seam: 0.9 plus a step of 0.2 continues at 0.1.
        position = std::fmod(position, 1.f);
        if (position < 0) position += 1;
      } else {
        position = std::clamp(position, 0.f, 1.f);
      }
      break;
  }
  place();
}

void DollyCart::Describe(TypeInfo<DollyCart>& t) {
  t.inherit<Behaviour>()
      .field("path", &DollyCart::path)
      .field("speed", &DollyCart::speed).range(-1e4, 1e4)
      .field("position", &DollyCart::position)
      .field("positionUnits", &DollyCart::positionUnits);
}

}  // namespace engine

using engine::DollyCart;
using engine::SmoothPath;
LS_COMPONENT(SmoothPath);
LS_COMPONENT(DollyCart);
