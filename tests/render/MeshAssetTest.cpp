/*
 * Loads Mesh assets through the fixture's resources and compares them with meshes built directly
 * or with values worked out by hand. The sources are built-in primitive paths, JSON with raw
 * vertex data, and JSON that names a primitive and its parameters. A test first writes its JSON
 * under a path without an extension, then loads that same path, and the mesh takes its name from
 * the last part of the path. The last two tests expect AssetError instead and check its kind and
 * the text of its message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "render/MeshAsset.h"
#include "render/Primitives.h"
#include "scene/ComponentRegistry.h"
#include "support/ExpectMath.h"
#include "support/TempAssets.h"

using namespace qw;
using namespace qw::test;

namespace {

struct MeshAssets : test::TempAssetsTest {};

// The vertex count is asserted first because the loop indexes both meshes. A failed ASSERT leaves
// only this helper, so the calling test carries on. Normals, colours and UVs are not compared
// here.
void ExpectSameGeometry(const Mesh& expected, const Mesh& actual) {
  ASSERT_EQ(expected.VertexCount(), actual.VertexCount());
  for (int i = 0; i < expected.VertexCount(); ++i) ExpectVec(expected.Vertices()[i], actual.Vertices()[i]);
  // Copying into vectors compares length, order and values, so the same triangles listed in
  // another order would not match.
  EXPECT_EQ(std::vector<std::uint32_t>(expected.Triangles().begin(), expected.Triangles().end()),
            std::vector<std::uint32_t>(actual.Triangles().begin(), actual.Triangles().end()));
  EXPECT_EQ(expected.GetBounds(), actual.GetBounds());
}

}  // namespace

TEST_F(MeshAssets, PrimitivesByPathNeedNoFile) {
  // Looping over the listed names means a primitive added to that list is covered here without a
  // change to the test.
  for (std::string_view name : Primitives::Names()) {
    SCOPED_TRACE(name);
    const Mesh& mesh = resources->Load<Mesh>("primitives/" + std::string(name));
    EXPECT_EQ(name, mesh.Name());
    Mesh expected;
    Primitives::ByName(name, expected);
    ExpectSameGeometry(expected, mesh);
    // ExpectSameGeometry leaves normals out, so at least their number is checked here.
    EXPECT_EQ(expected.Normals().size(), mesh.Normals().size());
  }
}

TEST_F(MeshAssets, RawDataWithNormalsRecalculated) {
  // The fourth corner is lifted to z = 2, which puts the two triangles in different planes. The
  // colours use four spellings: six hex digits and three numbers both get alpha 1, while four
  // numbers and eight hex digits carry their own alpha.
  Write("meshes/Plate", R"({ "vertices": [[-1, -1, 0], [-1, 1, 0], [1, 1, 0], [1, -1, 2]],
    "triangles": [0, 1, 2, 0, 2, 3],
    "colors": ["#FF0000", [0, 1, 0], [0, 0, 1, 0.5], "#FFFFFF80"],
    "uvs": [[0, 0], [0, 1], [1, 1], [1, 0]] })");
  const Mesh& mesh = resources->Load<Mesh>("meshes/Plate");
  EXPECT_EQ("Plate", mesh.Name());
  ASSERT_EQ(4, mesh.VertexCount());
  EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}),
            std::vector<std::uint32_t>(mesh.Triangles().begin(), mesh.Triangles().end()));
  // Vertex 1 belongs to the flat first triangle only, so the tilted second one cannot bend its
  // normal. Vertices 0 and 2 are in both and would give an average.
  ExpectVec({0, 0, -1}, mesh.Normals()[1]);  // clockwise from -z faces -z
  EXPECT_EQ((RGBA{1, 0, 0, 1}), mesh.Colors()[0]);
  EXPECT_EQ((RGBA{0, 1, 0, 1}), mesh.Colors()[1]);
  EXPECT_EQ((RGBA{0, 0, 1, 0.5f}), mesh.Colors()[2]);
  // The hex pair 80 is 128, so alpha is 128/255, about 0.502, and not exactly one half.
  EXPECT_NEAR(128.0f / 255.0f, mesh.Colors()[3].a, 1e-6f);
  EXPECT_EQ(Vec2(1, 1), mesh.UVs()[2]);
  ExpectVec({-1, -1, 0}, mesh.GetBounds().Min());
  ExpectVec({1, 1, 2}, mesh.GetBounds().Max());

  // The winding of this triangle would give a normal along -z. Finding +y on each vertex therefore
  // shows that normals in the file are kept and not recalculated.
  Write("meshes/Given", R"({ "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 2],
    "normals": [[0, 1, 0], [0, 1, 0], [0, 1, 0]] })");
  const Mesh& given = resources->Load<Mesh>("meshes/Given");
  for (const Vec3& n : given.Normals()) ExpectVec({0, 1, 0}, n);
  // A channel the file does not mention stays empty; it is not filled with default values.
  EXPECT_TRUE(given.Colors().empty());
  EXPECT_TRUE(given.UVs().empty());
}

TEST_F(MeshAssets, RawDataWithOneTriangleListPerMaterial) {
  // A square over two materials and a third, empty sub-mesh: each list keeps its own triangles.
  Write("meshes/Panels", R"({ "vertices": [[-1, 0, 0], [-1, 1, 0], [0, 1, 0], [0, 0, 0], [1, 1, 0], [1, 0, 0]],
    "submeshes": [[0, 1, 2, 0, 2, 3], [3, 2, 4, 3, 4, 5], []] })");
  const Mesh& mesh = resources->Load<Mesh>("meshes/Panels");
  ASSERT_EQ(3, mesh.SubMeshCount());
  auto triangles = [&](int s) {
    return std::vector<std::uint32_t>(mesh.Triangles(s).begin(), mesh.Triangles(s).end());
  };
  EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}), triangles(0));
  EXPECT_EQ((std::vector<std::uint32_t>{3, 2, 4, 3, 4, 5}), triangles(1));
  EXPECT_TRUE(triangles(2).empty());
  // The count runs over all sub-meshes: 6 + 6 + 0.
  EXPECT_EQ(12, mesh.IndexCount());
  // Normals come from every sub-mesh's triangles: vertices 4 and 5 are only in the second.
  for (const Vec3& n : mesh.Normals()) ExpectVec({0, 0, -1}, n);
  ExpectVec({-1, 0, 0}, mesh.GetBounds().Min());
  ExpectVec({1, 1, 0}, mesh.GetBounds().Max());

  // "triangles" is still one sub-mesh.
  Write("meshes/One", R"({ "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 2] })");
  EXPECT_EQ(1, resources->Load<Mesh>("meshes/One").SubMeshCount());
}

TEST_F(MeshAssets, PrimitiveWithParameters) {
  // Each case pairs a JSON text with the direct call that should build the same mesh.
  struct Case {
    const char* json;
    std::function<void(Mesh&)> expected;
  };
  // Bounds are compared exactly, so the JSON number 0.15 has to reach the torus as the same float
  // as 0.15f.
  const Case cases[] = {
      {R"({ "primitive": "Torus", "tubeRadius": 0.15, "segments": 32, "tubeSegments": 12 })",
       [](Mesh& m) { Primitives::Torus(m, 0.15f, 32, 12); }},
      {R"({ "primitive": "Cylinder", "segments": 12 })", [](Mesh& m) { Primitives::Cylinder(m, 12); }},
      {R"({ "primitive": "Sphere", "segments": 16, "rings": 10 })", [](Mesh& m) { Primitives::Sphere(m, 16, 10); }},
      {R"({ "primitive": "Wedge" })", [](Mesh& m) { Primitives::Wedge(m); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Each case gets its own path, so a mesh loaded for one case cannot stand in for another. The
    // counter has already moved on when the name is checked below, hence n - 1.
    const std::string path = "meshes/Shape" + std::to_string(n++);
    Write(path, c.json);
    const Mesh& mesh = resources->Load<Mesh>(path);
    EXPECT_EQ("Shape" + std::to_string(n - 1), mesh.Name());
    Mesh expected;
    c.expected(expected);
    ExpectSameGeometry(expected, mesh);
  }
  // The tube's centre line has radius 0.5, so the torus reaches 0.5 + 0.15 = 0.65 along x and z,
  // and only the tube radius 0.15 along y.
  ExpectVec({0.65f, 0.15f, 0.65f}, resources->Load<Mesh>("meshes/Shape0").GetBounds().extents);
}

TEST_F(MeshAssets, MissingFile) {
  // The second path has the primitives prefix but no known shape name, and it too must be reported
  // as a missing file.
  for (const char* path : {"meshes/Nope", "primitives/Blob"}) {
    try {
      resources->Load<Mesh>(path);
      // Reached only when Load returns without throwing. An exception of another type is not
      // caught below and fails the test as well.
      ADD_FAILURE() << path << " loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(AssetError::Kind::Missing, e.GetKind());
      EXPECT_NE(std::string::npos, std::string(e.what()).find("assets/" + std::string(path) + ".json")) << e.what();
    }
  }
}

TEST_F(MeshAssets, BadFilesNameTheFileAndField) {
  // The strings in expected are fragments of the error message. All must occur, in whatever order.
  struct Case {
    std::string json;
    std::vector<std::string> expected;
  };
  // Two openings to build on: tri is a complete, valid mesh body without braces, to which a case
  // adds one wrong key, and sub stops just before the value of "submeshes", which the case
  // supplies along with the closing brace.
  const std::string tri = R"("vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 2])";
  const std::string sub = R"({ "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "submeshes": )";
  // Number size decides which error appears. 1e39 fits a double but not a float, so the JSON
  // parses and the vertex is named. 1e999 does not even fit a double, so parsing itself stops, at
  // column 23 where the number begins. 1e-99999 shrinks to zero, which parses and then fails the
  // radius check.
  const Case cases[] = {
      {R"({ "vertices": [)", {"line 1", "not valid JSON"}},
      {"[1, 2, 3]", {"expected an object"}},
      {R"({ "vertices": [[0, 0, 0]] })", {"needs \"vertices\" and \"triangles\" (or \"submeshes\")"}},
      {R"({ "submeshes": [[0, 1, 2]] })", {"needs \"vertices\""}},
      {"{ " + tri + R"(, "submeshes": [[0, 1, 2]] })", {"either \"triangles\"", "or \"submeshes\", not both"}},
      {"{ " + tri + R"(, "colour": [] })", {"unknown key \"colour\"", "vertices, triangles, submeshes, normals"}},
      {R"({ "vertices": "none", "triangles": [] })", {"field \"vertices\"", "expected a list"}},
      {R"({ "vertices": [[0, 0, 0], [0, 0]], "triangles": [] })", {"field \"vertices[1]\"", "expected [x, y, z]"}},
      {R"({ "vertices": [[0, 0, 1e39]], "triangles": [] })", {"field \"vertices[0]\"", "too large"}},
      // Too large for a double, or nested deep enough to exhaust the stack: the file is unreadable.
      {R"({ "vertices": [[0, 0, 1e999]], "triangles": [] })", {"line 1, column 23", "number overflow"}},
      {R"({ "primitive": "Torus", "tubeRadius": 1e-99999 })", {"field \"tubeRadius\"", "below 0.5"}},
      {R"({ "vertices": )" + std::string(20000, '[') + std::string(20000, ']') + R"(, "triangles": [] })",
       {"nested deeper than 256"}},
      {R"({ "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 3] })",
       {"field \"triangles[2]\"", "index 3 is outside the 3 vertices"}},
      {R"({ "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [-1, 1, 2] })", {"field \"triangles[0]\""}},
      {R"({ "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1.5, 2] })",
       {"field \"triangles[1]\"", "whole number"}},
      {R"({ "vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 2, 0] })",
       {"field \"triangles\"", "4 indices"}},
      // One list per material: each list and each index named by its place.
      {sub + R"(3 })", {"field \"submeshes\"", "expected a list of sub-meshes"}},
      {sub + R"([] })", {"field \"submeshes\"", "at least one sub-mesh"}},
      {sub + R"([[0, 1, 2], 5] })", {"field \"submeshes[1]\"", "expected a list of vertex indices"}},
      {sub + R"([[0, 1, 2], [0, 1, 3]] })", {"field \"submeshes[1][2]\"", "index 3 is outside the 3 vertices"}},
      {sub + R"([[0, -1, 2]] })", {"field \"submeshes[0][1]\"", "index -1 is outside"}},
      {sub + R"([[0, 1, 2.5]] })", {"field \"submeshes[0][2]\"", "whole number"}},
      {sub + R"([["0", 1, 2]] })", {"field \"submeshes[0][0]\"", "expected a vertex index"}},
      {sub + R"([[0, 1, 2], [0, 1]] })", {"field \"submeshes[1]\"", "2 indices do not make whole triangles"}},
      {sub + R"([[0, 1, 2], [0, 1, 1e999]] })", {"line 1", "number overflow"}},
      {"{ " + tri + R"(, "normals": [[0, 1, 0], [0, 1, 0]] })", {"field \"normals\"", "2 normals for 3 vertices"}},
      {"{ " + tri + R"(, "colors": ["#GG0000", "#FFFFFF", "#FFFFFF"] })", {"field \"colors[0]\"", "colour"}},
      {"{ " + tri + R"(, "uvs": [[0, 0]] })", {"field \"uvs\"", "1 UVs for 3 vertices"}},
      {R"({ "primitive": "Blob" })", {"field \"primitive\"", "unknown primitive \"Blob\"", "Box, Wedge"}},
      {R"({ "primitive": 3 })", {"field \"primitive\"", "expected a primitive name"}},
      {R"({ "primitive": "Cylinder", "segments": 2 })", {"field \"segments\"", "3..256"}},
      {R"({ "primitive": "Cone", "segments": 1000 })", {"field \"segments\"", "3..256"}},
      {R"({ "primitive": "Sphere", "rings": 12.5 })", {"field \"rings\"", "whole number"}},
      {R"({ "primitive": "Torus", "tubeSegments": "many" })", {"field \"tubeSegments\""}},
      {R"({ "primitive": "Torus", "tubeRadius": 0.5 })", {"field \"tubeRadius\"", "below 0.5"}},
      {R"({ "primitive": "Torus", "tubeRadius": "thick" })", {"field \"tubeRadius\"", "expected a number"}},
      {R"({ "primitive": "Box", "segments": 8 })", {"unknown key \"segments\"", "takes no parameters"}},
      {R"({ "primitive": "Sphere", "tubeSegments": 8 })", {"unknown key \"tubeSegments\"", "takes segments, rings"}},
      {R"({ "primitive": "Quad", "vertices": [] })", {"unknown key \"vertices\""}},
  };
  // All cases rewrite one path, so a failed load must not be remembered: the next case would then
  // see the message of the one before.
  for (const Case& c : cases) {
    // The trace is cut short because the deeply nested case holds 40,000 brackets.
    SCOPED_TRACE(c.json.substr(0, 80));
    Write("meshes/Bad", c.json);
    try {
      resources->Load<Mesh>("meshes/Bad");
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      const std::string message = e.what();
      EXPECT_EQ(AssetError::Kind::Invalid, e.GetKind());
      // Position 0 means the message starts with the file's path; finding it further in is not
      // enough.
      EXPECT_EQ(0u, message.find("assets/meshes/Bad.json: ")) << message;
      for (const std::string& piece : c.expected) EXPECT_NE(std::string::npos, message.find(piece)) << message;
    }
  }
}
