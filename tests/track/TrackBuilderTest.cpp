#include <gtest/gtest.h>

#include <algorithm>

#include "physics/MeshCollider.h"
#include "physics/PhysicsWorld.h"
#include "presentation/Extensions.h"
#include "presentation/HSBColor.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "scene/Layers.h"
#include "support/ExpectMath.h"
#include "track/TrackBuilder.h"
#include "track/TrackSupport.h"

using namespace qw;

namespace {

struct Builder : test::TrackWorld {
  static Node& Child(Track& track, std::string_view name) {
    Node* node = Extensions::FindIncludingInactive(&track.GetNode(), name);
    EXPECT_NE(nullptr, node) << name;
    return *node;
  }
  static Mesh& MeshOf(Track& track, std::string_view name) {
    return *Child(track, name).GetComponent<MeshFilter>()->GetMesh();
  }
};

}  // namespace

TEST_F(Builder, CurvesTaperFromNothingAtTheirEndsToTheirWidestInside) {
  struct Case {
    int length;
    std::vector<float> joints;  // widening factor at each joint, start to end
  };
  for (const Case& c : {Case{4, {0, 0.1464f, 0.8536f, 0.8536f, 0}}, Case{5, {0, 0.0955f, 0.6545f, 1.0f, 0.6545f, 0}}}) {
    Track& track = MakeStraight(40, [&](TrackDetails& d) {
      d.SegmentsCount = 20;
      d.Curves = {{1, 8, c.length}};
    });
    const auto& segments = track.TrackSegments();
    for (int j = 0; j <= c.length; ++j) {
      const TrackSegment& s = segments[static_cast<std::size_t>(8 + j)];
      // A joint's widening is the next segment's start scale, and none once past the curve.
      const float factor = s.IsExtended() ? s.CurveScaleStart : 0.0f;
      EXPECT_NEAR(c.joints[static_cast<std::size_t>(j)], factor, 1e-4f) << c.length << " joint " << j;
      // The flume's right edge at the joint: the plain half width plus the curve's widening.
      const float edge = segments[static_cast<std::size_t>(8 + j - 1)].LateralLimitsEnd.y;
      EXPECT_NEAR(0.925f + 0.5f * c.joints[static_cast<std::size_t>(j)], edge, 1e-4f) << c.length << " joint " << j;
    }
    // A curve's first segment starts plain and its last one ends plain.
    EXPECT_FLOAT_EQ(0.925f, segments[8].LateralLimitsStart.y);
    EXPECT_FLOAT_EQ(0.925f, segments[static_cast<std::size_t>(8 + c.length - 1)].LateralLimitsEnd.y);
    EXPECT_FLOAT_EQ(static_cast<float>(2 * 1 + 1) / static_cast<float>(2 * c.length), segments[9].CurveEndNormal);
  }
}

TEST_F(Builder, SegmentsOutsideCurvesKeepNeutralValuesAndNoCurveMeshes) {
  Track& track = MakeStraight(40, [](TrackDetails& d) {
    d.SegmentsCount = 10;
    d.Curves = {{1, 2, 3}, {0, 6, 2}};  // a curve with Side 0 leaves its segments plain
  });
  for (int i : {0, 1, 5, 6, 7, 9}) {
    const TrackSegment& s = track.TrackSegments()[static_cast<std::size_t>(i)];
    EXPECT_FALSE(s.IsExtended()) << i;
    EXPECT_EQ(nullptr, s.CurveMesh) << i;
    EXPECT_EQ(nullptr, s.CurveCollisionMesh) << i;
    EXPECT_EQ(nullptr, s.StructureMesh) << i;  // handed back once merged
    if (i == 6 || i == 7) continue;            // inside the Side 0 curve: tapered, though never widened
    EXPECT_EQ(0.0f, s.CurveStartNormal) << i;
    EXPECT_EQ(0.0f, s.CurveEndNormal) << i;
    EXPECT_EQ(1.0f, s.CurveScaleStart) << i;
    EXPECT_EQ(1.0f, s.CurveScaleEnd) << i;
  }
  for (int i : {2, 3, 4}) EXPECT_NE(nullptr, track.TrackSegments()[static_cast<std::size_t>(i)].CurveMesh) << i;
}

