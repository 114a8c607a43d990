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

// How the user's racer and its first boat are tuned (assets/players/HumanPlayer.json and
// assets/boats/Boat.json), as the strips are placed for them: top speed, the bend's push outwards on a plain and a
// widened stretch, the pull back to the middle, the least turn that pushes at all, half the hull's width (its
// collider), and where a plain lane's strip begins.
inline constexpr double kBoatSpeed = 8.0;
inline constexpr double kLateralSpeedScale = 0.075;
inline constexpr double kExtendedLateralSpeedScale = 0.035;
inline constexpr double kLateralReturnSpeedScale = 0.02;
inline constexpr double kYawThreshold = 1.0;  // degrees a thirtieth of a second
inline constexpr double kHullHalfWidth = 0.3;
inline constexpr double kStripInnerEdge = 1.85 / 2;
// How far over the strip's edge the hull must reach for the stretch to count as ridden.
inline constexpr double kStripOverlap = 0.05;
// The lane widens where the boat is this far out: just inside the edge of its band (nine tenths of
// the half-width), beyond which a boat at top speed on a plain stretch leaves the flume.
inline constexpr double kWidenAtLateral = 0.8;

// Left bends one after another, each turning `angle` degrees over `length` units of centreline.
struct BendSection {
  double angle = 0, length = 0;
};
// The bends ridden flat out, coming in on the centreline: whether the boat is thrown out to the
// edge of its band (where the lane widens, so the bend's weaker push inside a curve takes over and
// the boat is never off the flume), how far in that happens, and how far in its hull has slid back
// off the strip or the bends have ended. Steps of a sixtieth of a second, as the game plays.
struct BendRide {
  bool reaches = false;
  double enter = 0, leave = 0;
};
BendRide RideBend(const std::vector<BendSection>& sections);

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
