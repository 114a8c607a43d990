// Ribbons laid on the water along the flume: where their pieces lie, how the lane's edges cut
// them, how their texture is spread, and what happens past the end of the centreline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "render/Mesh.h"
#include "support/ExpectMath.h"
#include "track/DecalSegment.h"
#include "track/TrackBuilder.h"
#include "track/TrackSupport.h"

using namespace qw;

namespace {

// The edges at 0.925 that recur below are half of the default water width, 1.85, on a flume
// without curves.
struct Decals : test::TrackWorld {
  // The flume runs along +z from the origin, so lateral offsets lie along +x.
  Track& Straight() { return MakeStraight(100); }
};

// An empty mesh gives back the seed 1e9, far from any expected edge, so a ribbon with no vertices
// fails the comparison instead of passing unnoticed.
float MinX(const Mesh& m) {
  float x = 1e9f;
  for (const Vec3& v : m.Vertices()) x = std::min(x, v.x);
  return x;
}
float MaxX(const Mesh& m) {
  float x = -1e9f;
  for (const Vec3& v : m.Vertices()) x = std::max(x, v.x);
  return x;
}

}  // namespace

TEST_F(Decals, AChequeredLineSpansTheLaneJustAboveTheWaterWithTheWholeTexture) {
  Track& track = Straight();
  const TrackDetails& d = track.TrackData;
  // Counted after the track is built, so a difference later can only come from the ribbon. The
  // mesh handed to the caller must not count as lent either.
  const int lent = TrackBuilder::GetMeshPool().AllocatedCount();
  auto mesh = TrackBuilder::BuildDecalMesh(track, d.StartLineDist, 0, d.WaterWidth, 0.001f, d.WaterWidth * 0.5f, 10,
                                           true, nullptr);
  ASSERT_NE(nullptr, mesh);
  EXPECT_EQ(lent, TrackBuilder::GetMeshPool().AllocatedCount()) << "every piece back in the pool";
  // Ten pieces share no corners: 10 x 4 vertices here and 10 x 6 indices below.
  ASSERT_EQ(40, mesh->VertexCount()) << "one quad per piece";
  EXPECT_EQ(60u, mesh->Triangles().size());
  const float surface = d.BaseHeight + d.WaterLevel + 0.001f;
  for (const Vec3& v : mesh->Vertices()) EXPECT_NEAR(surface, v.y, 1e-5f);
  EXPECT_NEAR(-0.925f, MinX(*mesh), 1e-5f);
  EXPECT_NEAR(0.925f, MaxX(*mesh), 1e-5f);
  // Each starts at the opposite end of the range, so a mesh without UVs fails both checks below.
  float minV = 1, maxV = 0;
  for (const Vec2& uv : mesh->UVs()) {
    // Compared exactly: this ribbon is as wide as the lane, and clamping it at edges it just
    // touches must not shave anything off its texture.
    EXPECT_TRUE(uv.x == 0.0f || uv.x == 1.0f) << uv.x;
    minV = std::min(minV, uv.y);
    maxV = std::max(maxV, uv.y);
  }
  EXPECT_FLOAT_EQ(0, minV);
  EXPECT_FLOAT_EQ(1, maxV);
  // The ribbon starts on the line and runs half the lane's width along the flume.
  EXPECT_NEAR(d.StartLineDist, mesh->Vertices()[0].z, 1e-3f);
  // Vertex 37 is 4 x 9 + 1, the end-left corner of the last piece.
  EXPECT_NEAR(d.StartLineDist + 0.925f, mesh->Vertices()[37].z, 1e-3f);
  for (const Vec3& n : mesh->Normals()) test::ExpectVec(Vec3(0, 1, 0), n, 1e-5f);
}

