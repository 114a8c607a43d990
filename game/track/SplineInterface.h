#pragma once
// The track's centreline, whichever kind of spline component the track template carries. Only the
// length and the position and tangent by distance are asked of it; both adapters clamp distances
// above the length to the end of the centreline.

#include "core/Math.h"

namespace qw {

class BezierSpline;
class CurveSpline;

class SplineInterface {
 public:
  virtual ~SplineInterface() = default;
  virtual float Length() const = 0;
  // World position at a distance along the centreline from its first point.
  virtual Vec3 CalcPositionByDistance(float dist) const = 0;
  // The same, and the tangent there as the spline gives it (the track never normalises it).
  virtual Vec3 CalcPositionAndTangentByDistance(float dist, Vec3& tangent) const = 0;
};

// A curve component measured in world space.
class CurveSplineInterface final : public SplineInterface {
 public:
  explicit CurveSplineInterface(const CurveSpline& math) : m_math(&math) {}
  float Length() const override;
  Vec3 CalcPositionByDistance(float dist) const override;
  Vec3 CalcPositionAndTangentByDistance(float dist, Vec3& tangent) const override;

 private:
  const CurveSpline* m_math;
};

// A node-based bezier spline whose positions are relative to its own node. Only the node's world
// position is added: the spline's node is expected to be unrotated and unscaled.
class NodeSplineInterface final : public SplineInterface {
 public:
  explicit NodeSplineInterface(const BezierSpline& spline) : m_spline(&spline) {}
  float Length() const override;
  Vec3 CalcPositionByDistance(float dist) const override;
  Vec3 CalcPositionAndTangentByDistance(float dist, Vec3& tangent) const override;

 private:
  const BezierSpline* m_spline;
};

}  // namespace qw
