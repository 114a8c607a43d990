#include "spline/CurveSpline.h"

#include <string>

#include "core/Log.h"
#include "scene/FieldBounds.h"

namespace qw {

std::optional<FieldError> CurveSpline::PointsProblem() const {
  // Messages are made only for a problem: a rotating rail checks on every rebuild.
  if (Points.size() < 2) return FieldError("Points", "a curve needs at least two points");
  for (std::size_t i = 0; i < Points.size(); ++i) {
    const bool finite = IsFinite(Points[i]);
    if (finite && (i == 0 || Points[i] != Points[i - 1])) continue;
    const std::string at = std::to_string(i);
    return FieldError("Points[" + at + "]", finite ? "point " + at + " repeats point " + std::to_string(i - 1)
                                                   : "point " + at + " is not a finite position");
  }
  return std::nullopt;
}

void CurveSpline::CheckFields() const {
  CheckListSize("Points", Points.size(), kMaxPoints);
  if (auto problem = PointsProblem()) throw *problem;
  CheckRange("SamplesPerSpan", SamplesPerSpan, 1, ArcLengthTable::kMaxSamplesPerSpan);
}

void CurveSpline::Refresh() { m_stale = true; }

const ArcLengthTable* CurveSpline::Table() const {
  const Mat3 linear(GetNode().LocalToWorld());
  // Bad points stay bad whatever the node does, until Refresh.
  if (m_stale || (m_usable && linear != m_builtLinear)) Rebuild(linear);
  return m_usable ? &m_table : nullptr;
}

void CurveSpline::Rebuild(const Mat3& linear) const {
  m_stale = false;
  m_builtLinear = linear;
  m_table.Clear();
  // Samples out of range set in code are clamped by the table; only the points can stop a curve.
  const auto problem = PointsProblem();
  m_usable = !problem;
  if (problem) {
    if (!m_loggedProblem) {
      m_loggedProblem = true;
      Log::Error("CurveSpline on \"", GetNode().Path(), "\": field \"", problem->Path(), "\": ", problem->what(),
                 "; it answers its first point until fixed");
    }
    return;
  }
  const std::size_t n = Points.size();
  m_table.Reserve(static_cast<int>(n - 1), SamplesPerSpan);
  const auto at = [&](std::ptrdiff_t i) {
    // Mirrored ends: the point before the first continues the first span backwards, likewise after the last.
    if (i < 0) return 2.0f * Points[0] - Points[1];
    if (i >= static_cast<std::ptrdiff_t>(n)) return 2.0f * Points[n - 1] - Points[n - 2];
    return Points[static_cast<std::size_t>(i)];
  };
  for (std::ptrdiff_t i = 0; i + 1 < static_cast<std::ptrdiff_t>(n); ++i)
    m_table.AddSpan(CubicSpan::CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2)).Transformed(linear));
  m_table.Build(SamplesPerSpan);
}

float CurveSpline::TotalLength() const {
  const ArcLengthTable* table = Table();
  return table ? table->Length() : 0.0f;
}

Vec3 CurveSpline::GetPositionAndTangentAtDistance(float dist, Vec3& tangent) const {
  const Node& node = GetNode();
  const ArcLengthTable* table = Table();
  const Vec3 offset(node.LocalToWorld()[3]);
  Vec3 position;
  if (table) {
    position = offset + table->Sample(dist, tangent);
  } else {
    position = !Points.empty() && IsFinite(Points[0]) ? node.TransformPoint(Points[0]) : offset;
    tangent = Dir::Zero;
  }
  if (tangent == Dir::Zero) tangent = node.Forward();  // no length to travel along
  return position;
}

Vec3 CurveSpline::GetPositionAtDistance(float dist) const {
  Vec3 tangent;
  return GetPositionAndTangentAtDistance(dist, tangent);
}

Vec3 CurveSpline::GetTangentAtDistance(float dist) const {
  Vec3 tangent;
  GetPositionAndTangentAtDistance(dist, tangent);
  return tangent;
}

}  // namespace qw
