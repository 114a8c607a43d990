/*
 * Encodes a picture as PNG wholly in memory, with Append collecting the encoder's output, and
 * opens the file only after that succeeds, so a failed encode leaves an existing file untouched.
 */
#include "platform/PngWriter.h"

#include <cerrno>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <fstream>

namespace qw {

namespace {
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool WritePng(const std::string& path, std::span<const RGBA32> pixels, int width, int height, std::string& error) {
  // Signs are tested before the casts, which would turn a negative size into a huge one.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    error = "no picture to write";
    return false;
  }
  std::vector<unsigned char> png;
  // A negative stride starting at the last row writes the top row first.
  const auto* last = reinterpret_cast<const unsigned char*>(pixels.data() + static_cast<std::size_t>(height - 1) *
                                                                                static_cast<std::size_t>(width));
  // For 2 x 3 pixels, last points at pixel 4 and the stride is -8 bytes, so rows start at pixels
  // 4, 2, 0.
  if (!stbi_write_png_to_func(&Append, &png, width, height, 4, last, -width * 4)) {
    error = "the PNG encoder failed";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes what is still buffered, so a full disk may show only in the check below.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace qw
