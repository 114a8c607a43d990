// The boats' meshes made at build time: four sub-meshes each, every triangle flat-shaded and facing
// the way its normal says (so none is culled from outside), the normal boat's size at the waterline,
// the upgrade longer, and the same bytes on every run.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "core/Files.h"
#include "render/MeshAsset.h"
#include "scene/ComponentRegistry.h"
#include "scene/Resources.h"
#include "support/ExpectMath.h"

using namespace qw;

namespace {

struct BoatMeshes : ::testing::Test {
  BoatMeshes() { resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR); }
  const Mesh& Load(const char* name) { return resources.Load<Mesh>(std::string("meshes/boats/") + name); }

  ComponentRegistry registry;
  Resources resources{QW_ASSETS_DIR, registry};
};

// The model is made of closed pieces (hull, cabin, roof, each window...). Within each piece every
// edge is met once each way (so it is closed and its triangles wound alike), and its volume by the
// divergence theorem, the sum of a . (b x c) / 6, is positive: the fronts face out. A piece turned
// inside out would show its back faces, which the renderer culls.
void ExpectClosedPiecesTurnedOutward(const Mesh& mesh) {
  using Key = std::array<long, 3>;
  auto key = [&](std::uint32_t i) {
    const Vec3 v = mesh.Vertices()[i];
    return Key{std::lround(v.x * 1e4f), std::lround(v.y * 1e4f), std::lround(v.z * 1e4f)};
  };
  struct Triangle {
    std::array<Key, 3> corners;
    Vec3 a, b, c;
  };
  std::vector<Triangle> triangles;
  for (int s = 0; s < mesh.SubMeshCount(); ++s)
    for (std::size_t t = 0; t + 2 < mesh.Triangles(s).size(); t += 3) {
      const auto* i = &mesh.Triangles(s)[t];
      triangles.push_back(
          {{key(i[0]), key(i[1]), key(i[2])}, mesh.Vertices()[i[0]], mesh.Vertices()[i[1]], mesh.Vertices()[i[2]]});
    }
  // Pieces: triangles joined through shared edges.
  std::vector<std::size_t> parent(triangles.size());
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  std::function<std::size_t(std::size_t)> root = [&](std::size_t i) {
    return parent[i] == i ? i : parent[i] = root(parent[i]);
  };
  std::map<std::pair<Key, Key>, std::vector<std::size_t>> edges;
  for (std::size_t t = 0; t < triangles.size(); ++t)
    for (int k = 0; k < 3; ++k) {
      const Key& p = triangles[t].corners[static_cast<std::size_t>(k)];
      const Key& q = triangles[t].corners[static_cast<std::size_t>((k + 1) % 3)];
      edges[{p, q}].push_back(t);
    }
  for (const auto& [edge, users] : edges) {
    const auto back = edges.find({edge.second, edge.first});
    ASSERT_TRUE(back != edges.end()) << "an edge with a face on one side only: the piece is open or wound both ways";
    EXPECT_EQ(users.size(), back->second.size()) << "an edge met more often one way than the other";
    for (std::size_t t : users) parent[root(t)] = root(back->second.front());
  }
  std::map<std::size_t, double> volumes;
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    const Triangle& tri = triangles[t];
    volumes[root(t)] += Math::Dot(tri.a, Math::Cross(tri.b, tri.c)) / 6.0;
  }
  EXPECT_GE(volumes.size(), 8u) << "hull, cabin, roof, motor and windows at least";
  for (const auto& [piece, volume] : volumes) EXPECT_GT(volume, 1e-7) << "a piece turned inside out";
}

}  // namespace

TEST_F(BoatMeshes, FourSubMeshesOfFlatFacesTurnedOutward) {
  for (const char* name : {"Boat", "BoatUpgrade"}) {
    SCOPED_TRACE(name);
    const Mesh& mesh = Load(name);
    ASSERT_EQ(4, mesh.SubMeshCount()) << "trim, glass, the racer's colour, white";
    ASSERT_EQ(static_cast<std::size_t>(mesh.VertexCount()), mesh.Normals().size());
    for (int s = 0; s < 4; ++s) {
      const auto triangles = mesh.Triangles(s);
      EXPECT_GE(triangles.size(), 3u * 12) << "sub-mesh " << s << " has a dozen faces at least";
      for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const Vec3 a = mesh.Vertices()[triangles[t]], b = mesh.Vertices()[triangles[t + 1]],
                   c = mesh.Vertices()[triangles[t + 2]];
        const Vec3 face = Math::Cross(b - a, c - a);
        ASSERT_GT(Math::Magnitude(face), 1e-7f) << "no triangle without area";
        const Vec3 unit = face / Math::Magnitude(face);
        // Flat: every corner carries the face's own normal (so no corner is shared with another face).
        for (std::size_t k = 0; k < 3; ++k)
          EXPECT_GT(Math::Dot(unit, mesh.Normals()[triangles[t + k]]), 0.99f) << "triangle " << t / 3 << " of " << s;
      }
    }
    ExpectClosedPiecesTurnedOutward(mesh);
  }
}

TEST_F(BoatMeshes, TheBoatSitsAtTheWaterlineBowForwardAndFitsTheFlumeEnlarged) {
  const Bounds boat = Load("Boat").GetBounds();
  EXPECT_NEAR(0.6f, boat.Size().x, 0.02f) << "wide";
  EXPECT_NEAR(1.3f, boat.Size().z, 0.1f) << "long: the hull's 1.2 and the motor over the stern";
  EXPECT_NEAR(0.5f, boat.Size().y, 0.05f) << "high";
  EXPECT_NEAR(0.6f, boat.Max().z, 0.01f) << "the bow's point is 0.6 ahead of the origin";
  EXPECT_LT(boat.Min().y, 0.0f) << "the keel below the waterline";
  EXPECT_GT(boat.Max().y, 0.35f) << "the cabin well above it";
  EXPECT_NEAR(0.0f, boat.center.x, 1e-4f) << "symmetric";
  EXPECT_LT(boat.Size().x * 1.25f, 1.85f / 2) << "two enlarged boats fit side by side on the water";

  const Bounds upgrade = Load("BoatUpgrade").GetBounds();
  EXPECT_GT(upgrade.Size().z, boat.Size().z + 0.15f) << "the upgrade is longer";
  EXPECT_LE(upgrade.Size().x, boat.Size().x + 0.01f);
  EXPECT_LE(upgrade.Size().y, boat.Size().y + 0.01f);
}

TEST(Meshgen, TheSameMeshesComeOutOnEveryRun) {
  const std::filesystem::path again =
      std::filesystem::temp_directory_path() / ("qw-meshgen-" + std::to_string(::getpid()));
  std::filesystem::remove_all(again);
  ASSERT_EQ(0, std::system(("\"" QW_MESHGEN "\" \"" + again.string() + "\"").c_str()));
  for (const char* name : {"Boat.json", "BoatUpgrade.json"}) {
    SCOPED_TRACE(name);
    const auto made = Files::ReadText(std::filesystem::path(QW_GENERATED_ASSETS_DIR) / "meshes" / "boats" / name);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made, Files::ReadText(again / "boats" / name));
  }
  std::filesystem::remove_all(again);
}
