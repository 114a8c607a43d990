#pragma once
// Walks a piece list from the origin heading +z and lays control points along the way, close enough
// together that the centreline's Catmull-Rom curve through them follows each arc and each drop.
//
// Axes as in the game: y up; looking along +z, +x is to the right; a positive turn about +y takes +z
// towards +x, so a positive bend angle turns right. The whole walk falls by the plan's slope per unit
// along the ground; a drop adds its height on top, as a smooth S from level to level.

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "trackgen/PiecePlan.h"

namespace trackgen {

using Point = glm::dvec3;

struct Walk {
  std::vector<Point> points;          // starts at the origin
  std::vector<std::size_t> pieceEnd;  // per piece, its last point; a piece starts at the one before's end
  Point endDirection{0, 0, 1};        // unit, level: where the last piece heads

  std::size_t PieceStart(std::size_t piece) const { return piece == 0 ? 0 : pieceEnd[piece - 1]; }
};

// The longest step between two points, and the most a bend turns between two.
inline constexpr double kMaxStep = 3.0;
inline constexpr double kMaxTurnDegrees = 15.0;

Walk WalkPieces(const std::vector<Piece>& pieces, double slope);

}  // namespace trackgen
