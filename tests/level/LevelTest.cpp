/*
 * Takes levels through their life in the fixture's world: set up, placed after another level,
 * switched on, stepped, destroyed, and their pools passed on. A test first rewrites the asset
 * files it needs, then calls Build, which loads them; the other order could leave it with the old
 * content. SetUp of a level only fills the pools, SetActive(true) places the content, and
 * world.Step drives the light and the water. Where log lines matter, the capture is created before
 * the call it watches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "core/Log.h"
#include "core/Text.h"
#include "level/CoinPickup.h"
#include "level/Pickups.h"
#include "level/PostProp.h"
#include "level/Scenery.h"
#include "physics/MeshCollider.h"
#include "presentation/Extensions.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "render/RenderScene.h"
#include "support/ExpectMath.h"

using namespace qw;

namespace {

using Levels = test::LevelFixture;

// Writes a position as the level's log line does, with the same float formatting, so the whole
// message can be compared as text.
std::string Text(const Vec3& v) {
  return "(" + Strings::FormatFloat(v.x) + ", " + Strings::FormatFloat(v.y) + ", " + Strings::FormatFloat(v.z) + ")";
}

// Counts the lines instead of only finding one, so a test can require that a message came exactly
// once or not at all.
int CountInfo(const LogCapture& log, std::string_view text) {
  int n = 0;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Info && line.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace

TEST_F(Levels, SetUpHidesTheGroundLiftsTheLevelAndBuildsItsTrack) {
  // The root's own height of 7 differs from BaseHeight, so the check below shows which of the two
  // was used.
  WriteLevelScene("levels/Placed", R"("BaseHeight": 1.5)", "[3, 7, -2]");
  LogCapture log;
  // The settings list only one level, and level numbers repeat after the list's end, so number 4
  // still gets the straight track.
  Level& level = Build(4, nullptr, "levels/Placed");
  EXPECT_EQ(4, level.Index());
  ASSERT_NE(nullptr, level.Ground());
  EXPECT_FALSE(level.Ground()->ActiveSelf());
  // Without a previous level it keeps its template's x and z at height BaseHeight, and says nothing.
  test::ExpectVec(Vec3(3, 1.5f, -2), level.GetNode().Position(), 1e-6f);
  EXPECT_EQ(0, CountInfo(log, "Level placed at "));
  ASSERT_NE(nullptr, level.Track());
  EXPECT_EQ("Straight", level.Track()->GetNode().Name());
  // As a child of the level, the track moves along when the level is placed.
  EXPECT_EQ(&level.GetNode(), level.Track()->GetNode().Parent());
  EXPECT_NEAR(100, level.Track()->TrackLength, 0.01f);
  EXPECT_FLOAT_EQ(10, level.StartLineDist());
  EXPECT_FLOAT_EQ(90, level.FinishLineDist());
  EXPECT_FLOAT_EQ(2, level.TrackWidth());
  EXPECT_FLOAT_EQ(level.Ground()->Position().y, level.GroundHeight());
  EXPECT_EQ(3, level.AIPlayerCount());
  // The pools are filled, all their objects inactive, and nothing is placed yet.
  for (const char* name : {"Props", "Enemies", "Pickups"}) {
    // The search has to include inactive nodes, and a missing parent stops the test before it is
    // used.
    Node* parent = Extensions::FindIncludingInactive(&level.GetNode(), name);
    ASSERT_NE(nullptr, parent) << name;
    EXPECT_GT(parent->ChildCount(), 0u) << name;
    for (std::size_t i = 0; i < parent->ChildCount(); ++i) EXPECT_FALSE(parent->Child(i)->ActiveSelf()) << name;
  }
  EXPECT_TRUE(level.PropPool()->ActiveObjects.empty());
  EXPECT_FALSE(level.IsActive());
  EXPECT_EQ(0, log.Count(LogLevel::Error));
}

TEST_F(Levels, TheNextLevelIsPlacedSixteenUnitsPastThePreviousTracksEnd) {
  // This track bends sideways and drops, so its end direction lies along no axis. On a straight
  // track, a step wrongly taken along z would pass unnoticed.
  Write("tracks/Bent", R"({ "components": [ { "type": "CurveSpline", "Points": [[0,0,0],[5,-2,40],[20,-4,80]] },
      { "type": "Track", "TrackData": { "StartLineDist": 10, "EndLineDist": 70, "SegmentsCount": 40 } } ] })");
  // The level number picks the entry: Build(0) gets the bent track and Build(1) the straight one.
  WriteSettings(64, 32, 256, R"([ { "TrackTemplate": "tracks/Bent", "SceneTemplate": "levels/Plain" },
                                  { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Placed" } ])");
  WriteLevelScene("levels/Placed", R"("BaseHeight": 2)", "[4, 0, 9]");
  Level& previous = Build(0);
  Vec3 forward;
  // The call also fills in forward, the direction in which the gap is measured below.
  const Vec3 end = previous.GetTrackEndPos(forward);
  // Where the second level's start line stands before it is moved: a copy built without a previous level.
  const Vec3 start = Build(1, nullptr, "levels/Placed").StartLinePos();

  LogCapture log;
  Level& next = Build(1, &previous, "levels/Placed");
  // The sixteen units are counted along the direction the previous track reported at its end.
  const Vec3 expected = end + 16.0f * forward - start;
  test::ExpectVec(expected, next.GetNode().Position(), 1e-4f);
  // The message must come once and carry the final position, so logging it before the move would
  // fail.
  EXPECT_EQ(1, CountInfo(log, "Level placed at " + Text(next.GetNode().Position())));
  EXPECT_FALSE(next.IsActive());
}

TEST_F(Levels, SettingTheActiveStateItAlreadyHasChangesNothing) {
  Level& fresh = Build(0);
  // A new level is already inactive, so this call must neither show the ground nor hand anything
  // out of the pools.
  fresh.SetActive(false);
  EXPECT_FALSE(fresh.Ground()->ActiveSelf());
  EXPECT_TRUE(fresh.PropPool()->ActiveObjects.empty());
  EXPECT_TRUE(fresh.PickupPool()->ActiveObjects.empty());

  fresh.SetActive(true);
  EXPECT_TRUE(fresh.Ground()->ActiveSelf());
  // The counts are kept from the first switch-on. They must be above zero, or comparing them later
  // would prove nothing.
  const std::size_t props = fresh.PropPool()->ActiveObjects.size();
  const std::size_t coins = fresh.PickupPool()->ActiveObjects.size();
  ASSERT_GT(props, 0u);
  ASSERT_GT(coins, 0u);
  // The same pole must be found after the second call; content placed anew could give another
  // object even with equal counts.
  PostProp* pole = fresh.CelebrationPole(0);
  fresh.SetActive(true);
  EXPECT_EQ(props, fresh.PropPool()->ActiveObjects.size()) << "no second set of content";
  EXPECT_EQ(coins, fresh.PickupPool()->ActiveObjects.size());
  EXPECT_EQ(pole, fresh.CelebrationPole(0));
  EXPECT_TRUE(fresh.Ground()->ActiveSelf());

  // Off again hides the ground only; the content stays until the level is destroyed.
  fresh.SetActive(false);
  EXPECT_FALSE(fresh.Ground()->ActiveSelf());
  EXPECT_EQ(props, fresh.PropPool()->ActiveObjects.size());
  EXPECT_EQ(coins, fresh.PickupPool()->ActiveObjects.size());
}

TEST_F(Levels, TheAmbientLightEasesToTheLevelsColourAndStaysThere) {
  Level& level = Build(0);
  // A reference, so each read after a step sees the light as the world has it then.
  RGBA& ambient = RenderScene::Of(world).Settings().AmbientLight;
  // Each channel starts in a different relation to the target (1, 0.5, 0.5): red 0.5 below it,
  // green on it and blue 0.4 above. Alpha has no target.
  ambient = RGBA(0.5f, 0.5f, 0.9f, 0.25f);
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(0.5f, ambient.r) << "an inactive level leaves the light alone";

  level.SetActive(true);
  // At 1.0 a second, a step of 0.1 s moves a channel by at most 0.1. Red goes 0.6, 0.7, 0.8, 0.9,
  // 1.0, while blue goes 0.8, 0.7, 0.6, 0.5 and must then hold still for the fifth step.
  for (int i = 0; i < 5; ++i) {
    world.Step(0.1f);
    EXPECT_NEAR(0.5f + 0.1f * float(i + 1), ambient.r, 1e-5f) << "1.0 a second, frame " << i;
    if (i == 1) {
      EXPECT_NEAR(0.7f, ambient.b, 1e-5f) << "down as well as up";
    }
  }
  EXPECT_NEAR(1.0f, ambient.r, 1e-5f) << "0.5 away reached after 0.5 s";
  EXPECT_FLOAT_EQ(0.5f, ambient.g) << "already there";
  EXPECT_FLOAT_EQ(0.5f, ambient.b) << "0.4 away reached within 0.5 s, not passed";
  // Another half second at the target, where a change that did not stop there would show.
  for (int i = 0; i < 5; ++i) world.Step(0.1f);
  EXPECT_FLOAT_EQ(1.0f, ambient.r) << "never overshoots";
  EXPECT_FLOAT_EQ(0.5f, ambient.b);
  EXPECT_FLOAT_EQ(0.25f, ambient.a) << "alpha is not touched";
}

TEST_F(Levels, AnActiveLevelScrollsItsTwoWaterLayers) {
  Level& level = Build(0);
  level.SetActive(true);
  // Ten steps of 0.1 s make one second, so each offset should equal its layer's speed.
  for (int i = 0; i < 10; ++i) world.Step(0.1f);
  const struct {
    const char* node;
    float perSecond;
  } layers[] = {{"Water", 0.1f}, {"Water2", 0.05f}};
  for (const auto& layer : layers) {
    Node* water = Extensions::FindIncludingInactive(&level.Track()->GetNode(), layer.node);
    ASSERT_NE(nullptr, water) << layer.node;
    // Both layers name the same material file but must end at 0.1 and 0.05, so they cannot be
    // sharing one material object.
    const Material* material = water->GetComponent<MeshRenderer>()->GetMaterial(0);
    ASSERT_NE(nullptr, material) << layer.node;
    EXPECT_NEAR(layer.perSecond * 1.0f, material->MainTextureOffset.y, 1e-5f) << layer.node;
  }
}

TEST_F(Levels, TexturedWaterDrawsItsLighterLayerInTheFirstLayersPassAndScrollsBoth) {
  // Both layers textured: the first lays the second's texture over its own, and the second is
  // left with its collider only.
  Write("materials/Water", R"({ "Shader": "Water", "MainTexture": "builtin/Checker" })");
  // The level is built only after the material file has been rewritten, so its water loads with
  // the texture.
  Level& level = Build(0);
  level.SetActive(true);
  for (int i = 0; i < 10; ++i) world.Step(0.1f);
  Node* water = Extensions::FindIncludingInactive(&level.Track()->GetNode(), "Water");
  Node* water2 = Extensions::FindIncludingInactive(&level.Track()->GetNode(), "Water2");
  ASSERT_NE(nullptr, water);
  ASSERT_NE(nullptr, water2);
  const Material* material = water->GetComponent<MeshRenderer>()->GetMaterial(0);
  ASSERT_NE(nullptr, material);
  // Compares addresses: the store hands out one texture object for a path, and the second layer
  // must use that one.
  EXPECT_EQ(&resources->Load<Texture>("builtin/Checker"), material->GetSecondTexture());
  EXPECT_EQ(material->MainTextureScale, material->SecondTextureScale) << "both repeat as the strip does";
  EXPECT_NEAR(0.1f, material->MainTextureOffset.y, 1e-5f);
  EXPECT_NEAR(0.05f, material->SecondTextureOffset.y, 1e-5f);
  // Having no renderer or a disabled one are both accepted, since either way the layer is not
  // drawn.
  const auto* second = water2->GetComponent<MeshRenderer>();
  EXPECT_TRUE(second == nullptr || !second->Enabled()) << "the second layer is not drawn again";
  EXPECT_NE(nullptr, water2->GetComponent<MeshCollider>());
}

TEST_F(Levels, DestroyHandsEveryPooledObjectBack) {
  // With poles, a ramp and three ducks next to the coins, all three pools have something to give
  // back. An empty pool would pass without showing anything.
  WriteTrack("tracks/Straight", R"("PoleCount": 8, "Props": [ { "Type": "JumpRamp", "DistStart": 20 } ],
      "Enemies": [ { "Type": "DuckEnemy", "Count": 3, "DistStart": 40 } ])");
  Level& level = Build(3);
  level.SetActive(true);
  ASSERT_GT(level.PropPool()->ActiveObjects.size(), 0u);
  ASSERT_EQ(3u, level.EnemyPool()->ActiveObjects.size());
  ASSERT_GT(level.PickupPool()->ActiveObjects.size(), 0u);

  LogCapture log;
  level.Destroy();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Destroying Level 3"));
  // Destroy empties the pools but leaves them with the level, so they can still be read here;
  // HandOverPools is what gives them up.
  for (const ObjectPool* pool : {level.PropPool(), level.EnemyPool(), level.PickupPool()}) {
    EXPECT_TRUE(pool->ActiveObjects.empty());
  }
  for (const char* name : {"Props", "Enemies", "Pickups"}) {
    Node* parent = Extensions::FindIncludingInactive(&level.GetNode(), name);
    // The copies stay under their parents and are only switched off, ready for another level.
    for (std::size_t i = 0; i < parent->ChildCount(); ++i) EXPECT_FALSE(parent->Child(i)->ActiveSelf()) << name;
  }
  EXPECT_EQ(nullptr, level.CelebrationPole(0));
  EXPECT_EQ(0, log.Count(LogLevel::Error));
}

TEST_F(Levels, ADiscardedLevelsPoolsAreTakenByTheNextLevelAndPlaceTheSameContent) {
  // The same mix of props and ducks as above, so the comparison covers all three pools.
  WriteTrack("tracks/Straight", R"("PoleCount": 8, "Props": [ { "Type": "JumpRamp", "DistStart": 20 } ],
      "Enemies": [ { "Type": "DuckEnemy", "Count": 3, "DistStart": 40 } ])");
  // Every placed copy by name, where it stands and what shows of it.
  const auto placedContent = [](Level& level) {
    std::vector<std::string> lines;
    // A std::function because the lambda calls itself by name for each child.
    std::function<void(const Node&)> add = [&](const Node& node) {
      // Stopping at an inactive node skips everything under it, so the kinds that are switched off
      // in a copy leave no lines.
      if (!node.ActiveInHierarchy()) return;
      const Vec3 at = node.Position();
      // Path, position and height scale make one line, so a copy of another kind, in another place
      // or of another size makes the lists differ. The order counts too, as the copies come in
      // hand-out order.
      lines.push_back(node.Path() + " " + Strings::FormatFloat(at.x) + " " + Strings::FormatFloat(at.y) + " " +
                      Strings::FormatFloat(at.z) + " " + Strings::FormatFloat(node.LocalScale().y));
      for (std::size_t i = 0; i < node.ChildCount(); ++i) add(*node.Child(i));
    };
    for (const ObjectPool* pool : {level.PropPool(), level.EnemyPool(), level.PickupPool()})
      for (const Ref<Node>& copy : pool->ActiveObjects) add(*copy);
    return lines;
  };
  // The same seed is set before both builds, so both draw the same random numbers. Without it the
  // content could differ even if the pools came back in perfect order.
  world.GetRandom().SetSeed(9);
  Level& first = Build(3);
  first.SetActive(true);
  const std::vector<std::string> fresh = placedContent(first);
  ASSERT_FALSE(fresh.empty());
  const ObjectPool* props = first.PropPool();
  // A Ref can tell later whether the node still exists, which a plain pointer could not.
  Ref<Node> propsParent = *props->Parent();
  // The order matters: the objects go back first, then the level gives up the pools, and only then
  // is its node destroyed. Destroying the node earlier would take the pool parents under it along.
  first.Destroy();
  first.HandOverPools();
  EXPECT_EQ(nullptr, first.PropPool());
  EXPECT_EQ(nullptr, first.PickupPool());
  world.Destroy(first.GetNode());
  world.Step(1.0f / 60);
  // The parent has outlived the first level's node and a full step.
  ASSERT_TRUE(propsParent);

  world.GetRandom().SetSeed(9);
  Level& second = Build(3);
  // Equal addresses show that the second level took the old pool and did not make a new one.
  EXPECT_EQ(props, second.PropPool());
  EXPECT_EQ(propsParent.Get(), Extensions::FindIncludingInactive(&second.GetNode(), "Props"));
  second.SetActive(true);
  EXPECT_EQ(fresh, placedContent(second));
}

TEST_F(Levels, ACollectedCoinGoesBackToItsPool) {
  Level& level = Build(0);
  level.SetActive(true);
  const std::size_t coins = level.PickupPool()->ActiveObjects.size();
  auto placed = Placed<CoinPickup>(level.PickupPool());
  ASSERT_FALSE(placed.empty());
  // Taken before the coin is collected. The object that returns to the pool is this container, not
  // the coin component inside it.
  Node& container = placed.front()->Container()->GetNode();
  level.OnPickupCollected(*placed.front());
  EXPECT_EQ(coins - 1, level.PickupPool()->ActiveObjects.size());
  EXPECT_FALSE(container.ActiveSelf());
}

TEST_F(Levels, TheFinishConfettiFollowsTheLevelsStartAndCompletion) {
  Level& level = Build(0);
  level.SetActive(true);
  level.OnLevelComplete();
  // The finish has two poles, and the confetti of both must be on.
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(nullptr, level.CelebrationPole(i));
    EXPECT_TRUE(level.CelebrationPole(i)->Confetti()->ActiveSelf()) << i;
  }
  // Build gave the level no game, so these calls only have to come back without one.
  level.OnLevelStart();
  level.OnPerfectCurve();  // with no game to tell, nothing happens
  level.OnSegmentTraversed();
}

TEST_F(Levels, ALevelWithoutATrackOrGroundIsLoggedAndAnswersFromItsNode) {
  // The entry has no track and its scene has no ground, so both errors come from one set-up, which
  // must run on past the first of them.
  WriteSettings(8, 8, 8, R"([ { "SceneTemplate": "levels/Bare" } ])");
  Write("levels/Bare", R"({ "position": [1, 0, 2], "components": [ { "type": "Level" } ] })");
  LogCapture log;
  Level& level = Build(0, nullptr, "levels/Bare");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no \"Ground\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no TrackTemplate"));
  EXPECT_EQ(nullptr, level.Track());
  Vec3 forward, up;
  // Without a track the distance of 5 does not count: x and z are simply the node's 1 and 2.
  test::ExpectVec(Vec3(1, 1, 2), level.GetTrackPosWithDirAndUp(5, forward, up), 1e-6f);
  // Switching on and destroying must both cope with a missing track and ground, and no prop is
  // placed.
  level.SetActive(true);
  EXPECT_TRUE(level.PropPool()->ActiveObjects.empty());
  level.Destroy();
}

TEST_F(Levels, TheGroundsSceneryIsMadeAtSetUpAndMovesWithThePlacedLevel) {
  Write("levels/Wooded", R"({ "components": [ { "type": "Level" } ], "children": [
      { "name": "Ground", "components": [ { "type": "Scenery", "Seed": 5, "Trees": 12, "Rocks": 4, "Hills": 2,
                                            "GroundDepth": 3 } ] } ] })");
  // The plain level comes first, so the wooded one is number 1 and has a level to be placed after.
  WriteSettings(64, 32, 256, R"([ { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Plain" },
                                  { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Wooded" } ])");
  Level& previous = Build(0);
  Level& level = Build(1, &previous, "levels/Wooded");
  ASSERT_NE(nullptr, level.Ground());
  const auto* scenery = level.Ground()->GetComponent<Scenery>();
  ASSERT_NE(nullptr, scenery);
  // Made while the ground is still hidden, so showing the level builds nothing.
  EXPECT_FALSE(level.Ground()->ActiveSelf());
  // Checked before any SetActive, so the mesh and the pieces can only come from set-up.
  ASSERT_NE(nullptr, scenery->GroundMesh());
  EXPECT_FALSE(scenery->Pieces().empty());
  // The level was moved after its scenery was made: the ground still lies GroundDepth below its track.
  const Vec3 start = level.StartLinePos();
  float nearest = std::numeric_limits<float>::max(), heightThere = 0;
  // Finds the ground vertex nearest to the start line, measured across x and z only, and keeps its
  // height. Vertices are local to the ground node, so each is first brought into world space,
  // which includes the level's move.
  for (const Vec3& v : scenery->GroundMesh()->Vertices()) {
    const Vec3 at = level.Ground()->TransformPoint(v);
    const float d = std::hypot(at.x - start.x, at.z - start.z);
    if (d < nearest) nearest = d, heightThere = at.y;
  }
  // A nearest vertex far away would say little about the ground at the start line, so the distance
  // is limited before the height is compared.
  EXPECT_LT(nearest, 20.0f);
  // The 3 is the GroundDepth from the scene above. Half a unit is allowed, since the nearest
  // vertex need not lie straight below the start line.
  EXPECT_NEAR(start.y - 3.0f, heightThere, 0.5f);
}
