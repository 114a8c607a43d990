/*
 * Cuts a mesh's triangles into boxed runs and hands them back per sub-mesh. Build appends the runs
 * to one flat vector and notes where each sub-mesh begins; Of turns two neighbouring starts into a
 * span. Those spans point into the vector, so the next Build invalidates them.
 */
#include "render/TriangleChunks.h"

#include <algorithm>
#include <limits>

#include "render/Mesh.h"

namespace qw {

void TriangleChunks::Build(const Mesh& mesh, int trianglesPerChunk, int leastTriangles) {
  m_chunks.clear();
  m_firsts.clear();
  const int perChunk = std::max(1, trianglesPerChunk) * 3;
  const auto vertices = mesh.Vertices();
  const std::size_t n = vertices.size();
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    // Noted before the size test, so a skipped sub-mesh shares its start with the next entry and
    // Of returns an empty span.
    m_firsts.push_back(static_cast<int>(m_chunks.size()));
    const auto indices = mesh.Triangles(s);
    const int count = static_cast<int>(indices.size());
    if (count / 3 < leastTriangles || count == 0) continue;
    // With 1538 indices and 384 per run, whole is 1536: four runs, the last taking 386 indices.
    const int whole = count - count % 3;
    for (int first = 0; first < whole; first += perChunk) {
      const int end = std::min(first + perChunk, whole);
      Vec3 lo(std::numeric_limits<float>::max());
      Vec3 hi(-std::numeric_limits<float>::max());
      bool any = false;
      for (int i = first; i < end; i += 3) {
        // One bad corner drops the whole triangle from the box, since reading that vertex would
        // run past the array.
        if (indices[i] >= n || indices[i + 1] >= n || indices[i + 2] >= n) continue;
        for (int k = 0; k < 3; ++k) {
          lo = glm::min(lo, vertices[indices[i + k]]);
          hi = glm::max(hi, vertices[indices[i + k]]);
        }
        any = true;
      }
      TriangleChunk chunk;
      chunk.firstIndex = first;
      chunk.indexCount = (end == whole ? count : end) - first;
      // A run of nothing but bad triangles draws nothing: an empty box at the mesh's centre.
      chunk.bounds = any ? Bounds::FromMinMax(lo, hi) : Bounds{mesh.GetBounds().center, Vec3(0.0f)};
      m_chunks.push_back(chunk);
    }
  }
  // Closing entry: the end of the last sub-mesh's runs.
  m_firsts.push_back(static_cast<int>(m_chunks.size()));
}

std::span<const TriangleChunk> TriangleChunks::Of(int subMesh) const {
  if (subMesh < 0 || subMesh + 1 >= static_cast<int>(m_firsts.size())) return {};
  const int first = m_firsts[static_cast<std::size_t>(subMesh)];
  const int end = m_firsts[static_cast<std::size_t>(subMesh) + 1];
  return std::span<const TriangleChunk>(m_chunks).subspan(static_cast<std::size_t>(first),
                                                          static_cast<std::size_t>(end - first));
}

}  // namespace qw
