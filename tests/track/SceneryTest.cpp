// The scenery around a flume: every piece keeps clear of the flume (on a bent centreline that
// comes back near itself, and on a built track checked against a centreline sampled finer than
// the placement's), the same seed gives the same world, and the result is a few meshes.

#include <cmath>

#include <gtest/gtest.h>

#include "level/GroundField.h"
#include "level/Scenery.h"
#include "level/SceneryPlan.h"
#include "render/MeshRenderer.h"
#include "track/TrackSupport.h"

using namespace qw;

namespace {

// A hairpin: out along +z, round, and back beside itself 30 units away, every 2 units.
std::vector<CentrelineSample> Hairpin() {
  std::vector<CentrelineSample> samples;
  for (int i = 0; i <= 50; ++i) samples.push_back({Vec3(0, -0.1f * i, 2.0f * i), 2.0f});
  for (int i = 1; i < 24; ++i) {
    const float a = 3.14159265f * static_cast<float>(i) / 24.0f;
    samples.push_back({Vec3(15 - 15 * std::cos(a), -5, 100 + 15 * std::sin(a)), 2.0f});
  }
  for (int i = 50; i >= 0; --i) samples.push_back({Vec3(30, -5 - 0.1f * (50 - i), 2.0f * i), 2.5f});
  return samples;
}

float ClearanceOf(const SceneryPiece& piece, const SceneryOptions& options) {
  return piece.kind == SceneryKind::Hill ? std::max(options.HillClearance, options.Clearance) : options.Clearance;
}

bool Same(const std::vector<SceneryPiece>& a, const std::vector<SceneryPiece>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].position != b[i].position || a[i].radius != b[i].radius ||
        a[i].height != b[i].height || a[i].yaw != b[i].yaw)
      return false;
  return true;
}

}  // namespace

TEST(SceneryPlan, EveryPieceKeepsItsClearanceFromTheFlumeOnBothStretchesOfAHairpin) {
  const auto samples = Hairpin();
  SceneryOptions options;
  options.Seed = 3;
  const auto pieces = SceneryPlan::Place(samples, options);
  int counts[3] = {};
  for (const SceneryPiece& p : pieces) {
    ++counts[static_cast<int>(p.kind)];
    EXPECT_GE(SceneryPlan::GapToFlume(samples, p.position, p.radius), ClearanceOf(p, options) - 1e-3f)
        << "piece at " << p.position.x << ", " << p.position.z;
    // Stood on the ground there, which lies GroundDepth below the track nearby.
    EXPECT_NEAR(SceneryPlan::GroundHeight(samples, p.position.x, p.position.z, options.GroundDepth), p.position.y,
                1e-4f);
  }
  // A piece set beside one stretch that would land on the other is tried again: most find a place.
  EXPECT_LE(counts[0], options.Trees);
  EXPECT_GT(counts[0], options.Trees / 2);
  EXPECT_GT(counts[1], options.Rocks / 2);
  EXPECT_GT(counts[2], 0);
}

TEST(SceneryPlan, TheSameSeedGivesTheSameWorldAndAnotherSeedAnother) {
  const auto samples = Hairpin();
  SceneryOptions options;
  options.Seed = 11;
  const auto first = SceneryPlan::Place(samples, options);
  const auto again = SceneryPlan::Place(samples, options);
  EXPECT_TRUE(Same(first, again));
  options.Seed = 12;
  EXPECT_FALSE(Same(first, SceneryPlan::Place(samples, options)));
}

TEST(SceneryPlan, NothingIsPlacedWithoutACentrelineAndTheLeastSpreadStillKeepsClear) {
  SceneryOptions options;
  EXPECT_TRUE(SceneryPlan::Place({}, options).empty());
  // Spread 0 puts every piece exactly at its clearance beside a very wide flume.
  std::vector<CentrelineSample> wide;
  for (int i = 0; i <= 40; ++i) wide.push_back({Vec3(0, 0, 2.0f * i), 400.0f});
  options.Spread = 0;
  for (const SceneryPiece& p : SceneryPlan::Place(wide, options))
    EXPECT_GE(SceneryPlan::GapToFlume(wide, p.position, p.radius), ClearanceOf(p, options) - 1e-3f);
}