TEST_F(Builder, TheLastSegmentComparesWithItself) {
  Track& track = MakeStraight(40, [](TrackDetails& d) {
    d.SegmentsCount = 10;
    d.Curves = {{1, 7, 3}};
  });
  const TrackSegment& last = track.TrackSegments().back();
  EXPECT_GT(last.LateralLimitsStart.y, 0.925f);
  EXPECT_FLOAT_EQ(last.LateralLimitsStart.y, last.LateralLimitsEnd.y);
}

TEST_F(Builder, TheBodySectionOnAStraightLevelCentreline) {
  Track& track = MakeStraight(256);  // 256 segments of 1
  const Mesh& body = MeshOf(track, "Structure");
  ASSERT_EQ(32 * 256, body.VertexCount());
  ASSERT_EQ(48 * 256, body.IndexCount());
  // Segment 3 starts at z = 3; its pieces lie at fixed offsets from the centreline point.
  const auto v = body.Vertices().subspan(32 * 3, 32);
  test::ExpectVec(Vec3(-1, 0.01f, 3), v[0], 1e-4f);  // floor top, start-left
  test::ExpectVec(Vec3(-1, 0.11f, 3), v[8], 1e-4f);  // left wall top
  test::ExpectVec(Vec3(1, 0.01f, 4), v[2], 1e-4f);   // floor top, end-right
  test::ExpectVec(Vec3(1, 0, 3), v[7], 1e-4f);       // floor underside, start-right
  EXPECT_NEAR(-0.925f, v[16].x, 1e-5f);              // left wall, inner face
  EXPECT_NEAR(0.925f, v[28].x, 1e-5f);               // right wall, inner face
  // Normals come from the merged triangles: the floor top faces up.
  EXPECT_NEAR(1.0f, body.Normals()[32 * 3].y, 1e-3f);
  // One body, one collider, drawn with the structure material.
  EXPECT_EQ(&body, Child(track, "Structure").GetComponent<MeshCollider>()->SharedMesh());
}

TEST_F(Builder, TheFloorTopUnderWaterFromWallToWallIsKeptForTheColliderButNotDrawn) {
  // The water (1.85 wide) reaches the walls' inner faces (2 - 2 x 0.075): no camera above sees the
  // floor's top, so it goes to a second sub-mesh that the body's one material does not draw.
  Track& track = MakeTrack({Vec3(0, 0, 0), Vec3(0, 0, 100)}, {}, Vec3(3, 5, 7));
  const Mesh& body = MeshOf(track, "Structure");
  const int segments = track.TrackData.SegmentsCount;
  ASSERT_EQ(2, body.SubMeshCount());
  EXPECT_EQ(static_cast<std::size_t>(42 * segments), body.Triangles(0).size());
  EXPECT_EQ(static_cast<std::size_t>(6 * segments), body.Triangles(1).size());
  for (std::uint32_t i : body.Triangles(1)) EXPECT_NEAR(0.01f, body.Vertices()[i].y, 1e-4f) << i;
  for (std::uint32_t i : body.Triangles(0)) EXPECT_GE(i % 32, 4u) << "no floor-top corner drawn";
  EXPECT_EQ(1, Child(track, "Structure").GetComponent<MeshRenderer>()->MaterialCount());
  // The collider still has the floor: a ray down the middle past the water's layer meets it.
  RaycastHit hit;
  ASSERT_TRUE(PhysicsWorld::Of(world).Raycast(Vec3(3, 7, 7 + 40), Vec3(0, -1, 0), 5, Layers::FromName("Default"), hit));
  EXPECT_NEAR(5.01f, hit.point.y, 1e-4f);

  // Water narrower than the channel leaves strips of floor in sight: all of it is drawn.
  struct Case {
    const char* what;
    float waterWidth, waterLevel;
  };
  for (const Case& c : {Case{"narrow water", 1.8f, 0.065f}, Case{"water below the floor", 1.85f, 0.0f}}) {
    Track& other = MakeStraight(16, [&](TrackDetails& d) {
      d.SegmentsCount = 16;
      d.WaterWidth = c.waterWidth;
      d.WaterLevel = c.waterLevel;
    });
    const Mesh& whole = MeshOf(other, "Structure");
    EXPECT_EQ(1, whole.SubMeshCount()) << c.what;
    EXPECT_EQ(static_cast<std::size_t>(48 * 16), whole.Triangles(0).size()) << c.what;
  }
}

