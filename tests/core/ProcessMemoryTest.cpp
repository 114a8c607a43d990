// The process's resident memory, read without allocating.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ProcessMemory.h"
#include "support/AllocationCounter.h"

using namespace qw;

TEST(ProcessMemory, ResidentMemoryGrowsWithTouchedPagesAndReadingItAllocatesNothing) {
  const std::int64_t allocations = AllocationCount();
  const ProcessMemory before = ReadProcessMemory();
  // Checked before the block below is made, since that allocates too.
  EXPECT_EQ(0, AllocationCount() - allocations);
#if defined(__linux__)
  ASSERT_GT(before.residentKiB, 0);
  EXPECT_GE(before.peakResidentKiB, before.residentKiB);
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  std::vector<char> block(kBytes);
  std::memset(block.data(), 1, kBytes);  // every page touched, so every page resident
  const ProcessMemory touched = ReadProcessMemory();
  // 64 MiB is 65536 KiB; asking for 61440 leaves 4 MiB of slack for pages that were already
  // resident or were given back meanwhile.
  EXPECT_GE(touched.residentKiB - before.residentKiB, 60 * 1024) << "64 MiB touched";
  EXPECT_GE(touched.peakResidentKiB, touched.residentKiB);
  EXPECT_EQ(1, block[kBytes / 2]);
#else
  // Elsewhere both fields hold -1, which no real reading can be.
  EXPECT_EQ(-1, before.residentKiB);
  EXPECT_EQ(-1, before.peakResidentKiB);
#endif
}
