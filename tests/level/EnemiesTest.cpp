// Ducks on the water: the enemies container switches on the child of the kind asked for; a line of
// ducks appears one delay apart, the leader large and the ducklings small, each weaving between 90 %
// of the flume's lateral limits and floating 0.09 to 0.11 above the surface of a shipped track.

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "flow/GameSettings.h"
#include "level/DuckEnemy.h"
#include "level/Enemies.h"
#include "level/LevelContentSupport.h"
#include "physics/Collider.h"
#include "presentation/Extensions.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "support/ExpectMath.h"

using namespace qw;

namespace {

constexpr float kQuarter = 0.25f;  // a frame time that sums to whole seconds exactly
constexpr float kPlainDist = 12;   // on the shipped track's first straight, before any widened curve

struct Ducks : test::ShippedTrackWorld {
  Track* track = nullptr;

  void SetUp() override {
    ShippedTrackWorld::SetUp();
    // The shipped track with a water lane 2 wide, so the plain stretch's limits are (-1, 1).
    track = &BuildTrack("tracks/Canyon", [](TrackDetails& d) { d.WaterWidth = 2; });
  }

  DuckEnemy& MakeDuck(const DuckEnemyInitialiser& init) {
    Node& container = Make("enemies/Enemies");
    container.SetActive(false);
    container.GetComponent<Enemies>()->Setup(EnemyType::DuckEnemy, init);
    Node* child = Extensions::FindIncludingInactive(&container, "DuckEnemy");
    EXPECT_NE(nullptr, child);
    return *child->GetComponent<DuckEnemy>();
  }
  // One duck of a line as the level makes it from a duck group of the layout.
  DuckEnemy& MakeDuck(int groupIndex, float dist, float forwardSpeed, float lateralTime, float interval) {
    return MakeDuck(DuckEnemyInitialiser(track, groupIndex, dist, forwardSpeed, lateralTime, interval));
  }

  static bool ColliderOn(const DuckEnemy& duck) { return duck.GetNode().GetComponent<Collider>()->Enabled(); }
};

}  // namespace

TEST_F(Ducks, TheShippedTemplateBindsItsPartsByName) {
  Node& root = resources->LoadTemplate("enemies/Enemies");
  EXPECT_NE(nullptr, root.GetComponent<Enemies>());
  Node* duck = Extensions::FindIncludingInactive(&root, "DuckEnemy");
  ASSERT_NE(nullptr, duck);
  EXPECT_EQ(&root, duck->Parent()) << "one child per kind, right below the container";
  EXPECT_NE(nullptr, duck->GetComponent<DuckEnemy>());
  EXPECT_NE(nullptr, duck->GetComponent<Body>()) << "a duck is moved by the game, so its collider reports";
  EXPECT_NE(nullptr, duck->GetComponent<Collider>());
  EXPECT_EQ(Layers::Enemy, duck->Layer());
  Node* model = Extensions::FindIncludingInactive(duck, "Model");
  ASSERT_NE(nullptr, model);
  // A duck of primitives: a body and a head of spheres and a cone of a beak.
  for (const auto& [part, mesh] : {std::pair{"Body", "primitives/Sphere"}, std::pair{"Head", "primitives/Sphere"},
                                   std::pair{"Beak", "primitives/Cone"}}) {
    Node* node = Extensions::FindIncludingInactive(model, part);
    ASSERT_NE(nullptr, node) << part;
    ASSERT_NE(nullptr, node->GetComponent<MeshFilter>()) << part;
    EXPECT_EQ(mesh, node->GetComponent<MeshFilter>()->MeshAsset.Path()) << part;
    EXPECT_NE(nullptr, node->GetComponent<MeshRenderer>()) << part;
  }

  const auto* settings = resources->LoadTemplate("GameSettings").GetComponent<GameSettings>();
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ("enemies/Enemies", settings->EnemiesTemplate.Path());
  EXPECT_EQ(&root, settings->EnemiesTemplate.Get());
}