TEST_F(Builder, TheWaterStripSharesVerticesAndRepeatsItsTextureEveryEightSegments) {
  struct Case {
    int segments;
    float vScale;
  };
  for (const Case& c : {Case{256, 32}, Case{4, 0}, Case{12, 1}}) {
    Track& track = MakeStraight(64, [&](TrackDetails& d) { d.SegmentsCount = c.segments; });
    for (const char* layer : {"Water", "Water2"}) {
      const Mesh& water = MeshOf(track, layer);
      EXPECT_EQ(2 * c.segments + 2, water.VertexCount()) << layer;
      EXPECT_EQ(6 * c.segments, water.IndexCount()) << layer;
      Node& node = Child(track, layer);
      EXPECT_EQ(Layers::FromName("Water"), node.Layer());
      const Material* own = node.GetComponent<MeshRenderer>()->GetMaterial(0);
      ASSERT_NE(nullptr, own) << layer;
      test::ExpectVec(Vec2(1, c.vScale), own->MainTextureScale, 0);
    }
  }
  // The first two segments: vertices 0-3 then 4-5, and their triangles.
  Track& track = MakeStraight(64, [](TrackDetails& d) { d.SegmentsCount = 64; });
  const Mesh& water = MeshOf(track, "Water");
  const std::vector<std::uint32_t> first(water.Triangles().begin(), water.Triangles().begin() + 12);
  EXPECT_EQ((std::vector<std::uint32_t>{0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3}), first);
  test::ExpectVec(Vec3(0.925f, 0.075f, 0), water.Vertices()[1], 1e-4f);   // start-right of segment 0
  test::ExpectVec(Vec3(-0.925f, 0.075f, 1), water.Vertices()[2], 1e-4f);  // end-left of segment 0
  test::ExpectVec(Vec2(1, 0), water.UVs()[1], 1e-6f);
  test::ExpectVec(Vec2(0, 1.0f / 64), water.UVs()[2], 1e-6f);
}

TEST_F(Builder, ADownRayOnWaterHitsItsColliderJustBelowTheSurface) {
  // The surface lies 0.075 above the centreline (floor 0.01 + water 0.065); its collider 0.05 lower.
  Track& track = MakeTrack({Vec3(0, 0, 0), Vec3(0, 0, 100)}, {}, Vec3(3, 5, 7));
  test::ExpectVec(Vec3(-0.925f, 0.075f, 0), MeshOf(track, "Water").Vertices()[0], 1e-4f);  // relative to the track
  RaycastHit hit;
  for (float lateral : {-0.9f, 0.0f, 0.9f}) {
    ASSERT_TRUE(PhysicsWorld::Of(world).Raycast(Vec3(3 + lateral, 7, 7 + 40), Vec3(0, -1, 0), 5,
                                                Layers::FromName("Water"), hit))
        << lateral;
    EXPECT_NEAR(5.025f, hit.point.y, 1e-4f) << lateral;
  }
  // Beside the water there is no water collider, only the flume body, which is on another layer.
  EXPECT_FALSE(
      PhysicsWorld::Of(world).Raycast(Vec3(3 + 0.97f, 7, 47), Vec3(0, -1, 0), 5, Layers::FromName("Water"), hit));
  EXPECT_TRUE(
      PhysicsWorld::Of(world).Raycast(Vec3(3 + 0.97f, 7, 47), Vec3(0, -1, 0), 5, Layers::FromName("Default"), hit));
}

