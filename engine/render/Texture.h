#pragma once
// An RGBA image for drawing. Row 0 is the bottom row, so texture coordinate (0, 0) is the
// bottom-left pixel, as GL samples it. Textures come from PNG files in the assets, or are made in
// code (the flume's water, generated art); changing pixels bumps Version() so the renderer
// uploads again.

#include <cstdint>
#include <functional>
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

  // The pixels; a texture that gave them up after its upload (see SetPixelSource) makes them again here.
  std::span<const RGBA32> Pixels() const;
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
  // Pixels() gives the image (held now, or made again from its source), not transparent black.
  bool HasPixels() const { return !m_pixels.empty() || m_source; }
  // The image is on the CPU now (a texture that gave its pixels up after its upload holds none).
  bool HoldsPixels() const { return !m_pixels.empty(); }

  // Where the pixels can be had again: an image file read again, an atlas baked again. A texture
  // with a source hands its pixels over to the renderer: once a GPU copy holds them they are dropped
  // (PixelsUploaded), and made again only if asked for (a new GL context, a read-back). The source
  // must give this texture's image as it stands, Width() x Height() pixels; changing the pixels by
  // hand (SetPixel, SetPixels, Fill) or ReleasePixels forgets it, so what was set stays.
  using PixelSource = std::function<std::vector<RGBA32>()>;
  void SetPixelSource(PixelSource source);
  // Told by the renderer once its copy is made: frees the pixels if the source can make them again.
  void PixelsUploaded() const;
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
  mutable std::vector<RGBA32> m_pixels;  // empty once handed over to the renderer, until asked for again
  PixelSource m_source;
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
