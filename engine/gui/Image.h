#pragma once
// A picture filling its rect: a sprite (none: plain colour) tinted by Color.
//   Simple: the sprite stretched over the rect (PreserveAspect: as large as fits, centred).
//   Sliced: 9-slice; the sprite's borders keep their size (shrunk together when the rect is too
//           small for them) and the middle stretches. Without a sprite, a plain quad.
//   Filled: the left FillAmount (0..1; not a number: 0) of the rect is drawn, the picture cut, not
//           squeezed; a sprite with borders is sliced first, so a rounded bar keeps its rounded left end.
//
// In a template: { "type": "Image", "Sprite": "sprites/Ui#ProgressBarFill", "Type": "Filled",
//                  "FillAmount": 0.5, "Color": "#FFC83D" }

#include "gui/Graphic.h"
#include "gui/Sprite.h"
#include "scene/AssetRef.h"

namespace qw {

enum class ImageType { Simple, Sliced, Filled, Count };
template <>
struct EnumTraits<ImageType> {
  static constexpr std::array<std::string_view, 3> Names = {"Simple", "Sliced", "Filled"};
};

class Image : public Graphic {
  QW_COMPONENT(Image)

 public:
  AssetRef<qw::Sprite> Sprite;
  ImageType Type = ImageType::Simple;
  float FillAmount = 1.0f;
  bool PreserveAspect = false;

  void VisitFields(FieldVisitor& v) override {
    Graphic::VisitFields(v);
    v("Sprite", Sprite);
    v("Type", Type);
    v("FillAmount", FillAmount);
    v("PreserveAspect", PreserveAspect);
  }
  void CheckFields() const override;

  // Draws this sprite instead of the Sprite field (nullptr: the field's again). Code-made sprites
  // and sprites picked from a set by index come in here; the caller keeps the sprite alive.
  void SetSprite(const qw::Sprite* sprite) { m_override = sprite; }
  const qw::Sprite* SpriteOverride() const { return m_override; }
  // What is drawn: the override, else the field's sprite (nullptr: plain colour).
  const qw::Sprite* ActiveSprite() const { return m_override ? m_override : Sprite.Get(); }

 protected:
  void Populate(UiVertexBuffer& vb, const UiRect& rect) override;
  void CheckDirty() override;

 private:
  const qw::Sprite* m_override = nullptr;
  // As last built.
  const qw::Sprite* m_builtSprite = nullptr;
  ImageType m_builtType = ImageType::Simple;
  float m_builtFill = -1.0f;
  bool m_builtPreserve = false;
};

}  // namespace qw
