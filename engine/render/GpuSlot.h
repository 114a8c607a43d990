#pragma once
// The GPU copy of a mesh or a texture. The object keeps the handles and the version of its data
// that they hold; the GL backend makes and refreshes them when it draws (lazily, only after a
// change) and deletes them when the object goes. Copying an object never copies its GPU data.

#include <cstdint>

namespace qw {

class GpuSlot {
 public:
  GpuSlot() = default;
  GpuSlot(const GpuSlot&) {}
  // An object given new contents keeps its handles but must upload again: its version number may
  // well equal the one the handles hold.
  GpuSlot& operator=(const GpuSlot&) {
    version = 0;
    return *this;
  }
  ~GpuSlot() { Release(); }

  // Deletes the handles now, if a backend that can delete them is still running.
  void Release() {
    if (context != 0 && ms_release) ms_release(*this);
    for (auto& id : ids) id = 0;
    version = 0;
    context = 0;
    count = 0;
  }

  // Set by the GL backend while its context lives; handles made by an older context are forgotten.
  using ReleaseFn = void (*)(GpuSlot&);
  static void SetReleaser(ReleaseFn fn) { ms_release = fn; }

  unsigned ids[4] = {0, 0, 0, 0};
  std::uint64_t version = 0;  // the data version the handles hold
  std::uint32_t context = 0;  // the context that made them (0: none)
  std::uint32_t count = 0;    // backend's own use (index count)

 private:
  static inline ReleaseFn ms_release = nullptr;
};

}  // namespace qw
