#pragma once
// How the C library's heap (glibc's malloc) hands memory out and back, set once at start-up before
// anything large is allocated. Blocks of kDirectBlockBytes and more come straight from the system
// and go straight back when freed. Left alone, glibc raises that line to the size of any such
// block freed (up to 32 MiB), after which large blocks (a decoded image, an atlas, the GL driver's
// buffers) come from the heap and, once freed, stay resident as holes nothing else fills.
// Elsewhere (the browser's allocator, other C libraries) this does nothing.

#include <cstddef>

namespace qw::HeapSettings {

constexpr std::size_t kDirectBlockBytes = 128 * 1024;  // glibc's own starting line

// True when the setting was taken (glibc); false where there is nothing to set.
bool Apply();

}  // namespace qw::HeapSettings
