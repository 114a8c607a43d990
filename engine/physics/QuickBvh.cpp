/*
 * Turns the triangles of a mesh into a flat array of quantized tree nodes. A callback first makes
 * one leaf a triangle. Build then works out each leaf's centre and re-quantized box, and
 * BuildRange splits the leaves recursively, writing every node before its children and filling in
 * a parent once both sides are done. The leaf, centre and box arrays share one index, and
 * m_curNodeIndex is the next free node throughout the recursion.
 */
#include "physics/QuickBvh.h"

#include <utility>

namespace qw {

namespace {

// Each triangle's leaf, as btOptimizedBvh::build's own callback makes it.
class LeafMaker final : public btInternalTriangleIndexCallback {
 public:
  LeafMaker(btQuantizedBvh& tree, btAlignedObjectArray<btQuantizedBvhNode>& leaves) : m_tree(tree), m_leaves(leaves) {}

  void internalProcessTriangleIndex(btVector3* triangle, int partId, int triangleIndex) override {
    btQuantizedBvhNode node;
    btVector3 aabbMin, aabbMax;
    aabbMin.setValue(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT));
    aabbMax.setValue(btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT));
    for (int k = 0; k < 3; ++k) {
      aabbMin.setMin(triangle[k]);
      aabbMax.setMax(triangle[k]);
    }
    // A box thinner than this on an axis is widened to it.
    const btScalar kMinDimension = btScalar(0.002);
    const btScalar kMinHalfDimension = btScalar(0.001);
    for (int axis = 0; axis < 3; ++axis) {
      // A flat triangle lying at y = 5 gets a box from 4.999 to 5.001, so no box has zero
      // thickness.
      if (aabbMax[axis] - aabbMin[axis] < kMinDimension) {
        aabbMax[axis] = aabbMax[axis] + kMinHalfDimension;
        aabbMin[axis] = aabbMin[axis] - kMinHalfDimension;
      }
    }
    // The last argument picks the rounding: 0 rounds a minimum down, 1 rounds a maximum up, so the
    // quantized box still encloses the triangle.
    m_tree.quantize(&node.m_quantizedAabbMin[0], aabbMin, 0);
    m_tree.quantize(&node.m_quantizedAabbMax[0], aabbMax, 1);
    // The part sits above the triangle index and the sign bit stays clear, which is how a leaf is
    // told from an inner node. With Bullet's 10 part bits, part 1 and triangle 5 give (1 << 21) |
    // 5 = 2097157.
    node.m_escapeIndexOrTriangleIndex = (partId << (31 - MAX_NUM_PARTS_IN_BITS)) | triangleIndex;
    m_leaves.push_back(node);
  }

 private:
  btQuantizedBvh& m_tree;
  btAlignedObjectArray<btQuantizedBvhNode>& m_leaves;
};

}  // namespace

void QuickBvh::Build(btStridingMeshInterface& triangles, const btVector3& aabbMin, const btVector3& aabbMax) {
  m_useQuantization = true;
  // This comes before any quantize call: it sets the scale and the widened m_bvhAabbMin and
  // m_bvhAabbMax they work from.
  setQuantizationValues(aabbMin, aabbMax);
  LeafMaker leaves(*this, m_quantizedLeafNodes);
  triangles.InternalProcessAllTriangles(&leaves, m_bvhAabbMin, m_bvhAabbMax);
  const int count = m_quantizedLeafNodes.size();
  // A binary tree of n leaves has 2n - 1 nodes, so 3 leaves use 5 of the 6 slots.
  m_quantizedContiguousNodes.resize(2 * count);
  m_centres.resize(count);
  m_merged.resize(count);
  for (int i = 0; i < count; ++i) {
    // Read back from the quantized leaf, not from the triangle. Quantizing that box again can
    // round it further out, so m_merged is kept apart from the leaf's own box.
    const btVector3 lo = getAabbMin(i), hi = getAabbMax(i);
    m_centres[i] = btScalar(0.5) * (hi + lo);
    quantize(m_merged[i].min, lo, 0);
    quantize(m_merged[i].max, hi, 1);
  }
  m_curNodeIndex = 0;
  if (count > 0) BuildRange(0, count);
  // A tree smaller than one subtree gets one header for all of it.
  if (!m_SubtreeHeaders.size()) {
    btBvhSubtreeInfo& subtree = m_SubtreeHeaders.expand();
    subtree.setAabbFromQuantizeNode(m_quantizedContiguousNodes[0]);
    subtree.m_rootNodeIndex = 0;
    subtree.m_subtreeSize =
        m_quantizedContiguousNodes[0].isLeafNode() ? 1 : m_quantizedContiguousNodes[0].getEscapeIndex();
  }
  m_subtreeHeaderCount = m_SubtreeHeaders.size();
  m_quantizedLeafNodes.clear();
  m_leafNodes.clear();
  m_centres.clear();
  m_merged.clear();
}

