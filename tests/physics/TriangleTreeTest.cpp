// Mesh colliders with the same triangles share one triangle tree, and a tree built on a worker
// thread (Prepare) is hit exactly where one built at once is.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhysicsSupport.h"
#include "physics/MeshCollider.h"
#include "render/Primitives.h"

namespace qw::test {
namespace {

// A bumpy sheet of n x n squares around the origin: rays find slopes in every direction on it.
void FillSheet(Mesh& mesh, int n, float lift) {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> triangles;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = static_cast<float>(i) - n * 0.5f, z = static_cast<float>(j) - n * 0.5f;
      vertices.push_back({x, lift + std::sin(x * 0.7f) * std::cos(z * 0.45f), z});
    }
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      triangles.insert(triangles.end(),
                       {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
  mesh.SetVertices(vertices);
  mesh.SetTriangles(triangles);
}

MeshCollider& AddMeshCollider(World& world, const char* name, Mesh& mesh, int layer) {
  Node& node = world.CreateNode(name);
  node.SetLayer(layer);
  auto& collider = node.AddComponent<MeshCollider>();
  collider.SetSharedMesh(&mesh);
  return collider;
}

// Rays down onto the sheet and slanted across it, every hit written down exactly.
std::vector<RaycastHit> CastGrid(World& world, int layer) {
  std::vector<RaycastHit> hits;
  for (int j = -20; j <= 20; j += 3)
    for (int i = -20; i <= 20; i += 3)
      for (const Vec3& direction : {Vec3(0, -1, 0), glm::normalize(Vec3(0.6f, -1, 0.3f))}) {
        RaycastHit hit;
        if (!PhysicsWorld::Of(world).Raycast(Vec3(i * 0.97f, 30, j * 1.03f), direction, 100, layer, hit))
          hit.distance = -1;
        hits.push_back(hit);
      }
  return hits;
}

TEST(TriangleTrees, PreparedTreesAreHitExactlyWhereTreesBuiltAtOnceAre) {
  Mesh sheet;
  FillSheet(sheet, 48, 0.0f);
  World atOnce;
  AddMeshCollider(atOnce, "Sheet", sheet, Layers::Water);
  const std::vector<RaycastHit> expected = CastGrid(atOnce, Layers::Water);

  World prepared;
  Mesh copy;
  FillSheet(copy, 48, 0.0f);
  MeshCollider& collider = AddMeshCollider(prepared, "Sheet", copy, Layers::Water);
  collider.Prepare();
  const std::vector<RaycastHit> hits = CastGrid(prepared, Layers::Water);
  ASSERT_EQ(expected.size(), hits.size());
  int hitCount = 0;
  for (std::size_t k = 0; k < hits.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(expected[k].distance, hits[k].distance);
    EXPECT_EQ(expected[k].point, hits[k].point);
    EXPECT_EQ(expected[k].normal, hits[k].normal);
    hitCount += hits[k].distance >= 0 ? 1 : 0;
  }
  EXPECT_GT(hitCount, static_cast<int>(hits.size()) / 2);
}

TEST(TriangleTrees, CollidersWithTheSameTrianglesShareOneTree) {
  const int before = MeshCollider::TriangleTreeCount();
  {
    World world;
    Mesh a, b, lifted;
    FillSheet(a, 12, 0.0f);
    FillSheet(b, 12, 0.0f);       // the same values in another mesh
    FillSheet(lifted, 12, 0.5f);  // the same shape elsewhere
    MeshCollider& first = AddMeshCollider(world, "A", a, Layers::Water);
    MeshCollider& second = AddMeshCollider(world, "B", b, Layers::Water);
    MeshCollider& third = AddMeshCollider(world, "Lifted", lifted, Layers::Water);
    first.Prepare();
    second.Prepare();
    third.Prepare();
    EXPECT_TRUE(first.SharesTriangleTree(second));
    EXPECT_FALSE(first.SharesTriangleTree(third));
    EXPECT_EQ(before + 2, MeshCollider::TriangleTreeCount());

    // Each is still hit as its own node is placed.
    world.Find("B")->SetLocalPosition({100, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::Of(world).Raycast({100, 10, 0}, {0, -1, 0}, 20, Layers::Water, hit));
    EXPECT_EQ(&second, hit.collider);
    ASSERT_TRUE(PhysicsWorld::Of(world).Raycast({0, 10, 0}, {0, -1, 0}, 20, Layers::Water, hit));
    EXPECT_EQ(&third, hit.collider);  // the lifted sheet lies above the first

    // Refilled after Prepare: hit as refilled, and no longer sharing.
    FillSheet(b, 12, 2.0f);
    ASSERT_TRUE(PhysicsWorld::Of(world).Raycast({100, 10, 0}, {0, -1, 0}, 20, Layers::Water, hit));
    EXPECT_NEAR(2.0f + std::sin(0.0f) * std::cos(0.0f), hit.point.y, 1e-4f);
    EXPECT_FALSE(first.SharesTriangleTree(second));

    // A collider going lets go of its tree; one tree goes when the last collider using it does.
    world.Destroy(*world.Find("Lifted"));
    world.Step(kFrame);
    EXPECT_EQ(before + 2, MeshCollider::TriangleTreeCount());  // A's and B's new one
  }
  EXPECT_EQ(before, MeshCollider::TriangleTreeCount());
}

TEST(TriangleTrees, ATreeStillBuildingIsWaitedForWhenItsColliderGoes) {
  // Prepared and torn down at once: the worker is waited for, nothing is left behind.
  const int before = MeshCollider::TriangleTreeCount();
  for (int k = 0; k < 8; ++k) {
    World world;
    Mesh sheet;
    FillSheet(sheet, 64, static_cast<float>(k));
    AddMeshCollider(world, "Sheet", sheet, Layers::Water).Prepare();
  }
  EXPECT_EQ(before, MeshCollider::TriangleTreeCount());
}

}  // namespace
}  // namespace qw::test
