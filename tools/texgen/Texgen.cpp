// The flume's textures, drawn from numbers at build time so no image is kept in the repository:
// `qw_texgen DIR` writes DIR/track/Water.png, Water2.png, Chequer.png and Wake.png, the star the smoke
// puff throws, DIR/effects/Star.png, and the boats' soft shadow, DIR/effects/BlobShadow.png. Fixed
// seeds and integer hashing give the same bytes on every build.
//
// The water mesh maps u 0..1 across the flume (1.85 units) and v 0..1 along eight segments (about
// 8-14 units), so the water images are four times taller than wide: a pixel then covers about the
// same ground both ways, and ripples come out round rather than stretched. Every noise lattice
// repeats a whole number of times across the image, so both water layers tile without a seam.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "Noise.h"

namespace texgen {

namespace {

struct Colour {
  double r, g, b, a;
};

// RGBA bytes, bottom row first (the way the game's textures hold them).
class Image {
 public:
  Image(int width, int height)
      : m_width(width), m_height(height), m_bytes(static_cast<std::size_t>(width) * height * 4) {}
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  void Set(int x, int y, const Colour& c) {
    unsigned char* p = &m_bytes[(static_cast<std::size_t>(y) * m_width + x) * 4];
    const double channels[] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(std::lround(std::clamp(channels[i], 0.0, 1.0) * 255));
  }

  // Texture coordinates of a pixel's centre.
  double U(int x) const { return (x + 0.5) / m_width; }
  double V(int y) const { return (y + 0.5) / m_height; }

  bool WritePng(const std::string& path, std::string& error) const {
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size) {
      auto* out = static_cast<std::vector<unsigned char>*>(context);
      out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    // PNG stores the top row first: start at the last row and step backwards.
    const unsigned char* last = &m_bytes[static_cast<std::size_t>(m_height - 1) * m_width * 4];
    if (!stbi_write_png_to_func(append, &png, m_width, m_height, 4, last, -m_width * 4)) {
      error = "the PNG encoder failed";
      return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
      error = std::string("cannot write (") + std::strerror(errno) + ")";
      return false;
    }
    return true;
  }

 private:
  int m_width, m_height;
  std::vector<unsigned char> m_bytes;
};

constexpr Colour kTurquoise{0x27 / 255.0, 0xC4 / 255.0, 0xE0 / 255.0, 1.0};
constexpr Colour kPaleTurquoise{0x86 / 255.0, 0xE2 / 255.0, 0xF0 / 255.0, 1.0};

Colour Mix(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The opaque water: turquoise, gently shaded by a slow swell, with thin paler ripple lines that
// wander a little (the lines are the ridges of a noise field whose coordinates are themselves bent
// by a coarser one).
Image Water() {
  Image image(128, 512);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const double u = image.U(x), v = image.V(y);
      const double swell = TiledFractal(u, v, 4, 16, 3, 1);
      const double bentU = u + 0.05 * TiledNoise(u, v, 2, 8, 2);
      const double bentV = v + 0.012 * TiledNoise(u, v, 2, 8, 3);
      const double ridge = std::pow(1.0 - std::fabs(TiledNoise(bentU, bentV, 6, 24, 4)), 12.0);
      const double shade = 1.0 + 0.08 * swell;
      Colour c{kTurquoise.r * shade, kTurquoise.g * shade, kTurquoise.b * shade, 1.0};
      image.Set(x, y, Mix(c, kPaleTurquoise, 0.3 * ridge));
    }
  return image;
}

// A foam fleck: a soft spot stretched along the flow.
struct Fleck {
  double u, v;              // centre
  double radiusU, radiusV;  // in texture units
  double alpha;             // at the centre
};

std::vector<Fleck> Flecks(int count, int width, int height, std::uint32_t seed) {
  std::vector<Fleck> flecks;
  for (int i = 0; i < count; ++i) {
    auto draw = [&](int k) { return Unit(Hash(i, k, seed)); };
    flecks.push_back(
        {draw(0), draw(1), (1.0 + 1.5 * draw(2)) / width, (4.0 + 8.0 * draw(3)) / height, 0.4 + 0.2 * draw(4)});
  }
  return flecks;
}

// The lighter layer over the water: nearly clear, with soft white streaks running along the flume
// and foam flecks drawn out the same way. White everywhere, so the edges of a streak never filter
// towards a dark fringe; only alpha carries the pattern (0 to 0.6).
Image Water2() {
  constexpr double kMostAlpha = 0.6;
  Image image(128, 512);
  const std::vector<Fleck> flecks = Flecks(70, image.Width(), image.Height(), 21);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const double u = image.U(x), v = image.V(y);
      const double bentU = u + 0.05 * TiledNoise(u, v, 2, 3, 11);
      const double streakField = TiledFractal(bentU, v, 12, 3, 2, 12);
      const double streak = 0.4 * SmoothStep(0.1, 0.6, streakField);
      const double haze = 0.03 + 0.03 * (0.5 + 0.5 * TiledFractal(u, v, 3, 6, 2, 13));
      double foam = 0;
      for (const Fleck& f : flecks) {
        const double du = WrappedDelta(f.u, u) / f.radiusU, dv = WrappedDelta(f.v, v) / f.radiusV;
        const double d2 = du * du + dv * dv;
        if (d2 < 9.0) foam = std::max(foam, f.alpha * std::exp(-1.5 * d2));
      }
      const double alpha = 1.0 - (1.0 - haze) * (1.0 - streak) * (1.0 - foam);
      image.Set(x, y, {1, 1, 1, std::min(kMostAlpha, alpha)});
    }
  return image;
}

// Start and finish lines: 8 squares across the flume and 4 along it, black in the bottom-left. A
// line is half as long as the flume is wide, so the squares come out square on the water.
Image Chequer() {
  constexpr int kSquare = 32;
  Image image(8 * kSquare, 4 * kSquare);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const bool black = (x / kSquare + y / kSquare) % 2 == 0;
      const double c = black ? 0.0 : 1.0;
      image.Set(x, y, {c, c, c, 1});
    }
  return image;
}

