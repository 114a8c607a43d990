#pragma once
// UI pictures: a Sprite is a rectangle of a texture with 9-slice borders; a SpriteSet is one atlas
// texture with its named sprites, in a list (so an index picks one too).
//
// A sprite set asset, "sprites/Ui" -> assets/sprites/Ui.json (or generated/sprites/Ui.json):
//   { "Atlas": "sprites/Ui", "PixelsPerUnit": 1,
//     "Sprites": [ { "Name": "PanelBackground", "Rect": [0, 0, 128, 128], "Border": [40, 40, 40, 40] } ] }
// Atlas (the texture) defaults to the set's own path (sprites/Ui.png beside sprites/Ui.json). Rect is
// [x, y, width, height] in pixels of the PNG as it is viewed: x from its left edge, y down from its
// top edge. Border is [left, bottom, right, top] in pixels: the parts a sliced image keeps unstretched.
//
// A sprite field names one sprite of a set with '#': "sprites/Ui#coin_icon" (by name) or
// "sprites/Ui#3" (by index). A path without '#' is a whole texture as one sprite: "textures/Logo",
// "builtin/White".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "render/Texture.h"
#include "scene/AssetRef.h"
#include "scene/Fields.h"

namespace qw {

class Sprite {
 public:
  // Fewer pixels per unit than this would make a sprite thousands of units across (or infinite).
  static constexpr float kMinPixelsPerUnit = 0.001f;

  Sprite() = default;
  // A sprite over rect (pixels, bottom-left origin as the texture stores them) of texture; pixels per
  // unit below kMinPixelsPerUnit (or not a number) give 1.
  Sprite(std::string name, const Texture* texture, Vec4 rect, Vec4 border = Vec4(0.0f), float pixelsPerUnit = 1.0f);
  // The whole texture.
  static Sprite WholeTexture(const Texture& texture);

  const std::string& Name() const { return m_name; }
  const Texture* GetTexture() const { return m_texture; }
  // x, y, width, height in texture pixels, y up from the texture's bottom row.
  const Vec4& PixelRect() const { return m_rect; }
  // left, bottom, right, top in pixels.
  const Vec4& Border() const { return m_border; }
  float PixelsPerUnit() const { return m_pixelsPerUnit; }
  // Natural size in canvas units (pixels / PixelsPerUnit).
  Vec2 Size() const { return Vec2(m_rect.z, m_rect.w) / m_pixelsPerUnit; }
  // Texture coordinates of the rect's bottom-left and top-right corners.
  Vec2 UvMin() const;
  Vec2 UvMax() const;

 private:
  std::string m_name;
  const Texture* m_texture = nullptr;
  Vec4 m_rect{0.0f};
  Vec4 m_border{0.0f};
  float m_pixelsPerUnit = 1.0f;
};

// One sprite of a set as written in the asset.
struct SpriteEntry {
  std::string Name;
  Vec4 Rect{0.0f};             // x, y, width, height; y down from the image's top edge
  Vec4 Border{0.0f};           // left, bottom, right, top
  float PixelsPerUnit = 0.0f;  // 0: the set's; else at least Sprite::kMinPixelsPerUnit

  void VisitFields(FieldVisitor& v) {
    v("Name", Name);
    v("Rect", Rect);
    v("Border", Border);
    v("PixelsPerUnit", PixelsPerUnit);
  }
};

class SpriteSet {
 public:
  AssetRef<Texture> Atlas;     // none: the texture at the set's own path
  float PixelsPerUnit = 1.0f;  // at least Sprite::kMinPixelsPerUnit
  std::vector<SpriteEntry> Sprites;
  static constexpr std::size_t kMaxSprites = 4096;

  void VisitFields(FieldVisitor& v) {
    v("Atlas", Atlas);
    v("PixelsPerUnit", PixelsPerUnit);
    v("Sprites", Sprites);
  }

  // Makes the sprites from the entries (the loader calls it; code that fills a set calls it too).
  // Throws FieldError for a rect outside the texture, borders wider than their rect, pixels per unit
  // (the set's or a sprite's) below Sprite::kMinPixelsPerUnit, or more than kMaxSprites sprites.
  void Build(const Texture& texture);

  int Count() const { return static_cast<int>(m_sprites.size()); }
  // nullptr when out of range or not found.
  const Sprite* At(int index) const;
  const Sprite* Find(std::string_view name) const;
  int IndexOf(std::string_view name) const;  // -1 when not found

 private:
  std::vector<Sprite> m_sprites;
};

template <>
struct AssetLoader<SpriteSet> {
  static std::unique_ptr<SpriteSet> Load(Resources& resources, std::string_view path);
};

// "sprites/Ui#name", "sprites/Ui#3", or a texture path for the whole texture.
template <>
struct AssetLoader<Sprite> {
  static std::unique_ptr<Sprite> Load(Resources& resources, std::string_view path);
};

}  // namespace qw
