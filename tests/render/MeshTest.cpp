/*
 * Exercises Mesh on its own: setters and the version counter, recalculated normals and bounds,
 * combining several meshes into one, and reserving memory ahead of time. Slanted supplies a small
 * mesh with every channel and two sub-meshes, and Indices copies triangle lists out for
 * comparison. Rejected input is checked through captured log messages, and the reserving tests
 * compare the allocation count before and after the calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Log.h"
#include "render/Mesh.h"
#include "support/AllocationCounter.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

// One triangle on the slanted plane x + y = 0.5, front towards +x+y, with its own normals,
// one colour each and UVs; and a second sub-mesh with the same triangle reversed.
Mesh Slanted(const std::string& name = "Slanted") {
  Mesh mesh(name);
  const std::vector<Vec3> vertices = {{0.5f, 0, 0}, {0.5f, 0, 1}, {0, 0.5f, 0}};
  const std::vector<std::uint32_t> front = {0, 2, 1}, back = {0, 1, 2};
  mesh.SetVertices(vertices);
  mesh.SetTriangles(front, 0);
  // Must run while the front triangle is the only one. The reversed triangle uses the same three
  // vertices with an equal and opposite area vector, so with both present the sums would cancel to
  // zero.
  mesh.RecalculateNormals();
  // The second sub-mesh has to exist before its triangles are set, since SetTriangles refuses an
  // index beyond the count.
  mesh.SetSubMeshCount(2);
  mesh.SetTriangles(back, 1);
  const std::vector<RGBA> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  mesh.SetColors(colors);
  const std::vector<Vec2> uvs = {{0, 0}, {1, 0}, {0, 1}};
  mesh.SetUVs(uvs);
  mesh.RecalculateBounds();
  return mesh;
}

std::vector<std::uint32_t> Indices(const Mesh& mesh, int subMesh = 0) {
  auto span = mesh.Triangles(subMesh);
  return {span.begin(), span.end()};
}

}  // namespace

TEST(Mesh, SettersBumpTheVersionAndSubMeshesAreChecked) {
  Mesh mesh("Hull");
  const std::vector<Vec3> vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  const std::vector<std::uint32_t> indices = {0, 1, 2};
  auto version = mesh.Version();
  mesh.SetVertices(vertices);
  // Only growth is required, not a step of one, so a setter is free to bump the version more than
  // once.
  EXPECT_GT(mesh.Version(), version);
  version = mesh.Version();
  mesh.SetTriangles(indices);
  EXPECT_GT(mesh.Version(), version);

  mesh.SetSubMeshCount(0);
  EXPECT_EQ(1, mesh.SubMeshCount()) << "a mesh keeps at least one sub-mesh";
  mesh.SetSubMeshCount(3);
  mesh.SetTriangles(indices, 2);
  // Sub-mesh 0 kept its indices through both count changes, so the sum is 3 + 0 + 3.
  EXPECT_EQ(6, mesh.IndexCount());
  EXPECT_TRUE(mesh.Triangles(1).empty());
  // Reading a sub-mesh out of range, on either side, gives an empty list.
  EXPECT_TRUE(mesh.Triangles(3).empty());
  EXPECT_TRUE(mesh.Triangles(-1).empty());

  mesh.SetSubMeshCount(2);
  mesh.SetSubMeshCount(3);
  EXPECT_TRUE(mesh.Triangles(2).empty()) << "a sub-mesh dropped and made again starts empty";

  {
    LogCapture log;
    version = mesh.Version();
    // With three sub-meshes, index 3 is one past the last. The write is refused with an error
    // naming the mesh, and neither the version nor the stored indices change.
    mesh.SetTriangles(indices, 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Hull\""));
    EXPECT_EQ(version, mesh.Version());
    EXPECT_EQ(3, mesh.IndexCount());
  }

  mesh.Clear();
  EXPECT_EQ(0, mesh.VertexCount());
  EXPECT_EQ(1, mesh.SubMeshCount());
  EXPECT_EQ(0, mesh.IndexCount());
}

TEST(Mesh, RecalculatedNormalOfAFlatQuadFacesItsFront) {
  // Clockwise as seen from z < 0 looking along +z.
  Mesh mesh;
  const std::vector<Vec3> vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  // The two triangles lie in one plane, so the corners they share, 0 and 2, average two equal
  // directions.
  const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
  mesh.SetVertices(vertices);
  mesh.SetTriangles(indices);
  mesh.RecalculateNormals();
  ASSERT_EQ(4u, mesh.Normals().size());
  for (const Vec3& n : mesh.Normals()) ExpectVec({0, 0, -1}, n);
}

TEST(Mesh, SharedVerticesAverageByArea) {
  Mesh mesh;
  // Vertex 0 is shared by a floor triangle of area 2 facing up and a wall triangle of area 0.5
  // facing +x; vertex 5 is unused; the last triangle points past the vertices and is skipped.
  const std::vector<Vec3> vertices = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {9, 9, 9}};
  const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 3, 4, 0, 1, 7};
  mesh.SetVertices(vertices);
  mesh.SetTriangles(indices);
  mesh.RecalculateNormals();
  // The cross product of two edges is twice the triangle's area in length. The floor gives (0, 0,
  // 2) x (2, 0, 0) = (0, 4, 0), the wall (0, 1, 0) x (0, 0, 1) = (1, 0, 0), and their sum is (1,
  // 4, 0).
  ExpectVec(glm::normalize(Vec3(1, 4, 0)), mesh.Normals()[0]);
  // Vertex 1 is also named by the skipped triangle, so a normal of exactly up shows that the
  // skipped one added nothing.
  ExpectVec({0, 1, 0}, mesh.Normals()[1]);
  ExpectVec({1, 0, 0}, mesh.Normals()[3]);
  ExpectVec({0, 1, 0}, mesh.Normals()[5]);  // no triangle uses it: up
}

TEST(Mesh, Bounds) {
  Mesh mesh;
  mesh.RecalculateBounds();
  EXPECT_EQ(Bounds{}, mesh.GetBounds());

  // Each lower limit comes from a different vertex, so the box has to be worked out axis by axis.
  // No triangles are needed for it.
  const std::vector<Vec3> vertices = {{1, -2, 3}, {-1, 4, 3}, {0, 0, -5}};
  mesh.SetVertices(vertices);
  mesh.RecalculateBounds();
  ExpectVec({-1, -2, -5}, mesh.GetBounds().Min());
  ExpectVec({1, 4, 3}, mesh.GetBounds().Max());

  // Clear resets the bounds by itself, without a call to RecalculateBounds.
  mesh.Clear();
  EXPECT_EQ(Bounds{}, mesh.GetBounds());

  // A quarter turn about y takes +x to -z and swaps the x and z sizes.
  const Bounds box{{1, 0, 0}, {1, 2, 3}};
  // The centre (1, 0, 0) turns to (0, 0, -1) and then rises by 10. The extents (1, 2, 3) become
  // (3, 2, 1): they stay positive and ignore the move.
  const Bounds moved = box.Transformed(Math::TRS({0, 10, 0}, Math::Euler(0, 90, 0), Vec3(1)));
  ExpectVec({0, 10, -1}, moved.center);
  ExpectVec({3, 2, 1}, moved.extents);
}

TEST(Mesh, CombineOffsetsIndicesAndMergesOrSeparates) {
  const Mesh a = Slanted("A");
  const Mesh b = Slanted("B");
  // The indices of B follow the three vertices of A, so its second sub-mesh 0, 1, 2 becomes 3, 4,
  // 5.
  const std::vector<CombineInstance> instances = {{&a, 0, Mat4(1.0f)}, {&b, 1, Mat4(1.0f)}};

  Mesh merged("Merged");
  merged.CombineMeshes(instances);
  EXPECT_EQ("Merged", merged.Name());
  EXPECT_EQ(6, merged.VertexCount());
  EXPECT_EQ(1, merged.SubMeshCount());
  EXPECT_EQ((std::vector<std::uint32_t>{0, 2, 1, 3, 4, 5}), Indices(merged));

  // Passing false gives each instance its own sub-mesh. The vertices still share one numbering, so
  // the second list starts at 3 here too.
  Mesh separate;
  separate.CombineMeshes(instances, false);
  EXPECT_EQ(2, separate.SubMeshCount());
  EXPECT_EQ((std::vector<std::uint32_t>{0, 2, 1}), Indices(separate, 0));
  EXPECT_EQ((std::vector<std::uint32_t>{3, 4, 5}), Indices(separate, 1));
}

TEST(Mesh, CombineWithIdentityKeepsTheMesh) {
  const Mesh a = Slanted();
  Mesh copy;
  const CombineInstance instance{&a, 0, Mat4(1.0f)};
  // The braces make a view of one element over the local instance, which saves building a vector.
  copy.CombineMeshes({&instance, 1});
  EXPECT_EQ(Indices(a), Indices(copy));
  ASSERT_EQ(3, copy.VertexCount());
  for (int i = 0; i < 3; ++i) {
    ExpectVec(a.Vertices()[i], copy.Vertices()[i]);
    ExpectVec(a.Normals()[i], copy.Normals()[i]);
    EXPECT_EQ(a.Colors()[i], copy.Colors()[i]);
    EXPECT_EQ(a.UVs()[i], copy.UVs()[i]);
  }
  EXPECT_EQ(a.GetBounds(), copy.GetBounds());
}

TEST(Mesh, CombineTransformsPositionsAndNormals) {
  struct Case {
    const char* what;
    Mat4 transform;
  };
  // Uneven scaling tilts a surface differently from its normal, so moving normals like positions
  // would be wrong. A mirror also reverses the side a triangle's winding faces, so the combine has
  // to bring index order and normals back into agreement.
  const Case cases[] = {
      {"stretch, turn and move", Math::TRS({1, 2, 3}, Math::Euler(0, 90, 0), {2, 1, 1})},
      {"tilt and squash", Math::TRS({0, 0, 0}, Math::Euler(30, 0, 45), {1, 0.25f, 3})},
      {"mirror", Math::TRS({0, -1, 0}, kIdentity, {-1, 1, 1})},
  };
  const Mesh a = Slanted();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CombineInstance instance{&a, 0, c.transform};
    Mesh combined;
    combined.CombineMeshes({&instance, 1});
    ASSERT_EQ(3, combined.VertexCount());
    for (int i = 0; i < 3; ++i) ExpectVec(Math::TransformPoint(c.transform, a.Vertices()[i]), combined.Vertices()[i]);
    // The moved normals must be those of the moved surface, facing the way its winding says.
    Mesh check = combined;
    // Only the front sub-mesh was combined, so no reversed triangle is there to cancel these
    // normals.
    check.RecalculateNormals();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(1.0f, glm::length(combined.Normals()[i]), 1e-5f);
      ExpectVec(check.Normals()[i], combined.Normals()[i]);
    }
  }
  // By hand for the first: a stretch of 2 along x tilts the normal (1, 1, 0) to (1/2, 1, 0), and
  // the quarter turn takes x to -z.
  const CombineInstance instance{&a, 0, cases[0].transform};
  Mesh combined;
  combined.CombineMeshes({&instance, 1});
  ExpectVec(glm::normalize(Vec3(0, 1, -0.5f)), combined.Normals()[0]);

  Mesh untouched;
  // The last argument turns the instance transforms off: the matrix still holds a stretch, a turn
  // and a move, yet the vertices come out as they were.
  untouched.CombineMeshes({&instance, 1}, true, false);
  ExpectVec(a.Vertices()[1], untouched.Vertices()[1]);
  ExpectVec(a.Normals()[1], untouched.Normals()[1]);
}

TEST(Mesh, CombineKeepsAChannelAnyInstanceHasAndFillsTheRest) {
  const Mesh full = Slanted();
  Mesh bare("Bare");
  const std::vector<Vec3> vertices = {{0, 0, 0}, {1, 0, 0}};
  bare.SetVertices(vertices);

  Mesh combined;
  // The bare mesh goes first, so its vertices are added before any instance with normals, colours
  // or UVs is met and still need values. It has no triangles, but its two vertices are copied,
  // which puts vertex 2 of the full mesh at 2 + 2 = 4.
  const std::vector<CombineInstance> instances = {{&bare, 0, Mat4(1.0f)}, {&full, 0, Mat4(1.0f)}};
  combined.CombineMeshes(instances);
  ASSERT_EQ(5, combined.VertexCount());
  ASSERT_EQ(5u, combined.Normals().size());
  ASSERT_EQ(5u, combined.Colors().size());
  ASSERT_EQ(5u, combined.UVs().size());
  ExpectVec({0, 1, 0}, combined.Normals()[0]);
  EXPECT_EQ((RGBA{1, 1, 1, 1}), combined.Colors()[1]);
  EXPECT_EQ(Vec2(0, 0), combined.UVs()[1]);
  EXPECT_EQ(full.Colors()[2], combined.Colors()[4]);

  // When no instance has a channel it stays empty, with no fill values.
  Mesh plain;
  const CombineInstance alone{&bare, 0, Mat4(1.0f)};
  plain.CombineMeshes({&alone, 1});
  EXPECT_TRUE(plain.Normals().empty());
  EXPECT_TRUE(plain.Colors().empty());
  EXPECT_TRUE(plain.UVs().empty());
}

TEST(Mesh, CombineSkipsBadInstancesAndTriangles) {
  const Mesh a = Slanted("A");
  Mesh broken("Broken");
  const std::vector<Vec3> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 1, 3, 2, 1};  // a bad triangle and a stray pair
  broken.SetVertices(vertices);
  broken.SetTriangles(indices);

  LogCapture log;
  Mesh combined("Out");
  // In order: no mesh, a sub-mesh past the two that A has, a mesh that is usable in part, and a
  // good one.
  const std::vector<CombineInstance> instances = {
      {nullptr, 0, Mat4(1.0f)}, {&a, 2, Mat4(1.0f)}, {&broken, 0, Mat4(1.0f)}, {&a, 0, Mat4(1.0f)}};
  combined.CombineMeshes(instances, false);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no mesh"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sub-mesh 2 of \"A\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Broken\""));
  // Skipped instances leave no empty sub-mesh behind, so Broken becomes number 0 and A number 1.
  // The indices of A, 0, 2, 1, move up by the three vertices of Broken.
  EXPECT_EQ(2, combined.SubMeshCount());
  EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2}), Indices(combined, 0));
  EXPECT_EQ((std::vector<std::uint32_t>{3, 5, 4}), Indices(combined, 1));

  // Combining nothing clears what the mesh held before and still leaves one sub-mesh.
  combined.CombineMeshes({}, false);
  EXPECT_EQ(0, combined.VertexCount());
  EXPECT_EQ(1, combined.SubMeshCount());
}

TEST(Mesh, CombiningAMeshIntoItselfReadsWhatItHeld) {
  Mesh mesh = Slanted();
  const Mesh before = mesh;
  const Mat4 up = Math::TRS({0, 1, 0}, kIdentity, Vec3(1));
  // The mesh is source and target at once, and twice over: the second instance must still find the
  // original three vertices after the first has been taken in.
  const std::vector<CombineInstance> instances = {{&mesh, 0, Mat4(1.0f)}, {&mesh, 0, up}};
  mesh.CombineMeshes(instances);
  ASSERT_EQ(6, mesh.VertexCount());
  EXPECT_EQ((std::vector<std::uint32_t>{0, 2, 1, 3, 5, 4}), Indices(mesh));
  for (int i = 0; i < 3; ++i) {
    ExpectVec(before.Vertices()[i], mesh.Vertices()[i]);
    ExpectVec(before.Vertices()[i] + Vec3(0, 1, 0), mesh.Vertices()[i + 3]);
  }
  ExpectVec(before.GetBounds().Max() + Vec3(0, 1, 0), mesh.GetBounds().Max());
}

TEST(Mesh, ReservedRoomTakesACombineOfThatSizeWithoutAllocating) {
  const Mesh piece = Slanted();  // three vertices with every channel, three indices
  // Eight pieces of three vertices and three indices fill the reserved 24 and 24 exactly.
  const std::vector<CombineInstance> pieces(8, CombineInstance{&piece, 0, Mat4(1.0f)});
  Mesh ribbon("Ribbon");
  ribbon.Reserve(24, 24);
  EXPECT_EQ(0, ribbon.VertexCount()) << "reserving adds nothing";
  // Read after the pieces are built and the room is reserved, so only the calls below are counted.
  const std::int64_t before = AllocationCount();
  ribbon.CombineMeshes(pieces, true, false);
  // Clear has to keep the reserved memory, or the second combine would allocate.
  ribbon.Clear();
  ribbon.CombineMeshes(pieces, true, false);
  EXPECT_EQ(0, AllocationCount() - before);
  EXPECT_EQ(24, ribbon.VertexCount());
  EXPECT_EQ(24u, ribbon.Triangles().size());
  EXPECT_EQ(24u, ribbon.UVs().size());
}

TEST(Mesh, ReservedTrianglesTakeASecondSubMeshWithoutAllocatingAndOnlyRealSubMeshesGetRoom) {
  Mesh mesh("Label");
  // Reserving does not create the sub-mesh, and the request is not kept for later, so it is made
  // again once the second one exists.
  mesh.ReserveTriangles(1, 60);  // one sub-mesh so far: nothing to make room in
  mesh.SetSubMeshCount(2);
  EXPECT_EQ(0u, mesh.Triangles(1).size());
  mesh.ReserveTriangles(1, 60);
  mesh.ReserveTriangles(-1, 60);  // ignored
  // Built before the count is read, so that its own allocation stays out of the result.
  const std::vector<std::uint32_t> indices(60, 0);
  const std::int64_t before = AllocationCount();
  mesh.SetTriangles(indices, 1);
  EXPECT_EQ(0, AllocationCount() - before);
  EXPECT_EQ(60u, mesh.Triangles(1).size());
}
