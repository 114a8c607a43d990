#pragma once
// Inside the physics module only: the triangles of a mesh collider with the tree Bullet searches
// them by (btBvhTriangleMeshShape), which is the costly part of making the shape. Trees are found
// by their triangles: a collider asking for the same vertices and indices, value for value, as a
// tree still alive gets that tree, so identical colliders and a level built again while its old
// copy is still in the scene build nothing. A tree can be built on a worker thread; Shape() waits
// for it.

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/Math.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace qw {

class QuickBvh;

class TriangleTree {
 public:
  // The tree of these triangles (indices into vertices, three a triangle, none empty): one alive
  // with the same values, else a new one that takes the arrays over (they are left empty) and is
  // built on a worker thread when background is set and threads are there, at once otherwise.
  static std::shared_ptr<TriangleTree> Find(std::vector<Vec3>& vertices, std::vector<int>& indices, bool background);
  // Trees alive now.
  static int LiveCount();

  TriangleTree(std::vector<Vec3>&& vertices, std::vector<int>&& indices, std::uint64_t hash);
  ~TriangleTree();
  TriangleTree(const TriangleTree&) = delete;
  TriangleTree& operator=(const TriangleTree&) = delete;

  // The built tree; waits for a worker still building it.
  btBvhTriangleMeshShape& Shape();

 private:
  void Build();
  bool Holds(const std::vector<Vec3>& vertices, const std::vector<int>& indices, std::uint64_t hash) const;

  std::vector<Vec3> m_vertices;  // Bullet reads these in place
  std::vector<int> m_indices;
  std::uint64_t m_hash;
  std::unique_ptr<btTriangleIndexVertexArray> m_triangles;
  std::unique_ptr<QuickBvh> m_bvh;  // the shape searches it; deleted after the shape
  std::unique_ptr<btBvhTriangleMeshShape> m_shape;
  std::thread m_builder;
};

}  // namespace qw
