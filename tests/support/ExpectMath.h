#pragma once
// Vector comparisons with a tolerance, shared by the tests.

#include <gtest/gtest.h>

#include "core/Math.h"

namespace qw::test {

inline void ExpectVec(const Vec3& expected, const Vec3& actual, float tolerance = 1e-4f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline void ExpectVec(const Vec2& expected, const Vec2& actual, float tolerance = 1e-4f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
}

}  // namespace qw::test
