#pragma once
// The ground's height under any point of a level, from samples of the centreline: what
// SceneryPlan::GroundHeight answers, with the samples laid out once for many questions (a ground
// grid asks it for thousands of points against hundreds of samples in every level set-up). The
// sums run in two vectors of four floats (eight lanes), written with the compiler's vector types
// so that every target (SSE, NEON, WebAssembly's SIMD or plain floats) runs the same arithmetic.

#include <span>
#include <vector>

#include "level/SceneryPlan.h"

namespace qw {

class GroundField {
 public:
  explicit GroundField(std::span<const CentrelineSample> samples);

  // The height at (x, z): the centreline's heights blended by 1 / (d^4 + 1), never more than
  // kSlope * d above any sample at horizontal distance d, and groundDepth lower.
  float Height(float x, float z, float groundDepth) const;
  // Height(xs[i], z, groundDepth) into heights[i] for every i (the two spans as long as each
  // other): one row of a grid, the same values bit for bit, the z half of every distance worked
  // out once for the row.
  void RowHeights(float z, std::span<const float> xs, float groundDepth, std::span<float> heights) const;

  static constexpr float kSlope = 0.5f;

 private:
  // One point, with dz2[i] the squared z distance to sample i and d2 room for every sample's
  // squared distance (both padded to whole groups of lanes).
  float HeightWith(float x, const float* dz2, float* d2) const;

  std::size_t m_count = 0;  // samples; the lists are padded past it to a whole number of groups
  std::vector<float> m_x, m_y, m_z;
};

}  // namespace qw
