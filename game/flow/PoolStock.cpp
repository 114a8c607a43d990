/*
 * Holds finished pools for reuse: Keep restocks a pool and hangs its parent node below one
 * inactive shelf node, and Take hands a matching pool over to a new parent. Ownership moves with
 * the unique_ptr both ways.
 */
#include "flow/PoolStock.h"

#include <utility>

#include "scene/World.h"

namespace qw {

PoolStock& PoolStock::Of(World& world) { return world.EnsureService<PoolStock>(); }

void PoolStock::Keep(World& world, std::unique_ptr<ObjectPool> pool) {
  if (!pool) return;
  Node* parent = pool->Parent();
  // Restock comes last because it changes the copies, so it runs only for a pool that passed the
  // other tests.
  if (!parent || parent->GetWorld() != &world || parent->IsBeingDestroyed() || m_pools.size() >= kMostKept ||
      !pool->Restock()) {
    pool->Destroy();
    return;
  }
  Node* shelf = m_shelf.Get();
  if (!shelf || shelf->IsBeingDestroyed()) {
    shelf = &world.CreateNode("PoolStock");
    shelf->SetActive(false);
    m_shelf = *shelf;
  }
  parent->SetParent(shelf, false);
  m_pools.push_back(std::move(pool));
}

std::unique_ptr<ObjectPool> PoolStock::Take(std::string_view name, const Node& objectTemplate, int count,
                                            Node& parent) {
  for (auto it = m_pools.begin(); it != m_pools.end(); ++it) {
    ObjectPool& pool = **it;
    Node* poolParent = pool.Parent();
    // The size must match exactly; a larger pool is not used for a smaller count.
    if (pool.Name() != name || pool.Template() != &objectTemplate || count < 0 ||
        pool.Size() != static_cast<std::size_t>(count) || !poolParent || poolParent->IsBeingDestroyed())
      continue;
    std::unique_ptr<ObjectPool> taken = std::move(*it);
    // Erasing invalidates the iterator, so the loop must return after this.
    m_pools.erase(it);
    poolParent->SetParent(&parent, false);
    poolParent->SetName(name);
    return taken;
  }
  return nullptr;
}

void PoolStock::Clear() {
  for (auto& pool : m_pools) pool->Destroy();
  m_pools.clear();
}

}  // namespace qw
