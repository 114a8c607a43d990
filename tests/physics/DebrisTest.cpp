#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "PhysicsSupport.h"
#include "physics/MeshCollider.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

constexpr float kHalf = 0.25f;

// A piece dropped from 3 m on a floor whose top is at y = 0.
struct Drop {
  float lowest = 1e9f;
  bool bounced = false;
  Vec3 end{0.0f};
};

Drop Fall(World& world, DebrisBody& debris, const Vec3& from) {
  debris.Launch(from, Math::Euler(0, 30, 0), Vec3(kHalf), 2.0f, {0, 0, 0}, {0, 0, 0});
  Drop drop;
  float previous = from.y;
  bool falling = true;
  for (int frame = 0; frame < 240; ++frame) {
    world.Step(kFrame);
    const float y = debris.Position().y;
    drop.lowest = std::min(drop.lowest, y);
    if (falling && y > previous + 1e-4f && frame > 5) drop.bounced = true;
    falling = falling && !drop.bounced;
    previous = y;
  }
  drop.end = debris.Position();
  return drop;
}

}  // namespace

TEST(Debris, FallsLandsAndBouncesOnStaticColliders) {
  struct Floor {
    const char* name;
    std::function<void(World&)> make;
  };
  const Floor floors[] = {
      {"box",
       [](World& w) {
         AddBox(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
       }},
      {"mesh",
       [](World& w) {
         static Mesh quad;
         const Vec3 v[] = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
         const std::uint32_t t[] = {0, 1, 2, 0, 2, 3};
         quad.SetVertices(v);
         quad.SetTriangles(t);
         w.CreateNode("Flume").AddComponent<MeshCollider>().SetSharedMesh(&quad);
       }},
  };
  for (const Floor& floor : floors) {
    SCOPED_TRACE(floor.name);
    World world;
    floor.make(world);
    DebrisBody& debris = PhysicsWorld::Of(world).CreateDebrisBody();
    ASSERT_FALSE(debris.IsLaunched());
    const Drop drop = Fall(world, debris, {1, 3, 1});
    EXPECT_TRUE(debris.IsLaunched());
    EXPECT_TRUE(drop.bounced);
    EXPECT_GT(drop.lowest, 0.5f * kHalf) << "dips in on impact by less than half its size, never through";
    EXPECT_NEAR(kHalf, drop.end.y, 0.02f) << "comes to rest on it";
  }
}

TEST(Debris, ParkedPiecesStayPutAndNothingMeetsThem) {
  World world;
  AddBox(world, "Floor", {0, -0.5f, 0}, {10, 1, 10});
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  DebrisBody& parked = physics.CreateDebrisBody();
  DebrisBody& falling = physics.CreateDebrisBody();
  parked.Launch({0, 1, 0}, kIdentity, Vec3(1.0f), 1.0f, {0, 5, 0}, {1, 2, 3});
  parked.Park();
  EXPECT_FALSE(parked.IsLaunched());
  const Vec3 where = parked.Position();
  const Quat turned = parked.Rotation();

  // A racer sits inside the parked piece, and another piece falls through it onto the floor.
  Node& racer = world.CreateNode("Racer");
  racer.AddComponent<Body>();
  AddBox(world, "Hull", {0.8f, 1, 0}, {0.3f, 1, 1}, Layers::Player, &racer);
  const Drop drop = Fall(world, falling, {0, 4, 0});
  EXPECT_NEAR(kHalf, drop.end.y, 0.02f) << "landed on the floor, not on the parked piece";
  ExpectVec(where, parked.Position(), 0.0f);
  EXPECT_EQ(turned, parked.Rotation());
  RaycastHit hit;
  for (int layer = 0; layer < Layers::Count; ++layer)
    if (physics.Raycast({0, 1, -5}, {0, 0, 1}, 4.4f, layer, hit)) ADD_FAILURE() << "hit on layer " << layer;

  // Launched again after the gravity changed, it falls the new way.
  physics.SetGravity({-9.81f, 0, 0});
  parked.Launch({0, 5, 0}, kIdentity, Vec3(0.1f), 1.0f, {0, 0, 0}, {0, 0, 0});
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_LT(parked.Position().x, -1e-3f);
  EXPECT_NEAR(5.0f, parked.Position().y, 1e-4f);

  physics.DestroyDebrisBody(parked);
  world.Step(kFrame);
}

TEST(Debris, APoolWaitsFarBelowTheSceneWithNoTwoBodiesTouching) {
  // Bodies made in one place would each meet every other in the broadphase as they are added: a
  // pool's set-up then grows with the square of its size.
  World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  std::vector<DebrisBody*> pool;
  for (int i = 0; i < 600; ++i) pool.push_back(&physics.CreateDebrisBody());  // more than one row of places
  for (std::size_t i = 0; i < pool.size(); ++i) {
    const Vec3 at = pool[i]->Position();
    ASSERT_LT(at.y, -1000.0f) << i;
    for (std::size_t j = 0; j < i; ++j) {
      const Vec3 d = glm::abs(at - pool[j]->Position());
      ASSERT_GT(std::max({d.x, d.y, d.z}), 2.5f) << i << " and " << j << " overlap (each is a 2 m box)";
    }
  }

  // Removing bodies out of order leaves the rest whole: the last one made still flies and lands.
  AddBox(world, "Floor", {0, -0.5f, 0}, {10, 1, 10});
  for (std::size_t i : {std::size_t{0}, std::size_t{300}, std::size_t{598}}) physics.DestroyDebrisBody(*pool[i]);
  const Drop drop = Fall(world, *pool.back(), {0, 3, 0});
  EXPECT_TRUE(drop.bounced);
  EXPECT_NEAR(kHalf, drop.end.y, 0.02f);
  for (std::size_t i = pool.size(); i-- > 0;)
    if (i != 0 && i != 300 && i != 598) physics.DestroyDebrisBody(*pool[i]);
  world.Step(kFrame);
}
