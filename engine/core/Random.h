#pragma once
// Seedable uniform random numbers, one generator per world. The sequence for a seed is the same on
// every platform and standard library (PCG32 with our own mapping to reals), so a run replays exactly.

#include <cstdint>

namespace qw {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { SetSeed(seed); }

  void SetSeed(std::uint64_t seed);
  std::uint64_t Seed() const { return m_seed; }

  // Next raw 32-bit value.
  std::uint32_t NextUInt();
  // Uniform real in [0, 1], both ends included.
  float Value();
  // Uniform real in [min, max], both ends included (the arguments may come in either order).
  float Range(float min, float max);
  // Uniform integer in [min, max): max itself is never returned; min when max <= min.
  int Range(int min, int max);

 private:
  std::uint64_t m_seed = 0;
  std::uint64_t m_state = 0;
  std::uint64_t m_increment = 0;
};

}  // namespace qw
