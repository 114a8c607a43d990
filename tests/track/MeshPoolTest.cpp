#include <gtest/gtest.h>

#include "track/MeshPool.h"

using namespace qw;

TEST(MeshPool, LendsFromTheTopAndTakesBackFirstInLine) {
  MeshPool pool(4096);
  Mesh* first = pool.AllocateMesh();
  Mesh* second = pool.AllocateMesh();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ("4096", first->Name());
  EXPECT_EQ("4095", second->Name());

  // Given back and lent again: the same mesh, cleared only on its way out.
  const Vec3 triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  first->SetVertices(triangle);
  pool.FreeMesh(first);
  EXPECT_EQ(3, first->VertexCount());
  EXPECT_EQ(first, pool.AllocateMesh());
  EXPECT_EQ(0, first->VertexCount());

  // Giving back twice, or a mesh the pool never lent, changes nothing.
  Mesh stranger;
  pool.FreeMesh(second);
  pool.FreeMesh(second);
  pool.FreeMesh(&stranger);
  pool.FreeMesh(nullptr);
  EXPECT_EQ(4095, pool.AvailableCount());
  EXPECT_EQ(1, pool.AllocatedCount());
  EXPECT_EQ(second, pool.AllocateMesh());
  EXPECT_EQ("4094", pool.AllocateMesh()->Name());
}

TEST(MeshPool, AnExhaustedPoolLendsNothing) {
  MeshPool pool(4096);
  Mesh* last = nullptr;
  for (int i = 0; i < 4096; ++i) last = pool.AllocateMesh();
  ASSERT_NE(nullptr, last);
  EXPECT_EQ("1", last->Name());
  EXPECT_EQ(nullptr, pool.AllocateMesh());
  EXPECT_EQ(4096, pool.AllocatedCount());
  pool.FreeMesh(last);
  EXPECT_EQ(last, pool.AllocateMesh());
}
