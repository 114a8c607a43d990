#include "trackgen/TrackLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "scene/Node.h"
#include "spline/CurveSpline.h"
#include "trackgen/Numbers.h"

namespace trackgen {

namespace {

// Steps along the curve: fine ones to find where a piece ends, coarser ones to look for the flume
// running into itself.
constexpr double kFineStep = 0.05;
constexpr double kOverlapStep = 0.5;

std::string PieceName(std::size_t piece) { return "pieces[" + std::to_string(piece) + "]"; }

[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
  throw PlanError(where.empty() ? problem : where + ": " + problem);
}

std::string Text(double value) { return FormatNumber(value, 2); }

// The centreline as the game will have it: a CurveSpline on a node of its own.
class Centreline {
 public:
  explicit Centreline(const std::vector<Point>& points) : m_node(qw::Node::NewTemplate("Centreline")) {
    m_curve = &m_node->AddComponent<qw::CurveSpline>();
    for (const Point& p : points)
      m_curve->Points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    m_curve->Refresh();
  }
  double Length() const { return m_curve->TotalLength(); }
  Point At(double distance) const { return Point(m_curve->GetPositionAtDistance(static_cast<float>(distance))); }

 private:
  std::unique_ptr<qw::Node> m_node;
  qw::CurveSpline* m_curve = nullptr;
};

// Where along the curve it passes through `target`, looking between from and to; the curve passes
// through every control point, so the nearest approach there is the point itself.
double DistanceAt(const Centreline& curve, const Point& target, double from, double to) {
  double best = from, bestGap = glm::distance(curve.At(from), target);
  for (double d = from; d <= to; d += kFineStep)
    if (const double gap = glm::distance(curve.At(d), target); gap < bestGap) {
      best = d;
      bestGap = gap;
    }
  // Narrow down within a step each side.
  double lo = std::max(from, best - kFineStep), hi = std::min(to, best + kFineStep);
  for (int i = 0; i < 40; ++i) {
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (glm::distance(curve.At(a), target) < glm::distance(curve.At(b), target))
      hi = b;
    else
      lo = a;
  }
  return (lo + hi) / 2;
}

std::size_t PieceAt(const Layout& layout, double distance) {
  for (std::size_t i = 0; i < layout.pieceEnd.size(); ++i)
    if (distance <= layout.pieceEnd[i]) return i;
  return layout.pieceEnd.size() - 1;
}

void CheckClearance(const Centreline& curve, const Layout& layout) {
  std::vector<Point> samples;
  for (double d = 0; d <= layout.length; d += kOverlapStep) samples.push_back(curve.At(d));
  const auto neighbours = static_cast<std::size_t>(std::ceil(kNeighbourhood / kOverlapStep));
  for (std::size_t k = neighbours + 1; k < samples.size(); ++k)
    for (std::size_t j = 0; j + neighbours < k; ++j) {
      const double gap = glm::distance(samples[k], samples[j]);
      if (gap >= kClearance) continue;
      Fail(PieceName(PieceAt(layout, static_cast<double>(k) * kOverlapStep)),
           "the flume comes within " + Text(gap) + " units of " +
               PieceName(PieceAt(layout, static_cast<double>(j) * kOverlapStep)) + " (parts must keep " +
               Text(kClearance) + " apart)");
    }
}

void PlaceProps(const TrackPlan& plan, Layout& layout) {
  for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
    const Piece& piece = plan.pieces[i];
    if (piece.ramp == "none") continue;
    const double end = layout.pieceEnd[i];
    if (piece.ramp.empty()) {
      const bool bendNext = i + 1 < plan.pieces.size() && plan.pieces[i + 1].kind == PieceKind::Bend;
      const double at = end - kRampBeforeBend;
      // Ducks keep their straight to themselves: a ramp among them is left to the designer.
      if (piece.kind == PieceKind::Straight && piece.length >= kRampStraight && bendNext && piece.ducks == 0 &&
          at > layout.startLine + kRampBeforeBend && at < layout.finishLine)
        layout.props.push_back({"JumpRamp", at});
      continue;
    }
    const double at = piece.rampAt ? layout.pieceStart[i] + *piece.rampAt : end - kRampBeforeBend;
    if (at <= layout.startLine || at >= layout.finishLine)
      Fail(PieceName(i), "the ramp at " + Text(at) + " lies outside the race (start line " + Text(layout.startLine) +
                             ", finish line " + Text(layout.finishLine) + ")");
    layout.props.push_back({piece.ramp, at});
  }
  layout.props.push_back({"LevelJumpRamp", layout.finishLine + kLevelRampAfterFinish});
  std::stable_sort(layout.props.begin(), layout.props.end(),
                   [](const Prop& a, const Prop& b) { return a.distance < b.distance; });
}

void PlaceDucks(const TrackPlan& plan, Layout& layout) {
  for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
    const Piece& piece = plan.pieces[i];
    if (piece.ducks == 0) continue;
    const double at = layout.pieceStart[i] + piece.ducksAt;
    if (at <= layout.startLine || at >= layout.finishLine)
      Fail(PieceName(i), "the ducks at " + Text(at) + " lie outside the race");
    layout.ducks.push_back({piece.ducks, at});
  }
}

