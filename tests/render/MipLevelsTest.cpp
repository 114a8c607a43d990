#include "render/MipLevels.h"

#include <gtest/gtest.h>

#include <vector>

namespace qw {
namespace {

TEST(MipLevels, EachSideHalvesDownToOne) {
  struct Case {
    int side, below;
  } cases[] = {{1024, 512}, {175, 87}, {3, 1}, {2, 1}, {1, 1}};
  for (const Case& c : cases) EXPECT_EQ(MipLevels::Below(c.side), c.below) << c.side;
}

TEST(MipLevels, EachPixelIsTheRoundedMeanOfItsBlockPerChannel) {
  // 4x2: two 2x2 blocks.
  const std::vector<RGBA32> source = {
      {0, 10, 255, 255}, {4, 20, 255, 0}, {100, 0, 0, 255}, {100, 0, 0, 255},
      {1, 30, 255, 255}, {2, 41, 0, 0},   {100, 0, 0, 255}, {101, 3, 1, 254},
  };
  std::vector<RGBA32> below(2);
  MipLevels::Halve(source, 4, 2, below);
  EXPECT_EQ(below[0], (RGBA32{2, 25, 191, 128}));  // (7+2)/4, (101+2)/4, (765+2)/4, (510+2)/4
  EXPECT_EQ(below[1], (RGBA32{100, 1, 0, 255}));   // 401, 3, 1, 1019 plus 2, over 4
}

TEST(MipLevels, AnOddSideLeavesOutItsLastRowOrColumnAndASideOfOneAveragesAlongTheOther) {
  // 3x3: the single level pixel is the top-left 2x2 block's mean; the last row and column are out.
  std::vector<RGBA32> square(9, RGBA32{255, 255, 255, 255});
  square[0] = square[1] = square[3] = square[4] = RGBA32{8, 8, 8, 8};
  std::vector<RGBA32> one(1);
  MipLevels::Halve(square, 3, 3, one);
  EXPECT_EQ(one[0], (RGBA32{8, 8, 8, 8}));
  // 1x4 (a column): pairs of rows.
  const std::vector<RGBA32> column = {{0, 0, 0, 0}, {10, 10, 10, 10}, {20, 20, 20, 20}, {40, 40, 40, 40}};
  std::vector<RGBA32> half(2);
  MipLevels::Halve(column, 1, 4, half);
  EXPECT_EQ(half[0], (RGBA32{5, 5, 5, 5}));
  EXPECT_EQ(half[1], (RGBA32{30, 30, 30, 30}));
}

TEST(MipLevels, SpansTooSmallForTheSizesAreLeftAlone) {
  const std::vector<RGBA32> source(3);  // not 2x2
  std::vector<RGBA32> below(1, RGBA32{7, 7, 7, 7});
  MipLevels::Halve(source, 2, 2, below);
  EXPECT_EQ(below[0], (RGBA32{7, 7, 7, 7}));
}

}  // namespace
}  // namespace qw