TEST_F(Builder, TheWaterLayersShareOneTreeAndARebuildOfTheSameLayoutIsHitAsBefore) {
  Track& track = MakeTrack({Vec3(0, 0, 0), Vec3(10, -2, 40), Vec3(-5, -4, 90), Vec3(0, -6, 140)}, {}, Vec3(3, 5, 7));
  auto* water = Child(track, "Water").GetComponent<MeshCollider>();
  auto* water2 = Child(track, "Water2").GetComponent<MeshCollider>();
  auto* structure = Child(track, "Structure").GetComponent<MeshCollider>();
  EXPECT_TRUE(water->SharesTriangleTree(*water2));
  EXPECT_FALSE(water->SharesTriangleTree(*structure));

  // Rays down and slanted across the flume, on the water and on the body.
  auto cast = [&] {
    std::vector<RaycastHit> hits;
    for (float dist = 1; dist < track.TrackLength; dist += 3.7f)
      for (float lateral : {-1.3f, -0.6f, 0.0f, 0.45f, 1.2f})
        for (const char* layer : {"Water", "Default"}) {
          Vec3 forward;
          const Vec3 at = track.CalcPositionAndTangentByDistance(dist, forward);
          const Vec3 right = glm::normalize(Vec3(forward.z, 0, -forward.x));
          RaycastHit hit;
          if (!PhysicsWorld::Of(world).Raycast(at + right * lateral + Vec3(0, 3, 0), glm::normalize(Vec3(0.2f, -1, 0)),
                                               10, Layers::FromName(layer), hit))
            hit.distance = -1;
          hits.push_back(hit);
        }
    return hits;
  };
  const std::vector<RaycastHit> before = cast();
  const int trees = MeshCollider::TriangleTreeCount();
  track.Render();  // the same layout again: the same triangles, the same trees
  const std::vector<RaycastHit> after = cast();
  EXPECT_EQ(trees, MeshCollider::TriangleTreeCount());
  ASSERT_EQ(before.size(), after.size());
  int hits = 0;
  for (std::size_t k = 0; k < before.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(before[k].distance, after[k].distance);
    EXPECT_EQ(before[k].point, after[k].point);
    EXPECT_EQ(before[k].normal, after[k].normal);
    EXPECT_EQ(before[k].collider, after[k].collider);
    hits += before[k].distance >= 0 ? 1 : 0;
  }
  EXPECT_GT(hits, static_cast<int>(before.size()) / 2);
}

TEST_F(Builder, CurveStripsSweepTheHueAndTheirSlabsReachAUnitEachWay) {
  Track& track = MakeStraight(40, [](TrackDetails& d) {
    d.SegmentsCount = 10;
    d.Curves = {{1, 2, 4}};
  });
  const TrackSegment& second = track.TrackSegments()[3];  // piece 1 of 4: hue 0.25 at its start, 0.375 at its end
  ASSERT_NE(nullptr, second.CurveMesh);
  const auto colors = second.CurveMesh->Colors();
  ASSERT_EQ(8u, colors.size());
  const RGBA start = HSBColor(0.25f, 1, 1).ToColor();
  const RGBA end = HSBColor(0.375f, 1, 1).ToColor();
  for (int i : {0, 3, 4, 7}) EXPECT_NEAR(start.g, colors[static_cast<std::size_t>(i)].g, 1e-5f);
  for (int i : {1, 2, 5, 6}) EXPECT_NEAR(end.b, colors[static_cast<std::size_t>(i)].b, 1e-5f);
  for (const RGBA& c : colors) EXPECT_EQ(1.0f, c.a);
  // The strip covers the widened lane only, lifted 0.02 over the water; the slab spans 2 units more.
  const auto strip = second.CurveMesh->Vertices();
  EXPECT_NEAR(0.925f, strip[0].x, 1e-5f);
  EXPECT_NEAR(0.095f, strip[0].y, 1e-5f);
  EXPECT_NEAR(0.085f, strip[4].y, 1e-5f);
  const auto slab = second.CurveCollisionMesh->Vertices();
  EXPECT_NEAR(1.095f, slab[0].y, 1e-5f);
  EXPECT_NEAR(-0.915f, slab[4].y, 1e-5f);
}

