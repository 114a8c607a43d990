#include "physics/BulletMemory.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

#if defined(__SANITIZE_ADDRESS__)
#define QW_POISON_FREE_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QW_POISON_FREE_BLOCKS 1
#endif
#endif
#ifdef QW_POISON_FREE_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace qw::BulletMemory {

namespace {

// Every block starts with this header; Bullet gets the bytes after it.
struct Header {
  void* raw;                // what operator new gave
  std::uint32_t sizeClass;  // kLarge, or the free list it goes back to
  std::uint32_t unused;
};
constexpr std::size_t kHeaderBytes = 16;
static_assert(sizeof(Header) <= kHeaderBytes);
constexpr std::size_t kAlignment = 16;  // what Bullet asks for; more is served as a large block
constexpr std::uint32_t kLarge = 0xFFFFFFFFu;

// Pooled sizes, header included: 32, 64, ... 4096 bytes.
constexpr int kClasses = 8;
constexpr std::size_t ClassBytes(int sizeClass) { return std::size_t{32} << sizeClass; }
static_assert(kMostPooledBytes + kHeaderBytes == ClassBytes(kClasses - 1));

int ClassFor(std::size_t bytes) {
  int sizeClass = 0;
  while (ClassBytes(sizeClass) < bytes) ++sizeClass;
  return sizeClass;
}

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;
  FreeBlock* free[kClasses] = {};
  std::size_t heapBlocks = 0;
  std::size_t freeBlocks = 0;
  std::size_t largeBlocks = 0;
};

// Never destroyed: Bullet objects in other static storage may be freed after it would be.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

void* NewBlock(std::size_t bytes) {
  if constexpr (__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlignment)
    return ::operator new(bytes);
  else
    return ::operator new (bytes, std::align_val_t{kAlignment});
}

void* AllocateUnaligned(std::size_t size) { return Allocate(size, static_cast<int>(kAlignment)); }

// A block on a free list is out of bounds for the address sanitizer, so Bullet touching memory it
// gave back is still reported as a use after free.
void Poison(void* raw, int sizeClass) {
#ifdef QW_POISON_FREE_BLOCKS
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(raw) + kHeaderBytes, ClassBytes(sizeClass) - kHeaderBytes);
#else
  (void)raw, (void)sizeClass;
#endif
}
void Unpoison(void* raw, int sizeClass) {
#ifdef QW_POISON_FREE_BLOCKS
  ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(raw) + kHeaderBytes, ClassBytes(sizeClass) - kHeaderBytes);
#else
  (void)raw, (void)sizeClass;
#endif
}

// Before main, so before any Bullet object exists.
[[maybe_unused]] const bool g_installed = (Install(), true);

}  // namespace

void* Allocate(std::size_t size, int alignment) {
  Pool& pool = ThePool();
  const std::size_t align = std::max(kAlignment, static_cast<std::size_t>(std::max(alignment, 1)));
  if (align == kAlignment && size <= kMostPooledBytes) {
    const int sizeClass = ClassFor(size + kHeaderBytes);
    void* raw = nullptr;
    {
      std::lock_guard lock(pool.mutex);
      if (FreeBlock* block = pool.free[sizeClass]) {
        pool.free[sizeClass] = block->next;
        --pool.freeBlocks;
        raw = block;
      }
    }
    if (raw) Unpoison(raw, sizeClass);
    if (!raw) {
      raw = NewBlock(ClassBytes(sizeClass));
      std::lock_guard lock(pool.mutex);
      ++pool.heapBlocks;
    }
    *static_cast<Header*>(raw) = Header{raw, static_cast<std::uint32_t>(sizeClass), 0};
    return static_cast<char*>(raw) + kHeaderBytes;
  }
  // Large or more strictly aligned: from the heap, with room to align past the header.
  void* raw = ::operator new(size + kHeaderBytes + align);
  auto at = reinterpret_cast<std::uintptr_t>(raw) + kHeaderBytes;
  at = (at + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
  *reinterpret_cast<Header*>(at - kHeaderBytes) = Header{raw, kLarge, 0};
  {
    std::lock_guard lock(pool.mutex);
    ++pool.largeBlocks;
  }
  return reinterpret_cast<void*>(at);
}

void Free(void* block) {
  if (!block) return;
  const Header header = *reinterpret_cast<const Header*>(static_cast<char*>(block) - kHeaderBytes);
  Pool& pool = ThePool();
  if (header.sizeClass == kLarge) {
    {
      std::lock_guard lock(pool.mutex);
      --pool.largeBlocks;
    }
    ::operator delete(header.raw);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(header.raw);
  Poison(freed, static_cast<int>(header.sizeClass));
  std::lock_guard lock(pool.mutex);
  freed->next = pool.free[header.sizeClass];
  pool.free[header.sizeClass] = freed;
  ++pool.freeBlocks;
}

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    btAlignedAllocSetCustomAligned(&Allocate, &Free);
    btAlignedAllocSetCustom(&AllocateUnaligned, &Free);
  });
}

Counts Current() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  return {pool.heapBlocks, pool.freeBlocks, pool.largeBlocks};
}

}  // namespace qw::BulletMemory
