#pragma once
// The ground's height under any point of a level, from samples of the centreline: what
// SceneryPlan::GroundHeight answers, with the samples laid out once for many questions (a ground
// grid asks it for thousands of points against hundreds of samples in every level set-up). The
// sums run in lanes of floats that the compiler turns into vector instructions.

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

  static constexpr float kSlope = 0.5f;

 private:
  std::vector<float> m_x, m_y, m_z;
};

}  // namespace qw
