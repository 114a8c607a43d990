#pragma once
// Inside the physics module only: the tree Bullet searches a triangle mesh by (its quantized
// btOptimizedBvh), built node for node as Bullet's own build makes it, in a fraction of the time.
// Bullet's build works out every triangle's box centre from its quantized box again at every level
// of the tree (three divisions a corner) and quantizes the box again for every parent; this build
// works those out once a triangle and keeps them beside the triangles as they are sorted. The
// splitting axis, the split and every box come from the same floating-point operations in the same
// order, so the nodes, the subtree headers and every query are Bullet's (tests/physics/QuickBvhTest).

#include "physics/BulletScene.h"

namespace qw {

class QuickBvh : public btOptimizedBvh {
 public:
  // What btOptimizedBvh::build(triangles, true, aabbMin, aabbMax) makes: aabbMin and aabbMax are
  // the shape's local box, as btBvhTriangleMeshShape passes them.
  void Build(btStridingMeshInterface& triangles, const btVector3& aabbMin, const btVector3& aabbMax);

 private:
  struct Box {
    unsigned short min[3];
    unsigned short max[3];
  };
  Box BuildRange(int start, int end);
  void SwapLeaves(int a, int b);

  btAlignedObjectArray<btVector3> m_centres;  // each leaf's box centre, as Bullet works it out
  btAlignedObjectArray<Box> m_merged;         // each leaf's box as a parent takes it in
};

}  // namespace qw
