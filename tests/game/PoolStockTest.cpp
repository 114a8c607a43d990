#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow/ObjectPool.h"
#include "flow/PoolStock.h"
#include "scene/World.h"

using namespace qw;

namespace {

// Coin pools below a level's node, given to the stock and taken by the next level.
struct Stock : ::testing::Test {
  World world;
  Node& oldLevel = world.CreateNode("OldLevel");
  Node& newLevel = world.CreateNode("NewLevel");
  std::unique_ptr<Node> coin = Node::NewTemplate("Coin");
  std::unique_ptr<Node> duck = Node::NewTemplate("Duck");

  std::unique_ptr<ObjectPool> MakePool(const char* name, Node& original, int count) {
    return std::make_unique<ObjectPool>(name, original, world.CreateNode(name, &oldLevel), count);
  }
};

}  // namespace

TEST_F(Stock, AKeptPoolIsTakenByTheNextLevelWithItsCopies) {
  PoolStock& stock = PoolStock::Of(world);
  EXPECT_EQ(&stock, &PoolStock::Of(world));
  auto pool = MakePool("Pickups", *coin, 3);
  ObjectPool* kept = pool.get();
  Ref<Node> first = *pool->Parent()->Child(0);
  pool->AllocateObject()->SetActive(true);
  pool->AllocateObject();
  stock.Keep(world, std::move(pool));
  EXPECT_EQ(1u, stock.KeptCount());
  EXPECT_EQ(0u, oldLevel.ChildCount());
  // Kept below a hidden node at the top of the scene, every copy back and inactive.
  Node* shelf = kept->Parent()->Parent();
  ASSERT_NE(nullptr, shelf);
  EXPECT_EQ(nullptr, shelf->Parent());
  EXPECT_FALSE(shelf->ActiveSelf());
  EXPECT_TRUE(kept->ActiveObjects.empty());
  EXPECT_FALSE(first->ActiveSelf());

  // Only a pool of the same name, template and size is taken.
  EXPECT_EQ(nullptr, stock.Take("Pickups", *coin, 4, newLevel));
  EXPECT_EQ(nullptr, stock.Take("Pickups", *duck, 3, newLevel));
  EXPECT_EQ(nullptr, stock.Take("Enemies", *coin, 3, newLevel));
  std::unique_ptr<ObjectPool> taken = stock.Take("Pickups", *coin, 3, newLevel);
  ASSERT_EQ(kept, taken.get());
  EXPECT_EQ(0u, stock.KeptCount());
  ASSERT_EQ(1u, newLevel.ChildCount());
  EXPECT_EQ(taken->Parent(), newLevel.Child(0));
  EXPECT_EQ("Pickups", newLevel.Child(0)->Name());
  EXPECT_EQ(first.Get(), taken->AllocateObject());  // copy 0 first, as from a new pool
  EXPECT_EQ(nullptr, stock.Take("Pickups", *coin, 3, newLevel));
}

TEST_F(Stock, PoolsThatCannotBeKeptAreDestroyed) {
  PoolStock& stock = PoolStock::Of(world);
  // One with a copy deleted behind its back.
  auto broken = MakePool("Pickups", *coin, 2);
  Ref<Node> brokenParent = *broken->Parent();
  broken->Parent()->Child(0)->Destroy();
  world.Step(0.0f);
  stock.Keep(world, std::move(broken));
  EXPECT_EQ(0u, stock.KeptCount());
  // The most kept, then one more.
  for (std::size_t i = 0; i < PoolStock::kMostKept; ++i) stock.Keep(world, MakePool("Enemies", *duck, 1));
  EXPECT_EQ(PoolStock::kMostKept, stock.KeptCount());
  auto extra = MakePool("Enemies", *duck, 1);
  Ref<Node> extraParent = *extra->Parent();
  stock.Keep(world, std::move(extra));
  EXPECT_EQ(PoolStock::kMostKept, stock.KeptCount());
  stock.Keep(world, nullptr);
  world.Step(0.0f);
  EXPECT_FALSE(brokenParent);
  EXPECT_FALSE(extraParent);

  stock.Clear();
  EXPECT_EQ(0u, stock.KeptCount());
  EXPECT_EQ(nullptr, stock.Take("Enemies", *duck, 1, newLevel));
  world.Step(0.0f);
  EXPECT_EQ(0u, newLevel.ChildCount());
}