TEST_F(Ducks, SetupShowsTheChildOfTheKindAndHidesTheOthers) {
  Node& container = Make("enemies/Enemies");
  Node& other = world->CreateNode("Frog", &container);
  container.SetActive(false);
  const DuckEnemyInitialiser init(track, 0, 20, 0.4f, 2, 0.6f);
  container.GetComponent<Enemies>()->Setup(EnemyType::DuckEnemy, init);
  EXPECT_TRUE(container.ActiveSelf());
  Node* duckNode = Extensions::FindIncludingInactive(&container, "DuckEnemy");
  EXPECT_TRUE(duckNode->ActiveInHierarchy());
  EXPECT_FALSE(other.ActiveSelf());
  const auto* duck = duckNode->GetComponent<DuckEnemy>();
  EXPECT_EQ(EnemyType::DuckEnemy, duck->Type());
  EXPECT_EQ(container.GetComponent<Enemies>(), duck->Container());
  EXPECT_EQ(track, duck->Track());
  EXPECT_FLOAT_EQ(0.4f, duck->Initialiser().ForwardSpeed);

  for (EnemyType type : {EnemyType::None, EnemyType::Count}) {
    other.SetActive(true);
    container.GetComponent<Enemies>()->Setup(type, init);
    EXPECT_TRUE(container.ActiveSelf()) << EnumName(type);
    EXPECT_FALSE(duckNode->ActiveSelf()) << EnumName(type);
    EXPECT_FALSE(other.ActiveSelf()) << EnumName(type);
  }
}

TEST_F(Ducks, ALineOfThreeShowsTheLeaderAtOnceAndADucklingEveryInterval) {
  // ActivateInterval 0.5: shown after 0, 0.5 and 1 s; the leader at scale 1.5, the ducklings 0.5.
  DuckEnemy* line[3];
  for (int g = 0; g < 3; ++g) line[g] = &MakeDuck(g, 30, 0.4f, 2, 0.5f);
  const float scales[3] = {1.5f, 0.5f, 0.5f};
  for (int g = 0; g < 3; ++g) test::ExpectVec(Vec3(scales[g]), line[g]->ModelNode()->LocalScale());
  const int shownFrom[3] = {0, 2, 4};  // in frames of a quarter second
  for (int frame = 0; frame <= 6; ++frame) {
    if (frame > 0) Frames(1, kQuarter);
    for (int g = 0; g < 3; ++g) {
      const bool shown = frame >= shownFrom[g];
      EXPECT_EQ(shown, line[g]->ModelNode()->ActiveSelf()) << "duck " << g << ", frame " << frame;
      EXPECT_EQ(shown, ColliderOn(*line[g])) << "what cannot be seen cannot sink a boat: duck " << g;
      // Its clock starts the frame after it shows.
      const float swum = std::max(0, frame - shownFrom[g]) * kQuarter;
      EXPECT_FLOAT_EQ(swum, line[g]->LifeTime()) << "duck " << g << ", frame " << frame;
      EXPECT_FLOAT_EQ(30 + 0.4f * swum, line[g]->TravelDist()) << "duck " << g << ", frame " << frame;
    }
  }
}

