#include "level/GroundField.h"

#include <algorithm>
#include <cmath>

namespace qw {

GroundField::GroundField(std::span<const CentrelineSample> samples) {
  m_x.reserve(samples.size());
  m_y.reserve(samples.size());
  m_z.reserve(samples.size());
  for (const CentrelineSample& s : samples) {
    m_x.push_back(s.position.x);
    m_y.push_back(s.position.y);
    m_z.push_back(s.position.z);
  }
}

float GroundField::Height(float x, float z, float groundDepth) const {
  const std::size_t n = m_x.size();
  if (n == 0) return -groundDepth;
  const float* xs = m_x.data();
  const float* ys = m_y.data();
  const float* zs = m_z.data();
  // Weights falling with the fourth power of the distance: the nearest part of the track decides,
  // and where two parts at different heights are about as near, the ground slopes between them.
  constexpr std::size_t kLanes = 8;
  float weighted[kLanes] = {}, total[kLanes] = {};
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (std::size_t k = 0; k < kLanes; ++k) {
      const float dx = xs[i + k] - x, dz = zs[i + k] - z;
      const float d2 = dx * dx + dz * dz;
      const float w = 1.0f / (d2 * d2 + 1.0f);
      weighted[k] += w * ys[i + k];
      total[k] += w;
    }
  }
  for (std::size_t k = 0; i < n; ++i, ++k) {
    const float dx = xs[i] - x, dz = zs[i] - z;
    const float d2 = dx * dx + dz * dz;
    const float w = 1.0f / (d2 * d2 + 1.0f);
    weighted[k] += w * ys[i];
    total[k] += w;
  }
  double sumWeighted = 0, sumTotal = 0;
  for (std::size_t k = 0; k < kLanes; ++k) {
    sumWeighted += weighted[k];
    sumTotal += total[k];
  }
  // Where one part passes over another the blend would lift the ground over the lower one; the
  // ground never rises faster than kSlope away from any part of the track, which keeps it under.
  // A sample presses the height down when it lies more than kSlope * d below it; that is found
  // without a root, eight at a time, and the root is taken only in a group where one does.
  float height = static_cast<float>(sumWeighted / sumTotal);
  for (std::size_t start = 0; start < n; start += kLanes) {
    const std::size_t end = std::min(start + kLanes, n);
    if (end - start == kLanes) {
      int presses = 0;
      for (std::size_t k = 0; k < kLanes; ++k) {
        const float above = height - ys[start + k];
        const float dx = xs[start + k] - x, dz = zs[start + k] - z;
        presses |=
            static_cast<int>(above > 0.0f) & static_cast<int>(above * above > kSlope * kSlope * (dx * dx + dz * dz));
      }
      if (!presses) continue;
    }
    for (std::size_t j = start; j < end; ++j) {
      const float above = height - ys[j];
      if (!(above > 0.0f)) continue;
      const float dx = xs[j] - x, dz = zs[j] - z;
      const float d2 = dx * dx + dz * dz;
      if (above * above > kSlope * kSlope * d2) height = std::min(height, ys[j] + kSlope * std::sqrt(d2));
    }
  }
  return height - groundDepth;
}

}  // namespace qw
