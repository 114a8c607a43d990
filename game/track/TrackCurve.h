#pragma once
// One widened curve of a track as a challenge: its pieces are the coloured strips over the widened
// lane, one per segment, the children of this node in order. The user's boat lights a piece by
// riding through it; a curve entered late is forgiven up to EntrySegmentErrorCount leading pieces,
// and once every piece is lit the curve tells its level it was cornered perfectly (once: counts
// only ever go up). Made by the flume builder for every build, below the track's "Curves" node.

#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Level;
class Node;
class TrackCurveSegment;
class TrackDetails;
class TrackSegment;

class TrackCurve : public Component {
  QW_COMPONENT(TrackCurve)

 public:
  int EntrySegmentErrorCount = 3;  // leading pieces the user may miss when entering the curve

  // Pieces counted as traversed so far, lit by the boat or forgiven; set by play, not by templates.
  int TraversedCount = 0;

  void VisitFields(FieldVisitor& v) override { v("EntrySegmentErrorCount", EntrySegmentErrorCount); }
  void CheckFields() const override;

  // Names the object "Curve <curveIndex + 1>" and puts it below curves (the track's container)
  // with no offset. level hears the curve's reports; none (the track viewer) hears nothing.
  void Setup(Level* level, Node& curves, int curveIndex);
  // A new piece from the settings' piece template below this curve, set up as the next index and
  // showing segment's strip. nullptr (logged) when the template is missing or carries no
  // TrackCurveSegment.
  TrackCurveSegment* AddSegment(const TrackSegment& segment, const TrackDetails& trackDetails);
  // A piece the user's boat has just lit: forgives the pieces before it when it lies within
  // EntrySegmentErrorCount of the start, counts, and reports to the level.
  void OnSegmentTraversed(TrackCurveSegment& segment);

  int SegmentCount() const;
  // The piece of that index (the child's TrackCurveSegment), nullptr out of range.
  TrackCurveSegment* Segment(int index) const;
  Level* GetLevel() const;

 private:
  Ref<Level> m_level;
};

}  // namespace qw
