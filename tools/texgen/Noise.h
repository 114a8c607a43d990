#pragma once
// Noise that wraps around: every lattice used here repeats a whole number of times across the
// image, so a texture made from it tiles without a seam in either direction. Integer hashing only
// (no library random numbers), so every build draws the same pixels.

#include <cmath>
#include <cstdint>
#include <numbers>

namespace texgen {

// A well-mixed 32-bit hash of a lattice point and a seed.
inline std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h =
      seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// A hash as a real in [0, 1).
inline double Unit(std::uint32_t h) { return (h >> 8) / 16777216.0; }

inline int Wrap(int i, int period) { return ((i % period) + period) % period; }

// Gradient noise in about [-1, 1] over the unit square, with cellsU x cellsV cells, repeating at
// u = 1 and v = 1 (u and v may lie outside [0, 1)).
inline double TiledNoise(double u, double v, int cellsU, int cellsV, std::uint32_t seed) {
  const double x = u * cellsU, y = v * cellsV;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto corner = [&](int dx, int dy) {
    const double angle = 2.0 * std::numbers::pi * Unit(Hash(Wrap(x0 + dx, cellsU), Wrap(y0 + dy, cellsV), seed));
    return std::cos(angle) * (fx - dx) + std::sin(angle) * (fy - dy);
  };
  auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  const double sx = fade(fx), sy = fade(fy);
  const double bottom = corner(0, 0) + sx * (corner(1, 0) - corner(0, 0));
  const double top = corner(0, 1) + sx * (corner(1, 1) - corner(0, 1));
  return std::sqrt(2.0) * (bottom + sy * (top - bottom));
}

// Octaves of TiledNoise, each with twice the cells and half the weight, scaled back to about [-1, 1].
inline double TiledFractal(double u, double v, int cellsU, int cellsV, int octaves, std::uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * TiledNoise(u, v, cellsU << o, cellsV << o, seed + static_cast<std::uint32_t>(o) * 101u);
    total += weight;
    weight *= 0.5;
  }
  return sum / total;
}

// 0 below edge0, 1 above edge1, smooth between.
inline double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::fmin(1.0, std::fmax(0.0, (x - edge0) / (edge1 - edge0)));
  return t * t * (3 - 2 * t);
}

// The shortest signed distance from a to b round a loop of length 1.
inline double WrappedDelta(double a, double b) {
  double d = b - a;
  return d - std::round(d);
}

}  // namespace texgen