TEST_F(Builder, EachBuildLogsItsFirstVertexOnceAndReusesItsMeshes) {
  LogCapture log;
  Track& track = MakeStraight(40, [](TrackDetails& d) {
    d.SegmentsCount = 10;
    d.Curves = {{1, 2, 4}};
  });
  MeshPool& pool = TrackBuilder::GetMeshPool();
  const int lentAfterBuild = pool.AllocatedCount();
  const Mesh* body = &MeshOf(track, "Structure");
  track.Render();
  track.Render();
  auto firstVertLines = std::count_if(log.Lines().begin(), log.Lines().end(),
                                      [](const LogCapture::Line& l) { return l.text.starts_with("First vert at "); });
  EXPECT_EQ(3, firstVertLines);
  EXPECT_EQ(body, &MeshOf(track, "Structure"));
  EXPECT_EQ(lentAfterBuild, pool.AllocatedCount());  // only the curve meshes stay lent between builds
  track.Destroy();
  EXPECT_EQ(lentAfterBuild - 8, pool.AllocatedCount());
  for (const TrackSegment& s : track.TrackSegments()) EXPECT_EQ(nullptr, s.CurveMesh);
}

TEST_F(Builder, WaterScrollsAlongTheFlumeAndForgetsAnySidewaysOffset) {
  Track& track = MakeStraight(40, [](TrackDetails& d) { d.SegmentsCount = 8; });
  Material* water = Child(track, "Water").GetComponent<MeshRenderer>()->GetMaterial(0);
  Material* water2 = Child(track, "Water2").GetComponent<MeshRenderer>()->GetMaterial(0);
  water->MainTextureOffset = Vec2(0.3f, 0.5f);
  track.AdvanceWaterOffset(0, 0.25f);
  track.AdvanceWaterOffset(0, 0.25f);
  track.AdvanceWaterOffset(1, 0.1f);
  test::ExpectVec(Vec2(0, 1.0f), water->MainTextureOffset, 1e-6f);
  test::ExpectVec(Vec2(0, 0.1f), water2->MainTextureOffset, 1e-6f);
}

TEST_F(Builder, ARebuildLetsGoOfItsCurvePiecesWithoutReturningMeshesOthersNowHold) {
  Track& a = MakeStraight(64, [](TrackDetails& d) {
    d.SegmentsCount = 64;
    d.Curves = {{1, 10, 4}};
  });
  // The curve objects show the segments' strips, one piece each.
  Node& curve = world.CreateNode("Curve 1", &Child(a, "Curves"));
  for (int i = 10; i < 14; ++i) {
    Node& piece = world.CreateNode(std::to_string(i - 9), &curve);
    piece.AddComponent<MeshFilter>().SetMesh(a.TrackSegments()[static_cast<std::size_t>(i)].CurveMesh);
  }
  a.Destroy();
  // Another track borrows the strips A just gave back; A's rebuild must leave them lent.
  Track& b = MakeStraight(16, [](TrackDetails& d) {
    d.SegmentsCount = 4;
    d.Curves = {{1, 0, 4}};
  });
  a.Render();
  MeshPool& pool = TrackBuilder::GetMeshPool();
  for (const TrackSegment& s : b.TrackSegments()) {
    EXPECT_TRUE(pool.IsLent(s.CurveMesh));
    EXPECT_TRUE(pool.IsLent(s.CurveCollisionMesh));
    for (const TrackSegment& t : a.TrackSegments()) EXPECT_NE(s.CurveMesh, t.CurveMesh);
  }
  EXPECT_EQ(0u, Child(a, "Curves").ChildCount());
}

TEST_F(Builder, ARebuildCutsTheSegmentCountOfTheLayoutAsItIsNow) {
  Track& track = MakeStraight(64, [](TrackDetails& d) { d.SegmentsCount = 64; });
  track.TrackData.SegmentsCount = 128;
  track.Render();
  EXPECT_EQ(128u, track.TrackSegments().size());
  EXPECT_NEAR(0.5f, track.SegmentLength(), 1e-5f);
  float fraction = 0;
  EXPECT_EQ(127, TrackBuilder::GetTrackSegment(63.9f, track, fraction)->Index);

  // A count the pool could never serve, set in code, builds nothing and says so.
  LogCapture log;
  track.TrackData.SegmentsCount = 1100000000;
  track.Render();
  EXPECT_TRUE(track.TrackSegments().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "1100000000 segments cannot be built"));
}