// Boats drift to the outside of a bend; widening is always on the right-hand edge, which is the
// outside of a left bend only. A strip is there to be ridden: it covers the stretch of a left bend
// where a boat held at top speed is out by the edge with its hull over the strip, from the moment
// it gets there (its drift simulated as the game drifts the user's boat) until it has slid back
// off the strip or the bend ends. A bend too gentle to carry the boat out there gets none, and
// stretches that touch share one curve.
void WidenLeftBends(const TrackPlan& plan, Layout& layout) {
  const float segment = static_cast<float>(layout.length) / static_cast<float>(plan.segments);
  const auto isLeftBend = [&](std::size_t i) {
    return plan.pieces[i].kind == PieceKind::Bend && plan.pieces[i].angle < 0;
  };
  for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
    if (!isLeftBend(i)) continue;
    // Left bends that follow one another are one ride: the boat carries its drift from one into the next.
    std::vector<BendSection> sections;
    std::size_t end = i;
    for (; end < plan.pieces.size() && isLeftBend(end); ++end)
      sections.push_back({-plan.pieces[end].angle, layout.pieceEnd[end] - layout.pieceStart[end]});
    const double from = layout.pieceStart[i];
    i = end - 1;
    const BendRide ride = RideBend(sections);
    if (!ride.reaches) continue;
    const int first = std::clamp(layout.SegmentOf(from + ride.enter, plan.segments), 0, plan.segments - 1);
    // The last segment the ride reaches into (not one it only touches at its start).
    const int last = std::clamp(static_cast<int>(std::ceil(static_cast<float>(from + ride.leave) / segment)) - 1, first,
                                plan.segments - 1);
    layout.curves.push_back({first, last + 1 - first});
  }
}

}  // namespace

BendRide RideBend(const std::vector<BendSection>& sections) {
  BendRide ride;
  const double dt = 1.0 / 60.0;
  double lateral = 0;
  bool widened = false;
  double d = 0, sectionStart = 0;
  for (const BendSection& section : sections) {
    // Degrees a thirtieth of a second; a gentler turn than the racer's threshold pushes nothing.
    double turn = section.length > 0 ? kBoatSpeed / 30.0 * section.angle / section.length : 0.0;
    if (turn < kYawThreshold) turn = 0;
    for (; d < sectionStart + section.length; d += kBoatSpeed * dt) {
      const double scale = widened ? kExtendedLateralSpeedScale : kLateralSpeedScale;
      lateral += kBoatSpeed * turn * dt * scale;
      lateral = std::max(0.0, lateral - kBoatSpeed * kLateralReturnSpeedScale * dt);
      const bool over = lateral + kHullHalfWidth >= kStripInnerEdge + kStripOverlap;
      if (!widened && lateral >= kWidenAtLateral) {
        widened = true;
        ride.reaches = true;
        ride.enter = d;
      } else if (widened && !over) {
        ride.leave = d;
        return ride;
      }
    }
    sectionStart += section.length;
  }
  ride.leave = sectionStart;
  return ride;
}

int Layout::SegmentOf(double distance, int segments) const {
  // In floats, as the game measures and cuts its centreline.
  const float segment = static_cast<float>(length) / static_cast<float>(segments);
  return static_cast<int>(std::floor(static_cast<float>(distance) / segment));
}

Layout LayOut(const TrackPlan& plan) {
  const Walk walk = WalkPieces(plan.pieces, plan.slope);
  Layout layout;
  for (const Point& p : walk.points) layout.points.emplace_back(Rounded(p.x, 3), Rounded(p.y, 3), Rounded(p.z, 3));
  const Centreline curve(layout.points);
  layout.length = curve.Length();

  double from = 0;
  for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
    layout.pieceStart.push_back(from);
    const std::size_t first = walk.PieceStart(i), last = walk.pieceEnd[i];
    double chords = 0;
    for (std::size_t k = first; k < last; ++k) chords += glm::distance(layout.points[k], layout.points[k + 1]);
    const double end = i + 1 == plan.pieces.size() ? layout.length
                                                   : DistanceAt(curve, layout.points[last], from,
                                                                std::min(layout.length, from + 1.2 * chords + 1));
    layout.pieceEnd.push_back(end);
    from = end;
  }
  CheckClearance(curve, layout);

  layout.startLine = plan.startLine;
  layout.finishLine = layout.length - plan.finishBefore;
  if (layout.finishLine < layout.startLine + 50)
    Fail("", "the track is too short: its finish line (" + Text(layout.finishLine) +
                 ") must lie at least 50 past its start line");
  PlaceProps(plan, layout);
  PlaceDucks(plan, layout);
  WidenLeftBends(plan, layout);
  return layout;
}

}  // namespace trackgen
