#pragma once
// Where the scenery around a track goes: trees, rocks and hills scattered from a seed over the
// ground beside the flume, and the ground's height under any point. Works from samples of the
// centreline (a position and the half width the flume takes there), so it needs no track object
// and the same seed always gives the same plan. Nothing is placed where it would touch the flume:
// every piece keeps its radius plus the clearance away from every sample's half width.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Math.h"

namespace qw {

struct CentrelineSample {
  Vec3 position;
  float halfWidth = 0;  // the flume's reach to either side of the centreline
};

struct SceneryOptions {
  std::uint64_t Seed = 1;
  int Trees = 90;
  int Rocks = 40;
  int Hills = 14;
  float Clearance = 3;       // free ground between the flume's side and any piece
  float Spread = 60;         // trees and rocks stand at most this far beside the flume
  float HillSpread = 140;    // hills stand further out, up to this far
  float HillClearance = 24;  // and keep this much free ground from the flume (they are tall)
  float GroundDepth = 3;     // the ground lies this far below the nearest part of the centreline
  int Attempts = 12;         // tries to find a free place for one piece before it is left out
};

enum class SceneryKind { Tree, Rock, Hill };

struct SceneryPiece {
  SceneryKind kind = SceneryKind::Tree;
  Vec3 position;     // where it meets the ground
  float radius = 1;  // footprint radius (what is kept clear of the flume)
  float height = 1;
  float yaw = 0;          // degrees
  int nearestSample = 0;  // the centreline sample it stands nearest to (for grouping into meshes)
};

class SceneryPlan {
 public:
  // Scatters the pieces; samples should lie a few units apart along the whole centreline.
  static std::vector<SceneryPiece> Place(std::span<const CentrelineSample> samples, const SceneryOptions& options);
  // The ground's height at (x, z): the height of the centreline near that point, GroundDepth lower,
  // blended smoothly between parts of the track at different heights, and never above a lower
  // part that another passes over.
  static float GroundHeight(std::span<const CentrelineSample> samples, float x, float z, float groundDepth);
  // The smallest horizontal gap between a circle of this radius at position and the flume's side
  // (negative when they overlap).
  static float GapToFlume(std::span<const CentrelineSample> samples, const Vec3& position, float radius);
};

}  // namespace qw
