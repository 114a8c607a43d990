/*
 * Shares one built Bullet shape among all colliders with the same triangles. Find hashes the
 * arrays, looks through a global list of weak references under a mutex, and either returns a match
 * or makes a new tree and builds it, here or on a worker. The worker writes the shape members
 * without a lock, so Shape and the destructor join it before touching them.
 */
#include "physics/TriangleTree.h"

#include <cstring>
#include <mutex>

#include "physics/BulletScene.h"
#include "physics/QuickBvh.h"

namespace qw {

namespace {

// Every live tree once, by weak reference: a tree goes when its last collider lets go of it.
std::mutex g_treesMutex;
// Callers hold g_treesMutex for as long as they use the list.
std::vector<std::weak_ptr<TriangleTree>>& LiveTrees() {
  static std::vector<std::weak_ptr<TriangleTree>> trees;
  return trees;
}

// FNV-1a over 32-bit words: a few tens of microseconds for a flume's ten thousand vertices.
std::uint64_t HashWords(std::uint64_t h, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
    std::uint32_t word;
    std::memcpy(&word, p + i, 4);
    h = (h ^ word) * 0x100000001b3ull;
  }
  return h;
}

// Hashes bit patterns, so 0.0 and -0.0 differ, just as they do in the memcmp of Holds.
std::uint64_t HashTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  h = HashWords(h, vertices.data(), vertices.size() * sizeof(Vec3));
  return HashWords(h ^ indices.size(), indices.data(), indices.size() * sizeof(int));
}

}  // namespace

std::shared_ptr<TriangleTree> TriangleTree::Find(std::vector<Vec3>& vertices, std::vector<int>& indices,
                                                 bool background) {
  // Hashed before the lock is taken, so a large mesh doesn't hold up other callers.
  const std::uint64_t hash = HashTriangles(vertices, indices);
  // Held to the end, so two callers with equal triangles can't both make a tree. A tree still
  // being built can be matched, because Holds reads only the arrays and hash, which the worker
  // leaves unchanged.
  std::lock_guard lock(g_treesMutex);
  auto& trees = LiveTrees();
  std::shared_ptr<TriangleTree> found;
  for (std::size_t i = 0; i < trees.size();) {
    // If the other owners let go meanwhile, the tree is destroyed here under the lock, so the
    // destructor must not take g_treesMutex.
    std::shared_ptr<TriangleTree> tree = trees[i].lock();
    if (!tree) {
      // The last entry fills the gap, and i stays put so that entry is looked at next.
      trees[i] = std::move(trees.back());
      trees.pop_back();
      continue;
    }
    // The loop goes on after a match to clear out the remaining dead entries.
    if (!found && tree->Holds(vertices, indices, hash)) found = std::move(tree);
    ++i;
  }
  if (found) {
    vertices.clear();
    indices.clear();
    return found;
  }
  auto tree = std::make_shared<TriangleTree>(std::move(vertices), std::move(indices), hash);
  vertices.clear();
  indices.clear();
#if defined(__EMSCRIPTEN__)
  background = false;  // the browser build has no threads
#endif
  if (background) {
    try {
      // The worker gets a plain pointer: as the last owner of a shared one, it would run the
      // destructor and join itself. The destructor's join keeps the pointer valid.
      tree->m_builder = std::thread([t = tree.get()] { t->Build(); });
    } catch (const std::system_error&) {
      tree->Build();  // no thread to be had: build it here
    }
  } else {
    tree->Build();
  }
  trees.push_back(tree);
  return tree;
}

int TriangleTree::LiveCount() {
  std::lock_guard lock(g_treesMutex);
  int count = 0;
  // Dead entries stay listed until the next Find, so they are skipped here.
  for (const auto& tree : LiveTrees()) count += tree.expired() ? 0 : 1;
  return count;
}

TriangleTree::TriangleTree(std::vector<Vec3>&& vertices, std::vector<int>&& indices, std::uint64_t hash)
    : m_vertices(std::move(vertices)), m_indices(std::move(indices)), m_hash(hash) {}

// The tree refers to the triangle arrays: delete it first.
TriangleTree::~TriangleTree() {
  if (m_builder.joinable()) m_builder.join();
  m_shape.reset();
  m_bvh.reset();
  m_triangles.reset();
}

btBvhTriangleMeshShape& TriangleTree::Shape() {
  if (m_builder.joinable()) m_builder.join();
  return *m_shape;
}

bool TriangleTree::Holds(const std::vector<Vec3>& vertices, const std::vector<int>& indices, std::uint64_t hash) const {
  // Equal hashes can still come from different triangles, so the values decide. The sizes are
  // compared first, which keeps memcmp inside both arrays.
  return hash == m_hash && vertices.size() == m_vertices.size() && indices.size() == m_indices.size() &&
         std::memcmp(vertices.data(), m_vertices.data(), vertices.size() * sizeof(Vec3)) == 0 &&
         std::memcmp(indices.data(), m_indices.data(), indices.size() * sizeof(int)) == 0;
}

void TriangleTree::Build() {
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(m_indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_indices.data());
  part.m_triangleIndexStride = static_cast<int>(3 * sizeof(int));
  part.m_numVertices = static_cast<int>(m_vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_vertices.data());
  part.m_vertexStride = static_cast<int>(sizeof(Vec3));
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  m_triangles = std::make_unique<btTriangleIndexVertexArray>();
  m_triangles->addIndexedMesh(part, PHY_INTEGER);
  // Bullet's own tree, node for node, built the quick way (physics/QuickBvh.h).
  m_shape = std::make_unique<btBvhTriangleMeshShape>(m_triangles.get(), true, false);
  m_bvh = std::make_unique<QuickBvh>();
  m_bvh->Build(*m_triangles, m_shape->getLocalAabbMin(), m_shape->getLocalAabbMax());
  // The shape only borrows this tree; m_bvh keeps ownership.
  m_shape->setOptimizedBvh(m_bvh.get());
}

}  // namespace qw