// Foam churned up behind a boat, white so the wake's tint colours it: densest along the middle of
// the ribbon (u = 0.5), thinning to clear at both sides and at both ends, broken up by speckles so
// that a widening wake reads as spreading froth rather than a painted band.
Image Wake() {
  constexpr int kWidth = 64, kHeight = 64;
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double u = image.U(x), v = image.V(y);
      const double across = std::max(0.0, 1.0 - std::abs(u - 0.5) * 2.0);
      // Soft ends a fifth long each: wakes laid one after another overlap by about that much.
      const auto ramp = [](double t) {
        const double c = std::clamp(t / 0.2, 0.0, 1.0);
        return c * c * (3.0 - 2.0 * c);
      };
      const double along = ramp(v) * ramp(1.0 - v);
      const double speckle = 0.5 + 0.5 * TiledNoise(u, v, 8, 8, 91u) + 0.25 * TiledNoise(u, v, 16, 16, 92u);
      const double body = across * across * (3.0 - 2.0 * across) * along;
      image.Set(x, y, {1, 1, 1, std::clamp(body * (0.8 + 0.6 * speckle), 0.0, 1.0)});
    }
  return image;
}

// A five-pointed star, one point up, white so the particle colour tints it, clear round its edge.
// Each pixel's alpha is the share of 4 x 4 samples inside the outline, so the edge is smooth.
Image Star() {
  constexpr int kSize = 64, kPoints = 5, kSamples = 4;
  constexpr double kOuter = 0.47, kInner = 0.2;  // radii, in image widths
  constexpr double kPi = 3.14159265358979323846;
  double xs[2 * kPoints], ys[2 * kPoints];
  for (int i = 0; i < 2 * kPoints; ++i) {
    const double radius = i % 2 == 0 ? kOuter : kInner;
    const double angle = kPi / 2 + i * kPi / kPoints;
    xs[i] = 0.5 + radius * std::cos(angle);
    ys[i] = 0.5 + radius * std::sin(angle);
  }
  // Even-odd crossings of a ray towards +x.
  const auto inside = [&](double x, double y) {
    bool in = false;
    for (int i = 0, j = 2 * kPoints - 1; i < 2 * kPoints; j = i++)
      if ((ys[i] > y) != (ys[j] > y) && x < xs[j] + (y - ys[j]) * (xs[i] - xs[j]) / (ys[i] - ys[j])) in = !in;
    return in;
  };
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          hits += inside((x + (sx + 0.5) / kSamples) / kSize, (y + (sy + 0.5) / kSamples) / kSize) ? 1 : 0;
      image.Set(x, y, {1, 1, 1, hits / double(kSamples * kSamples)});
    }
  return image;
}

// The soft round shadow under a boat, white so the material's colour darkens it: full out to
// kCore of the radius (mostly under the hull), then falling off smoothly to clear at the rim, so it
// has no visible edge; clear in the corners, so the quad it lies on never shows.
Image BlobShadow() {
  constexpr int kSize = 64;
  constexpr double kCore = 0.3;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double dx = image.U(x) * 2.0 - 1.0, dy = image.V(y) * 2.0 - 1.0;
      const double c = std::clamp((std::sqrt(dx * dx + dy * dy) - kCore) / (1.0 - kCore), 0.0, 1.0);
      image.Set(x, y, {1, 1, 1, 1.0 - c * c * (3.0 - 2.0 * c)});
    }
  return image;
}

struct Picture {
  const char* folder;
  const char* name;
  Image (*make)();
};

}  // namespace

}  // namespace texgen

int main(int argc, char** argv) {
  using namespace texgen;
  if (argc != 2) {
    std::fprintf(stderr, "usage: qw_texgen OUTPUT_DIR\n");
    return 2;
  }
  const Picture pictures[] = {{"track", "Water", Water},     {"track", "Water2", Water2},
                              {"track", "Chequer", Chequer}, {"track", "Wake", Wake},
                              {"effects", "Star", Star},     {"effects", "BlobShadow", BlobShadow}};
  for (const Picture& picture : pictures) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / picture.folder;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string file = (folder / (std::string(picture.name) + ".png")).string();
    std::string error;
    if (!picture.make().WritePng(file, error)) {
      std::fprintf(stderr, "qw_texgen: %s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
