// The quick build of a mesh's tree gives Bullet's own tree, node for node: the same boxes, the same
// order of triangles, the same skips and the same subtree headers, so every ray and contact that
// searches it visits the same triangles in the same order.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "physics/QuickBvh.h"

namespace qw {
namespace {

struct Triangles {
  std::vector<Vec3> vertices;
  std::vector<int> indices;
};

// Both trees of these triangles, compared entry by entry.
void ExpectBulletsTree(const Triangles& mesh, const char* what) {
  SCOPED_TRACE(what);
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(mesh.indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
  part.m_triangleIndexStride = static_cast<int>(3 * sizeof(int));
  part.m_numVertices = static_cast<int>(mesh.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
  part.m_vertexStride = static_cast<int>(sizeof(Vec3));
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  btTriangleIndexVertexArray triangles;
  triangles.addIndexedMesh(part, PHY_INTEGER);

  btBvhTriangleMeshShape bullets(&triangles, true);
  btOptimizedBvh& expected = *bullets.getOptimizedBvh();
  btBvhTriangleMeshShape shape(&triangles, true, false);
  QuickBvh quick;
  quick.Build(triangles, shape.getLocalAabbMin(), shape.getLocalAabbMax());

  const auto& wantNodes = expected.getQuantizedNodeArray();
  const auto& gotNodes = quick.getQuantizedNodeArray();
  ASSERT_EQ(wantNodes.size(), gotNodes.size());
  int differing = 0;
  for (int i = 0; i < wantNodes.size(); ++i)
    differing += std::memcmp(&wantNodes[i], &gotNodes[i], sizeof(btQuantizedBvhNode)) != 0 ? 1 : 0;
  EXPECT_EQ(0, differing) << "of " << wantNodes.size() << " nodes";
  const auto& wantHeaders = expected.getSubtreeInfoArray();
  const auto& gotHeaders = quick.getSubtreeInfoArray();
  ASSERT_EQ(wantHeaders.size(), gotHeaders.size());
  for (int i = 0; i < wantHeaders.size(); ++i) {
    EXPECT_EQ(wantHeaders[i].m_rootNodeIndex, gotHeaders[i].m_rootNodeIndex) << i;
    EXPECT_EQ(wantHeaders[i].m_subtreeSize, gotHeaders[i].m_subtreeSize) << i;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(wantHeaders[i].m_quantizedAabbMin[k], gotHeaders[i].m_quantizedAabbMin[k]) << i;
      EXPECT_EQ(wantHeaders[i].m_quantizedAabbMax[k], gotHeaders[i].m_quantizedAabbMax[k]) << i;
    }
  }
}

// A bumpy sheet of n x n squares, two triangles a square.
Triangles Sheet(int n, float bump) {
  Triangles mesh;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = static_cast<float>(i) - n * 0.5f, z = static_cast<float>(j) - n * 0.5f;
      mesh.vertices.push_back({x, bump * std::sin(x * 0.7f) * std::cos(z * 0.45f), z});
    }
  const auto at = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      mesh.indices.insert(mesh.indices.end(),
                          {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
  return mesh;
}

// A long winding trough falling as it goes, like a flume: a floor and two walls per step.
Triangles Trough(int steps) {
  Triangles mesh;
  for (int s = 0; s <= steps; ++s) {
    const float a = 0.02f * static_cast<float>(s);
    const Vec3 centre(80 * std::sin(a), -0.05f * static_cast<float>(s), 1.5f * static_cast<float>(s));
    const Vec3 side(std::cos(a), 0, -std::sin(a) * 0.2f);
    for (const Vec3& v : {centre - 2.0f * side + Vec3(0, 1, 0), centre - 2.0f * side, centre + 2.0f * side,
                          centre + 2.0f * side + Vec3(0, 1, 0)})
      mesh.vertices.push_back(v);
  }
  for (int s = 0; s < steps; ++s)
    for (int k = 0; k < 3; ++k) {
      const int a = 4 * s + k, b = a + 1, c = a + 4, d = b + 4;
      mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
    }
  return mesh;
}

// Triangles of every size and slant scattered in a box, some of them flat or a single point.
Triangles Soup(int count, std::uint64_t seed) {
  Triangles mesh;
  Random random(seed);
  for (int t = 0; t < count; ++t) {
    const Vec3 at(random.Range(-50.0f, 50.0f), random.Range(-5.0f, 5.0f), random.Range(-200.0f, 200.0f));
    const float size = random.Range(0.0f, 1.0f) < 0.1f ? 0.0f : random.Range(0.01f, 8.0f);
    for (int k = 0; k < 3; ++k) {
      Vec3 v = at + size * Vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
      if (t % 7 == 0) v.y = at.y;  // flat: the box is widened on that axis
      mesh.vertices.push_back(v);
      mesh.indices.push_back(static_cast<int>(mesh.vertices.size()) - 1);
    }
  }
  return mesh;
}

TEST(QuickBvh, BuildsBulletsOwnTreeNodeForNode) {
  ExpectBulletsTree(Soup(1, 3), "one triangle");
  ExpectBulletsTree(Soup(2, 4), "two triangles");
  ExpectBulletsTree(Soup(3, 5), "three triangles");
  ExpectBulletsTree(Sheet(1, 0), "one flat square");
  ExpectBulletsTree(Sheet(7, 1.5f), "a small bumpy sheet");
  ExpectBulletsTree(Sheet(40, 0), "a flat sheet, every centre on one plane");
  ExpectBulletsTree(Sheet(60, 3), "a large bumpy sheet, many subtrees");
  ExpectBulletsTree(Trough(256), "a 256-step trough");
  ExpectBulletsTree(Trough(900), "a long trough");
  for (std::uint64_t seed : {11u, 12u, 13u}) ExpectBulletsTree(Soup(3000, seed), "a soup of triangles");
}

}  // namespace
}  // namespace qw
