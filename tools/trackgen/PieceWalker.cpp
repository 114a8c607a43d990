/*
 * Walks the pieces end to end from the origin and samples the centreline as points. Each piece
 * starts at the position and heading the one before it left, so neighbours share a point and a
 * direction on the ground. Only bends change the heading, while height falls with the ground
 * distance and a drop adds its own fall.
 */
#include "trackgen/PieceWalker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trackgen {

namespace {

// Level direction of travel for a heading (radians about +y, 0 along +z).
Point Direction(double heading) { return {std::sin(heading), 0, std::cos(heading)}; }
// Level direction to the right of travel.
Point Right(double heading) { return {std::cos(heading), 0, -std::sin(heading)}; }

}  // namespace

Walk WalkPieces(const std::vector<Piece>& pieces, double slope) {
  Walk walk;
  walk.points.push_back({0, 0, 0});
  Point position{0, 0, 0};
  double heading = 0;
  for (const Piece& piece : pieces) {
    const double ground = piece.GroundLength();
    int steps = static_cast<int>(std::ceil(ground / kMaxStep));
    if (piece.kind == PieceKind::Bend)
      steps = std::max(steps, static_cast<int>(std::ceil(std::abs(piece.angle) / kMaxTurnDegrees)));
    steps = std::max(steps, 1);
    const Point start = position;
    const double startHeading = heading;
    const double turn = piece.angle * std::numbers::pi / 180.0;
    const double side = turn < 0 ? -1.0 : 1.0;
    // A bend turns about a centre on the side it turns to.
    const Point centre = start + side * piece.radius * Right(startHeading);
    for (int i = 1; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      switch (piece.kind) {
        case PieceKind::Straight:
        case PieceKind::Drop: position = start + t * ground * Direction(startHeading); break;
        case PieceKind::Bend:
          heading = startHeading + t * turn;
          // A bend of 90 degrees at radius 10 from the origin has its centre at x = 10, z = 0 and
          // ends at x = 10, z = 10.
          position = centre - side * piece.radius * Right(heading);
          break;
      }
      position.y = start.y - slope * t * ground;
      // This curve is level at both ends, so a drop meets its neighbours at the common slope.
      if (piece.kind == PieceKind::Drop) position.y -= piece.height * t * t * (3 - 2 * t);
      walk.points.push_back(position);
    }
    walk.pieceEnd.push_back(walk.points.size() - 1);
  }
  walk.endDirection = Direction(heading);
  return walk;
}

}  // namespace trackgen
