/*
 * Implements the scalar, vector, colour, rotation and matrix helpers as free functions that keep
 * no state between calls. Larger operations rest on smaller ones: Repeat wraps angles, Normalized
 * prepares the directions rotations are built from, and RotateTowards measures with Angle before
 * it steps with SlerpUnclamped. A direction too short to normalise is caught before it can spoil a
 * rotation, which then becomes the identity.
 */
#include "core/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace qw::Math {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Also works with a above b: for a = 20, b = 10, v = 15 it is -5 / -10 = 0.5.
float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself prevents overshoot and the rounding that would keep a caller from
  // ever seeing equality.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// Rounding down makes negative input wrap upwards: for -90 and 360 the floor is -1, giving 270.
// The clamp catches rounding just outside the range.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20, the shorter way round.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
  // The floor lets two zeros compare equal, since the comparison is strict and the relative part
  // would be 0.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

Vec3 Cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); }
float Dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }
float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
float Magnitude(const Vec3& v) { return std::sqrt(SqrMagnitude(v)); }
float Distance(const Vec3& a, const Vec3& b) { return Magnitude(a - b); }

Vec3 Normalized(const Vec3& v) {
  float m = Magnitude(v);
  return m > 1e-5f ? v / m : Dir::Zero;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * Clamp01(t); }

template <class V>
static V MoveTowardsVec(const V& current, const V& target, float maxDistanceDelta) {
  V toTarget = target - current;
  float sqDist = glm::dot(toTarget, toTarget);
  // The zero test prevents a division by zero below. The sign test matters because squaring would
  // hide a negative step, which moves away from the target instead of arriving.
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + toTarget / std::sqrt(sqDist) * maxDistanceDelta;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
  return MoveTowardsVec(current, target, maxDistanceDelta);
}
Vec4 MoveTowards(const Vec4& current, const Vec4& target, float maxDistanceDelta) {
  return MoveTowardsVec(current, target, maxDistanceDelta);
}

bool Approximately(const Vec3& a, const Vec3& b) { return SqrMagnitude(a - b) < 1e-10f; }
bool Approximately(const Vec2& a, const Vec2& b) { return glm::dot(a - b, a - b) < 1e-10f; }

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
  float sq = SqrMagnitude(onNormal);
  if (sq < 1e-12f) return Dir::Zero;
  // Dividing by the squared length means the normal need not be a unit vector.
  return onNormal * (Dot(v, onNormal) / sq);
}
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - Project(v, planeNormal); }

float Angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos would give NaN.
  return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

RGBA Lerp(const RGBA& a, const RGBA& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

RGBA MoveTowards(const RGBA& current, const RGBA& target, float maxDelta) {
  return RGBA::FromVec4(MoveTowards(current.ToVec4(), target.ToVec4(), maxDelta));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  Vec3 n = Normalized(axis);
  if (n == Dir::Zero) return kIdentity;
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = Normalized(forward);
  if (f == Dir::Zero) return kIdentity;
  // The operand order fixes the handedness: up (0, 1, 0) crossed with forward (0, 0, 1) gives
  // right (1, 0, 0).
  Vec3 r = Cross(up, f);
  if (SqrMagnitude(r) < 1e-12f) {
    // Looking straight along up: keep world right as the side axis (or forward, if right is the view).
    r = ProjectOnPlane(Dir::Right, f);
    if (SqrMagnitude(r) < 1e-12f) r = ProjectOnPlane(Dir::Forward, f);
  }
  r = Normalized(r);
  Vec3 u = Cross(f, r);
  return glm::normalize(glm::quat_cast(Mat3(r, u, f)));
}

Quat Euler(float x, float y, float z) {
  return AngleAxis(y, Dir::Up) * AngleAxis(x, Dir::Right) * AngleAxis(z, Dir::Forward);
}
Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

static float WrapDegrees(float radians) {
  float d = Repeat(radians * kRad2Deg, 360.0f);
  // A tiny negative angle plus 360 can round to 360 itself, so it is folded to 0 to keep the range
  // half-open.
  return d >= 360.0f ? 0.0f : d;
}

Vec3 EulerAngles(const Quat& q) {
  // For R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
  // R[1][0] = cos x sin z, R[1][1] = cos x cos z (row, column). glm indexes [column][row].
  Mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = Clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near a pitch of 90 degrees cos x approaches 0, and both arguments of each atan2 below would
  // vanish with it.
  if (std::fabs(sx) < 0.9999995f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: only y + z (or y - z) is defined; put all of it in y.
    z = 0.0f;
    // With z set to 0 the first matrix column is (cos y, 0, -sin y), so y can be read from it
    // alone.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {WrapDegrees(x), WrapDegrees(y), WrapDegrees(z)};
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  // q and -q are the same turn; flipping the sign when the dot product is negative takes the
  // shorter arc.
  Quat end = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(
      Quat(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
  Quat end = b;
  float cosTheta = glm::dot(a, b);
  if (cosTheta < 0.0f) {
    end = -b;
    cosTheta = -cosTheta;
  }
  // For nearly equal rotations the sine used as divisor approaches 0, so a normalised linear blend
  // takes over.
  if (cosTheta > 1.0f - 1e-6f) {
    return glm::normalize(
        Quat(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t));
  }
  float angle = std::acos(cosTheta);
  float s = std::sin(angle);
  float wa = std::sin((1.0f - t) * angle) / s;
  float wb = std::sin(t * angle) / s;
  return glm::normalize(
      Quat(a.w * wa + end.w * wb, a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb));
}

float Angle(const Quat& a, const Quat& b) {
  float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  // The dot product is the cosine of half the angle, hence the doubling: 0.7071 gives 45, so 90
  // degrees. Turns below about 0.16 degrees report 0.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  // The zero test also keeps the division below valid. For rotations 90 degrees apart and a limit
  // of 30, the step is t = 1/3.
  if (angle == 0.0f || maxDegrees >= angle) return to;
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 f = Normalized(from), t = Normalized(to);
  if (f == Dir::Zero || t == Dir::Zero) return kIdentity;
  float d = Clamp(Dot(f, t), -1.0f, 1.0f);
  if (d > 1.0f - 1e-7f) return kIdentity;
  if (d < -1.0f + 1e-7f) {
    // Opposite directions have no unique axis, and their cross product is nearly zero. A
    // perpendicular one is taken from world right, or from world up when f itself lies along
    // right.
    Vec3 axis = Cross(Dir::Right, f);
    if (SqrMagnitude(axis) < 1e-8f) axis = Cross(Dir::Up, f);
    return AngleAxis(180.0f, axis);
  }
  return glm::angleAxis(std::acos(d), Normalized(Cross(f, t)));
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }
Quat Normalized(const Quat& q) { return glm::normalize(q); }

bool Approximately(const Quat& a, const Quat& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-6f; }

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::mat4_cast(rotation);
  // Scaling the rotation's columns equals multiplying by the scale on the right, so a point is
  // scaled first, then rotated, then moved.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

Vec3 TransformPoint(const Mat4& m, const Vec3& p) { return Vec3(m * Vec4(p, 1.0f)); }
// A w of 0 leaves out the translation column, so directions and offsets turn and scale but do not
// move.
Vec3 TransformVector(const Mat4& m, const Vec3& v) { return Vec3(m * Vec4(v, 0.0f)); }

}  // namespace qw::Math
