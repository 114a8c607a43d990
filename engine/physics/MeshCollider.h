#pragma once
// A collider made from a mesh: the asset named in the template ("Mesh") or one set in code, which
// may be swapped at any time. The collider keeps its own copy of the triangles (every sub-mesh)
// and rebuilds it before the next contact pass or query once the mesh's version moves, so a
// pooled mesh refilled in place (the flume) is hit as it now is. Convex: the hull of the vertices
// instead of the triangles. A mesh without triangles gives a collider that is present and never hit.
// Two triangle meshes never touch each other: a mesh collider under a Body should be Convex.

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/Collider.h"
#include "render/MeshAsset.h"

class btBvhTriangleMeshShape;
class btConvexHullShape;
class btEmptyShape;
class btScaledBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace qw {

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

 protected:
  btCollisionShape& ShapeFor(const Vec3& worldScale) override;
  bool ShapeOutdated() const override;
  bool CanGoStale() const override { return true; }

 private:
  void Rebuild();

  Mesh* m_mesh = nullptr;
  bool m_meshSet = false;

  // What the current shape was built from.
  bool m_built = false;
  const Mesh* m_builtMesh = nullptr;
  std::uint64_t m_builtVersion = 0;
  bool m_builtConvex = false;

  std::vector<Vec3> m_vertices;  // the collider's own copy; Bullet reads it in place
  std::vector<int> m_indices;
  Vec3 m_scale{1.0f};
  std::unique_ptr<btTriangleIndexVertexArray> m_triangles;
  std::unique_ptr<btBvhTriangleMeshShape> m_tree;
  std::unique_ptr<btScaledBvhTriangleMeshShape> m_scaledTree;
  std::unique_ptr<btConvexHullShape> m_hull;
  std::unique_ptr<btEmptyShape> m_empty;
};

}  // namespace qw
