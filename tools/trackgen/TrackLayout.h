#pragma once
// A walked piece list measured on the game's own centreline curve, and everything the track
// template places by distance along it: the start and finish lines, the widened stretches on left
// bends, ramps and duck groups.
//
// The control points are rounded to three decimals first, as the template stores them, and the
// curve is measured on the rounded points, so every distance written is the one the game will
// measure. Each piece's stretch of curve is found from its end points, which the curve passes
// through exactly.

#include <string>
#include <vector>

#include "trackgen/PiecePlan.h"
#include "trackgen/PieceWalker.h"

namespace trackgen {

// Parts of the flume further apart than this along the centreline must keep this far apart in space.
inline constexpr double kClearance = 4.0;
inline constexpr double kNeighbourhood = 2 * kClearance;
// Automatic ramps: on straights at least this long, this far before the bend that follows.
inline constexpr double kRampStraight = 15.0;
inline constexpr double kRampBeforeBend = 5.0;
// The ramp that ends the level, just past the finish line.
inline constexpr double kLevelRampAfterFinish = 2.5;

struct CurveRange {
  int start = 0, length = 0;  // segments
};

struct Prop {
  std::string type;
  double distance = 0;
};

struct DuckGroup {
  int count = 0;
  double distance = 0;
};

struct Layout {
  std::vector<Point> points;                 // rounded, as written
  double length = 0;                         // of the curve through them, as the game measures it
  std::vector<double> pieceStart, pieceEnd;  // per piece, distances along the curve
  double startLine = 0, finishLine = 0;
  std::vector<CurveRange> curves;
  std::vector<Prop> props;  // by distance
  std::vector<DuckGroup> ducks;

  // The segment a distance lies in, as the game cuts the curve.
  int SegmentOf(double distance, int segments) const;
};

// Throws PlanError naming the piece at fault (a flume that runs into itself, a ramp off the track).
Layout LayOut(const TrackPlan& plan);

}  // namespace trackgen
