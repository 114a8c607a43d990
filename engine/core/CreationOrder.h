#pragma once
// A number that tells which of two objects was made first, for orders that must not follow memory
// addresses (which differ from run to run): the renderer groups draws by material and mesh, and
// surfaces that lie in one plane must be drawn in the same order every run. A copy is a new object
// and takes a new number; assigning keeps the object's own.

#include <atomic>
#include <cstdint>

namespace qw {

class CreationOrder {
 public:
  CreationOrder() : m_value(Next()) {}
  CreationOrder(const CreationOrder&) : m_value(Next()) {}
  CreationOrder& operator=(const CreationOrder&) { return *this; }
  std::uint64_t Value() const { return m_value; }

 private:
  static std::uint64_t Next() {
    static std::atomic<std::uint64_t> ms_next{0};  // meshes are also made on the start-up thread
    return ms_next.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  std::uint64_t m_value;
};

}  // namespace qw
