#include "render/Texture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/Files.h"
#include "core/Log.h"
#include "render/PngCheck.h"
#include "scene/JsonAsset.h"

namespace {

// What one decode may allocate at a time, set from the image's header before stb_image starts: a
// compressed stream that inflates far past the image it describes is refused when it outgrows this,
// not after it has taken gigabytes.
thread_local std::size_t t_decodeBudget = 0;

void* DecodeMalloc(std::size_t size) { return size > t_decodeBudget ? nullptr : std::malloc(size); }
void* DecodeRealloc(void* block, std::size_t size) {
  return size > t_decodeBudget ? nullptr : std::realloc(block, size);
}

}  // namespace

#define STBI_MALLOC(size) DecodeMalloc(size)
#define STBI_REALLOC(block, size) DecodeRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace qw {

namespace {
constexpr int kMaxSide = 8192;  // textures made in code; files are held to kMaxPngSide
// A PNG larger than this (twice a 2048 x 2048 image at 16-bit RGBA, stored) is refused before it is read.
constexpr std::uintmax_t kMaxPngBytes = 64u << 20;
}  // namespace

Texture::Texture(int width, int height, std::string name)
    : m_name(std::move(name)),
      m_width(std::clamp(width, 1, kMaxSide)),
      m_height(std::clamp(height, 1, kMaxSide)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), RGBA32{255, 255, 255, 255}) {
  if (width != m_width || height != m_height)
    Log::Error("Texture \"", m_name, "\": size ", width, "x", height, " is outside 1..", kMaxSide, "; made ", m_width,
               "x", m_height);
}

std::span<const RGBA32> Texture::Pixels() const {
  if (m_pixels.empty() && m_source) {
    std::vector<RGBA32> made = m_source();
    if (made.size() == static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height)) {
      m_pixels = std::move(made);
    } else {
      Log::Error("Texture \"", m_name, "\": its source gave ", made.size(), " pixels for a ", m_width, "x", m_height,
                 " texture; transparent black instead");
      m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), RGBA32{0, 0, 0, 0});
    }
  }
  return m_pixels;
}

void Texture::SetPixelSource(PixelSource source) { m_source = std::move(source); }

void Texture::PixelsUploaded() const {
  if (m_source) std::vector<RGBA32>().swap(m_pixels);
}

RGBA32 Texture::GetPixel(int x, int y) const {
  const std::span<const RGBA32> pixels = Pixels();
  if (pixels.empty()) return RGBA32{0, 0, 0, 0};
  x = std::clamp(x, 0, m_width - 1);
  y = std::clamp(y, 0, m_height - 1);
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void Texture::SetPixel(int x, int y, RGBA32 color) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  Pixels();  // made again if handed over: the rest of the image stays
  m_source = nullptr;
  if (m_pixels.empty()) return;
  m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] = color;
  ++m_version;
}

void Texture::SetPixels(std::span<const RGBA32> pixels) {
  if (pixels.size() != static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height)) {
    Log::Error("Texture \"", m_name, "\": ", pixels.size(), " pixels given for a ", m_width, "x", m_height,
               " texture; ignored");
    return;
  }
  m_source = nullptr;
  m_pixels.assign(pixels.begin(), pixels.end());
  ++m_version;
}

void Texture::SetPixels(std::vector<RGBA32>&& pixels) {
  if (pixels.size() != static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height)) {
    SetPixels(std::span<const RGBA32>(pixels));  // refused with its line, as a copy would be
    return;
  }
  m_source = nullptr;
  m_pixels = std::move(pixels);
  ++m_version;
}

void Texture::ReleasePixels() {
  m_source = nullptr;
  std::vector<RGBA32>().swap(m_pixels);
}

void Texture::Fill(RGBA32 color) {
  if (m_source && m_pixels.empty())  // handed over: the whole image is set again
    m_pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
  m_source = nullptr;
  std::fill(m_pixels.begin(), m_pixels.end(), color);
  ++m_version;
}

void Texture::SetFilter(Filter filter) {
  m_filter = filter;
  ++m_version;
}
void Texture::SetWrap(Wrap wrap) {
  m_wrap = wrap;
  ++m_version;
}
void Texture::SetMipmaps(bool mipmaps) {
  m_mipmaps = mipmaps;
  ++m_version;
}

