#pragma once
// Cuts a mesh's surface into pieces along a grid of boxes laid over its world-space bounds. Every
// triangle is clipped against each cell it crosses, so a piece is exactly the part of the surface
// inside one cell, with positions, normals, texture coordinates and colours interpolated along the
// cuts. Used by the fracture service to turn a hull into debris; all storage is reused between cuts.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Math.h"
#include "render/Mesh.h"

namespace qw {

class Random;

class MeshCutter {
 public:
  struct Vertex {
    Vec3 position;  // world space
    Vec3 normal;
    Vec2 uv;
    RGBA color;
  };
  // A triangle list (three vertices per triangle) of one sub-mesh inside one cell.
  struct Piece {
    int cell = 0;
    int subMesh = 0;
    std::uint32_t first = 0;  // into Vertices()
    std::uint32_t count = 0;
  };

  // Capacity for the largest mesh expected, so cutting it allocates nothing.
  void Reserve(std::size_t triangles);

  // Lays a grid of about `cells` boxes over `bounds` (more cuts along its longer sides); with a
  // random source the inner cut planes are shifted by up to a fifth of a cell, so pieces differ.
  void SetGrid(const Bounds& bounds, int cells, Random* random = nullptr);
  int CellCount() const { return m_dims[0] * m_dims[1] * m_dims[2]; }
  Bounds CellBounds(int cell) const;

  // Appends the pieces of every sub-mesh of mesh, placed in the world by toWorld. Triangles naming
  // missing vertices are skipped.
  void Cut(const Mesh& mesh, const Mat4& toWorld);
  void Clear();

  std::span<const Piece> Pieces() const { return m_pieces; }
  std::span<const Vertex> Vertices() const { return m_vertices; }

 private:
  // Clips the polygon in m_poly against the box; the result replaces m_poly.
  void ClipToBox(const Vec3& min, const Vec3& max);
  void ClipPlane(int axis, float value, bool keepAbove);

  int m_dims[3] = {1, 1, 1};
  std::vector<float> m_cuts[3];  // dims + 1 plane positions per axis
  std::vector<Piece> m_pieces;
  std::vector<Vertex> m_vertices;
  std::vector<Vertex> m_world;  // the mesh's vertices in world space
  std::vector<Vertex> m_poly, m_polyOut;
};

}  // namespace qw
