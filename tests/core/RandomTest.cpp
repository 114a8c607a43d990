/*
 * Checks that a seeded generator repeats its sequence, keeps to its ranges and spreads its reals
 * evenly, using fixed seeds.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/Random.h"

using qw::Random;

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    std::uint32_t x = a.NextUInt();
    EXPECT_EQ(x, b.NextUInt());
    differs = differs || x != c.NextUInt();
  }
  EXPECT_TRUE(differs);
  a.SetSeed(42);
  b.SetSeed(42);
  EXPECT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
}

TEST(Random, RangesStayInsideTheirBounds) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    float f = r.Range(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
    int n = r.Range(3, 7);  // 7 is excluded
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 7);
    seen.insert(n);
  }
  EXPECT_EQ((std::set<int>{3, 4, 5, 6}), seen);
  // An empty or reversed range answers its lower argument.
  EXPECT_EQ(5, r.Range(5, 5));
  EXPECT_EQ(5, r.Range(5, 2));
}

TEST(Random, RealsAreSpreadEvenly) {
  Random r(11);
  int buckets[10] = {};
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // Value may return exactly 1, and 1 * 10 would index past the last bucket.
    ++buckets[v >= 1.0f ? 9 : static_cast<int>(v * 10)];
  }
  // Each bucket should hold 2000 of the 20000 draws, give or take 400.
  for (int b : buckets) EXPECT_NEAR(n / 10, b, n / 50);
}
