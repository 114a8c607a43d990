#pragma once
// A smooth curve through designer points (track centre lines, rails), walked by distance.
//
// The curve is centripetal Catmull-Rom through Points, in the node's local space; it starts at the
// first point and ends at the last, the ends shaped by mirroring their neighbours. Queries answer in
// world space and by arc length, so equal steps of distance are equal steps along the curve.
//
// The length table is built on the first query and rebuilt when the node's world rotation or scale
// moves; a translation only shifts the answers, so a level moved after its track was made keeps its
// table. Code that edits Points calls Refresh(). Queries allocate nothing once the table exists.
//
// Bad points set in code (fewer than two, not finite, two consecutive alike) are logged once; the
// curve then answers its first point, a length of zero and the node's forward.

#include <optional>
#include <vector>

#include "scene/Component.h"
#include "spline/ArcLengthTable.h"

namespace qw {

class CurveSpline : public Component {
  QW_COMPONENT(CurveSpline)

 public:
  std::vector<Vec3> Points;  // local space; the curve passes through each
  int SamplesPerSpan = 16;   // length table entries between two points
  // The most Points a template may give (a track has one or two hundred).
  static constexpr std::size_t kMaxPoints = 4096;

  void VisitFields(FieldVisitor& v) override {
    v("Points", Points);
    v("SamplesPerSpan", SamplesPerSpan);
  }
  void CheckFields() const override;

  // Distances are clamped to [0, TotalLength()].
  float TotalLength() const;
  Vec3 GetPositionAtDistance(float dist) const;
  // Unit direction of travel in world space.
  Vec3 GetTangentAtDistance(float dist) const;
  Vec3 GetPositionAndTangentAtDistance(float dist, Vec3& tangent) const;

  // Takes up edited Points on the next query.
  void Refresh();

 private:
  std::optional<FieldError> PointsProblem() const;
  // The table for the node's current rotation and scale, or nullptr when Points make no curve.
  const ArcLengthTable* Table() const;
  void Rebuild(const Mat3& linear) const;

  mutable ArcLengthTable m_table;
  mutable Mat3 m_builtLinear{1.0f};
  mutable bool m_stale = true;
  mutable bool m_usable = false;
  mutable bool m_loggedProblem = false;
};

}  // namespace qw
