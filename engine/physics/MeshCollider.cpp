#include "physics/MeshCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "physics/BulletScene.h"
#include "physics/TriangleTree.h"

namespace qw {

namespace {
// A hull's margin grows it outwards; keep it small so the hull stays close to the mesh.
constexpr float kHullMargin = 0.01f;

// Bullet divides by the scale of a scaled mesh; keep each axis away from zero, sign and all.
Vec3 SafeScale(const Vec3& s) {
  auto safe = [](float v) { return std::fabs(v) < 1e-6f ? (v < 0.0f ? -1e-6f : 1e-6f) : v; };
  return {safe(s.x), safe(s.y), safe(s.z)};
}
}  // namespace

MeshCollider::MeshCollider() = default;

// The scaled tree refers to the tree: delete it first.
MeshCollider::~MeshCollider() {
  m_scaledTree.reset();
  m_tree.reset();
}

void MeshCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("Mesh", MeshAsset);
  v("Convex", Convex);
}

void MeshCollider::SetSharedMesh(Mesh* mesh) {
  m_mesh = mesh;
  m_meshSet = true;
  MarkChanged();
}

bool MeshCollider::ShapeOutdated() const {
  const Mesh* mesh = SharedMesh();
  return !m_built || mesh != m_builtMesh || (mesh && mesh->Version() != m_builtVersion) || Convex != m_builtConvex;
}

Bounds MeshCollider::WorldBounds() const {
  const Node& node = GetNode();
  const Mesh* mesh = SharedMesh();
  if (!mesh || mesh->VertexCount() == 0) return {node.TransformPoint(Center), Vec3(0.0f)};
  // Every vertex, not the mesh's box: a rotated box of a long curved flume would be far too big.
  const Mat4& m = node.LocalToWorld();
  Vec3 lo(std::numeric_limits<float>::max());
  Vec3 hi(-std::numeric_limits<float>::max());
  for (const Vec3& v : mesh->Vertices()) {
    const Vec3 p = Math::TransformPoint(m, v + Center);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::FromMinMax(lo, hi);
}

btCollisionShape& MeshCollider::ShapeFor(const Vec3& worldScale) {
  if (ShapeOutdated()) Rebuild();
  const Vec3 scale = SafeScale(worldScale);
  const bool rescale = scale != m_scale;
  m_scale = scale;
  if (m_hull) {
    if (rescale) m_hull->setLocalScaling(ToBullet(scale));  // walks the points; only when it changed
    return *m_hull;
  }
  if (m_tree) {
    if (!m_scaledTree) {
      // The tree may still be building on a worker: this is where the physics scene first needs it.
      m_scaledTree = std::make_unique<btScaledBvhTriangleMeshShape>(&m_tree->Shape(), ToBullet(scale));
    } else if (rescale) {
      m_scaledTree->setLocalScaling(ToBullet(scale));
    }
    return *m_scaledTree;
  }
  if (!m_empty) m_empty = std::make_unique<btEmptyShape>();
  return *m_empty;
}

void MeshCollider::Prepare() {
  if (ShapeOutdated()) Rebuild(true);
}

bool MeshCollider::SharesTriangleTree(const MeshCollider& other) const { return m_tree && m_tree == other.m_tree; }

int MeshCollider::TriangleTreeCount() { return TriangleTree::LiveCount(); }

void MeshCollider::Rebuild(bool background) {
  ShapeChanging();
  m_scaledTree.reset();
  // Kept until the new shape is found: a mesh refilled with the same triangles keeps its tree.
  const std::shared_ptr<TriangleTree> previous = std::move(m_tree);
  m_hull.reset();

  const Mesh* mesh = SharedMesh();
  m_built = true;
  m_builtMesh = mesh;
  m_builtVersion = mesh ? mesh->Version() : 0;
  m_builtConvex = Convex;

  // Our own copy: the mesh may be refilled while Bullet still reads this one. A hull keeps it (its
  // storage reused by the next rebuild); a triangle tree takes it over.
  m_vertices.clear();
  m_indices.clear();
  if (mesh) {
    m_vertices.assign(mesh->Vertices().begin(), mesh->Vertices().end());
    const auto count = static_cast<std::uint32_t>(m_vertices.size());
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
      const auto triangles = mesh->Triangles(s);
      for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (triangles[t] >= count || triangles[t + 1] >= count || triangles[t + 2] >= count) continue;
        for (int k = 0; k < 3; ++k) m_indices.push_back(static_cast<int>(triangles[t + static_cast<std::size_t>(k)]));
      }
    }
  }
  if (m_indices.empty()) return;  // nothing to hit: the empty shape

  m_scale = Vec3(1.0f);
  if (Convex) {
    m_hull = std::make_unique<btConvexHullShape>(&m_vertices[0].x, static_cast<int>(m_vertices.size()),
                                                 static_cast<int>(sizeof(Vec3)));
    m_hull->optimizeConvexHull();
    m_hull->setMargin(kHullMargin);
    return;
  }
  // The arrays go to a new tree, or are dropped when a live tree already holds the same triangles.
  m_tree = TriangleTree::Find(m_vertices, m_indices, background);
}

}  // namespace qw
