#include <gtest/gtest.h>

#include <cstdlib>

#include "core/HeapSettings.h"

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QW_HEAP_IS_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QW_HEAP_IS_SANITIZERS 1
#endif
#endif

using namespace qw;

namespace {

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__) && !defined(QW_HEAP_IS_SANITIZERS)
// Bytes glibc holds in blocks taken straight from the system.
std::size_t DirectBytes() { return mallinfo2().hblkhd; }
#endif

}  // namespace

// A large block freed leaves the line where it was: the next block past it, far smaller than the
// one freed, still comes straight from the system (glibc alone would have raised the line to 8 MiB
// and taken it from the heap, where it would stay resident once freed).
TEST(HeapSettings, ABigBlockFreedDoesNotMoveTheLineForTheNextOnes) {
#if !defined(__GLIBC__) || defined(__EMSCRIPTEN__)
  EXPECT_FALSE(HeapSettings::Apply());
  GTEST_SKIP() << "not glibc's heap: nothing to set";
#elif defined(QW_HEAP_IS_SANITIZERS)
  GTEST_SKIP() << "the address sanitizer's heap stands in for glibc's";
#else
  ASSERT_TRUE(HeapSettings::Apply());
  void* big = std::malloc(8u << 20);
  ASSERT_NE(nullptr, big);
  static_cast<volatile char*>(big)[0] = 1;
  std::free(big);
  const std::size_t before = DirectBytes();
  for (std::size_t size : {HeapSettings::kDirectBlockBytes, std::size_t{1} << 20}) {
    void* next = std::malloc(size);
    ASSERT_NE(nullptr, next);
    EXPECT_GE(DirectBytes(), before + size) << size << " bytes: straight from the system";
    std::free(next);
    EXPECT_EQ(before, DirectBytes()) << size << " bytes: given straight back";
  }
  // Smaller ones come from the heap as before.
  void* small = std::malloc(HeapSettings::kDirectBlockBytes / 2);
  EXPECT_EQ(before, DirectBytes());
  std::free(small);
#endif
}
