#pragma once
// An RGBA image for drawing. Row 0 is the bottom row, so texture coordinate (0, 0) is the
// bottom-left pixel, as GL samples it. Textures come from PNG files in the assets, or are made in
// code (the flume's water, generated art); changing pixels bumps Version() so the renderer
// uploads again.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "render/GpuSlot.h"
#include "scene/Resources.h"

namespace qw {

class Texture {
 public:
  enum class Filter { Nearest, Linear };
  enum class Wrap { Repeat, Clamp };

  Texture(int width, int height, std::string name = "Texture");

  const std::string& Name() const { return m_name; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  std::span<const RGBA32> Pixels() const { return m_pixels; }
  RGBA32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, RGBA32 color);
  // Exactly Width() x Height() pixels, bottom row first; other sizes are refused and logged.
  void SetPixels(std::span<const RGBA32> pixels);
  // The same, taking the vector over instead of copying it (a baked atlas, made once).
  void SetPixels(std::vector<RGBA32>&& pixels);
  // Frees the pixels, keeping the size and settings, for a texture nothing will ever draw (a run
  // with no device): they then read as transparent black and single writes are ignored, until a
  // whole image is set again. The version stays, so nothing uploads an empty image.
  void ReleasePixels();
  bool HasPixels() const { return !m_pixels.empty(); }
  void Fill(RGBA32 color);

  Filter GetFilter() const { return m_filter; }
  void SetFilter(Filter filter);
  Wrap GetWrap() const { return m_wrap; }
  void SetWrap(Wrap wrap);
  bool Mipmaps() const { return m_mipmaps; }
  void SetMipmaps(bool mipmaps);

  // A PNG (or any image stb_image reads) from its bytes; nullptr with error set when it cannot.
  static std::unique_ptr<Texture> Decode(std::string_view bytes, std::string name, std::string& error);

  std::uint64_t Version() const { return m_version; }
  GpuSlot& Gpu() const { return m_gpu; }

 private:
  std::string m_name;
  int m_width;
  int m_height;
  std::vector<RGBA32> m_pixels;
  Filter m_filter = Filter::Linear;
  Wrap m_wrap = Wrap::Repeat;
  bool m_mipmaps = true;
  std::uint64_t m_version = 1;
  mutable GpuSlot m_gpu;
};

// "textures/Water" reads assets/textures/Water.png. Two built-in names need no file:
// "builtin/White" (a white pixel, what an untextured material samples) and "builtin/Checker".
template <>
struct AssetLoader<Texture> {
  static std::unique_ptr<Texture> Load(Resources& resources, std::string_view path);
};

namespace Textures {
// The shared 1x1 white texture.
const Texture& White();
// A two-colour checkerboard of cells x cells squares of cellSize pixels.
std::unique_ptr<Texture> Checker(int cells, int cellSize, RGBA32 a, RGBA32 b);
}  // namespace Textures

}  // namespace qw
