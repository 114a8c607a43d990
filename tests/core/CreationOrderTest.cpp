#include "core/CreationOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace qw {
namespace {

TEST(CreationOrder, FollowsWhenObjectsAreMadeAndCopiesAreNewObjects) {
  CreationOrder first, second;
  EXPECT_LT(first.Value(), second.Value());
  const CreationOrder copy(first);
  EXPECT_GT(copy.Value(), second.Value()) << "a copy is made after both";
  CreationOrder assigned;
  const auto own = assigned.Value();
  assigned = first;
  EXPECT_EQ(own, assigned.Value()) << "assigning keeps the object's own place";
  // Objects in a vector that grows keep their relative order, whatever the addresses.
  std::vector<CreationOrder> many(3);
  many.reserve(64);
  EXPECT_LT(many[0].Value(), many[1].Value());
  EXPECT_LT(many[1].Value(), many[2].Value());
}

}  // namespace
}  // namespace qw
