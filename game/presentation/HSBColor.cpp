#include "presentation/HSBColor.h"

#include <algorithm>
#include <cmath>

#include "core/Text.h"

namespace qw {

namespace {
// 1/360 as the nearest 32-bit float; hues are stored as this times the angle in degrees.
constexpr float kPerDegree = 0.0027777778f;
// Beyond this many degrees the wrap loops in Lerp would crawl (or never end once 360 is below the
// float step), which only bad data reaches; such angles are folded with fmod first.
constexpr float kFoldDegrees = 360.0f * 1000.0f;
}  // namespace

HSBColor::HSBColor(const RGBA& color) : HSBColor(FromColor(color)) {}

HSBColor HSBColor::FromColor(const RGBA& color) {
  const float r = color.r;
  const float g = color.g;
  const float bl = color.b;
  const float max = std::max({r, g, bl});
  if (max <= 0.0f) return {0.0f, 0.0f, 0.0f, color.a};

  const float min = std::min({r, g, bl});
  const float dif = max - min;
  float hue = 0.0f;  // degrees; a grey has no hue and reads as red
  if (max > min) {
    if (g == max) {
      hue = (bl - r) / dif * 60.0f + 120.0f;
    } else if (bl == max) {
      hue = (r - g) / dif * 60.0f + 240.0f;
    } else if (bl > g) {
      hue = (g - bl) / dif * 60.0f + 360.0f;
    } else {
      hue = (g - bl) / dif * 60.0f;
    }
    if (hue < 0.0f) hue += 360.0f;
  }
  return {hue * kPerDegree, dif / max, max, color.a};
}

RGBA HSBColor::ToColor(const HSBColor& hsbColor) {
  float r = hsbColor.b;
  float g = hsbColor.b;
  float bl = hsbColor.b;
  if (hsbColor.s != 0.0f) {
    const float max = hsbColor.b;
    const float dif = hsbColor.b * hsbColor.s;
    const float min = max - dif;
    const float hue = hsbColor.h * 360.0f;
    // Six sectors of 60 degrees; a negative hue falls in the first (its green is clamped below) and
    // a hue past a full turn gives black.
    if (hue < 60.0f) {
      r = max;
      g = min + hue * dif / 60.0f;
      bl = min;
    } else if (hue < 120.0f) {
      r = min + (120.0f - hue) * dif / 60.0f;
      g = max;
      bl = min;
    } else if (hue < 180.0f) {
      r = min;
      g = max;
      bl = min + (hue - 120.0f) * dif / 60.0f;
    } else if (hue < 240.0f) {
      r = min;
      g = min + (240.0f - hue) * dif / 60.0f;
      bl = max;
    } else if (hue < 300.0f) {
      r = min + (hue - 240.0f) * dif / 60.0f;
      g = min;
      bl = max;
    } else if (hue <= 360.0f) {
      r = max;
      g = min;
      bl = min + (360.0f - hue) * dif / 60.0f;
    } else {
      r = 0.0f;
      g = 0.0f;
      bl = 0.0f;
    }
  }
  return {Math::Clamp01(r), Math::Clamp01(g), Math::Clamp01(bl), hsbColor.a};
}

HSBColor HSBColor::Lerp(const HSBColor& a, const HSBColor& b, float t) {
  float hue;
  float saturation;
  if (a.b == 0.0f) {
    hue = b.h;
    saturation = b.s;
  } else if (b.b == 0.0f) {
    hue = a.h;
    saturation = a.s;
  } else {
    if (a.s == 0.0f) {
      hue = b.h;
    } else if (b.s == 0.0f) {
      hue = a.h;
    } else {
      const float from = a.h * 360.0f;
      float angle = from + Math::DeltaAngle(from, b.h * 360.0f) * Math::Clamp01(t);
      if (std::fabs(angle) > kFoldDegrees) angle = std::fmod(angle, 360.0f);
      while (angle < 0.0f) angle += 360.0f;
      while (angle > 360.0f) angle -= 360.0f;
      hue = angle / 360.0f;
    }
    saturation = Math::Lerp(a.s, b.s, t);
  }
  return {hue, saturation, Math::Lerp(a.b, b.b, t), Math::Lerp(a.a, b.a, t)};
}

std::string HSBColor::ToString() const {
  return "H:" + Strings::FormatFloat(h) + " S:" + Strings::FormatFloat(s) + " B:" + Strings::FormatFloat(b);
}

}  // namespace qw
