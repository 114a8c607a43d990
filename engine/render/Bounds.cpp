/*
 * Refits a box around its eight transformed corners, and measures how far a point lies from a box.
 */
#include "render/Bounds.h"

#include <limits>

namespace qw {

Bounds Bounds::Transformed(const Mat4& m) const {
  Vec3 lo(std::numeric_limits<float>::max());
  Vec3 hi(-std::numeric_limits<float>::max());
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
    const Vec3 p = Math::TransformPoint(m, center + extents * sign);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return FromMinMax(lo, hi);
}

float Bounds::DistanceTo(const Vec3& p) const {
  // An axis whose offset is within the half size clamps to 0; offset 3 with half size 1 leaves 2.
  const Vec3 outside = glm::max(glm::abs(p - center) - extents, Vec3(0.0f));
  return glm::length(outside);
}

}  // namespace qw
