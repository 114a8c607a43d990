/*
 * Casts rays through small scenes of boxes and checks which collider is reported and where. The
 * first test runs a table of rays against one fixed scene; the others change a layer, move nodes
 * or stretch a parent, and then cast without stepping the world in between. Each test builds its
 * own World and takes the PhysicsWorld from it, so nothing carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "PhysicsSupport.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

struct Expected {
  const char* collider;
  Vec3 point, normal;
  float distance;
};

}  // namespace

TEST(Raycast, SeesOnlyItsLayerAndNeverTriggers) {
  World world;
  AddBox(world, "Water", {0, -0.5f, 0}, {100, 1, 100}, Layers::Water);  // top at y = 0
  AddBox(world, "Prop", {0, 2, 0}, {1, 1, 1}, Layers::Prop);            // y 1.5 .. 2.5
  // Spans y 0.45 to 0.55 on the water's own layer, so a ray from y 10 would stop here at distance
  // 9.45 instead of 10 if triggers counted.
  AddBox(world, "CurveSlab", {0, 0.5f, 0}, {100, 0.1f, 100}, Layers::Water).IsTrigger = true;
  AddBox(world, "Wall", {-5, 2, 0}, {1, 10, 10}, Layers::Default);  // x -5.5 .. -4.5
  PhysicsWorld& physics = PhysicsWorld::Of(world);

  struct Case {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    int layer;
    // Empty when the ray must miss.
    std::optional<Expected> hit;
  };
  // Distances are in world units whatever the direction's length. The slanted ray falls 3 from y
  // 5.5 to the prop's top at 2.5 while moving 3 sideways from x 3 to 0, so it travels 3 * sqrt(2)
  // = 4.2426. The short ray ends at 7, just before the same top at 7.5.
  const Case cases[] = {
      {"water ray passes the prop and the trigger slab",
       {0, 10, 0},
       {0, -1, 0},
       20,
       Layers::Water,
       Expected{"Water", {0, 0, 0}, {0, 1, 0}, 10}},
      {"prop ray stops on the prop",
       {0, 10, 0},
       {0, -1, 0},
       20,
       Layers::Prop,
       Expected{"Prop", {0, 2.5f, 0}, {0, 1, 0}, 7.5f}},
      {"prop ray from below passes the water",
       {0, -5, 0},
       {0, 1, 0},
       20,
       Layers::Prop,
       Expected{"Prop", {0, 1.5f, 0}, {0, -1, 0}, 6.5f}},
      {"direction of any length, sideways",
       {-10, 2, 0},
       {0.5f, 0, 0},
       20,
       Layers::Prop,
       Expected{"Prop", {-0.5f, 2, 0}, {-1, 0, 0}, 9.5f}},
      {"slanted", {3, 5.5f, 0}, {-1, -1, 0}, 20, Layers::Prop, Expected{"Prop", {0, 2.5f, 0}, {0, 1, 0}, 4.2426f}},
      {"the wall blocks nothing on another layer",
       {-10, 2, 0},
       {1, 0, 0},
       20,
       Layers::Default,
       Expected{"Wall", {-5.5f, 2, 0}, {-1, 0, 0}, 4.5f}},
      {"too short to reach", {0, 10, 0}, {0, -1, 0}, 7, Layers::Prop, std::nullopt},
      {"a layer with nothing on it", {0, 10, 0}, {0, -1, 0}, 20, Layers::Pickup, std::nullopt},
      {"a zero direction", {0, 10, 0}, {0, 0, 0}, 20, Layers::Water, std::nullopt},
      // Rays count only the way into a solid shape: one starting inside the prop does not hit it.
      {"from inside the prop", {0, 2, 0}, {0, -1, 0}, 20, Layers::Prop, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool found = physics.Raycast(c.origin, c.direction, c.maxDistance, c.layer, hit);
    // A mismatch ends the whole test here, so past this line c.hit holds a value whenever found is
    // true. The collider's name is read only after a hit.
    ASSERT_EQ(c.hit.has_value(), found) << (found ? hit.collider->GetNode().Name() : "");
    if (!found) continue;
    EXPECT_EQ(c.hit->collider, hit.collider->GetNode().Name());
    ExpectVec(c.hit->point, hit.point, 1e-3f);
    ExpectVec(c.hit->normal, hit.normal, 1e-3f);
    EXPECT_NEAR(c.hit->distance, hit.distance, 1e-3f);
  }
}

TEST(Raycast, ReadsTheLayerAtTheMomentOfTheCall) {
  World world;
  AddBox(world, "Water", {0, -0.5f, 0}, {100, 1, 100}, Layers::Water);
  BoxCollider& prop = AddBox(world, "Prop", {0, 2, 0}, {1, 1, 1}, Layers::Prop);
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  RaycastHit hit;
  // No step follows the change. The prop's top at 2.5 is above the water's at 0, so the prop must
  // now be the nearest hit on the water layer, and its old layer is left empty.
  prop.GetNode().SetLayer(Layers::Water);
  ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 20, Layers::Water, hit));
  EXPECT_EQ(&prop, hit.collider);
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 20, Layers::Prop, hit));
}

// The ramp is stretched and moved by its parent during a frame, and a racer is moved; rays in the
// same frame, before any physics step, hit them where they are now drawn.
TEST(Raycast, SeesNodesMovedEarlierInTheSameFrame) {
  World world;
  Node& track = world.CreateNode("Track");
  Node& holder = world.CreateNode("Holder", &track);
  holder.SetLocalPosition({0, 1, 0});
  BoxCollider& ramp = AddBox(world, "Ramp", {0, 0.5f, 0}, {2, 1, 2}, Layers::Prop, &holder);  // y 1 .. 2
  Node& racerNode = world.CreateNode("Racer");
  racerNode.SetLocalPosition({20, 0, 0});
  racerNode.AddComponent<Body>();
  BoxCollider& racer = AddBox(world, "Hull", {0, 0, 0}, {1, 1, 1}, Layers::Player, &racerNode);
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  // Steps once with everything in its first place, so a ray that used stale positions would show
  // up below.
  world.Step(kFrame);

  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 20, Layers::Prop, hit));
  EXPECT_NEAR(2.0f, hit.point.y, 1e-3f);

  int frame = 0;
  for (const float height : {3.0f, 0.5f, 2.0f}) {
    SCOPED_TRACE(++frame);
    // Moves 5 along x each round, well clear of the ramp's half width of 1, so its previous place
    // must be empty.
    const float x = 5.0f * static_cast<float>(frame);
    track.SetLocalScale({1, height, 1});
    track.SetLocalPosition({x, 0, 0});
    racerNode.SetLocalPosition({x, 0, 3});
    ASSERT_TRUE(physics.Raycast({x, 10, 0}, {0, -1, 0}, 20, Layers::Prop, hit));
    EXPECT_EQ(&ramp, hit.collider);
    // The track's scale stretches the holder's offset as well as the box: y 1 to 2 becomes 3 to 6
    // at height 3, and 0.5 to 1 at height 0.5.
    EXPECT_NEAR(2.0f * height, hit.point.y, 1e-3f);
    EXPECT_FALSE(physics.Raycast({x - 5.0f, 10, 0}, {0, -1, 0}, 20, Layers::Prop, hit)) << "left its old place";
    ASSERT_TRUE(physics.Raycast({x, 10, 3}, {0, -1, 0}, 20, Layers::Player, hit));
    EXPECT_EQ(&racer, hit.collider);
    EXPECT_NEAR(0.5f, hit.point.y, 1e-3f);
    world.Step(kFrame);
  }
}

// A post laid on its side inside a container stretched in y is drawn 6 tall: rays meet it there.
TEST(Raycast, ShapesUnderAStretchedParentAreHitWhereTheyAreDrawn) {
  World world;
  Node& container = world.CreateNode("Container");
  container.SetLocalScale({1, 3, 1});
  Node& post = world.CreateNode("Post", &container);
  // The turn lays the 2-long side along the container's y, where the scale of 3 makes it 6, so
  // half is 3. Scaling the post's own y instead would give extents of 1 in y and 0.75 in x.
  post.SetLocalRotation(Math::Euler(0, 0, 90));
  BoxCollider& box = post.AddComponent<BoxCollider>();
  box.Size = {2, 0.5f, 0.5f};
  box.MarkChanged();
  const Bounds bounds = box.WorldBounds();
  EXPECT_NEAR(3.0f, bounds.extents.y, 1e-4f);
  EXPECT_NEAR(0.25f, bounds.extents.x, 1e-4f);
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 50, 0}, {0, -1, 0}, 100, Layers::Default, hit));
  EXPECT_NEAR(bounds.Max().y, hit.point.y, 0.01f);
  ASSERT_TRUE(physics.Raycast({-50, 0, 0}, {1, 0, 0}, 100, Layers::Default, hit));
  EXPECT_NEAR(bounds.Min().x, hit.point.x, 0.01f);
  // A ray without a useful limit still finds what lies ahead.
  ASSERT_TRUE(physics.Raycast({0, 50, 0}, {0, -1, 0}, std::numeric_limits<float>::infinity(), Layers::Default, hit));
  // From y 50 down to the post's top at 3.
  EXPECT_NEAR(47.0f, hit.distance, 0.01f);
}
