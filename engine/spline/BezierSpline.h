#pragma once
// A path of cubic bezier segments between knots, walked by distance.
//
// Each knot has a position and two handles relative to it; the segment from knot i to knot i + 1
// runs from Position_i, pulled by Position_i + OutHandle_i and Position_i+1 + InHandle_i+1. Positions
// are relative to the node and are answered as they are, not transformed: the game adds the node's
// world position itself (the node is kept unrotated and unscaled).
//
// The length table is built at Awake and by Refresh() (call it after editing Knots in code).
// Queries allocate nothing. Bad knots set in code are logged once; the spline then has no length and
// answers its first knot's position and +z.

#include <optional>
#include <vector>

#include "scene/Component.h"
#include "spline/ArcLengthTable.h"

namespace qw {

struct BezierKnot {
  Vec3 Position{0.0f};
  Vec3 InHandle{0.0f};   // towards the previous knot
  Vec3 OutHandle{0.0f};  // towards the next knot

  void VisitFields(FieldVisitor& v) {
    v("Position", Position);
    v("InHandle", InHandle);
    v("OutHandle", OutHandle);
  }
};

class BezierSpline : public Component {
  QW_COMPONENT(BezierSpline)

 public:
  std::vector<BezierKnot> Knots;
  int SamplesPerSegment = 16;  // length table entries per segment
  // The most Knots a template may give.
  static constexpr std::size_t kMaxKnots = 4096;

  void VisitFields(FieldVisitor& v) override {
    v("Knots", Knots);
    v("SamplesPerSegment", SamplesPerSegment);
  }
  void CheckFields() const override;
  void Awake() override { Refresh(); }

  // Measures Knots again.
  void Refresh();
  // The length measured at Awake or by the last Refresh.
  float Length() const;
  // Distances are clamped to [0, Length()].
  Vec3 GetLocationAtDistance(float dist) const;
  // Unit direction of travel.
  Vec3 GetTangentAtDistance(float dist) const;

 private:
  std::optional<FieldError> KnotsProblem() const;
  // The measured path, or nullptr when the knots make none; measured now if never measured.
  const ArcLengthTable* Table() const;
  void Rebuild() const;

  mutable ArcLengthTable m_table;
  mutable bool m_built = false;
  mutable bool m_usable = false;
  mutable bool m_loggedProblem = false;
};

}  // namespace qw
