#pragma once
// The next smaller level of a mipmap chain, made on the CPU: each pixel the average of the 2x2
// block it covers (a side of 1 stays 1, and an odd side's last row or column is left out, as the
// level's size max(1, side / 2) leaves no room for it). The GL renderer uploads every level itself
// rather than asking the driver to generate them: a software renderer (llvmpipe) builds shader code
// for its own mipmap blits, 25-140 ms per texture at start-up, where this takes well under 1 ms.

#include <cstdint>
#include <span>

#include "core/Math.h"

namespace qw::MipLevels {

// The size of the level below a side of `side` pixels.
constexpr int Below(int side) { return side > 1 ? side / 2 : 1; }

// Writes the level below `source` (width x height, rows in order) into `below`, which holds
// Below(width) x Below(height) pixels. Channels are averaged separately, rounded to nearest.
void Halve(std::span<const RGBA32> source, int width, int height, std::span<RGBA32> below);

}  // namespace qw::MipLevels
