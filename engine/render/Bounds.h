#pragma once
// An axis-aligned box by centre and half size.

#include "core/Math.h"

namespace qw {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};

  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  static Bounds FromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  // The box around this one after a transform (all eight corners).
  Bounds Transformed(const Mat4& m) const;
  // The distance from p to the nearest point of the box (0 inside it).
  float DistanceTo(const Vec3& p) const;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace qw