TEST_F(Decals, TheLanesEdgesCutARibbonAndItsTextureWhenItIsClamped) {
  Track& track = Straight();
  struct Case {
    const char* what;
    float lateral, width;
    bool clamp;
    float left, right;  // edges across the flume
    float uLeft, uRight;
  };
  // A ribbon spans lateral plus and minus half its width, and U is cut in proportion. At 0.8 and 1
  // wide it runs from 0.3 to 1.3; the edge at 0.925 leaves 0.625 of the width, so U stops at
  // 0.625. At 3 wide, each side keeps 0.925 / 3 of the texture either way from its middle.
  const Case cases[] = {
      {"clamped at the right limit", 0.8f, 1, true, 0.3f, 0.925f, 0, 0.625f},
      {"unclamped, over the wall", 0.8f, 1, false, 0.3f, 1.3f, 0, 1},
      {"clamped at both limits", 0, 3, true, -0.925f, 0.925f, 0.5f - 0.925f / 3, 0.5f + 0.925f / 3},
      {"inside the lane, untouched", -0.2f, 0.5f, true, -0.45f, 0.05f, 0, 1},
      // Wholly beyond the edge: cut to nothing at the edge, never drawn outside it.
      {"clamped, wholly outside", 2, 1, true, 0.925f, 0.925f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mesh = TrackBuilder::BuildDecalMesh(track, 20, c.lateral, c.width, 0.01f, 1, 10, c.clamp, nullptr);
    EXPECT_NEAR(c.left, MinX(*mesh), 1e-5f);
    EXPECT_NEAR(c.right, MaxX(*mesh), 1e-5f);
    // The first piece's four corners are enough for U, while the edges above are taken over all
    // ten pieces.
    const auto uvs = mesh->UVs();
    // Corners run start-left, end-left, end-right, start-right.
    EXPECT_NEAR(c.uLeft, uvs[0].x, 1e-5f);
    EXPECT_NEAR(c.uLeft, uvs[1].x, 1e-5f);
    EXPECT_NEAR(c.uRight, uvs[2].x, 1e-5f);
    EXPECT_NEAR(c.uRight, uvs[3].x, 1e-5f);
  }
}

TEST_F(Decals, AWidenedCurveLetsAClampedRibbonReachItsWiderEdge) {
  Track& track = MakeStraight(100, [](TrackDetails& d) {
    d.SegmentsCount = 50;
    d.Curves = {{1, 20, 5}};  // segments of 2 units: the curve runs from 40 to 50, widest at 45
  });
  const float limit = track.GetLateralLimits(45).y;
  // The ribbon reaches 0.8 + 0.5 = 1.3. Unless the lane is wider than that here, the clamp would
  // rightly cut it and the check below would mean nothing.
  ASSERT_GT(limit, 1.3f);
  auto mesh = TrackBuilder::BuildDecalMesh(track, 45, 0.8f, 1, 0.01f, 0.1f, 1, true, nullptr);
  EXPECT_NEAR(1.3f, MaxX(*mesh), 1e-5f) << "the widened lane holds the whole ribbon";
}

TEST_F(Decals, ARibbonPastTheEndOfTheCentrelineCarriesOnFromItsStart) {
  Track& track = Straight();
  auto mesh = TrackBuilder::BuildDecalMesh(track, 99.5f, 0, 1, 0.01f, 1, 10, true, nullptr);
  ASSERT_EQ(40, mesh->VertexCount());
  // Pieces are 0.1 long, so the sixth would start at 99.5 + 0.5 = 100, the track's length, and
  // starts at 0 instead.
  const float starts[] = {99.5f, 99.6f, 99.7f, 99.8f, 99.9f, 0, 0.1f, 0.2f, 0.3f, 0.4f};
  // Vertex 4 x i is the start-left corner of piece i; where each piece ends is not checked.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(starts[i], mesh->Vertices()[static_cast<std::size_t>(4 * i)].z, 2e-3f) << i;
}

TEST_F(Decals, ARebuildRefillsTheMeshItIsGivenWithTheNewRibbonOnly) {
  Track& track = Straight();
  auto mesh = TrackBuilder::BuildDecalMesh(track, 30, 0, 1, 0.01f, 2, 20, true, nullptr);
  ASSERT_EQ(80, mesh->VertexCount());
  // The address is noted now because the next call takes the pointer over, and mesh must not be
  // used after that.
  Mesh* first = mesh.get();
  auto again = TrackBuilder::BuildDecalMesh(track, 40, 0.2f, 0.5f, 0.01f, 0.5f, 5, true, std::move(mesh));
  EXPECT_EQ(first, again.get()) << "the same mesh object";
  EXPECT_EQ(20, again->VertexCount());
  EXPECT_EQ(30u, again->Triangles().size());
  // Anything left of the old ribbon, which started at 30, would pull this minimum down.
  EXPECT_NEAR(40, again->GetBounds().Min().z, 1e-3f) << "bounds follow the new ribbon";
  EXPECT_NEAR(0.45f, again->GetBounds().Max().x, 1e-5f);
}

TEST_F(Decals, ARibbonRebuiltFromItsKeptFramesMatchesOneMeasuredAfresh) {
  Track& track = MakeTrack({Vec3(0, 0, 0), Vec3(10, 0, 40), Vec3(0, -2, 80)});  // bending and falling
  // Lives across all the steps, as does the mesh, so each build meets what the one before it left
  // behind.
  DecalFrames frames;
  std::shared_ptr<Mesh> kept;
  struct Step {
    const char* what;
    float dist, lateral, width, length;
  };
  // Each step changes one value from the step before, so a failure names the change that kept
  // frames did not survive.
  const Step steps[] = {{"first build", 30, 0.2f, 0.3f, 2},
                        {"wider", 30, 0.2f, 1.5f, 2},
                        {"moved sideways", 30, -0.4f, 1.5f, 2},
                        {"moved along", 31, -0.4f, 1.5f, 2},
                        {"longer", 31, -0.4f, 1.5f, 2.5f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // 2 gives 20 pieces and 2.5 gives 25: pieces stay 0.1 long and only their number grows.
    const int count = static_cast<int>(std::ceil(s.length / 0.1f));
    // On the first step kept is null and the frames are unused; later steps refill both.
    kept = TrackBuilder::BuildDecalMesh(track, s.dist, s.lateral, s.width, 0.01f, s.length, count, true,
                                        std::move(kept), &frames);
    auto fresh = TrackBuilder::BuildDecalMesh(track, s.dist, s.lateral, s.width, 0.01f, s.length, count, true, nullptr);
    ASSERT_EQ(fresh->VertexCount(), kept->VertexCount());
    for (int i = 0; i < fresh->VertexCount(); ++i)
      test::ExpectVec(fresh->Vertices()[static_cast<std::size_t>(i)], kept->Vertices()[static_cast<std::size_t>(i)],
                      1e-5f);
  }
}

// A ribbon is its pieces one after the other: each quad of the merged mesh is the piece built on
// its own over the same stretch (a bending, falling flume; clamped and not, partly beyond an edge).
TEST_F(Decals, ARibbonIsItsPiecesOneAfterTheOther) {
  Track& track = MakeTrack({Vec3(0, 0, 0), Vec3(10, 0, 40), Vec3(0, -2, 80)});
  struct Case {
    float lateral, width;
    bool clamp;
  };
  // The first ribbon, from -0.05 to 0.45, lies inside the lane; the other two run from 0.2 to 1.6,
  // across the edge at 0.925.
  for (const Case& c : {Case{0.2f, 0.5f, true}, Case{0.9f, 1.4f, true}, Case{0.9f, 1.4f, false}}) {
    SCOPED_TRACE(std::to_string(c.lateral) + " wide " + std::to_string(c.width) + (c.clamp ? " clamped" : ""));
    constexpr int kCount = 12;
    constexpr float kLength = 1.2f, kStart = 35;
    const auto ribbon =
        TrackBuilder::BuildDecalMesh(track, kStart, c.lateral, c.width, 0.01f, kLength, kCount, c.clamp, nullptr);
    ASSERT_EQ(4 * kCount, ribbon->VertexCount());
    ASSERT_EQ(static_cast<std::size_t>(6 * kCount), ribbon->Triangles().size());
    for (int i = 0; i < kCount; ++i) {
      // Piece i starts 0.1 x i past 35, the stretch that quad i of the ribbon covers.
      DecalSegment piece(i, track, kStart + kLength / kCount * static_cast<float>(i), c.lateral, 0.01f, c.width,
                         kLength / kCount);
      ASSERT_NE(nullptr, piece.Mesh);
      // The piece is told its place and the total because its UVs must equal its share of the
      // whole ribbon's, not a full texture of its own.
      piece.Build(i, kCount, c.clamp);
      for (int v = 0; v < 4; ++v) {
        const auto at = static_cast<std::size_t>(4 * i + v);
        test::ExpectVec(piece.Mesh->Vertices()[static_cast<std::size_t>(v)], ribbon->Vertices()[at], 1e-4f);
        test::ExpectVec(piece.Mesh->Normals()[static_cast<std::size_t>(v)], ribbon->Normals()[at], 1e-5f);
        EXPECT_EQ(piece.Mesh->UVs()[static_cast<std::size_t>(v)], ribbon->UVs()[at]);
      }
      // A piece numbers its corners from 0, so merging shifts them by four per piece before it:
      // piece 3's indices go up by 12.
      for (int t = 0; t < 6; ++t)
        EXPECT_EQ(static_cast<std::uint32_t>(4 * i) + piece.Mesh->Triangles()[static_cast<std::size_t>(t)],
                  ribbon->Triangles()[static_cast<std::size_t>(6 * i + t)]);
      // The pool is shared, so each piece's mesh goes back before the next one is built.
      TrackBuilder::GetMeshPool().FreeMesh(piece.Mesh);
    }
  }
}
