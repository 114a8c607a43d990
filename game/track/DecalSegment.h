#pragma once
// One short piece of a ribbon laid on the water (a chequered line, a wake): a single quad that
// follows the centreline frames at its two ends, optionally cut at the lane's edges. A ribbon is
// cut into such pieces and merged into one mesh by TrackBuilder::BuildDecalMesh.

#include <vector>

#include "core/Math.h"
#include "track/TrackSegment.h"

namespace qw {

class Mesh;

// One piece's quad where it lies, before its sides are placed: both ends' centre points, the
// right axes and normals, and the lane's limits where it starts. A piece's four corners follow from
// these, the ribbon's lateral offset and width, and its height above the water.
struct DecalPlace {
  Vec3 Pos{0.0f}, NextPos{0.0f};
  Vec3 Right{0.0f}, NextRight{0.0f};
  Vec3 Up{0.0f}, NextUp{0.0f};
  Vec2 Limits{0.0f};

  static DecalPlace Of(const Segment& piece, const Track& track, float dist);
  // The quad (bottom-left, top-left, top-right, bottom-right) of piece segmentIndex of
  // segmentCount: v runs 0..1 along the whole ribbon, and clamp cuts it at the lane's edges,
  // cutting the texture with it.
  void Quad(float lateral, float width, float lift, int segmentIndex, int segmentCount, bool clamp, Vec3 (&verts)[4],
            Vec3 (&normals)[4], Vec2 (&uvs)[4]) const;
};

// Where the pieces of one ribbon lie along the flume: a decal keeps its own, so a ribbon that
// only widens or slides sideways (a wake, every frame of its life) is rebuilt without measuring
// the centreline again, straight into its mesh. Measured afresh whenever its start, length, piece
// count or track change.
class DecalFrames {
 public:
  struct Piece {
    float Dist = 0;  // where the piece starts, wrapped onto the centreline
    Segment::Frame Start;
    Segment::Frame End;
    DecalPlace Place;
  };
  std::vector<Piece> Pieces;

  void Reserve(int pieces);
  bool Holds(const Track& track, float startDist, float length, int count) const;
  void Measure(const Track& track, float startDist, float length, int count);
  // Measured again at the next build (the flume under it may have been rebuilt).
  void Forget() { m_track = nullptr; }

 private:
  const Track* m_track = nullptr;
  float m_startDist = 0;
  float m_length = 0;
  float m_trackLength = 0;
  int m_count = -1;
};

class DecalSegment : public Segment {
 public:
  // The piece from dist to dist + segmentLength; borrows its quad from the builder's mesh pool
  // (none when the pool is empty, and then the piece is left out).
  DecalSegment(int index, const Track& track, float dist, float lateral, float height, float width,
               float segmentLength);
  // The same piece between frames already measured at dist and dist + its length.
  DecalSegment(int index, const Track& track, float dist, float lateral, float height, float width, const Frame& start,
               const Frame& end);

  // Fills the quad. segmentIndex of segmentCount places the piece's texture rows, so v runs 0..1
  // along the whole ribbon; clamp cuts the quad at the lane's edges, cutting the texture with it.
  void Build(int segmentIndex, int segmentCount, bool clamp);

  qw::Mesh* Mesh = nullptr;

 private:
  float m_width;
  float m_height;
  float m_dist;
  float m_lateral;
};

}  // namespace qw
