#include "core/Random.h"

namespace qw {

void Random::SetSeed(std::uint64_t seed) {
  m_seed = seed;
  m_state = 0;
  m_increment = (seed << 1u) | 1u;
  NextUInt();
  m_state += 0x853c49e6748fea9bULL ^ seed;
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  std::uint64_t old = m_state;
  m_state = old * 6364136223846793005ULL + m_increment;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() {
  // 24 bits give every float step of [0, 1]; dividing by 2^24 - 1 makes 1 reachable.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection keeps the distribution even for spans that do not divide 2^32.
  std::uint64_t limit = (0x100000000ULL / span) * span;
  std::uint64_t r;
  do {
    r = NextUInt();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

}  // namespace qw
