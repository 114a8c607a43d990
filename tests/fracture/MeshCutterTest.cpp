#include <gtest/gtest.h>

#include <cmath>

#include "core/Random.h"
#include "fracture/MeshCutter.h"
#include "render/Primitives.h"

using namespace qw;

namespace {

float Area(std::span<const MeshCutter::Vertex> v, std::uint32_t first, std::uint32_t count) {
  float area = 0;
  for (std::uint32_t t = first; t + 2 < first + count; t += 3)
    area += 0.5f * Math::Magnitude(Math::Cross(v[t + 1].position - v[t].position, v[t + 2].position - v[t].position));
  return area;
}

}  // namespace

// Cutting must neither lose nor duplicate surface, and every piece must lie inside its own cell,
// whatever the grid and however the mesh is placed (a mirroring scale included).
TEST(MeshCutter, PiecesTileTheSurfaceAndStayInTheirCells) {
  struct Case {
    int cells;
    Mat4 place;
    float area;
  };
  const Case cases[] = {
      {1, Mat4(1.0f), 6.0f},
      {2, Mat4(1.0f), 6.0f},
      {12, Math::TRS({3, 1, -2}, Math::Euler(20, 40, 10), {1, 1, 1}), 6.0f},
      {8, Math::TRS({0, 0, 0}, kIdentity, {-2, 1, 1}), 10.0f},  // 2x1x1 box: 2+2+2+2+1+1
  };
  Mesh box;
  Primitives::Box(box);
  Random random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    MeshCutter cutter;
    cutter.Reserve(64);
    // A grid over the placed box's own bounds.
    Vec3 min(1e9f), max(-1e9f);
    for (const Vec3& v : box.Vertices()) {
      min = glm::min(min, Math::TransformPoint(c.place, v));
      max = glm::max(max, Math::TransformPoint(c.place, v));
    }
    cutter.SetGrid(Bounds::FromMinMax(min, max), c.cells, &random);
    EXPECT_LE(cutter.CellCount(), std::max(c.cells, 1));
    cutter.Cut(box, c.place);

    float area = 0;
    for (const MeshCutter::Piece& piece : cutter.Pieces()) {
      area += Area(cutter.Vertices(), piece.first, piece.count);
      const Bounds cell = cutter.CellBounds(piece.cell);
      for (std::uint32_t i = piece.first; i < piece.first + piece.count; ++i) {
        const MeshCutter::Vertex& v = cutter.Vertices()[i];
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(v.position, cell.Min() - 1e-4f)) &&
                    glm::all(glm::lessThanEqual(v.position, cell.Max() + 1e-4f)));
      }
      // Fronts still face outwards: the winding's normal agrees with the vertex normals.
      for (std::uint32_t t = piece.first; t < piece.first + piece.count; t += 3) {
        const auto* v = &cutter.Vertices()[t];
        const Vec3 n = Math::Cross(v[1].position - v[0].position, v[2].position - v[0].position);
        if (Math::Magnitude(n) > 1e-6f) {
          EXPECT_GT(Math::Dot(n, v[0].normal), 0.0f);
        }
      }
    }
    EXPECT_NEAR(c.area, area, 1e-3f);
    if (c.cells >= 8) {
      EXPECT_GE(cutter.Pieces().size(), 6u);
    }
  }
}

TEST(MeshCutter, CutsInterpolateTextureCoordinatesAndColours) {
  // One triangle across x = 0.5: the cut edge gets the values halfway along.
  Mesh tri;
  const std::vector<Vec3> vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  const std::vector<Vec2> uvs = {{0, 0}, {0, 1}, {1, 0}};
  const std::vector<RGBA> colors = {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
  const std::vector<std::uint32_t> indices = {0, 1, 2};
  tri.SetVertices(vertices);
  tri.SetUVs(uvs);
  tri.SetColors(colors);
  tri.SetTriangles(indices);
  MeshCutter cutter;
  cutter.SetGrid(Bounds::FromMinMax({0, 0, -0.1f}, {1, 0.6f, 0.1f}), 2);  // cut across x, the longest side
  ASSERT_EQ(2, cutter.CellCount());
  cutter.Cut(tri, Mat4(1.0f));
  ASSERT_EQ(2u, cutter.Pieces().size());
  bool sawCut = false;
  for (const MeshCutter::Vertex& v : cutter.Vertices())
    if (std::abs(v.position.x - 0.5f) < 1e-4f && std::abs(v.position.y) < 1e-4f) {
      sawCut = true;
      EXPECT_NEAR(0.5f, v.uv.x, 1e-4f);
      EXPECT_NEAR(0.5f, v.color.r, 1e-4f);
    }
  EXPECT_TRUE(sawCut);
}

// A node squashed flat still gives pieces lit like its surface: normals stay finite and unit length
// wherever the surface still has an area.
TEST(MeshCutter, AFlattenedPlacementKeepsTheNormalsOfTheFacesLeft) {
  Mesh box;
  Primitives::Box(box);
  MeshCutter cutter;
  const Mat4 flat = Math::TRS({0, 0, 0}, kIdentity, {1, 0, 1});
  cutter.SetGrid(Bounds::FromMinMax({-0.5f, -0.01f, -0.5f}, {0.5f, 0.01f, 0.5f}), 4);
  cutter.Cut(box, flat);
  int lit = 0;
  for (const MeshCutter::Vertex& v : cutter.Vertices()) {
    ASSERT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y) && std::isfinite(v.normal.z));
    if (Math::Magnitude(v.normal) > 0.5f) {
      ++lit;
      EXPECT_NEAR(1.0f, std::abs(v.normal.y), 1e-4f) << "only the top and bottom keep an area";
    }
  }
  EXPECT_GT(lit, 0);
}
