#include "level/GroundField.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qw {

namespace {

// Four float lanes and the mask a comparison of two gives (every bit of a lane set where true).
using Lanes = float __attribute__((vector_size(16)));
using Mask = std::int32_t __attribute__((vector_size(16)));
constexpr std::size_t kWidth = 4;
constexpr std::size_t kGroup = 2 * kWidth;  // the lanes the sums are kept in, and a padded list's step

Lanes Load(const float* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void Store(float* at, Lanes v) { std::memcpy(at, &v, sizeof v); }

Lanes Splat(float value) { return Lanes{value, value, value, value}; }

bool AnyLane(Mask m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }

// Lanes where a sample `above` below the height at squared distance d2 presses it down: it lies
// more than kSlope * d below.
Mask Presses(Lanes above, Lanes d2) {
  return (above > 0.0f) & (above * above > GroundField::kSlope * GroundField::kSlope * d2);
}

}  // namespace

GroundField::GroundField(std::span<const CentrelineSample> samples) : m_count(samples.size()) {
  // Padded to whole groups with samples infinitely far off: their weight is exactly 0, they never
  // press, and every sum over a group keeps the values of the real samples alone.
  const std::size_t padded = (m_count + kGroup - 1) / kGroup * kGroup;
  m_x.assign(padded, std::numeric_limits<float>::infinity());
  m_y.assign(padded, 0.0f);
  m_z.assign(padded, 0.0f);
  for (std::size_t i = 0; i < m_count; ++i) {
    m_x[i] = samples[i].position.x;
    m_y[i] = samples[i].position.y;
    m_z[i] = samples[i].position.z;
  }
}

float GroundField::Height(float x, float z, float groundDepth) const {
  float height = 0;
  RowHeights(z, std::span<const float>(&x, 1), groundDepth, std::span<float>(&height, 1));
  return height;
}

void GroundField::RowHeights(float z, std::span<const float> xs, float groundDepth, std::span<float> heights) const {
  const std::size_t points = std::min(xs.size(), heights.size());
  if (m_count == 0) {
    std::fill_n(heights.begin(), points, -groundDepth);
    return;
  }
  const std::size_t n = m_x.size();
  std::vector<float> scratch(2 * n);
  float* dz2 = scratch.data();
  float* d2 = dz2 + n;
  const Lanes zz = Splat(z);
  for (std::size_t i = 0; i < n; i += kWidth) {
    const Lanes dz = Load(&m_z[i]) - zz;
    Store(dz2 + i, dz * dz);
  }
  for (std::size_t p = 0; p < points; ++p) heights[p] = HeightWith(xs[p], dz2, d2) - groundDepth;
}

float GroundField::HeightWith(float x, const float* dz2, float* d2) const {
  const std::size_t n = m_x.size();
  const float* xs = m_x.data();
  const float* ys = m_y.data();
  // Weights falling with the fourth power of the distance: the nearest part of the track decides,
  // and where two parts at different heights are about as near, the ground slopes between them.
  // Sample i is summed in lane i % 8.
  const Lanes xx = Splat(x);
  Lanes weightedLo{}, weightedHi{}, totalLo{}, totalHi{};
  for (std::size_t i = 0; i < n; i += kGroup) {
    const Lanes dxLo = Load(xs + i) - xx, dxHi = Load(xs + i + kWidth) - xx;
    const Lanes d2Lo = dxLo * dxLo + Load(dz2 + i), d2Hi = dxHi * dxHi + Load(dz2 + i + kWidth);
    Store(d2 + i, d2Lo);
    Store(d2 + i + kWidth, d2Hi);
    const Lanes wLo = 1.0f / (d2Lo * d2Lo + 1.0f), wHi = 1.0f / (d2Hi * d2Hi + 1.0f);
    weightedLo += wLo * Load(ys + i);
    weightedHi += wHi * Load(ys + i + kWidth);
    totalLo += wLo;
    totalHi += wHi;
  }
  double sumWeighted = 0, sumTotal = 0;
  for (std::size_t k = 0; k < kWidth; ++k) {
    sumWeighted += weightedLo[k];
    sumTotal += totalLo[k];
  }
  for (std::size_t k = 0; k < kWidth; ++k) {
    sumWeighted += weightedHi[k];
    sumTotal += totalHi[k];
  }
  // Where one part passes over another the blend would lift the ground over the lower one; the
  // ground never rises faster than kSlope away from any part of the track, which keeps it under.
  // The height only falls, so a sample that does not press the blend never presses at all: one
  // pass over every sample without a root says whether any does (most points: none), and only then
  // are the groups with one gone through, taking the root of each pressing sample. The lowest
  // bound wins whatever the order, so the height is the same as taking them one by one.
  float height = static_cast<float>(sumWeighted / sumTotal);
  const Lanes blend = Splat(height);
  Mask any{};
  for (std::size_t i = 0; i < n; i += kWidth) any |= Presses(blend - Load(ys + i), Load(d2 + i));
  if (!AnyLane(any)) return height;
  for (std::size_t start = 0; start < n; start += kGroup) {
    const Lanes now = Splat(height);
    if (!AnyLane(Presses(now - Load(ys + start), Load(d2 + start)) |
                 Presses(now - Load(ys + start + kWidth), Load(d2 + start + kWidth))))
      continue;
    for (std::size_t j = start; j < start + kGroup; ++j) {
      const float above = height - ys[j];
      if (!(above > 0.0f)) continue;
      if (above * above > kSlope * kSlope * d2[j]) height = std::min(height, ys[j] + kSlope * std::sqrt(d2[j]));
    }
  }
  return height;
}

}  // namespace qw
