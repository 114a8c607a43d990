#include "gui/Image.h"

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

// Code can set any float: a fill that is not a number draws as empty rather than NaN vertices, and
// compares equal to what was built, so it is not rebuilt every frame.
float FillOf(float amount) { return std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void Image::CheckFields() const {
  if (Type == static_cast<ImageType>(-1)) throw FieldError("Type", "expected one of Simple, Sliced, Filled");
  if (!(FillAmount >= 0.0f && FillAmount <= 1.0f)) throw FieldError("FillAmount", "must lie in 0..1");
}

void Image::CheckDirty() {
  const qw::Sprite* sprite = ActiveSprite();
  if (sprite != m_builtSprite || Type != m_builtType || FillOf(FillAmount) != m_builtFill ||
      PreserveAspect != m_builtPreserve)
    SetVerticesDirty();
}

void Image::Populate(UiVertexBuffer& vb, const UiRect& rect) {
  const qw::Sprite* sprite = ActiveSprite();
  m_builtSprite = sprite;
  m_builtType = Type;
  const float fill = FillOf(FillAmount);
  m_builtFill = fill;
  m_builtPreserve = PreserveAspect;
  SetTexture(sprite ? sprite->GetTexture() : nullptr);

  const Vec2 uvMin = sprite ? sprite->UvMin() : Vec2(0.0f), uvMax = sprite ? sprite->UvMax() : Vec2(1.0f);
  const Vec4 border = sprite ? sprite->Border() : Vec4(0.0f);
  const bool hasBorder = border != Vec4(0.0f);
  // Slicing needs a sprite to take borders from: without one, the plain quad.
  const bool sliced = sprite && (Type == ImageType::Sliced || (Type == ImageType::Filled && hasBorder));

  if (!sliced) {
    Vec2 lo = rect.Min(), hi = rect.Max();
    if (Type == ImageType::Simple && PreserveAspect && sprite && sprite->Size().x > 0.0f && sprite->Size().y > 0.0f) {
      // The largest box of the sprite's shape inside the rect, centred.
      const float scale = std::min(rect.width / sprite->Size().x, rect.height / sprite->Size().y);
      const Vec2 size = sprite->Size() * scale;
      lo = rect.Center() - size * 0.5f;
      hi = lo + size;
    }
    Vec2 uvHi = uvMax;
    if (Type == ImageType::Filled) {
      if (fill <= 0.0f) return;
      hi.x = lo.x + (hi.x - lo.x) * fill;
      uvHi.x = uvMin.x + (uvMax.x - uvMin.x) * fill;
    }
    vb.AddQuad(lo, hi, uvMin, uvHi);
    return;
  }

  // Nine pieces: columns and rows at the rect's edges and its borders, in canvas units and in the texture.
  const float ppu = sprite->PixelsPerUnit();
  const Texture* texture = sprite->GetTexture();
  const Vec2 texel =
      texture ? Vec2(1.0f / static_cast<float>(texture->Width()), 1.0f / static_cast<float>(texture->Height()))
              : Vec2(0.0f);
  float left = border.x / ppu, bottom = border.y / ppu, right = border.z / ppu, top = border.w / ppu;
  if (left + right > rect.width && left + right > 0.0f) {
    const float k = rect.width / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > rect.height && bottom + top > 0.0f) {
    const float k = rect.height / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float xs[4] = {rect.x, rect.x + left, rect.x + rect.width - right, rect.x + rect.width};
  const float ys[4] = {rect.y, rect.y + bottom, rect.y + rect.height - top, rect.y + rect.height};
  const float us[4] = {uvMin.x, uvMin.x + border.x * texel.x, uvMax.x - border.z * texel.x, uvMax.x};
  const float vs[4] = {uvMin.y, uvMin.y + border.y * texel.y, uvMax.y - border.w * texel.y, uvMax.y};
  const float cut = Type == ImageType::Filled ? rect.x + rect.width * fill : xs[3];
  for (int column = 0; column < 3; ++column) {
    float x0 = xs[column], x1 = xs[column + 1], u0 = us[column], u1 = us[column + 1];
    if (x1 <= x0 || x0 >= cut) continue;
    if (x1 > cut) {
      u1 = u0 + (u1 - u0) * (cut - x0) / (x1 - x0);
      x1 = cut;
    }
    for (int row = 0; row < 3; ++row) {
      if (ys[row + 1] <= ys[row]) continue;
      vb.AddQuad({x0, ys[row]}, {x1, ys[row + 1]}, {u0, vs[row]}, {u1, vs[row + 1]});
    }
  }
}

}  // namespace qw
