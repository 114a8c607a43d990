#pragma once
// One equal-length piece of a track's centreline with its start and end frames, and the meshes it
// builds: a 32-vertex section of the flume body, one quad of the water strip and, inside a
// widened curve, the coloured strip over the widened lane with its trigger slab.

#include "core/Math.h"

namespace qw {

class Mesh;
class Track;
class TrackDetails;
class WaterMeshData;

// The frames and taper of a stretch of centreline; the base of flume and decal pieces.
class Segment {
 public:
  // Frames at dist and dist + segmentLength; track queries clamp both to the track's length.
  Segment(int index, float dist, float segmentLength, const Track& track);

  // A frame of the centreline: where it is (relative to the track node) and which way it runs.
  struct Frame {
    Vec3 Pos{0.0f};
    Quat Forward{1, 0, 0, 0};
  };
  // The frame at a distance, clamped to the track's length as every track query is.
  static Frame FrameAt(const Track& track, float dist);
  // Between two frames already measured (neighbouring pieces share their joint).
  Segment(int index, const Frame& start, const Frame& end, const Track& track);

  int ExtendedSide = 0;
  float CurveStartNormal = 0;
  float CurveEndNormal = 0;
  float CurveScaleStart = 1;
  float CurveScaleEnd = 1;
  int Index = 0;
  Vec3 Pos{0.0f};  // relative to the track node's world position
  Vec3 NextPos{0.0f};
  Quat Forward{1, 0, 0, 0};
  Quat NextForward{1, 0, 0, 0};

  bool IsExtended() const { return ExtendedSide != 0; }
  const TrackDetails& Details() const;

  // The travel and right axes of a frame. The right axis is the frame turned 90 degrees about its
  // up axis; the frames come from look rotations with world up, so it is always horizontal.
  static Vec3 ForwardOf(const Quat& frame);
  static Vec3 RightOf(const Quat& frame);

 protected:
  const Track* m_track;
};

class TrackSegment : public Segment {
 public:
  // Segment `index` of the track; borrows its body mesh from the builder's mesh pool.
  TrackSegment(int index, const Track& track);

  // Fills the body mesh, the lateral limits, this segment's quad of the water strip and, when
  // extended, the curve meshes. Segments are built in index order (the water strip relies on it).
  void Build(int segmentIndex, const TrackSegment* trackSegments, int segmentCount, WaterMeshData& waterMeshData);
  // Gives back to the pool whichever meshes the segment still holds.
  void FreeAllocatedMeshes();

  // The body section's vertices; the first kFloorTopVertices are the top of its floor, which only
  // that quad uses.
  static constexpr int kBodyVertices = 32;
  static constexpr int kFloorTopVertices = 4;

  Vec2 LateralLimitsStart{0.0f};
  Vec2 LateralLimitsEnd{0.0f};
  Mesh* StructureMesh = nullptr;
  Mesh* CurveMesh = nullptr;
  Mesh* CurveCollisionMesh = nullptr;

 private:
  void BuildCurveStrip(const Vec3 (&s)[2], const Vec3 (&right)[2], const Vec3 (&normal)[2], float e, float d, float hw);
};

}  // namespace qw
