#pragma once
// Turns a track's centreline and layout into the flume the boats race on: equal segments with
// their frames, tapered curve widening, one merged body mesh with its collider, the two water
// layers, and the lookups by distance that racers, coins and ducks call every frame.

#include <memory>
#include <vector>

#include "core/Math.h"
#include "track/MeshPool.h"
#include "track/TrackSegment.h"

namespace qw {

class DecalFrames;
class Level;
class Track;
class TrackDetails;
class WaterMeshData;

class TrackBuilder {
 public:
  TrackBuilder() = delete;

  static constexpr int MaxMeshes = 4096;
  // The one mesh pool of the program, shared by every track and decal; made on first use, before
  // the first track is built.
  static MeshPool& GetMeshPool();

  // Builds the whole flume below the track's node in one go and returns its segments.
  static std::vector<TrackSegment> BuildTrack(Level* level, Track& track);
  // Sets the curve fractions and taper factors of the segments inside each curve, so widening
  // swells from 0 at a curve's start to its widest in the middle and back to 0 at its end.
  static void TaperCurves(std::vector<TrackSegment>& segments, const TrackDetails& details);

  // The segment under a distance, and how far through it the distance lies (0..1). Distances
  // wrap round the track's length, so the length itself answers segment 0 at 0; a negative
  // distance wraps the same way, and one that rounds up to the segment count answers the last
  // segment at 1. nullptr only when the track has no segments (not built yet).
  static const TrackSegment* GetTrackSegment(float dist, const Track& track, float& posNormal);
  // Leftmost and rightmost lateral offsets allowed at a distance; (0, 0) with no segment there.
  static Vec2 GetLateralLimits(float dist, const Track& track);
  static Vec2 GetLateralLimits(float dist, const Track& track, bool& isExtended);

  // A ribbon on the water from startDist over length, centred lateralAbs off the centreline, cut
  // into segmentCount pieces borrowed from the mesh pool for the call and merged into
  // existingMesh (a new mesh when none is given), which is returned. It lies in the flume's frame:
  // relative to the track node's position, unrotated. Pieces past the centreline's end wrap to its start.
  // frames, when given, keeps where the pieces lie between rebuilds of the same stretch.
  static std::shared_ptr<Mesh> BuildDecalMesh(const Track& track, float startDist, float lateralAbs, float width,
                                              float height, float length, int segmentCount, bool clamp,
                                              std::shared_ptr<Mesh> existingMesh, DecalFrames* frames = nullptr);

  // Water layer 0 ("Water") or 1 ("Water2") from the shared strip.
  static void CreateWaterLayer(int layer, Track& track, const TrackDetails& details, const WaterMeshData& water);
  // Whether the water covers the body's floor from wall to wall, so that no camera above it sees
  // the floor's top. The body then keeps that top in a second sub-mesh, which its one material does
  // not draw and its collider still uses (SetAsideTheFloorTop): every pixel of it failed the depth
  // test under the water drawn before it, yet was rasterised.
  static bool WaterHidesTheFloor(const TrackDetails& details);
  static void SetAsideTheFloorTop(Mesh& body);
  // Whether layer 0 draws both layers: both materials are textured, and the first lays the second's
  // texture over its own (Material's second texture) in one pass; layer 1 is then not drawn.
  static bool WaterLayersShareAPass(const TrackDetails& details);

 private:
  static void BuildStructure(Track& track, std::vector<TrackSegment>& segments);
  static void ClearCurves(Track& track);
  // One curve object a curve of the layout, in list order, with a piece a segment.
  static void BuildCurves(Level* level, Track& track, std::vector<TrackSegment>& segments);
};

}  // namespace qw
