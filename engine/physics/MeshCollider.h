#pragma once
// A collider made from a mesh: the asset named in the template ("Mesh") or one set in code, which
// may be swapped at any time. The collider keeps its own copy of the triangles (every sub-mesh)
// and rebuilds it before the next contact pass or query once the mesh's version moves, so a
// pooled mesh refilled in place (the flume) is hit as it now is. Convex: the hull of the vertices
// instead of the triangles. A mesh without triangles gives a collider that is present and never hit.
// Two triangle meshes never touch each other: a mesh collider under a Body should be Convex.
//
// The tree Bullet searches a triangle mesh with (its bounding-volume hierarchy) is the costly part
// of a rebuild. Colliders whose triangles are the same, value for value, share one tree: two water
// layers of one strip, or a level built again while the copy it replaces is still in the scene.
// Prepare() starts building the tree on a worker thread, so a set-up that fills several meshes
// has them built side by side while it goes on; the next contact pass or query waits for it.

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/Collider.h"
#include "render/MeshAsset.h"

class btConvexHullShape;
class btEmptyShape;
class btScaledBvhTriangleMeshShape;

namespace qw {

class TriangleTree;

class MeshCollider : public Collider {
  QW_COMPONENT(MeshCollider)

 public:
  AssetRef<Mesh> MeshAsset;  // "Mesh" in templates
  bool Convex = false;

  MeshCollider();
  ~MeshCollider() override;
  void VisitFields(FieldVisitor& v) override;

  // The mesh in use: the one set in code, else the asset's.
  Mesh* SharedMesh() const { return m_meshSet ? m_mesh : MeshAsset.Get(); }
  // A mesh owned elsewhere that outlives this collider's use of it; nullptr leaves it empty.
  void SetSharedMesh(Mesh* mesh);

  Bounds WorldBounds() const override;

  // Makes the shape for the mesh as it is now, its triangle tree on a worker thread (at once in
  // builds without threads); does nothing when the shape is up to date. The mesh may be refilled
  // afterwards: the collider then rebuilds as it would have without this call.
  void Prepare();
  // Whether this collider's triangle tree is shared with another collider's (for tests).
  bool SharesTriangleTree(const MeshCollider& other) const;
  // Trees alive now (in use by a collider or still being built), for tests and benchmarks.
  static int TriangleTreeCount();

 protected:
  btCollisionShape& ShapeFor(const Vec3& worldScale) override;
  bool ShapeOutdated() const override;
  bool CanGoStale() const override { return true; }

 private:
  // Makes the shape anew; a triangle tree on a worker thread when background is set.
  void Rebuild(bool background = false);

  Mesh* m_mesh = nullptr;
  bool m_meshSet = false;

  // What the current shape was built from.
  bool m_built = false;
  const Mesh* m_builtMesh = nullptr;
  std::uint64_t m_builtVersion = 0;
  bool m_builtConvex = false;

  std::vector<Vec3> m_vertices;  // the collider's own copy; the hull and the tree read from it
  std::vector<int> m_indices;
  Vec3 m_scale{1.0f};
  std::shared_ptr<TriangleTree> m_tree;                        // shared with colliders of the same triangles
  std::unique_ptr<btScaledBvhTriangleMeshShape> m_scaledTree;  // made once the tree is built
  std::unique_ptr<btConvexHullShape> m_hull;
  std::unique_ptr<btEmptyShape> m_empty;
};

}  // namespace qw
