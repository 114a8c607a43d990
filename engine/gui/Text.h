#pragma once
// A label: Value drawn in Font at FontSize canvas units, laid out in its RectTransform's rect by
// Alignment, broken at spaces when Wrap is on (a word wider than the rect breaks between letters;
// "\n" always breaks). Each glyph is drawn over an OutlineColor edge: what copies of itself moved
// OutlineWidth canvas units in eight directions would cover, which reads over water and sky. On the
// screen that edge is one quad per glyph, grown by OutlineWidth, that the UI shader fills from
// eight taps of the atlas (its normal carries the glyph's atlas box and the reach in texels); below
// a world-space canvas, whose shaders know no outline, it is the eight moved copies themselves.
//
// Inline sprites: <sprite="NAME" index=N> (see RichText.h) draws sprite N of the set in SpriteSets
// whose path, or the last name in it, is NAME ("sprites/coin_icon" answers to "coin_icon"). It is one line
// tall (ascent to descent), as wide as the sprite's shape, and takes that much room in the line. A
// tag whose set is not listed, whose index is out of range, or whose sprite lies on another atlas
// than the label's first sprite is drawn as the text it was written as, so the mistake shows.
//
// Color tints the letters (not the outline); its alpha, and the alpha from CanvasGroups above,
// fade letters, outline and sprites together without rebuilding the mesh. The mesh is rebuilt
// only when the text, a field or the canvas scale changed; storage is reused (made at Awake for the
// label's own text, and by Reserve for longer ones), and setting the same text again costs a comparison. A FontSize or
// OutlineWidth set from code to a value that is not a finite number counts as 0 (no letters, no outline).
//
//   { "type": "Text", "Value": "<sprite=\"coin_icon\" index=0> 57", "FontSize": 64,
//     "Alignment": "MiddleLeft", "SpriteSets": ["sprites/coin_icon"] }

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gui/Font.h"
#include "gui/Graphic.h"
#include "gui/RichText.h"
#include "gui/Sprite.h"
#include "scene/AssetRef.h"

namespace qw {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
  Count
};
template <>
struct EnumTraits<TextAlignment> {
  static constexpr std::array<std::string_view, 9> Names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                            "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                            "LowerLeft",  "LowerCenter",  "LowerRight"};
};

class Text : public Graphic {
  QW_COMPONENT(Text)

 public:
  static constexpr std::string_view kDefaultFont = "fonts/DejaVuSans-Bold";

  std::string Value;
  AssetRef<qw::Font> Font{std::string(kDefaultFont), nullptr};  // loaded when the label wakes
  float FontSize = 48.0f;
  TextAlignment Alignment = TextAlignment::MiddleCenter;
  RGBA OutlineColor{0.08f, 0.1f, 0.16f, 1.0f};
  float OutlineWidth = 4.0f;  // canvas units; 0: no outline
  bool Wrap = false;
  std::vector<AssetRef<SpriteSet>> SpriteSets;

  Text() { RaycastTarget = false; }  // labels on buttons let presses through to them

  void VisitFields(FieldVisitor& v) override {
    Graphic::VisitFields(v);
    v("Value", Value);
    v("Font", Font);
    v("FontSize", FontSize);
    v("Alignment", Alignment);
    v("OutlineColor", OutlineColor);
    v("OutlineWidth", OutlineWidth);
    v("Wrap", Wrap);
    v("SpriteSets", SpriteSets);
  }
  void CheckFields() const override;

  // Changes Value; the same text again changes nothing.
  void SetText(std::string_view value);
  // Makes room for `longest` and any text that is no longer in bytes and draws no more characters
  // and sprites, so that setting and drawing such a text never allocates. A label makes room for
  // its own Value as it wakes; code that writes other texts into it (a counter) says at set-up how
  // long they get.
  void Reserve(std::string_view longest);
  // Bakes the font atlas this label will draw from on the screen as it is now (a label below a
  // world-space canvas bakes when first drawn: its size depends on where the camera is). An atlas
  // is baked once, when first needed, which takes milliseconds and allocates: a panel that first
  // opens during play can have its labels' atlases baked at set-up instead.
  void PrepareAtlas();
  const std::string& GetText() const { return Value; }

  // What the last build laid out, in the rect's local space (canvas units), in reading order:
  // one quad per drawn glyph (blank ones like spaces have none) and per sprite.
  struct Quad {
    enum class Kind { Glyph, Sprite };
    Kind kind = Kind::Glyph;
    Vec2 min{0.0f}, max{0.0f};
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    char32_t codePoint = 0;          // Glyph: the character drawn ('?' for one the font lacks)
    const Sprite* sprite = nullptr;  // Sprite
    int line = 0;
  };
  const std::vector<Quad>& Quads() const { return m_quads; }
  int LineCount() const { return m_lineCount; }
  // The laid-out lines' extent: the widest line by the lines' total height.
  Vec2 TextSize() const { return m_textSize; }

  void Awake() override;

 protected:
  void Populate(UiVertexBuffer& vb, const UiRect& rect) override;
  void CheckDirty() override;
  RGBA MaterialColor() const override { return {1.0f, 1.0f, 1.0f, Color.a}; }

 private:
  // One character or sprite, as laid out along its line.
  struct Item {
    char32_t codePoint = 0;
    const Glyph* glyph = nullptr;
    const Sprite* sprite = nullptr;
    float x = 0.0f;        // pen position from the line's start
    float advance = 0.0f;  // canvas units, kerning with the next included
  };
  struct Line {
    int first = 0, end = 0;  // items
    float width = 0.0f;
  };

  bool ResolveFont();
  const Sprite* FindSprite(std::string_view set, int index) const;
  void AddCharacters(std::string_view utf8, const FontAtlas& atlas);
  void BreakLines(float maxWidth);
  void Layout(const UiRect& rect, const FontAtlas& atlas);
  int BucketNow() const;  // the atlas size the canvas scale picks for FontSize
  bool InWorldSpace() const;
  bool SameAsBuilt() const;
  void RememberBuilt();

  // Working storage, kept between builds.
  std::vector<RichText::Run> m_runs;
  std::vector<Item> m_items;
  std::vector<Line> m_lines;
  std::vector<Quad> m_quads;
  const Texture* m_spriteTexture = nullptr;
  int m_lineCount = 0;
  Vec2 m_textSize{0.0f};
  bool m_fontReported = false;

  // What the mesh was built from.
  struct Built {
    std::string value;
    const qw::Font* font = nullptr;
    float fontSize = 0.0f, outlineWidth = 0.0f;  // as drawn: not a number counts as 0
    int bucket = 0;                              // the atlas size the canvas scale picked
    TextAlignment alignment = TextAlignment::MiddleCenter;
    RGBA color, outlineColor;
    bool wrap = false;
    bool worldSpace = false;  // below a world-space canvas (the outline drawn as copies)
    std::vector<const SpriteSet*> spriteSets;
  } m_built;
};

}  // namespace qw