TEST_F(Ducks, ADuckWeavesBetweenNineTenthsOfTheLimitsHeadingRightFirst) {
  ASSERT_NO_FATAL_FAILURE(test::ExpectVec(Vec2(-1, 1), track->GetLateralLimits(kPlainDist)));
  struct Case {
    float seconds;
    float offset;
  };
  DuckEnemy& duck = MakeDuck(0, kPlainDist, 0, 4, 0);  // a weave of 4 s, on the spot
  EXPECT_NEAR(0, duck.GetLateralAbs(kPlainDist), 1e-5f) << "halfway at set-up";
  EXPECT_NEAR(0, LateralOffset(*track, kPlainDist, duck.GetNode().Position()), 1e-4f);
  for (const Case c : {Case{1, 0.9f}, Case{2, 0}, Case{3, -0.9f}, Case{4, 0}, Case{4.5f, 0.9f * std::sqrt(0.5f)}}) {
    Frames(static_cast<int>(std::lround((c.seconds - duck.LifeTime()) / kQuarter)), kQuarter);
    ASSERT_FLOAT_EQ(c.seconds, duck.LifeTime());
    EXPECT_NEAR(c.offset, duck.GetLateralAbs(kPlainDist), 1e-4f) << c.seconds << " s";
    Frames(1, kQuarter);  // which the next frame places it at
    EXPECT_NEAR(c.offset, LateralOffset(*track, kPlainDist, duck.GetNode().Position()), 1e-4f) << c.seconds << " s";
    EXPECT_FLOAT_EQ(kPlainDist, duck.TravelDist()) << "a duck of speed 0 stays at its distance";
  }
}

TEST_F(Ducks, ADuckWithoutAWeaveTimeKeepsToTheMiddle) {
  DuckEnemy& duck = MakeDuck(0, kPlainDist, 0.5f, 0, 0);  // a layout entry that leaves LateralTime at 0
  Frames(9, kQuarter);
  const float placedAt = duck.TravelDist() - 0.5f * kQuarter;
  const Vec2 limits = track->GetLateralLimits(placedAt);
  EXPECT_NEAR(0.45f * (limits.x + limits.y), duck.GetLateralAbs(placedAt), 1e-6f);
  const Vec3 at = duck.GetNode().Position();
  ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
  EXPECT_NEAR(0.45f * (limits.x + limits.y), LateralOffset(*track, placedAt, at), 1e-4f);
}

TEST_F(Ducks, ADuckFloatsBetweenNineAndElevenHundredthsAboveTheSurface) {
  DuckEnemy& duck = MakeDuck(0, 50, 1.5f, 1.6f, 0);
  float low = 1, high = 0;
  constexpr float kFrame = 1.0f / 60.0f;
  for (int i = 0; i < 150; ++i) {
    const float placedAt = duck.TravelDist();
    Frames(1, kFrame);
    const float above = duck.GetNode().Position().y - track->GetPos(placedAt).y;
    low = std::min(low, above);
    high = std::max(high, above);
    ASSERT_GE(above, 0.09f - 1e-5f) << "frame " << i;
    ASSERT_LE(above, 0.11f + 1e-5f) << "frame " << i;
  }
  EXPECT_NEAR(0.09f, low, 1e-3f) << "it bobs all the way down";
  EXPECT_NEAR(0.11f, high, 1e-3f) << "and all the way up";
}

TEST_F(Ducks, ADuckFacesTheWayItMovedAndKeepsItsFacingWhenItDidNot) {
  DuckEnemy& duck = MakeDuck(0, kPlainDist, 0, 2, 0);  // weaving on the spot: it faces across the flume
  Vec3 dir;
  Vec3 up;
  track->GetPosWithDirAndUp(kPlainDist, dir, up);
  {
    SCOPED_TRACE(testing::Message() << "down the flume before its first stroke");
    test::ExpectVec(dir, duck.GetNode().Forward(), 1e-4f);
  }
  Frames(1, kQuarter);  // the first stroke covers no ground
  test::ExpectVec(dir, duck.GetNode().Forward(), 1e-4f);
  for (int i = 0; i < 3; ++i) {
    const Vec3 from = duck.GetNode().Position();
    Frames(1, kQuarter);
    const Vec3 moved = duck.GetNode().Position() - from;
    {
      SCOPED_TRACE(testing::Message() << "stroke " << i);
      test::ExpectVec(Math::Normalized(moved), duck.GetNode().Forward(), 1e-4f);
    }
  }
  // Time stands still: the first such frame still places the duck for the life it has reached, the
  // next moves nothing and keeps the facing.
  Frames(1, 0);
  const Vec3 at = duck.GetNode().Position();
  const Quat facing = duck.GetNode().Rotation();
  Frames(1, 0);
  test::ExpectVec(at, duck.GetNode().Position(), 1e-6f);
  EXPECT_NEAR(1, std::abs(glm::dot(facing, duck.GetNode().Rotation())), 1e-6f);
}

