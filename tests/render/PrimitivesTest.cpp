/*
 * Checks the shapes that Primitives builds against a table of expected sizes. Each row of kShapes
 * holds a name, a function that fills a mesh, the bounds, and a point the faces must look away
 * from. The first test runs over the whole table, and the later ones fetch a single shape by its
 * row name through Make to check what is particular to it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "render/Primitives.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

struct Shape {
  const char* name;
  std::function<void(Mesh&)> fill;
  Vec3 min, max;
  // A point inside (behind, for the quad) that every face looks away from; the torus instead
  // looks away from the centre line of its tube, of radius 0.5.
  Vec3 inside;
  bool torus = false;
};

// Along x the same three corners reach 0.5 on one side and 0.5 cos(120 degrees) = -0.25 on the
// other, hence the lopsided bounds of the three-segment cylinder.
const float kSin120 = 0.4330127f;  // 0.5 sin(120 degrees): three segments reach this far along z

// The plain names must match Primitives::Names(), because the ByName test looks its shapes up
// here. The wedge needs an inside point of its own: its slope is the plane y = z, which passes
// through the origin.
const Shape kShapes[] = {
    {"Box", [](Mesh& m) { Primitives::Box(m); }, Vec3(-0.5f), Vec3(0.5f), {0, 0, 0}},
    {"Wedge", [](Mesh& m) { Primitives::Wedge(m); }, Vec3(-0.5f), Vec3(0.5f), {0, -0.25f, 0.25f}},
    {"Cylinder", [](Mesh& m) { Primitives::Cylinder(m); }, Vec3(-0.5f), Vec3(0.5f), {0, 0, 0}},
    {"Cylinder 8", [](Mesh& m) { Primitives::Cylinder(m, 8); }, Vec3(-0.5f), Vec3(0.5f), {0, 0, 0}},
    {"Cylinder 1 (made with 3)",
     [](Mesh& m) { Primitives::Cylinder(m, 1); },
     {-0.25f, -0.5f, -kSin120},
     {0.5f, 0.5f, kSin120},
     {0, 0, 0}},
    {"Cone", [](Mesh& m) { Primitives::Cone(m); }, Vec3(-0.5f), Vec3(0.5f), {0, 0, 0}},
    {"Cone 8", [](Mesh& m) { Primitives::Cone(m, 8); }, Vec3(-0.5f), Vec3(0.5f), {0, 0, 0}},
    {"Sphere", [](Mesh& m) { Primitives::Sphere(m); }, Vec3(-0.5f), Vec3(0.5f), {0, 0, 0}},
    {"Sphere 8x4", [](Mesh& m) { Primitives::Sphere(m, 8, 4); }, Vec3(-0.5f), Vec3(0.5f), {0, 0, 0}},
    {"Torus", [](Mesh& m) { Primitives::Torus(m); }, {-0.6f, -0.1f, -0.6f}, {0.6f, 0.1f, 0.6f}, {}, true},
    {"Torus 0.2 8x4",
     [](Mesh& m) { Primitives::Torus(m, 0.2f, 8, 4); },
     {-0.7f, -0.2f, -0.7f},
     {0.7f, 0.2f, 0.7f},
     {},
     true},
    {"Quad", [](Mesh& m) { Primitives::Quad(m); }, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}},
};

// An unknown name records a failure and returns an empty mesh, so the calling test still runs on.
Mesh Make(const char* name) {
  for (const Shape& s : kShapes)
    if (std::string_view(s.name) == name) {
      Mesh mesh;
      s.fill(mesh);
      return mesh;
    }
  ADD_FAILURE() << "no shape " << name;
  return Mesh();
}

}  // namespace

TEST(Primitives, EveryShapeIsWellFormedAndFacesOutward) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    Mesh mesh;
    shape.fill(mesh);
    const auto vertices = mesh.Vertices();
    const auto normals = mesh.Normals();
    ASSERT_GT(vertices.size(), 0u);
    ASSERT_EQ(vertices.size(), normals.size());
    ASSERT_EQ(vertices.size(), mesh.UVs().size());
    ASSERT_EQ(vertices.size(), mesh.Colors().size());
    for (const RGBA& c : mesh.Colors()) EXPECT_EQ((RGBA{1, 1, 1, 1}), c);
    for (const Vec3& n : normals) EXPECT_NEAR(1.0f, glm::length(n), 1e-5f);

    ExpectVec(shape.min, mesh.GetBounds().Min(), 1e-5f);
    ExpectVec(shape.max, mesh.GetBounds().Max(), 1e-5f);

    ASSERT_EQ(1, mesh.SubMeshCount());
    const auto indices = mesh.Triangles();
    ASSERT_GT(indices.size(), 0u);
    ASSERT_EQ(0u, indices.size() % 3);
    // An ASSERT, because these indices are used to read the vertices just below.
    for (std::uint32_t i : indices) ASSERT_LT(i, vertices.size());

    // Counted and reported once per shape, which keeps a wholly reversed shape from printing a
    // failure for each corner.
    int bad = 0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
      const Vec3 &a = vertices[indices[t]], &b = vertices[indices[t + 1]], &c = vertices[indices[t + 2]];
      const Vec3 face = Math::Cross(b - a, c - a);
      // Checked before the directions, since a triangle without area has no front and its dot
      // products would all be zero.
      ASSERT_GT(glm::length(face), 1e-7f) << "triangle " << t / 3 << " has no area";
      const Vec3 centroid = (a + b + c) / 3.0f;
      Vec3 from = shape.inside;
      // The nearest point on the tube's centre line: the centroid flattened to y = 0 and scaled to
      // the ring radius. Measured from the middle of the torus, the faces around the hole would
      // seem to look inward.
      if (shape.torus) from = glm::normalize(Vec3(centroid.x, 0, centroid.z)) * Primitives::kRingRadius;
      if (Math::Dot(face, centroid - from) <= 0) ++bad;
      // A smooth normal may lean away from its face, but by less than 90 degrees.
      for (int k = 0; k < 3; ++k)
        if (Math::Dot(face, normals[indices[t + static_cast<std::size_t>(k)]]) <= 0) ++bad;
    }
    EXPECT_EQ(0, bad) << "corners whose normal disagrees with the winding, or faces looking inward";
  }
}

TEST(Primitives, BoxHasHardEdges) {
  const Mesh box = Make("Box");
  // Six faces with four corners each. Corners shared between faces would make only 8 vertices,
  // with blended normals.
  EXPECT_EQ(24, box.VertexCount());
  std::set<std::tuple<float, float, float>> directions;
  for (const Vec3& n : box.Normals()) {
    // For a unit vector this sum is 1 only along an axis; an even diagonal gives about 1.73.
    EXPECT_NEAR(1.0f, std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 1e-6f) << "not along an axis";
    directions.insert({n.x, n.y, n.z});
  }
  EXPECT_EQ(6u, directions.size());
}

TEST(Primitives, WedgeRisesAlongForward) {
  const Mesh wedge = Make("Wedge");
  for (const Vec3& v : wedge.Vertices()) EXPECT_LE(v.y, v.z + 1e-6f) << "above the slope";
  std::set<std::tuple<float, float, float>> expected = {
      {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, std::sqrt(0.5f), -std::sqrt(0.5f)}};
  for (const Vec3& n : wedge.Normals()) {
    bool known = false;
    for (const auto& [x, y, z] : expected) known = known || Math::Approximately(n, Vec3(x, y, z));
    EXPECT_TRUE(known) << n.x << ", " << n.y << ", " << n.z;
  }
}

TEST(Primitives, SphereIsSmooth) {
  const Mesh sphere = Make("Sphere");
  // The radius is 0.5 about the origin, so doubling a position gives the unit normal there: (0,
  // 0.5, 0) becomes (0, 1, 0).
  for (int i = 0; i < sphere.VertexCount(); ++i) ExpectVec(sphere.Vertices()[i] * 2.0f, sphere.Normals()[i]);
}

TEST(Primitives, QuadFacesMinusZWithUVsFromBottomLeft) {
  const Mesh quad = Make("Quad");
  ASSERT_EQ(4, quad.VertexCount());
  for (int i = 0; i < 4; ++i) {
    const Vec3& v = quad.Vertices()[i];
    ExpectVec({0, 0, -1}, quad.Normals()[i]);
    // The corner (-0.5, -0.5) maps to (0, 0) and (0.5, 0.5) to (1, 1).
    EXPECT_EQ(Vec2(v.x + 0.5f, v.y + 0.5f), quad.UVs()[i]);
  }
}

TEST(Primitives, ByNameMakesEachShape) {
  for (std::string_view name : Primitives::Names()) {
    SCOPED_TRACE(name);
    Mesh byName;
    ASSERT_TRUE(Primitives::ByName(name, byName));
    const Mesh direct = Make(std::string(name).c_str());
    EXPECT_EQ(direct.VertexCount(), byName.VertexCount());
    EXPECT_EQ(direct.IndexCount(), byName.IndexCount());
  }
  Mesh mesh;
  // An unknown name returns false and leaves the mesh empty.
  EXPECT_FALSE(Primitives::ByName("Blob", mesh));
  EXPECT_EQ(0, mesh.VertexCount());
}
