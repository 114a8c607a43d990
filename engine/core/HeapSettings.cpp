#include "core/HeapSettings.h"

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#endif

namespace qw::HeapSettings {

bool Apply() {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
  // A line set by hand is never moved by glibc, and the heap's top is given back past twice it, as
  // glibc does with its own starting values.
  return mallopt(M_MMAP_THRESHOLD, static_cast<int>(kDirectBlockBytes)) == 1 &&
         mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kDirectBlockBytes)) == 1;
#else
  return false;
#endif
}

}  // namespace qw::HeapSettings
