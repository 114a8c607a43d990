/*
 * Averages four samples per output pixel and channel; a size below 1 or a short buffer returns
 * before anything is written.
 */
#include "render/MipLevels.h"

namespace qw::MipLevels {

void Halve(std::span<const RGBA32> source, int width, int height, std::span<RGBA32> below) {
  const int w = Below(width), h = Below(height);
  if (width < 1 || height < 1 || source.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
      below.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    return;
  // Which source columns and rows a level pixel averages: two, or the one there is.
  const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
  auto at = [&](int x, int y) -> const RGBA32& {
    return source[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < h; ++y) {
    const int y0 = y * (dy + 1);
    for (int x = 0; x < w; ++x) {
      // A width of 5 gives w = 2, so x0 is 0, then 2, and column 4 is not read; a width of 1 gives
      // dx = 0, and column 0 counts twice.
      const int x0 = x * (dx + 1);
      const RGBA32& a = at(x0, y0);
      const RGBA32& b = at(x0 + dx, y0);
      const RGBA32& c = at(x0, y0 + dy);
      const RGBA32& d = at(x0 + dx, y0 + dy);
      // Adding 2 before dividing rounds to nearest: 0, 0, 1, 1 gives 4 / 4 = 1 rather than 0.
      auto mean = [](int p, int q, int r, int s) { return static_cast<std::uint8_t>((p + q + r + s + 2) / 4); };
      below[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = {
          mean(a.r, b.r, c.r, d.r), mean(a.g, b.g, c.g, d.g), mean(a.b, b.b, c.b, d.b), mean(a.a, b.a, c.a, d.a)};
    }
  }
}

}  // namespace qw::MipLevels
