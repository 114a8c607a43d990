#pragma once
// A path of cubic spans walked by distance. Each span is a cubic polynomial in u over [0, 1]; the
// table keeps the arc length at SamplesPerSpan even steps of u per span, measured by Gauss-Legendre
// quadrature (so the table holds true lengths, not chord sums). A look-up binary-searches the table,
// then refines u with Newton steps on the exact length, so the point is on the exact curve and its
// distance is off by a tiny fraction of one sample's length at most.
//
// Rebuilding keeps the storage: a path of the same size or smaller allocates nothing.

#include <vector>

#include "core/Math.h"

namespace qw {

// a u^3 + b u^2 + c u + d.
struct CubicSpan {
  Vec3 a{0.0f}, b{0.0f}, c{0.0f}, d{0.0f};

  Vec3 Position(float u) const { return ((a * u + b) * u + c) * u + d; }
  Vec3 Derivative(float u) const { return (3.0f * a * u + 2.0f * b) * u + c; }

  // The span from p1 to p2 shaped by p0 before and p3 after: centripetal Catmull-Rom (alpha 0.5),
  // which neither cusps nor loops inside a span, and runs straight and evenly through evenly
  // spaced points on a line. Consecutive points should differ (alike ones make a span of no length).
  static CubicSpan CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3);
  static CubicSpan Bezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3);
  // The same span moved through a linear map (rotation and scale, no translation).
  CubicSpan Transformed(const Mat3& linear) const { return {linear * a, linear * b, linear * c, linear * d}; }
};

bool IsFinite(const Vec3& v);

class ArcLengthTable {
 public:
  static constexpr int kMaxSamplesPerSpan = 1024;

  // Empties the path, keeping the storage.
  void Clear();
  void Reserve(int spanCount, int samplesPerSpan);
  void AddSpan(const CubicSpan& span) { m_spans.push_back(span); }
  // Measures the spans added since Clear; samplesPerSpan is clamped to [1, kMaxSamplesPerSpan].
  void Build(int samplesPerSpan);

  float Length() const { return m_lengths.empty() ? 0.0f : m_lengths.back(); }
  // The point at arc length dist (clamped to [0, Length()]; NaN reads as 0) and the unit direction
  // of travel there (zero only on a path of no length). An empty path answers the origin.
  Vec3 Sample(float dist, Vec3& tangent) const;

 private:
  // Arc length of span s between u0 and u1.
  float SpanLength(int s, float u0, float u1) const;

  std::vector<CubicSpan> m_spans;
  std::vector<float> m_lengths;  // cumulative, at every sample: spans x samples + 1 entries
  int m_samples = 1;
};

}  // namespace qw
