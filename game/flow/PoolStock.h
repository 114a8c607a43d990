#pragma once
// Pools a discarded level no longer needs, kept for the next level that needs the same ones: every
// level fills its props, ducks and coins from pools of the same templates and sizes, so a level set
// up while others are discarded (each new run, each next level) takes their copies ready made
// instead of copying the templates hundreds of times again. One stock per world.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "flow/ObjectPool.h"
#include "scene/Object.h"

namespace qw {

class World;

class PoolStock {
 public:
  // The world's stock (made on first use, owned by the world).
  static PoolStock& Of(World& world);

  // Keeps pool: every copy given back and lined up as a new pool has them (ObjectPool::Restock),
  // its parent node moved below the stock's own hidden node at the top of the scene. A pool with a
  // copy deleted behind its back, or one past the most kept, is destroyed instead.
  void Keep(World& world, std::unique_ptr<ObjectPool> pool);
  // A kept pool named name of count copies of objectTemplate, its parent node moved below parent
  // (keeping its local placement) as the last child and named name; nullptr when none is kept.
  std::unique_ptr<ObjectPool> Take(std::string_view name, const Node& objectTemplate, int count, Node& parent);

  std::size_t KeptCount() const { return m_pools.size(); }
  // Destroys every kept pool (the copies go at the end of the frame).
  void Clear();

  // A level keeps three pools and its track one; two levels are discarded at once.
  static constexpr std::size_t kMostKept = 12;

 private:
  Ref<Node> m_shelf;
  std::vector<std::unique_ptr<ObjectPool>> m_pools;
};

}  // namespace qw
