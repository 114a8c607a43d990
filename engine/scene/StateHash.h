#pragma once
// A fingerprint of a world's state, for telling whether two runs ended the same: the frame count,
// game time, and every node of the scene in tree order with its name, both active flags and its
// world transform. Floats go in as their exact bytes (a replay must be exact, not close), so a
// difference in the last bit shows. FNV-1a, 64 bits.

#include <cstdint>
#include <string>

namespace qw {

class World;

std::uint64_t HashWorldState(const World& world);
// 16 lower-case hex digits.
std::string FormatStateHash(std::uint64_t hash);

}  // namespace qw
