/*
 * Checks the trail a moving node leaves behind: when points are taken and forgotten, and the
 * ribbon mesh built from them. Each test wakes a trail by adopting its template, then alternates
 * moving the node and stepping the world, since points are taken during a step. The scene's
 * drawable list shows whether the trail takes part in drawing, and the drawable's visible flag
 * whether it has anything to draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "particles/TrailRenderer.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/World.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

class Trails : public ::testing::Test {
 protected:
  TrailRenderer& Make(const std::function<void(TrailRenderer&)>& setup) {
    auto tree = Node::NewTemplate("Wake");
    setup(tree->AddComponent<TrailRenderer>());
    return *world.Adopt(std::move(tree)).GetComponent<TrailRenderer>();
  }
  // Moves the node to x, then runs a frame of dt.
  void StepAt(TrailRenderer& t, float x, float dt = 0.25f) {
    // The move comes first so that this same step sees the new position.
    t.GetNode().SetLocalPosition({x, 0, 0});
    world.Step(dt);
  }
  bool Listed(const TrailRenderer& t) {
    // Compares addresses, and asks for exactly one so that a trail listed twice fails as well.
    return std::ranges::count(RenderScene::Of(world).Drawables(), &t.GetDrawable()) == 1;
  }

  World world;
};

}  // namespace

TEST_F(Trails, APointIsTakenOnceTheNodeHasMovedFarEnough) {
  TrailRenderer& t = Make([](TrailRenderer& r) {
    r.Time = 100;
    r.MinVertexDistance = 0.5f;
  });
  // Distance is measured from the last point taken, not from the last frame. From 0 the moves to
  // 0.2 and 0.4 fall short and 0.6 counts; from there 0.8 and 1.0 fall short and 1.2 counts.
  const float xs[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f};
  for (float x : xs) StepAt(t, x);
  ASSERT_EQ(3, t.PointCount());
  EXPECT_FLOAT_EQ(1.2f, t.PointPosition(0).x) << "newest first";
  EXPECT_FLOAT_EQ(0.6f, t.PointPosition(1).x);
  EXPECT_FLOAT_EQ(0.0f, t.PointPosition(2).x);
  StepAt(t, 1.4f);
  EXPECT_EQ(3, t.PointCount());
  EXPECT_EQ(8, t.GetMesh().VertexCount()) << "two per point, and two at the node itself (the head)";
}

TEST_F(Trails, PointsOlderThanTimeAreForgottenAndAFullRingDropsTheOldest) {
  TrailRenderer& t = Make([](TrailRenderer& r) {
    r.Time = 1;
    r.MinVertexDistance = 0.1f;
  });
  for (int i = 0; i < 4; ++i) StepAt(t, static_cast<float>(i));
  EXPECT_EQ(4, t.PointCount()) << "taken at 0.25, 0.5, 0.75 and 1 s";
  StepAt(t, 3);
  EXPECT_EQ(4, t.PointCount()) << "the first is exactly Time old at 1.25 s: kept";
  StepAt(t, 3);
  EXPECT_EQ(3, t.PointCount()) << "older than Time at 1.5 s";
  for (int i = 0; i < 4; ++i) StepAt(t, 3);
  // Standing still, the trail keeps the one point where the node stands, and draws nothing.
  EXPECT_EQ(1, t.PointCount());
  EXPECT_FLOAT_EQ(3.0f, t.PointPosition(0).x);
  EXPECT_FALSE(t.GetDrawable().visible);

  TrailRenderer& ring = Make([](TrailRenderer& r) {
    r.Time = 100;
    r.MaxPoints = 3;
  });
  // Five points for three places: those at 0 and 1 are dropped, leaving 4, 3 and 2.
  for (int i = 0; i < 5; ++i) StepAt(ring, static_cast<float>(i));
  ASSERT_EQ(3, ring.PointCount());
  EXPECT_FLOAT_EQ(4.0f, ring.PointPosition(0).x);
  EXPECT_FLOAT_EQ(2.0f, ring.PointPosition(2).x);
}

TEST_F(Trails, TheRibbonFacesTheCameraWithWidthAndColourByAge) {
  Node& eye = world.CreateNode("Camera");
  eye.SetLocalPosition({0, 0, -10});
  eye.AddComponent<Camera>();
  TrailRenderer& t = Make([](TrailRenderer& r) {
    r.Time = 1;
    r.MinVertexDistance = 0.1f;
    // The curve is read at age / Time and multiplied by 0.5. The newest point is 2 * 0.5 = 1 wide,
    // so its edges lie at 0.5 and -0.5. At half its life the curve gives 1, so the width is 0.5
    // and the edge is at 0.25.
    r.SetWidthCurve(AnimationCurve::Linear(0, 2, 1, 0));
    r.WidthMultiplier = 0.5f;
    r.StartColor = RGBA{1, 0, 0, 1};
    r.EndColor = RGBA{0, 0, 1, 0};
  });
  StepAt(t, 0);
  StepAt(t, 1);
  StepAt(t, 2);  // points at 0 (0.5 s old), 1 and 2 (the newest, at the node)
  const Mesh& mesh = t.GetMesh();
  // Two vertices for each of the three points. The newest lies at the node itself, so no extra
  // head pair is added.
  ASSERT_EQ(6, mesh.VertexCount());
  // Across the travel and facing the camera: the edges lie above and below each point.
  ExpectVec({2, 0.5f, 0}, mesh.Vertices()[0]);
  ExpectVec({2, -0.5f, 0}, mesh.Vertices()[1]);
  ExpectVec({0, 0.25f, 0}, mesh.Vertices()[4]);  // half way through its life: half as wide
  EXPECT_EQ((RGBA{1, 0, 0, 1}), mesh.Colors()[0]);
  EXPECT_EQ((RGBA{0.5f, 0, 0.5f, 0.5f}), mesh.Colors()[5]);
  // Two stretches between three points, each of two triangles.
  EXPECT_EQ(12u, mesh.Triangles().size());
  const Drawable& d = t.GetDrawable();
  EXPECT_TRUE(d.visible);
  ExpectVec({0, -0.5f, 0}, d.worldBounds.Min());
  ExpectVec({2, 0.5f, 0}, d.worldBounds.Max());
}

TEST_F(Trails, ADisabledTrailDrawsNothingAndStartsAfreshWhenEnabled) {
  TrailRenderer& t = Make([](TrailRenderer& r) { r.Time = 100; });
  for (int i = 0; i < 3; ++i) StepAt(t, static_cast<float>(i));
  EXPECT_TRUE(Listed(t));
  EXPECT_TRUE(t.GetDrawable().visible);

  t.SetEnabled(false);
  EXPECT_FALSE(Listed(t));
  // Switching off clears the points at once, before any step.
  EXPECT_EQ(0, t.PointCount());
  StepAt(t, 5);
  EXPECT_EQ(0, t.PointCount()) << "takes no points while off";

  t.SetEnabled(true);
  EXPECT_TRUE(Listed(t));
  // The node went from 2 to 6 while the trail was off or empty. One point proves that no ribbon is
  // drawn across that gap, and a single point gives nothing to draw.
  StepAt(t, 6);
  ASSERT_EQ(1, t.PointCount()) << "nothing from before";
  EXPECT_FLOAT_EQ(6.0f, t.PointPosition(0).x);
  EXPECT_FALSE(t.GetDrawable().visible);
  t.GetNode().SetActive(false);
  EXPECT_FALSE(Listed(t)) << "an inactive node counts as off";
}
