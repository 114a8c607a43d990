#pragma once
// Triangle mesh data: vertices with optional normals, colours and texture coordinates, and one or
// more sub-meshes of triangle indices (one per material of the renderer that draws it).
//
// Winding: a triangle is seen from its front when its corners run clockwise on screen, as in the
// usual game engines for this left-handed world. A recomputed normal is therefore
// normalize(cross(b - a, c - a)) and points towards the viewer of the front face.
//
// Every change bumps Version(); the renderer uploads a mesh again only when its version moved.
// Setters copy into the mesh's own arrays, so refilling a mesh of the same or a smaller size
// allocates nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/CreationOrder.h"
#include "core/Math.h"
#include "render/Bounds.h"
#include "render/GpuSlot.h"
#include "render/TriangleChunks.h"

namespace qw {

class Mesh;

// One mesh placed by a transform, for CombineMeshes.
struct CombineInstance {
  const Mesh* mesh = nullptr;
  int subMeshIndex = 0;
  Mat4 transform{1.0f};
};

class Mesh {
 public:
  explicit Mesh(std::string name = "Mesh") : m_name(std::move(name)) {}

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  // Empties vertices, normals, colours, texture coordinates and triangles, keeping one empty
  // sub-mesh. Capacity is kept, so a pooled mesh can be refilled without allocating.
  void Clear();
  // Room for this many vertices (in every channel) and indices of the first sub-mesh, so a mesh
  // refilled up to that size during play never allocates. Contents are untouched.
  void Reserve(int vertices, int indices);
  // Room for this many indices in sub-mesh subMesh (one of the SetSubMeshCount ones; others are
  // ignored).
  void ReserveTriangles(int subMesh, int indices);

  std::span<const Vec3> Vertices() const { return m_vertices; }
  std::span<const Vec3> Normals() const { return m_normals; }
  std::span<const RGBA> Colors() const { return m_colors; }
  std::span<const Vec2> UVs() const { return m_uvs; }
  int VertexCount() const { return static_cast<int>(m_vertices.size()); }

  // Also recomputes the bounds.
  void SetVertices(std::span<const Vec3> vertices);
  // Normals, colours and texture coordinates are either empty or one per vertex when drawn.
  void SetNormals(std::span<const Vec3> normals);
  void SetColors(std::span<const RGBA> colors);
  void SetUVs(std::span<const Vec2> uvs);

  int SubMeshCount() const { return m_subMeshCount; }
  // Grows with empty sub-meshes or drops the last ones; at least 1.
  void SetSubMeshCount(int count);
  std::span<const std::uint32_t> Triangles(int subMesh = 0) const;
  // Three indices per triangle. Indices outside the vertex list are drawn as nothing; the
  // renderer checks them at upload and logs the mesh's name once.
  void SetTriangles(std::span<const std::uint32_t> indices, int subMesh = 0);
  // Every sub-mesh's indices, in order.
  int IndexCount() const;

  // Area-weighted smooth normals from the triangles: a vertex shared by triangles gets their
  // average; split vertices (a box's corners) keep hard edges. Triangles with an index outside the
  // vertices are skipped; a vertex no triangle gives a direction (unused, or only in zero-area
  // triangles) gets up (0, 1, 0), so the shader never normalises a zero vector.
  void RecalculateNormals();
  // Bounds of the vertices ((0,0,0) with zero size when there are none).
  void RecalculateBounds();
  const Bounds& GetBounds() const { return m_bounds; }

  // Replaces this mesh's data with the given meshes. mergeSubMeshes: everything lands in one
  // sub-mesh (in the order given); otherwise each instance becomes its own sub-mesh.
  // useTransforms: positions and normals go through each instance's transform (normals by its
  // inverse transpose, renormalised; a mirroring transform also reverses the winding so front faces
  // stay front). Each instance brings all of its mesh's vertices and the triangles of its sub-mesh.
  // A channel (normals, colours, UVs) that some instance has is kept, and filled where an instance
  // lacks it with up, white or (0, 0). Instances without a mesh or with a bad sub-mesh index, and
  // triangles whose indices leave their mesh, are left out and logged. Combining a mesh into itself
  // is allowed (it reads a copy). Bounds are recalculated.
  void CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes = true, bool useTransforms = true);

  std::uint64_t Version() const { return m_version; }
  // Which of two meshes was made first (a copy counts as made when copied).
  std::uint64_t Made() const { return m_made.Value(); }
  GpuSlot& Gpu() const { return m_gpu; }
  // The runs of triangles of this version (TriangleChunks), made on the first call after a change.
  const TriangleChunks& Chunks() const;

 private:
  void Touch() { ++m_version; }
  // Makes count sub-meshes, all empty, reusing the storage of earlier ones.
  void ResetSubMeshes(int count);

  std::string m_name;
  std::vector<Vec3> m_vertices;
  std::vector<Vec3> m_normals;
  std::vector<RGBA> m_colors;
  std::vector<Vec2> m_uvs;
  // The first m_subMeshCount are in use; dropped ones stay (empty) so their capacity is reused.
  std::vector<std::vector<std::uint32_t>> m_subMeshes{1};
  int m_subMeshCount = 1;
  Bounds m_bounds;
  std::uint64_t m_version = 1;
  CreationOrder m_made;
  mutable GpuSlot m_gpu;
  mutable TriangleChunks m_chunks;
  mutable std::uint64_t m_chunksVersion = 0;  // the version m_chunks were made from (0: none)
};

}  // namespace qw
