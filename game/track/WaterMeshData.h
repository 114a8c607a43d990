#pragma once
// The water surface of a whole track as one strip, two vertices per cross-section, filled while
// the segments are built and then shown twice (the layers "Water" and "Water2").

#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace qw {

class WaterMeshData {
 public:
  explicit WaterMeshData(int segmentCount);

  // Segment quads arrive in index order, corners start-left, end-left, end-right, start-right.
  // The first stores all four corners; later ones only their end edge, since their start edge is
  // the previous segment's end.
  void AddSegmentData(int segmentIndex, const Vec3 (&verts)[4], const Vec3 (&normals)[4], const Vec2 (&uvs)[4]);

  std::vector<Vec3> Verts;
  std::vector<Vec3> Normals;
  std::vector<Vec2> UVs;
  std::vector<std::uint32_t> Triangles;

  // The order in which the first segment's corners are stored: start-left, start-right, end-left,
  // end-right.
  static constexpr int VertsRemap[4] = {0, 3, 1, 2};

 private:
  int m_vStart = 0;
  int m_vCount = 0;
  int m_triIndex = 0;
};

}  // namespace qw
