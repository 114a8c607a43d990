#pragma once
// The game's vector, rotation and colour types and the operations a game engine usually offers.
//
// World axes: y is up, and looking along +z the +x axis points to the right (a left-handed frame for
// drawing; the renderer converts to OpenGL clip space). The cross product is the plain component
// formula, so cross(Forward, Up) = (-1, 0, 0) and -cross(direction, up) points right of travel.
// Rotations are ordinary rotation quaternions: a positive turn about +y takes +z towards +x.
// Angles in this interface are in degrees unless a name says otherwise.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // careful: glm's constructor order is (w, x, y, z)
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// Colour with float channels, nominally 0..1 (values outside are kept; only conversions clamp).
struct RGBA {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr RGBA() = default;
  constexpr RGBA(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

  Vec4 ToVec4() const { return {r, g, b, a}; }
  static RGBA FromVec4(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

  friend bool operator==(const RGBA&, const RGBA&) = default;
  friend RGBA operator+(const RGBA& x, const RGBA& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend RGBA operator-(const RGBA& x, const RGBA& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend RGBA operator*(const RGBA& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
  friend RGBA operator*(const RGBA& x, const RGBA& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
};

// Colour with byte channels, as vertex colours are stored.
struct RGBA32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const RGBA32&, const RGBA32&) = default;
};

// Named directions of the world frame.
namespace Dir {
inline constexpr Vec3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Back{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Left{-1.0f, 0.0f, 0.0f};
}  // namespace Dir

inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

namespace Math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// Floor of the tolerance used by Approximately on floats.
inline constexpr float kEpsilon = 1.401298464e-45f;  // the smallest positive float

// ---- floats ----
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
// Interpolation with t clamped to [0, 1].
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
// Moves current towards target by at most maxDelta, arriving exactly.
float MoveTowards(float current, float target, float maxDelta);
// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// t wrapped into [0, length).
float Repeat(float t, float length);
float Sign(float v);  // 1 for v >= 0, else -1
// True when a and b differ by less than a relative tolerance (as game engines compare floats).
bool Approximately(float a, float b);

// ---- vectors ----
Vec3 Cross(const Vec3& a, const Vec3& b);
float Dot(const Vec3& a, const Vec3& b);
float Magnitude(const Vec3& v);
float SqrMagnitude(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);
// Unit vector, or zero for vectors too short to normalise.
Vec3 Normalized(const Vec3& v);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec2 Lerp(const Vec2& a, const Vec2& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
Vec4 MoveTowards(const Vec4& current, const Vec4& target, float maxDistanceDelta);
// Vector equality up to a distance of 1e-5 (squared distance below 1e-10).
bool Approximately(const Vec3& a, const Vec3& b);
bool Approximately(const Vec2& a, const Vec2& b);
// Part of v that lies along / across a normal.
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
// Unsigned angle between two directions in degrees.
float Angle(const Vec3& from, const Vec3& to);

// ---- colours ----
RGBA Lerp(const RGBA& a, const RGBA& b, float t);
// Moves a colour as a 4-vector (r, g, b, a) towards target by at most maxDelta of straight-line distance.
RGBA MoveTowards(const RGBA& current, const RGBA& target, float maxDelta);

// ---- rotations ----
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose +z looks along forward and whose +y is as close to up as possible.
// A zero forward gives the identity; a forward parallel to up keeps world right as +x.
Quat LookRotation(const Vec3& forward, const Vec3& up = Dir::Up);
// Euler angles in degrees, applied in the order z, then x, then y (about the fixed world axes).
Quat Euler(float x, float y, float z);
Quat Euler(const Vec3& degrees);
// Inverse of Euler: each angle in [0, 360).
Vec3 EulerAngles(const Quat& q);
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quat Lerp(const Quat& a, const Quat& b, float t);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Turns from towards to by at most maxDegrees, returning to itself once within reach.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Rotation that takes direction from onto direction to.
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Inverse(const Quat& q);
Quat Normalized(const Quat& q);
// True when two rotations are the same turn (q and -q are equal), to within float rounding.
bool Approximately(const Quat& a, const Quat& b);

// ---- matrices ----
Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);
Vec3 TransformPoint(const Mat4& m, const Vec3& p);
Vec3 TransformVector(const Mat4& m, const Vec3& v);

}  // namespace Math
}  // namespace qw
