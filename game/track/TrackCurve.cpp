/*
 * Keeps the tally of lit pieces for one curve. Each piece is added as a child node, and the child
 * order doubles as the piece index. During play a lit piece reports here; the curve may light
 * earlier pieces itself, raises the shared count and passes the news to its level, if it has one.
 */
#include "track/TrackCurve.h"

#include <limits>
#include <string>

#include "core/Log.h"
#include "flow/GameSettings.h"
#include "level/Level.h"
#include "scene/FieldBounds.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "track/TrackCurveSegment.h"

namespace qw {

void TrackCurve::CheckFields() const {
  CheckRange("EntrySegmentErrorCount", EntrySegmentErrorCount, 0, std::numeric_limits<int>::max());
}

void TrackCurve::Setup(Level* level, Node& curves, int curveIndex) {
  m_level = level;
  Node& node = GetNode();
  node.SetName("Curve " + std::to_string(curveIndex + 1));
  node.SetParent(&curves, false);
  node.SetLocalPlacement(Vec3(0.0f), kIdentity);
  node.SetLocalScale(Vec3(1.0f));
}

TrackCurveSegment* TrackCurve::AddSegment(const TrackSegment& segment, const TrackDetails& trackDetails) {
  const TemplateRef& pieceTemplate = GameSettings::Instance(GetWorld()).TrackCurveSegmentTemplate;
  if (!pieceTemplate || !pieceTemplate->GetComponent<TrackCurveSegment>()) {
    Log::Error(GetNode().Path(), ": no piece added: the settings' TrackCurveSegmentTemplate ",
               pieceTemplate ? "\"" + pieceTemplate.Path() + "\" has no TrackCurveSegment component" : "is null");
    return nullptr;
  }
  Node& node = GetWorld().Instantiate(*pieceTemplate, &GetNode());
  node.SetLocalPlacement(Vec3(0.0f), kIdentity);
  node.SetLocalScale(Vec3(1.0f));
  auto* piece = node.GetComponent<TrackCurveSegment>();
  // The new node is already a child by now, so the count includes it and one less is its index:
  // the first piece gets 0.
  piece->Setup(*this, static_cast<int>(GetNode().ChildCount()) - 1, segment, trackDetails);
  return piece;
}

// Called by a piece that has already marked itself traversed. With an allowance of 3, a first
// light at index 2 forgives pieces 0 and 1 and brings the count to 3, while one at index 4
// forgives none.
void TrackCurve::OnSegmentTraversed(TrackCurveSegment& segment) {
  // A boat that comes into the curve a few pieces late is forgiven the pieces it missed.
  const int index = segment.Index();
  if (index >= 1 && index <= EntrySegmentErrorCount) {
    for (int i = 0; i < index; ++i) {
      TrackCurveSegment* earlier = Segment(i);
      if (!earlier || earlier == &segment || earlier->Traversed) continue;
      // False keeps the forgiven piece from reporting back here, which would count it twice; the
      // count is raised by hand instead.
      earlier->SetTraversed(false);
      ++TraversedCount;
    }
  }
  ++TraversedCount;
  Level* level = m_level.Get();
  // Equality, not at-least: the report comes once, as the last piece is counted.
  if (TraversedCount == SegmentCount() && level) level->OnPerfectCurve();
  if (level) level->OnSegmentTraversed();
}

Level* TrackCurve::GetLevel() const { return m_level.Get(); }

int TrackCurve::SegmentCount() const { return static_cast<int>(GetNode().ChildCount()); }

TrackCurveSegment* TrackCurve::Segment(int index) const {
  if (index < 0 || index >= SegmentCount()) return nullptr;
  return GetNode().Child(static_cast<std::size_t>(index))->GetComponent<TrackCurveSegment>();
}

}  // namespace qw
