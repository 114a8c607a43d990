/*
 * Gathers the water surface into arrays sized once by the constructor. Each call appends vertices
 * and six indices at running counters, not at positions derived from segmentIndex. Calls must
 * therefore start at segment 0 and follow in order.
 */
#include "track/WaterMeshData.h"

#include <algorithm>

namespace qw {

// Three segments need 8 vertices and 18 indices; a negative count is treated as 0.
WaterMeshData::WaterMeshData(int segmentCount)
    : Verts(2 * static_cast<std::size_t>(std::max(segmentCount, 0)) + 2),
      Normals(Verts.size()),
      UVs(Verts.size()),
      Triangles(6 * static_cast<std::size_t>(std::max(segmentCount, 0))) {}

void WaterMeshData::AddSegmentData(int segmentIndex, const Vec3 (&verts)[4], const Vec3 (&normals)[4],
                                   const Vec2 (&uvs)[4]) {
  // Segments past the strip's size (a caller's mistake) are dropped rather than written out of bounds.
  if (static_cast<std::size_t>(m_vCount) + (segmentIndex <= 0 ? 4 : 2) > Verts.size() ||
      static_cast<std::size_t>(m_triIndex) + 6 > Triangles.size())
    return;
  if (segmentIndex <= 0) {
    for (int j = 0; j < 4; ++j) {
      const int r = VertsRemap[j];
      Verts[j] = verts[r];
      Normals[j] = normals[r];
      UVs[j] = uvs[r];
    }
    m_vCount += 4;
  } else {
    for (int j = 0; j < 2; ++j) {
      Verts[m_vCount + j] = verts[1 + j];
      Normals[m_vCount + j] = normals[1 + j];
      UVs[m_vCount + j] = uvs[1 + j];
    }
    m_vCount += 2;
  }
  const std::uint32_t v = static_cast<std::uint32_t>(m_vStart);
  // Left corners are even and right ones odd; segment 1 gives 2, 4, 3 and 4, 5, 3.
  const std::uint32_t quad[6] = {v, v + 2, v + 1, v + 2, v + 3, v + 1};
  for (std::uint32_t index : quad) Triangles[m_triIndex++] = index;
  m_vStart += 2;
}

}  // namespace qw
