/*
 * Checks the knots, turns each neighbouring pair into a cubic span and answers distance queries
 * from the resulting length table. Queries go through Table(), which measures if that was never
 * done and gives nullptr for bad knots, so each query has its own fallback. CheckFields throws on
 * bad knots, while Rebuild logs them and leaves the table empty.
 */
#include "spline/BezierSpline.h"

#include <string>

#include "core/Log.h"
#include "scene/FieldBounds.h"

namespace qw {

std::optional<FieldError> BezierSpline::KnotsProblem() const {
  if (Knots.size() < 2) return FieldError("Knots", "a bezier spline needs at least two knots");
  for (std::size_t i = 0; i < Knots.size(); ++i) {
    const BezierKnot& k = Knots[i];
    // The first bad part in this order completes the path, as in Knots[3].InHandle.
    const char* bad = !IsFinite(k.Position)    ? "Position"
                      : !IsFinite(k.InHandle)  ? "InHandle"
                      : !IsFinite(k.OutHandle) ? "OutHandle"
                                               : nullptr;
    if (bad) return FieldError("Knots[" + std::to_string(i) + "]." + bad, "expected finite numbers");
  }
  return std::nullopt;
}

void BezierSpline::CheckFields() const {
  CheckListSize("Knots", Knots.size(), kMaxKnots);
  if (auto problem = KnotsProblem()) throw *problem;
  CheckRange("SamplesPerSegment", SamplesPerSegment, 1, ArcLengthTable::kMaxSamplesPerSpan);
}

void BezierSpline::Refresh() {
  m_built = false;
  Rebuild();
}

const ArcLengthTable* BezierSpline::Table() const {
  if (!m_built) Rebuild();
  return m_usable ? &m_table : nullptr;
}

void BezierSpline::Rebuild() const {
  // Set even when the knots prove bad, so later queries reuse the verdict until Refresh clears it.
  m_built = true;
  m_table.Clear();
  const auto problem = KnotsProblem();
  m_usable = !problem;
  if (problem) {
    // Refresh leaves this flag alone, so a component logs only its first problem.
    if (!m_loggedProblem) {
      m_loggedProblem = true;
      Log::Error("BezierSpline on \"", GetNode().Path(), "\": field \"", problem->Path(), "\": ", problem->what(),
                 "; it answers its first knot until fixed");
    }
    return;
  }
  m_table.Reserve(static_cast<int>(Knots.size() - 1), SamplesPerSegment);
  for (std::size_t i = 0; i + 1 < Knots.size(); ++i) {
    const BezierKnot& from = Knots[i];
    const BezierKnot& to = Knots[i + 1];
    // Handles are offsets, but Bezier takes absolute control points: knots at z 0 and 3 with
    // handles +1 and -1 give 0, 1, 2, 3.
    m_table.AddSpan(
        CubicSpan::Bezier(from.Position, from.Position + from.OutHandle, to.Position + to.InHandle, to.Position));
  }
  m_table.Build(SamplesPerSegment);
}

float BezierSpline::Length() const {
  const ArcLengthTable* table = Table();
  return table ? table->Length() : 0.0f;
}

Vec3 BezierSpline::GetLocationAtDistance(float dist) const {
  Vec3 tangent;
  if (const ArcLengthTable* table = Table()) return table->Sample(dist, tangent);
  // The bad knot may be a later one, so the first is tested by itself.
  return !Knots.empty() && IsFinite(Knots[0].Position) ? Knots[0].Position : Dir::Zero;
}

Vec3 BezierSpline::GetTangentAtDistance(float dist) const {
  Vec3 tangent = Dir::Zero;
  if (const ArcLengthTable* table = Table()) table->Sample(dist, tangent);
  return tangent == Dir::Zero ? Dir::Forward : tangent;  // no length to travel along
}

}  // namespace qw