TEST(SceneryPlan, TheGroundFollowsTheNearestPartOfTheTrack) {
  const auto samples = Hairpin();
  // Beside the first stretch's start (height 0) and beside the far stretch's end (about -10).
  EXPECT_NEAR(-3.0f, SceneryPlan::GroundHeight(samples, -4, 0, 3), 0.2f);
  EXPECT_NEAR(-13.0f, SceneryPlan::GroundHeight(samples, 34, 0, 3), 0.2f);
  // Half way between them, half way down.
  const float between = SceneryPlan::GroundHeight(samples, 15, 0, 3);
  EXPECT_GT(between, -13.0f);
  EXPECT_LT(between, -3.0f);
}

TEST(SceneryPlan, WhereTheFlumePassesOverItselfTheGroundStaysUnderTheLowerPart) {
  // One stretch along z at height 0, another along x crossing 10 units above it at z = 50.
  std::vector<CentrelineSample> samples;
  for (int i = 0; i <= 50; ++i) samples.push_back({Vec3(0, 0, 2.0f * i), 2.0f});
  for (int i = -25; i <= 25; ++i) samples.push_back({Vec3(2.0f * i, 10, 50), 2.0f});
  for (float z : {46.0f, 50.0f, 54.0f})
    EXPECT_LE(SceneryPlan::GroundHeight(samples, 0, z, 3), -3.0f + 1e-4f) << "under the lower stretch at z " << z;
  // Away from the lower stretch, under the upper one, the ground climbs towards it.
  EXPECT_GT(SceneryPlan::GroundHeight(samples, 40, 50, 3), 2.0f);
}

TEST(SceneryPlan, TheGroundFieldGivesTheBlendAndTheSlopeLimitAsWrittenOut) {
  // A descending spiral that passes over itself, with a sample count that is no multiple of the
  // field's lanes; the field against the rule worked out in doubles, one sample at a time.
  std::vector<CentrelineSample> samples;
  for (int i = 0; i < 203; ++i) {
    const float a = 0.05f * static_cast<float>(i);
    samples.push_back({Vec3(30 * std::cos(a), -0.08f * static_cast<float>(i), 30 * std::sin(a) + 0.4f * i), 1.5f});
  }
  const GroundField field(samples);
  double worst = 0;
  for (float x = -80; x <= 80; x += 7.3f)
    for (float z = -60; z <= 140; z += 6.1f) {
      double weighted = 0, total = 0, lowest = 1e30;
      for (const CentrelineSample& s : samples) {
        const double d = std::hypot(double(s.position.x) - x, double(s.position.z) - z);
        const double w = 1.0 / (d * d * d * d + 1.0);
        weighted += w * s.position.y;
        total += w;
        lowest = std::min(lowest, s.position.y + 0.5 * d);
      }
      const double expected = std::min(weighted / total, lowest) - 3.0;
      const float height = field.Height(x, z, 3);
      EXPECT_NEAR(expected, height, 1e-3) << x << ", " << z;
      EXPECT_EQ(height, SceneryPlan::GroundHeight(samples, x, z, 3));
      worst = std::max(worst, std::fabs(expected - height));
    }
  EXPECT_LT(worst, 1e-3);
  EXPECT_EQ(-3.0f, GroundField({}).Height(1, 2, 3));
}

