#include "spline/ArcLengthTable.h"

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

constexpr int kNewtonSteps = 4;

// Five-point Gauss-Legendre on [-1, 1]: exact for polynomials up to degree 9, and the speed of a
// cubic over a sixteenth of a span is very nearly one.
constexpr float kGaussNodes[5] = {0.0f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
constexpr float kGaussWeights[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};

}  // namespace

CubicSpan CubicSpan::CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
  // Knot gaps are the square roots of the point distances; the tangents below are the curve's
  // derivatives at p1 and p2 on that knot scale, brought to u over [0, 1] by the middle gap. The floor
  // only keeps points a rounding error apart from dividing by zero.
  const auto gap = [](const Vec3& x, const Vec3& y) { return std::max(std::sqrt(Math::Distance(x, y)), 1e-12f); };
  const float d0 = gap(p0, p1), d1 = gap(p1, p2), d2 = gap(p2, p3);
  const Vec3 m1 = ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1) * d1;
  const Vec3 m2 = ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2) * d1;
  return {2.0f * (p1 - p2) + m1 + m2, 3.0f * (p2 - p1) - 2.0f * m1 - m2, m1, p1};
}

CubicSpan CubicSpan::Bezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
  return {p3 - p0 + 3.0f * (p1 - p2), 3.0f * (p0 - 2.0f * p1 + p2), 3.0f * (p1 - p0), p0};
}

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void ArcLengthTable::Clear() {
  m_spans.clear();
  m_lengths.clear();
}

void ArcLengthTable::Reserve(int spanCount, int samplesPerSpan) {
  const int samples = std::clamp(samplesPerSpan, 1, kMaxSamplesPerSpan);
  m_spans.reserve(static_cast<std::size_t>(spanCount));
  m_lengths.reserve(static_cast<std::size_t>(spanCount) * static_cast<std::size_t>(samples) + 1);
}

void ArcLengthTable::Build(int samplesPerSpan) {
  m_samples = std::clamp(samplesPerSpan, 1, kMaxSamplesPerSpan);
  Reserve(static_cast<int>(m_spans.size()), m_samples);
  m_lengths.clear();
  if (m_spans.empty()) return;
  double total = 0.0;  // summed in double so a long track keeps its last sample exact
  m_lengths.push_back(0.0f);
  const float step = 1.0f / static_cast<float>(m_samples);
  for (int s = 0; s < static_cast<int>(m_spans.size()); ++s) {
    for (int k = 0; k < m_samples; ++k) {
      total += SpanLength(s, static_cast<float>(k) * step, static_cast<float>(k + 1) * step);
      m_lengths.push_back(static_cast<float>(total));
    }
  }
}

float ArcLengthTable::SpanLength(int s, float u0, float u1) const {
  const CubicSpan& span = m_spans[static_cast<std::size_t>(s)];
  const float half = 0.5f * (u1 - u0), mid = 0.5f * (u0 + u1);
  float sum = 0.0f;
  for (int i = 0; i < 5; ++i) sum += kGaussWeights[i] * glm::length(span.Derivative(mid + half * kGaussNodes[i]));
  return sum * half;
}

Vec3 ArcLengthTable::Sample(float dist, Vec3& tangent) const {
  tangent = Dir::Zero;
  if (m_spans.empty() || m_lengths.size() < 2) return Dir::Zero;
  dist = std::isnan(dist) ? 0.0f : std::clamp(dist, 0.0f, Length());

  // The sample interval [i, i + 1] holding dist; zero-length intervals are never chosen before the end.
  const int intervals = static_cast<int>(m_lengths.size()) - 1;
  const auto above = std::upper_bound(m_lengths.begin(), m_lengths.end(), dist);
  const int i = std::clamp(static_cast<int>(above - m_lengths.begin()) - 1, 0, intervals - 1);
  const int s = i / m_samples;
  const float step = 1.0f / static_cast<float>(m_samples);
  const float u0 = static_cast<float>(i % m_samples) * step, u1 = u0 + step;
  const float along = dist - m_lengths[static_cast<std::size_t>(i)];
  const float width = m_lengths[static_cast<std::size_t>(i) + 1] - m_lengths[static_cast<std::size_t>(i)];
  const CubicSpan& span = m_spans[static_cast<std::size_t>(s)];

  // Newton on the exact length from u0, starting from the straight-line guess and kept inside the interval.
  float u = width > 0.0f ? u0 + step * std::clamp(along / width, 0.0f, 1.0f) : u0;
  for (int n = 0; n < kNewtonSteps && width > 0.0f; ++n) {
    const float error = SpanLength(s, u0, u) - along;
    if (std::fabs(error) <= 1e-6f * width) break;
    const float speed = glm::length(span.Derivative(u));
    if (!(speed > 0.0f)) break;
    u = std::clamp(u - error / speed, u0, u1);
  }

  const Vec3 velocity = span.Derivative(u);
  const float speed = glm::length(velocity);
  // A standing point (a bezier handle of no length, a hairpin) has no derivative of its own; the
  // interval's chord gives the way it is heading.
  if (speed > 1e-4f * width / step) {
    tangent = velocity / speed;
  } else {
    const Vec3 chord = span.Position(u1) - span.Position(u0);
    const float chordLength = glm::length(chord);
    if (chordLength > 0.0f) tangent = chord / chordLength;
  }
  return span.Position(u);
}

}  // namespace qw
