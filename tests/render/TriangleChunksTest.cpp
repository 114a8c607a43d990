// A large mesh's triangles in runs with a box each: the runs cover every index of a sub-mesh in
// order, each box holds its triangles' corners, small sub-meshes are drawn whole, and a mesh's runs
// follow its changes.

#include <gtest/gtest.h>

#include <vector>

#include "render/Mesh.h"
#include "render/TriangleChunks.h"

using namespace qw;

namespace {

// A strip of quads along +z, one unit apart, `quads` long: triangle t lies at z = t / 2.
Mesh Strip(int quads, int subMeshes = 1) {
  // Each row of the strip is two vertices, left then right, so the strip has 2 * (quads + 1) of
  // them.
  Mesh mesh("Strip");
  std::vector<Vec3> vertices;
  // One row more than there are quads: the last quad uses the row after its own for its far edge.
  for (int i = 0; i <= quads; ++i) {
    vertices.emplace_back(-1.0f, 0.0f, static_cast<float>(i));
    vertices.emplace_back(1.0f, 0.0f, static_cast<float>(i));
  }
  mesh.SetVertices(vertices);
  mesh.SetSubMeshCount(subMeshes);
  std::vector<std::uint32_t> indices;
  for (int i = 0; i < quads; ++i) {
    // Quad i starts at vertex 2i: b and b + 1 are its near edge, b + 2 and b + 3 its far one. Quad
    // 3 is the triangles 6, 8, 9 and 6, 9, 7.
    const auto b = static_cast<std::uint32_t>(2 * i);
    indices.insert(indices.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
  }
  // Every sub-mesh gets the same triangles, so their runs differ only where a test replaces the
  // indices of one.
  for (int s = 0; s < subMeshes; ++s) mesh.SetTriangles(indices, s);
  return mesh;
}

}  // namespace

TEST(TriangleChunks, RunsCoverEverySubMeshIndexInOrderWithABoxAroundTheirCorners) {
  struct Case {
    const char* what;
    int quads, perChunk, least;
    int runs;
  };
  // Each quad is two triangles. 255 quads make 510, under the least of 512; 256 make 512, four
  // full runs of 128; 300 make 600, four full runs and a fifth of 88.
  const Case cases[] = {
      {"below the least: drawn whole", 255, 128, 512, 0}, {"exactly the least", 256, 128, 512, 4},
      {"a shorter last run", 300, 128, 512, 5},           {"one triangle a run", 8, 1, 1, 16},
      {"one run holds everything", 8, 100, 1, 1},
  };
  for (const Case& c : cases) {
    const Mesh mesh = Strip(c.quads);
    TriangleChunks chunks;
    chunks.Build(mesh, c.perChunk, c.least);
    const auto runs = chunks.Of(0);
    ASSERT_EQ(static_cast<std::size_t>(c.runs), runs.size()) << c.what;
    const auto indices = mesh.Triangles(0);
    int next = 0;
    for (const TriangleChunk& run : runs) {
      // Starting where the last run ended rules out gaps, overlaps and runs out of order.
      EXPECT_EQ(next, run.firstIndex) << c.what;
      EXPECT_LE(run.indexCount, 3 * c.perChunk) << c.what;
      for (int i = run.firstIndex; i < run.firstIndex + run.indexCount; ++i) {
        const Vec3& p = mesh.Vertices()[indices[static_cast<std::size_t>(i)]];
        // Corners may lie on the box's faces, since the strip is flat in y and its box has no
        // height.
        EXPECT_TRUE(glm::all(glm::lessThanEqual(run.bounds.Min(), p)) &&
                    glm::all(glm::lessThanEqual(p, run.bounds.Max())))
            << c.what << ": index " << i;
      }
      next = run.firstIndex + run.indexCount;
    }
    // A sub-mesh drawn whole has no runs, so next is still 0 there and would not match the index
    // count.
    if (c.runs) {
      EXPECT_EQ(static_cast<int>(indices.size()), next) << c.what;
    }
  }
}

TEST(TriangleChunks, EachBoxIsOnlyAsLongAsItsOwnStretchOfTheStrip) {
  const Mesh mesh = Strip(512);  // 1,024 triangles: 8 runs of 64 quads
  TriangleChunks chunks;
  // Built with the default run length and least; eight runs of 1,024 triangles are 128 triangles
  // each.
  chunks.Build(mesh);
  const auto runs = chunks.Of(0);
  ASSERT_EQ(8u, runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Run 3 holds quads 192 to 255 and spans z = 192 to 256. Neighbouring runs share a row of
    // vertices, so one box ends exactly where the next begins.
    EXPECT_FLOAT_EQ(64.0f * static_cast<float>(i), runs[i].bounds.Min().z) << "run " << i;
    EXPECT_FLOAT_EQ(64.0f * static_cast<float>(i + 1), runs[i].bounds.Max().z) << "run " << i;
    EXPECT_FLOAT_EQ(-1.0f, runs[i].bounds.Min().x);
    EXPECT_FLOAT_EQ(1.0f, runs[i].bounds.Max().x);
  }
}

TEST(TriangleChunks, EachSubMeshHasItsOwnRunsAndBadTrianglesAddNothingToABox) {
  Mesh mesh = Strip(512, 3);
  std::vector<std::uint32_t> small = {0, 2, 3};
  mesh.SetTriangles(small, 1);
  // The last triangle of sub-mesh 2 names a vertex that does not exist, and two dangling indices.
  std::vector<std::uint32_t> bad(mesh.Triangles(2).begin(), mesh.Triangles(2).end());
  // 512 quads give 3,072 indices, which fill eight runs of 384. These five make 3,077: one
  // triangle with a missing corner, then two indices that form no triangle.
  bad.insert(bad.end(), {0, 1, 100000, 7, 8});
  mesh.SetTriangles(bad, 2);
  TriangleChunks chunks;
  chunks.Build(mesh);
  EXPECT_EQ(8u, chunks.Of(0).size());
  EXPECT_TRUE(chunks.Of(1).empty()) << "one triangle is drawn whole";
  const auto runs = chunks.Of(2);
  ASSERT_EQ(9u, runs.size()) << "the bad triangle starts a ninth run";
  // The ninth run starts at index 3,072 and takes all five that are left, so the runs still reach
  // the end of the list.
  EXPECT_EQ(static_cast<int>(bad.size()) - runs.back().firstIndex, runs.back().indexCount)
      << "the dangling indices go with the last run";
  EXPECT_EQ(Vec3(0.0f), runs.back().bounds.extents) << "a run of nothing drawable has an empty box";
  // A sub-mesh number outside 0..2, on either side, gives no runs rather than failing.
  EXPECT_TRUE(chunks.Of(3).empty());
  EXPECT_TRUE(chunks.Of(-1).empty());
}

TEST(TriangleChunks, AMeshsRunsFollowItsChanges) {
  Mesh mesh = Strip(512);
  // The runs are read before each change below, so an answer kept from an earlier call would fail
  // the later checks.
  ASSERT_EQ(8, mesh.Chunks().Count());
  EXPECT_FLOAT_EQ(0.0f, mesh.Chunks().Of(0)[0].bounds.Min().y);
  std::vector<Vec3> raised(mesh.Vertices().begin(), mesh.Vertices().end());
  for (Vec3& v : raised) v.y += 5.0f;
  mesh.SetVertices(raised);
  EXPECT_FLOAT_EQ(5.0f, mesh.Chunks().Of(0)[0].bounds.Min().y) << "moved vertices move the boxes";
  // 300 indices are 100 triangles, too few for the default least, so the count falls from eight to
  // none.
  std::vector<std::uint32_t> fewer(mesh.Triangles(0).begin(), mesh.Triangles(0).begin() + 300);
  mesh.SetTriangles(fewer, 0);
  EXPECT_EQ(0, mesh.Chunks().Count()) << "a hundred triangles are drawn whole";
  const Mesh copy = Strip(512);
  Mesh assigned;
  // Assigning to an empty mesh must give it runs that fit the geometry it received.
  assigned = copy;
  EXPECT_EQ(8, assigned.Chunks().Count());
}
