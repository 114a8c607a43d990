/*
 * Answers length, position and tangent queries by passing them to the wrapped spline, with the
 * distance first capped at the length the spline reports at that moment. On a spline 20 long, a
 * query at 25 answers for 20; a negative distance is passed on as it is.
 */
#include "track/SplineInterface.h"

#include <algorithm>

#include "scene/Node.h"
#include "spline/BezierSpline.h"
#include "spline/CurveSpline.h"

namespace qw {

float CurveSplineInterface::Length() const { return m_math->TotalLength(); }

Vec3 CurveSplineInterface::CalcPositionByDistance(float dist) const {
  return m_math->GetPositionAtDistance(std::min(Length(), dist));
}

Vec3 CurveSplineInterface::CalcPositionAndTangentByDistance(float dist, Vec3& tangent) const {
  return m_math->GetPositionAndTangentAtDistance(std::min(Length(), dist), tangent);
}

float NodeSplineInterface::Length() const { return m_spline->Length(); }

Vec3 NodeSplineInterface::CalcPositionByDistance(float dist) const {
  return m_spline->GetLocationAtDistance(std::min(Length(), dist)) + m_spline->GetNode().Position();
}

Vec3 NodeSplineInterface::CalcPositionAndTangentByDistance(float dist, Vec3& tangent) const {
  const float d = std::min(Length(), dist);
  // The tangent is a direction, so unlike the position it takes no node offset.
  tangent = m_spline->GetTangentAtDistance(d);
  return m_spline->GetLocationAtDistance(d) + m_spline->GetNode().Position();
}

}  // namespace qw
