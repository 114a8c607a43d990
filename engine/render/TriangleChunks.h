#pragma once
// A large mesh's triangles in runs, each with the box around its corners, so a renderer can leave
// out the runs that lie outside the view (or wholly in the fog) and draw the rest as one range
// each. Generated meshes (a flume laid segment by segment, a ground grid row by row) list their
// triangles in the order they lie, so consecutive triangles make tight boxes. Sub-meshes with fewer
// than kLeastTriangles triangles get no runs: they are drawn whole.
//
// Build runs over the mesh once per change (Mesh::Chunks() keeps the runs of its current version),
// reusing its storage, so a mesh refilled at the same size allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "render/Bounds.h"

namespace qw {

class Mesh;

struct TriangleChunk {
  int firstIndex = 0;  // within the sub-mesh's indices
  int indexCount = 0;  // three per triangle
  Bounds bounds;       // around the run's corners, in the mesh's own space
};

class TriangleChunks {
 public:
  static constexpr int kTrianglesPerChunk = 128;
  static constexpr int kLeastTriangles = 512;

  // Cuts each large enough sub-mesh of mesh into runs of trianglesPerChunk triangles (the last one
  // shorter). Triangles naming a vertex that does not exist stay in their run but add nothing to
  // its box (they are drawn as nothing); a trailing index or two that make no triangle go with the
  // last run.
  void Build(const Mesh& mesh, int trianglesPerChunk = kTrianglesPerChunk, int leastTriangles = kLeastTriangles);
  // The runs of sub-mesh subMesh in order, covering its indices; empty when it is drawn whole (or
  // there is no such sub-mesh).
  std::span<const TriangleChunk> Of(int subMesh) const;
  int Count() const { return static_cast<int>(m_chunks.size()); }

 private:
  std::vector<TriangleChunk> m_chunks;
  std::vector<int> m_firsts;  // per sub-mesh, its first run; one more at the end
};

}  // namespace qw
