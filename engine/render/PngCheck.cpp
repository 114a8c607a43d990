#include "render/PngCheck.h"

#include <cstdint>

namespace qw {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::size_t kChunkFrame = 12;                // length, type and CRC around each chunk's body
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;  // the format's own limit

std::uint32_t U32(std::string_view bytes, std::size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]};
}

// A chunk type as an error line shows it: the four letters, or their byte values when they are not letters.
std::string TypeName(std::string_view type) {
  for (char c : type)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
      std::string out = "bytes";
      for (char b : type) out += " " + std::to_string(static_cast<unsigned char>(b));
      return out;
    }
  return "\"" + std::string(type) + "\"";
}

std::string Damaged(const std::string& what) { return "not a readable PNG (" + what + ")"; }

bool KnownDepth(std::uint32_t colourType, std::uint32_t depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;  // grey
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;                 // palette
    case 2:                                                                              // RGB
    case 4:                                                                              // grey and alpha
    case 6: return depth == 8 || depth == 16;                                            // RGBA
    default: return false;
  }
}

}  // namespace

std::string CheckPng(std::string_view bytes) {
  if (bytes.size() < kSignature.size() || bytes.substr(0, kSignature.size()) != kSignature)
    return Damaged("no PNG signature");
  // The header chunk comes first and has a fixed size.
  const std::size_t ihdr = kSignature.size();
  if (bytes.size() < ihdr + kChunkFrame + 13 || bytes.substr(ihdr + 4, 4) != "IHDR" || U32(bytes, ihdr) != 13)
    return Damaged("no image header (IHDR) after the signature");
  const std::uint32_t width = U32(bytes, ihdr + 8), height = U32(bytes, ihdr + 12);
  const auto* header = reinterpret_cast<const unsigned char*>(bytes.data() + ihdr + 16);
  const std::uint32_t depth = header[0], colourType = header[1];
  if (width < 1 || height < 1 || width > kMaxPngSide || height > kMaxPngSide)
    return "image size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
           std::to_string(kMaxPngSide);
  if (!KnownDepth(colourType, depth))
    return Damaged("bit depth " + std::to_string(depth) + " with colour type " + std::to_string(colourType));
  if (header[2] != 0 || header[3] != 0 || header[4] > 1)
    return Damaged("unknown compression, filter or interlace method");

  // Every chunk must fit in what is left of the file; image data must be there, and not start empty.
  std::uint64_t imageData = 0;
  for (std::size_t at = ihdr;;) {
    const std::size_t left = bytes.size() - at;
    if (left == 0) return Damaged("cut short: no IEND chunk");
    if (left < kChunkFrame)
      return Damaged("cut short: a chunk at byte " + std::to_string(at) + " has " + std::to_string(left) +
                     " of its 12 framing bytes");
    const std::uint32_t length = U32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (length > kMaxChunkLength || length > left - kChunkFrame)
      return Damaged("chunk " + TypeName(type) + " at byte " + std::to_string(at) + " declares " +
                     std::to_string(length) + " bytes but the file has " + std::to_string(left - kChunkFrame) +
                     " left");
    if (type == "IDAT") {
      if (length == 0 && imageData == 0) return Damaged("the first image data chunk (IDAT) is empty");
      imageData += length;
    }
    if (type == "IEND") break;
    at += kChunkFrame + length;
  }
  if (imageData == 0) return Damaged("no image data (IDAT)");
  return "";
}

}  // namespace qw