TEST_F(Ducks, DucklingsFollowTheLeadersPathOneIntervalBehind) {
  DuckEnemy& leader = MakeDuck(0, 40, 0.8f, 1.6f, 0.5f);
  DuckEnemy& duckling = MakeDuck(1, 40, 0.8f, 1.6f, 0.5f);
  std::vector<Vec3> led;
  for (int frame = 1; frame <= 20; ++frame) {
    Frames(1, kQuarter);
    led.push_back(leader.GetNode().Position());
    // The duckling shows after frame 2 and swims from frame 3: after frame n it is where the leader
    // was after frame n - 2.
    if (frame >= 3) test::ExpectVec(led[static_cast<std::size_t>(frame - 3)], duckling.GetNode().Position(), 1e-5f);
  }
  EXPECT_GT(std::abs(led.back().z - led.front().z) + std::abs(led.back().x - led.front().x), 1.0f) << "they swam";
}

TEST_F(Ducks, TheColliderGrowsWithTheModelAboutTheWaterline) {
  DuckEnemy& leader = MakeDuck(0, 60, 0, 2, 0);
  DuckEnemy& duckling = MakeDuck(1, 70, 0, 2, 0);
  Frames(1, kQuarter);
  const Bounds big = leader.GetNode().GetComponent<Collider>()->WorldBounds();
  const Bounds small = duckling.GetNode().GetComponent<Collider>()->WorldBounds();
  EXPECT_NEAR(3, big.Size().x / small.Size().x, 1e-3f) << "1.5 against 0.5";
  // Each collider sits on the duck's body as drawn.
  for (DuckEnemy* duck : {&leader, &duckling}) {
    Node* body = Extensions::FindIncludingInactive(duck->ModelNode(), "Body");
    const Bounds drawn = body->GetComponent<MeshRenderer>()->WorldBounds();
    const Bounds shape = duck->GetNode().GetComponent<Collider>()->WorldBounds();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_LT(std::abs(shape.center[axis] - drawn.center[axis]), drawn.extents[axis]) << "axis " << axis;
      EXPECT_GT(shape.extents[axis], 0.5f * drawn.extents[axis]) << "axis " << axis;
      EXPECT_LT(shape.extents[axis], 2.0f * drawn.extents[axis]) << "axis " << axis;
    }
  }
}

TEST_F(Ducks, ABoatTouchesTheDucksOwnObjectOnlyOnceItShows) {
  DuckEnemy& waiting = MakeDuck(2, 80, 0, 2, 0.5f);  // hidden for a second
  DuckEnemy& shown = MakeDuck(0, 90, 0, 2, 0.5f);
  Frames(1, kQuarter);
  test::TouchProbe& atWaiting = Probe(waiting.GetNode().Position() + Vec3(0, 0.05f, 0), 0.1f, Layers::Enemy);
  test::TouchProbe& atShown = Probe(shown.GetNode().Position() + Vec3(0, 0.05f, 0), 0.1f, Layers::Enemy);
  Frames(1, kQuarter);
  EXPECT_TRUE(atWaiting.touched.empty()) << "no invisible duck sinks a boat";
  ASSERT_EQ(1u, atShown.touched.size());
  EXPECT_EQ(&shown.GetNode(), atShown.touched[0]) << "the racer checks the touched object for an Enemy";
  EXPECT_NE(nullptr, atShown.touched[0]->GetComponent<Enemy>());
  Frames(3, kQuarter);  // it shows where it waited, halfway across
  ASSERT_EQ(1u, atWaiting.touched.size());
  EXPECT_EQ(&waiting.GetNode(), atWaiting.touched[0]);
}
