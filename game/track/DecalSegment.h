#pragma once
// One short piece of a ribbon laid on the water (a chequered line, a wake): a single quad that
// follows the centreline frames at its two ends, optionally cut at the lane's edges. A ribbon is
// cut into such pieces and merged into one mesh by TrackBuilder::BuildDecalMesh.

#include "track/TrackSegment.h"

namespace qw {

class Mesh;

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