TEST(SceneryPlan, ARowOfGroundHeightsIsEachPointsHeightBitForBit) {
  // The same spiral over itself, with counts that fill no whole group of lanes and one that does,
  // and rows across where it presses the blend down and where it does not.
  for (int count : {1, 7, 8, 203}) {
    std::vector<CentrelineSample> samples;
    for (int i = 0; i < count; ++i) {
      const float a = 0.05f * static_cast<float>(i);
      samples.push_back({Vec3(30 * std::cos(a), -0.08f * static_cast<float>(i), 30 * std::sin(a) + 0.4f * i), 1.5f});
    }
    const GroundField field(samples);
    std::vector<float> xs;
    for (float x = -80; x <= 80; x += 3.1f) xs.push_back(x);
    std::vector<float> heights(xs.size(), 1e9f);
    for (float z = -60; z <= 140; z += 4.3f) {
      field.RowHeights(z, xs, 3, heights);
      for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_EQ(field.Height(xs[i], z, 3), heights[i]) << count << " samples at " << xs[i] << ", " << z;
    }
  }
  std::vector<float> heights(2, 1e9f);
  GroundField({}).RowHeights(5, std::vector<float>{1, 2}, 3, heights);
  EXPECT_EQ(std::vector<float>({-3.0f, -3.0f}), heights);
}

using SceneryOnATrack = test::TrackWorld;

TEST_F(SceneryOnATrack, PiecesKeepClearOfABuiltTrackAndMergeIntoAFewMeshes) {
  Track& track = MakeTrack({Vec3(0, 0, 0), Vec3(0, -2, 60), Vec3(40, -4, 120), Vec3(80, -6, 60), Vec3(80, -8, 0)});
  Node& ground = world.CreateNode("Ground");
  auto& scenery = ground.AddComponent<Scenery>();
  scenery.Seed = 5;
  ASSERT_TRUE(scenery.Build(track));
  ASSERT_FALSE(scenery.Pieces().empty());
  // The placement samples the centreline every 2 units; checked against samples every 0.25 the
  // pieces may come closer only by what a chord between two samples cuts off.
  const auto fine = Scenery::Sample(track, 0.25f);
  for (const SceneryPiece& p : scenery.Pieces())
    EXPECT_GE(SceneryPlan::GapToFlume(fine, p.position, p.radius), ClearanceOf(p, scenery.Options()) - 0.1f);

  ASSERT_NE(nullptr, scenery.GroundMesh());
  EXPECT_GT(scenery.GroundMesh()->VertexCount(), 0);
  const int most = static_cast<int>(std::ceil(track.TrackLength / scenery.GroupLength));
  EXPECT_GE(scenery.GroupCount(), 1);
  EXPECT_LE(scenery.GroupCount(), most);
  int vertices = 0;
  for (int i = 0; i < scenery.GroupCount(); ++i) vertices += scenery.Group(i).VertexCount();
  EXPECT_GT(vertices, 0);
  // The meshes are shown by child nodes: one ground and one per group.
  EXPECT_EQ(static_cast<std::size_t>(1 + scenery.GroupCount()), ground.ChildCount());
  // The ground is opaque but drawn after the rest of the opaque pass, under what covers it.
  for (std::size_t i = 0; i < ground.ChildCount(); ++i) {
    const Node& child = *ground.Child(i);
    const auto* renderer = child.GetComponent<MeshRenderer>();
    ASSERT_NE(nullptr, renderer) << child.Name();
    const Material* material = renderer->DrawnMaterial(0);
    ASSERT_NE(nullptr, material) << child.Name();
    EXPECT_FALSE(material->IsTransparent()) << child.Name();
    if (child.Name() == "Terrain") {
      EXPECT_EQ(Material::kLastOpaqueQueue, material->GetRenderQueue());
    } else {
      EXPECT_EQ(Material::kOpaqueQueue, material->GetRenderQueue()) << child.Name();
    }
  }

  // Built once: a second call for the same track makes nothing new.
  const Mesh* groundMesh = scenery.GroundMesh();
  const auto version = groundMesh->Version();
  ASSERT_TRUE(scenery.Build(track));
  EXPECT_EQ(groundMesh, scenery.GroundMesh());
  EXPECT_EQ(version, scenery.GroundMesh()->Version());
  EXPECT_EQ(static_cast<std::size_t>(1 + scenery.GroupCount()), ground.ChildCount());
}
