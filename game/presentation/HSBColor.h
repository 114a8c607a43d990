#pragma once
// A colour in hue, saturation and brightness. The flume builder colours its curve meshes with it,
// stepping the hue along a curve and converting back to RGBA per vertex.

#include <string>

#include "core/Math.h"

namespace qw {

// Hue, saturation, brightness and alpha, each nominally 0..1. Hue is a fraction of a full turn:
// 0 and 1 are red, 1/3 green, 2/3 blue. Alpha passes to and from RGBA unchanged.
struct HSBColor {
  float h;
  float s;
  float b;
  float a;

  constexpr HSBColor(float hue, float saturation, float brightness, float alpha)
      : h(hue), s(saturation), b(brightness), a(alpha) {}
  constexpr HSBColor(float hue, float saturation, float brightness) : HSBColor(hue, saturation, brightness, 1.0f) {}
  // Same as FromColor(color).
  explicit HSBColor(const RGBA& color);

  static HSBColor FromColor(const RGBA& color);
  // r, g and b are clamped to 0..1; a hue above 1 gives black unless the saturation is 0 (grey).
  static RGBA ToColor(const HSBColor& hsbColor);
  RGBA ToColor() const { return ToColor(*this); }

  // Blends a towards b with t clamped to 0..1. Hue goes the short way round the colour wheel, and
  // a black or grey end has no hue of its own, so the other end's hue (and, for black, saturation)
  // is used as is instead of blending towards red.
  static HSBColor Lerp(const HSBColor& a, const HSBColor& b, float t);

  // "H:0.5 S:1 B:0.25" (alpha is not shown).
  std::string ToString() const;

  friend bool operator==(const HSBColor&, const HSBColor&) = default;
};

}  // namespace qw