std::unique_ptr<Texture> Texture::Decode(std::string_view bytes, std::string name, std::string& error) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "file too large";
    return nullptr;
  }
  if (std::string problem = CheckPng(bytes); !problem.empty()) {
    error = std::move(problem);
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels)) {
    error = std::string("not a readable PNG (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  if (w < 1 || h < 1 || w > kMaxPngSide || h > kMaxPngSide) {
    error =
        "image size " + std::to_string(w) + "x" + std::to_string(h) + " is outside 1.." + std::to_string(kMaxPngSide);
    return nullptr;
  }
  // The largest block a well-formed decode of this image takes: its rows inflated at 16-bit RGBA with their
  // filter bytes, or its pixels, twice over for stb's doubling growth, or the compressed data gathered
  // from the file (at most its size, doubled the same way).
  const std::size_t side = static_cast<std::size_t>(w), rows = static_cast<std::size_t>(h);
  t_decodeBudget = std::max(2 * (side * rows * 8 + 8 * rows) + (std::size_t{1} << 16), 2 * bytes.size() + 8192);
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  t_decodeBudget = 0;
  if (!pixels) {
    error = std::string("not a readable PNG (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto texture = std::make_unique<Texture>(w, h, std::move(name));
  texture->ReleasePixels();  // its blank image is replaced below: never two copies at once
  // stb gives the top row first; textures keep the bottom row first.
  std::vector<RGBA32> flipped(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(&flipped[static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w)],
                pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4,
                static_cast<std::size_t>(w) * 4);
  stbi_image_free(pixels);
  texture->SetPixels(std::move(flipped));
  return texture;
}

std::unique_ptr<Texture> AssetLoader<Texture>::Load(Resources& resources, std::string_view path) {
  std::string name = AssetName(path);
  if (path == "builtin/White") {
    auto t = std::make_unique<Texture>(1, 1, "White");
    return t;
  }
  if (path == "builtin/Checker") return Textures::Checker(8, 8, {255, 255, 255, 255}, {200, 200, 200, 255});
  const std::string display = resources.DisplayName(path, ".png");
  const std::string bytes = resources.ReadAssetBytes(path, ".png", kMaxPngBytes, "an image");
  std::string error;
  std::unique_ptr<Texture> texture = Texture::Decode(bytes, name, error);
  if (!texture) throw AssetError(AssetError::Kind::Invalid, display + ": " + error);
  if (!resources.KeepsPixels()) {
    texture->ReleasePixels();  // checked and sized; nothing draws it
    return texture;
  }
  // Drawn from the renderer's copy once uploaded; the file is read again only if the pixels are asked for.
  texture->SetPixelSource([&resources, path = std::string(path), name = std::move(name)]() -> std::vector<RGBA32> {
    try {
      const std::string again = resources.ReadAssetBytes(path, ".png", kMaxPngBytes, "an image");
      std::string problem;
      if (std::unique_ptr<Texture> image = Texture::Decode(again, name, problem)) {
        std::span<const RGBA32> pixels = image->Pixels();
        return {pixels.begin(), pixels.end()};
      }
      Log::Error(resources.DisplayName(path, ".png"), ": read again: ", problem);
    } catch (const std::exception& e) {
      Log::Error(resources.DisplayName(path, ".png"), ": read again: ", e.what());
    }
    return {};  // refused by size: transparent black
  });
  return texture;
}

namespace Textures {

const Texture& White() {
  static const Texture white(1, 1, "White");
  return white;
}

std::unique_ptr<Texture> Checker(int cells, int cellSize, RGBA32 a, RGBA32 b) {
  cells = std::clamp(cells, 1, 256);
  cellSize = std::clamp(cellSize, 1, std::max(1, kMaxSide / cells));  // the whole board fits a texture
  const int side = cells * cellSize;
  auto texture = std::make_unique<Texture>(side, side, "Checker");
  std::vector<RGBA32> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] =
          ((x / cellSize + y / cellSize) % 2 == 0) ? a : b;
  texture->SetPixels(pixels);
  texture->SetFilter(Texture::Filter::Nearest);
  return texture;
}

}  // namespace Textures

}  // namespace qw