// One index means the same leaf in all three arrays, so they have to be swapped together.
void QuickBvh::SwapLeaves(int a, int b) {
  std::swap(m_quantizedLeafNodes[a], m_quantizedLeafNodes[b]);
  std::swap(m_centres[a], m_centres[b]);
  std::swap(m_merged[a], m_merged[b]);
}

// Writes the subtree of leaves start to end - 1, which must hold at least one, and returns its box
// for the parent to take in.
QuickBvh::Box QuickBvh::BuildRange(int start, int end) {
  const int count = end - start;
  const int first = m_curNodeIndex;
  if (count == 1) {
    m_quantizedContiguousNodes[m_curNodeIndex++] = m_quantizedLeafNodes[start];
    return m_merged[start];
  }
  // The axis of the largest variance of the centres (btQuantizedBvh::calcSplittingAxis).
  btVector3 means(btScalar(0.), btScalar(0.), btScalar(0.));
  for (int i = start; i < end; ++i) means += m_centres[i];
  means *= (btScalar(1.) / (btScalar)count);
  btVector3 variance(btScalar(0.), btScalar(0.), btScalar(0.));
  for (int i = start; i < end; ++i) {
    btVector3 diff2 = m_centres[i] - means;
    diff2 = diff2 * diff2;
    variance += diff2;
  }
  // A single leaf returned above, so count - 1 is at least 1 here.
  variance *= (btScalar(1.) / ((btScalar)count - 1));
  const int axis = variance.maxAxis();
  // Centres above the mean first, then the rest; halved when that leaves a side too small
  // (btQuantizedBvh::sortAndCalcSplittingIndex, whose mean is the one above).
  const btScalar splitValue = means[axis];
  int split = start;
  for (int i = start; i < end; ++i)
    if (m_centres[i][axis] > splitValue) SwapLeaves(i, split++);
  // With 10 leaves, balanced is 3 and only a split at 4 or 5 past start is kept; otherwise it
  // becomes 5. Equal centres would leave split at start, so this also keeps both sides from being
  // empty and the recursion ends.
  const int balanced = count / 3;
  if (split <= start + balanced || split >= end - 1 - balanced) split = start + (count >> 1);

  const int node = m_curNodeIndex++;
  const int left = m_curNodeIndex;
  const Box a = BuildRange(start, split);
  const int right = m_curNodeIndex;
  const Box b = BuildRange(split, end);
  // The parent's box starts inside out and takes in each leaf's, as Bullet's merge does.
  Box box;
  quantize(box.min, m_bvhAabbMax, 0);
  quantize(box.max, m_bvhAabbMin, 1);
  for (int k = 0; k < 3; ++k) {
    for (const Box* child : {&a, &b}) {
      if (box.min[k] > child->min[k]) box.min[k] = child->min[k];
      if (box.max[k] < child->max[k]) box.max[k] = child->max[k];
    }
  }
  btQuantizedBvhNode& parent = m_quantizedContiguousNodes[node];
  for (int k = 0; k < 3; ++k) {
    parent.m_quantizedAabbMin[k] = box.min[k];
    parent.m_quantizedAabbMax[k] = box.max[k];
  }
  // Counts this node and everything below it: 5 for three leaves.
  const int escape = m_curNodeIndex - first;
  // At 16 bytes a node and a limit of 2048, this starts at 129 nodes. Both children are complete
  // by now, as the headers are made from their nodes.
  if (escape * static_cast<int>(sizeof(btQuantizedBvhNode)) > MAX_SUBTREE_SIZE_IN_BYTES)
    updateSubtreeHeaders(left, right);
  // Negative marks an inner node; a search that misses its box skips this many nodes ahead.
  parent.m_escapeIndexOrTriangleIndex = -escape;
  return box;
}

}  // namespace qw
