#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PhysicsSupport.h"
#include "physics/MeshCollider.h"
#include "render/Primitives.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

// World bounds are the exact box around the shape as placed, and rays hit the shape where those
// bounds say it is: both follow rotation and non-uniform scale.
TEST(Shapes, WorldBoundsAndRaysFollowRotationAndScale) {
  struct Case {
    const char* name;
    std::function<Collider&(Node&)> make;
    Vec3 position, eulerDegrees, scale;
    Bounds expected;
  };
  const float r2 = 0.70710678f;
  const Case cases[] = {
      {"box, offset, turned about y, scaled",
       [](Node& n) -> Collider& {
         auto& b = n.AddComponent<BoxCollider>();
         b.Size = {2, 1, 1};
         b.Center = {0.5f, 0, 0};
         return b;
       },
       {1, 2, 3},
       {0, 90, 0},
       {1, 2, 3},
       {{1, 2, 2.5f}, {1.5f, 1, 1}}},
      {"unit box turned 45 degrees about z",
       [](Node& n) -> Collider& { return n.AddComponent<BoxCollider>(); },
       {0, 0, 0},
       {0, 0, 45},
       {1, 1, 1},
       {{0, 0, 0}, {r2, r2, 0.5f}}},
      {"sphere, radius by the largest scale, mirrored",
       [](Node& n) -> Collider& { return n.AddComponent<SphereCollider>(); },
       {0, 1, 0},
       {0, 0, 0},
       {1, -3, 2},
       {{0, 1, 0}, {1.5f, 1.5f, 1.5f}}},
      {"upright capsule squashed to a ball by a wide cross axis",
       [](Node& n) -> Collider& { return n.AddComponent<CapsuleCollider>(); },
       {0, 0, 0},
       {0, 0, 0},
       {2, 1, 1},
       {{0, 0, 0}, {1, 1, 1}}},
      {"long x capsule stood up by a turn about z",
       [](Node& n) -> Collider& {
         auto& c = n.AddComponent<CapsuleCollider>();
         c.Direction = 0;
         c.Radius = 0.25f;
         c.Height = 4;
         return c;
       },
       {0, 0, 0},
       {0, 0, 90},
       {2, 1, 1},
       {{0, 0, 0}, {0.25f, 4, 0.25f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Node& node = world.CreateNode("Shape");
    node.SetActive(false);
    Collider& collider = c.make(node);
    node.SetLocalPlacement(c.position, Math::Euler(c.eulerDegrees));
    node.SetLocalScale(c.scale);
    node.SetActive(true);
    const Bounds bounds = collider.WorldBounds();
    ExpectVec(c.expected.center, bounds.center);
    ExpectVec(c.expected.extents, bounds.extents);

    // Faces are hit exactly; Bullet's ray against a box edge (the 45 degree box) is a few millimetres out.
    RaycastHit hit;
    const Vec3 top = bounds.center + Vec3(0, 50, 0);
    ASSERT_TRUE(PhysicsWorld::Of(world).Raycast(top, {0, -1, 0}, 100, Layers::Default, hit));
    EXPECT_NEAR(bounds.Max().y, hit.point.y, 0.01f);
    const Vec3 side = bounds.center - Vec3(50, 0, 0);
    ASSERT_TRUE(PhysicsWorld::Of(world).Raycast(side, {1, 0, 0}, 100, Layers::Default, hit));
    EXPECT_NEAR(bounds.Min().x, hit.point.x, 0.01f);
  }
}

namespace {

// A flat square of two triangles at height y, size 2 around (x, z).
void FillQuad(Mesh& mesh, float x, float y, float z) {
  const Vec3 v[] = {{x - 1, y, z - 1}, {x - 1, y, z + 1}, {x + 1, y, z + 1}, {x + 1, y, z - 1}};
  const std::uint32_t t[] = {0, 1, 2, 0, 2, 3};
  mesh.SetVertices(v);
  mesh.SetTriangles(t);
}

}  // namespace

TEST(Shapes, MeshCollidersFollowTheirMeshInPlaceAndWhenSwapped) {
  World world;
  Node& node = world.CreateNode("Flume");
  node.SetLayer(Layers::Water);
  MeshCollider& collider = node.AddComponent<MeshCollider>();
  Mesh pooled, other, empty;
  FillQuad(pooled, 0, 0, 0);
  FillQuad(other, 10, 1, 0);
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  RaycastHit hit;
  auto heightAt = [&](float x) {
    return physics.Raycast({x, 50, 0}, {0, -1, 0}, 100, Layers::Water, hit) ? hit.point.y : -1.0f;
  };

  EXPECT_EQ(-1.0f, heightAt(0)) << "no mesh yet";
  collider.SetSharedMesh(&pooled);
  EXPECT_NEAR(0.0f, heightAt(0), 1e-4f);
  EXPECT_NEAR(1.0f, hit.normal.y, 1e-4f);
  physics.Raycast({0, -5, 0}, {0, 1, 0}, 10, Layers::Water, hit);
  EXPECT_NEAR(0.0f, hit.point.y, 1e-4f) << "triangles are hit from below too";

  FillQuad(pooled, 0, 2, 0);  // refilled in place, as the flume does with its pooled meshes
  EXPECT_NEAR(2.0f, heightAt(0), 1e-4f);
  node.SetLocalScale({1, 3, 1});  // a ramp stretched in y
  EXPECT_NEAR(6.0f, heightAt(0), 1e-4f);
  node.SetLocalScale({1, 1, 1});
  world.Step(kFrame);
  FillQuad(pooled, 5, 2, 0);  // refilled between frames, then the contact pass runs
  world.Step(kFrame);
  EXPECT_NEAR(2.0f, heightAt(5), 1e-4f);
  EXPECT_EQ(-1.0f, heightAt(0));

  collider.SetSharedMesh(&other);
  EXPECT_EQ(-1.0f, heightAt(5));
  EXPECT_NEAR(1.0f, heightAt(10), 1e-4f);

  collider.SetSharedMesh(&empty);
  EXPECT_EQ(-1.0f, heightAt(10));
  EXPECT_TRUE(collider.IsInScene()) << "present, only never hit";
  world.Step(kFrame);

  // Convex: the hull of a box mesh, hit on its sides as well.
  Mesh box;
  Primitives::Box(box);
  collider.SetSharedMesh(&box);
  collider.Convex = true;
  ASSERT_TRUE(physics.Raycast({-10, 0, 0}, {1, 0, 0}, 20, Layers::Water, hit));
  EXPECT_NEAR(-0.5f, hit.point.x, 0.02f);  // a hull keeps a thin margin
  EXPECT_NEAR(0.5f, heightAt(0), 0.02f);
  EXPECT_NEAR(0.5f, collider.WorldBounds().Max().y, 1e-5f);
}
