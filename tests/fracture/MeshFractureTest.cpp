#include <gtest/gtest.h>

#include <vector>

#include "fracture/MeshFracture.h"
#include "physics/PhysicsWorld.h"
#include "physics/PrimitiveColliders.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Primitives.h"
#include "render/RenderScene.h"
#include "scene/World.h"
#include "support/AllocationCounter.h"

using namespace qw;

namespace {

int CountNodes(const Node& node) {
  int count = 1;
  for (std::size_t i = 0; i < node.ChildCount(); ++i) count += CountNodes(*node.Child(i));
  return count;
}

struct FractureScene {
  World world{3};
  std::shared_ptr<Mesh> boxMesh = std::make_shared<Mesh>("Box");
  MeshFracture* fracture = nullptr;
  Node* hull = nullptr;

  explicit FractureScene(int poolSize) {
    Primitives::Box(*boxMesh);
    Node& ground = world.CreateNode("Ground");
    ground.SetPosition({0, -0.5f, 0});
    auto& floor = ground.AddComponent<BoxCollider>();
    floor.Size = {20, 1, 20};
    floor.MarkChanged();

    // The pool is made when the service wakes, so its size comes with it, as from a scene file.
    auto service = Node::NewTemplate("Services");
    service->AddComponent<MeshFracture>().PoolSize = poolSize;
    fracture = world.Instantiate(*service).GetComponent<MeshFracture>();

    hull = &MakeHull();
  }
  Node& MakeHull() {
    Node& node = world.CreateNode("Hull");
    node.SetPosition({0, 2, 0});
    node.SetLocalScale({0.6f, 0.4f, 1.2f});
    node.AddComponent<MeshFilter>().SetMesh(boxMesh);
    node.AddComponent<MeshRenderer>();
    return node;
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) world.Step(1.0f / 60);
  }
};

}  // namespace

TEST(MeshFracture, DebrisFallsLandsOnCollidersAndReturnsToThePool) {
  FractureScene scene(48);
  ASSERT_EQ(scene.fracture, MeshFracture::Instance(scene.world));
  scene.world.Step(1.0f / 60);
  const int nodes = CountNodes(scene.world.Root());
  auto& drawables = RenderScene::Of(scene.world).Drawables();

  const int thrown = scene.fracture->Shatter(*scene.hull);
  EXPECT_GE(thrown, 4);
  EXPECT_FALSE(scene.hull->GetComponent<MeshRenderer>()->Enabled()) << "the shattered hull is hidden";
  EXPECT_EQ(thrown, scene.fracture->FlyingCount());
  EXPECT_EQ(48 - thrown, scene.fracture->FreeCount());
  EXPECT_EQ(nodes, CountNodes(scene.world.Root())) << "shattering makes no scene objects";
  ASSERT_FALSE(drawables.empty());

  // Up and out first, then down onto the ground, where the pieces come to rest above it.
  scene.Run(0.2f);
  float highest = -1e9f;
  for (const Drawable* d : drawables) highest = std::max(highest, d->model[3].y);
  EXPECT_GT(highest, 2.0f);
  scene.Run(1.6f);
  for (const Drawable* d : drawables) {
    EXPECT_LT(d->model[3].y, 1.0f) << "pieces fell";
    EXPECT_GT(d->model[3].y, -0.05f) << "pieces did not fall through the ground";
  }

  scene.Run(2.5f * 1.25f);
  EXPECT_EQ(0, scene.fracture->FlyingCount());
  EXPECT_EQ(48, scene.fracture->FreeCount());
  EXPECT_TRUE(drawables.empty());
}

TEST(MeshFracture, AnExhaustedPoolThrowsWhatItHas) {
  FractureScene scene(3);
  Node& other = scene.MakeHull();
  EXPECT_EQ(3, scene.fracture->Shatter(*scene.hull));
  EXPECT_EQ(0, scene.fracture->FreeCount());
  // A second hull finds the pool empty: it is still hidden, nothing flies for it.
  EXPECT_EQ(0, scene.fracture->Shatter(other));
  EXPECT_FALSE(other.GetComponent<MeshRenderer>()->Enabled());
  EXPECT_EQ(3, scene.fracture->FlyingCount());
}

TEST(MeshFracture, DestroyingTheServiceMidFlightLeavesNothingBehind) {
  FractureScene scene(16);
  scene.fracture->Shatter(*scene.hull);
  scene.Run(0.1f);
  scene.world.Destroy(scene.fracture->GetNode());
  scene.world.Step(1.0f / 60);
  EXPECT_EQ(nullptr, MeshFracture::Instance(scene.world));
  EXPECT_TRUE(RenderScene::Of(scene.world).Drawables().empty());
}

// A service put away takes its debris with it and throws no more until it is back.
TEST(MeshFracture, AnInactiveServiceHasNoDebrisAndThrowsNone) {
  FractureScene scene(16);
  Node& other = scene.MakeHull();
  EXPECT_GT(scene.fracture->Shatter(*scene.hull), 0);
  scene.fracture->GetNode().SetActive(false);
  EXPECT_EQ(0, scene.fracture->FlyingCount());
  EXPECT_TRUE(RenderScene::Of(scene.world).Drawables().empty());
  EXPECT_EQ(0, scene.fracture->Shatter(other));
  scene.fracture->GetNode().SetActive(true);
  EXPECT_GT(scene.fracture->Shatter(other), 0);
}

// Each piece has room from the start for a piece of TrianglesPerPiece cut triangles and for its
// material copies: once the scene has met four wrecks at once (boxes of a dozen triangles, landed and
// gone), four hulls of about 200 triangles each, with a material of a long name, shattered into the
// same pieces, allocate nothing in their flight, landing and return.
TEST(MeshFracture, PiecesLargerThanTheyHaveEverBeenAllocateNothing) {
  FractureScene scene(48);
  auto sphere = std::make_shared<Mesh>("Hull");
  Primitives::Sphere(*sphere, 16, 8);
  Material paint("Lit", "materials/boats/Hull (Instance)");  // a boat's own copy, as the pieces copy it
  paint.SetColor(RGBA(1, 0.5f, 0, 1));
  const auto wreck = [&](bool large) {
    std::vector<Node*> hulls;
    for (int i = 0; i < 4; ++i) {
      Node& hull = scene.MakeHull();
      hull.SetPosition({2.0f * static_cast<float>(i) - 3.0f, 2, 0});
      if (large) {
        hull.GetComponent<MeshFilter>()->SetMesh(sphere);
        hull.GetComponent<MeshRenderer>()->SetSharedMaterial(0, &paint);
      }
      hulls.push_back(&hull);
    }
    scene.Run(0.1f);
    const std::int64_t before = AllocationCount();
    int thrown = 0;
    for (Node* hull : hulls) thrown += scene.fracture->Shatter(*hull);
    scene.Run(4);
    EXPECT_GT(thrown, 36) << "most of the pool flew";
    return AllocationCount() - before;
  };
  wreck(false);
  EXPECT_EQ(0, wreck(true));
}
