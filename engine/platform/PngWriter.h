#pragma once
// Writes screenshots.

#include <span>
#include <string>

#include "core/Math.h"

namespace qw {

// Writes width x height pixels (bottom row first, as GL reads them) as a PNG; false with error set
// when the file cannot be written.
bool WritePng(const std::string& path, std::span<const RGBA32> pixels, int width, int height, std::string& error);

}  // namespace qw
