#include "gui/Text.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "gui/Canvas.h"
#include "scene/World.h"

namespace qw {

namespace {

// The eight directions the outline copies are moved in.
constexpr float kDiagonal = 0.70710678f;
constexpr Vec2 kOutlineDirections[] = {{1, 0},  {kDiagonal, kDiagonal},   {0, 1},  {-kDiagonal, kDiagonal},
                                       {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}};

// Code can set any float: a size that is not a number (or infinite) counts as 0 and draws nothing.
float SizeOf(float size) { return std::isfinite(size) ? size : 0.0f; }

// Equal, a NaN included, so a NaN colour is not rebuilt every frame.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool SameRgb(const RGBA& a, const RGBA& b) { return Same(a.r, b.r) && Same(a.g, b.g) && Same(a.b, b.b); }

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0; }

// "sprites/coin_icon" answers to itself and to "coin_icon".
bool NamesSet(std::string_view path, std::string_view name) {
  if (path == name) return true;
  const std::size_t slash = path.rfind('/');
  return slash != std::string_view::npos && path.substr(slash + 1) == name;
}

}  // namespace

void Text::CheckFields() const {
  if (!(FontSize > 0.0f)) throw FieldError("FontSize", "must be above 0");
  if (!(OutlineWidth >= 0.0f)) throw FieldError("OutlineWidth", "must not be negative");
}

void Text::SetText(std::string_view value) {
  if (Value == value) return;
  Value.assign(value);
  SetVerticesDirty();
}

void Text::Awake() {
  Graphic::Awake();
  SetMaterialFloat("_Outline", 1.0f);  // the UI shader's one-pass outlines (ignored in the world)
  ResolveFont();
  Reserve(Value);
}

void Text::PrepareAtlas() {
  if (!ResolveFont()) return;
  if (const Canvas* canvas = GetNode().GetComponentInParent<Canvas>(); canvas && !canvas->IsWorldSpace())
    Font->Atlas(SizeOf(FontSize) * canvas->ScaleFactorNow());
}

void Text::Reserve(std::string_view longest) {
  RichText::Parse(longest, m_runs);
  std::size_t characters = 0, sprites = 0;
  for (const RichText::Run& run : m_runs) {
    if (run.kind == RichText::Run::Kind::Sprite && FindSprite(run.spriteSet, run.spriteIndex)) {
      ++sprites;
      continue;
    }
    // Text, or a tag that finds no sprite and is drawn as it is written.
    for (std::size_t pos = 0; pos < run.source.size(); ++characters) RichText::NextCodePoint(run.source, pos);
  }
  m_runs.clear();  // its views are into longest
  const std::size_t items = characters + sprites;
  Value.reserve(longest.size());
  m_built.value.reserve(longest.size());
  m_built.spriteSets.reserve(SpriteSets.size());
  m_items.reserve(items);
  m_quads.reserve(items);
  m_lines.reserve(items + 1);  // every item a line of its own at most, and one after a last "\n"
  // Each glyph is drawn with its eight outline copies (whether the outline shows or not: it may be
  // switched on later); sprites go into the second sub-mesh.
  ReserveQuads(static_cast<int>(characters * (std::size(kOutlineDirections) + 1)), static_cast<int>(sprites));
}

bool Text::ResolveFont() {
  if (Font) return true;
  if (m_fontReported) return false;
  Resources* resources = GetNode().IsLive() ? GetWorld().GetResources() : nullptr;
  try {
    if (Font.Path().empty()) throw AssetError(AssetError::Kind::Missing, "no font named; nothing is drawn");
    if (!resources) throw AssetError(AssetError::Kind::Missing, "no asset store to load \"" + Font.Path() + "\" from");
    Font = AssetRef<qw::Font>(Font.Path(), &resources->Load<qw::Font>(Font.Path()));
    return true;
  } catch (const AssetError& e) {
    m_fontReported = true;  // one line per label, not one per rebuild
    Log::Error("Text on \"", GetNode().Name(), "\": ", e.what());
    return false;
  }
}

const Sprite* Text::FindSprite(std::string_view set, int index) const {
  for (const AssetRef<SpriteSet>& ref : SpriteSets)
    if (ref && NamesSet(ref.Path(), set)) return ref->At(index);
  return nullptr;
}

void Text::AddCharacters(std::string_view utf8, const FontAtlas& atlas) {
  const float size = FontSize;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = RichText::NextCodePoint(utf8, pos);
    if (c == U'\r') continue;
    Item item;
    if (c == U'\n') {
      item.codePoint = c;
    } else {
      if (c == U'\t') c = U' ';
      const Glyph& glyph = atlas.Find(c);
      item.codePoint = glyph.codePoint;
      item.glyph = &glyph;
      item.advance = glyph.advance * size;
      if (!m_items.empty() && m_items.back().glyph)
        m_items.back().advance += Font->Kerning(*m_items.back().glyph, glyph) * size;
    }
    m_items.push_back(item);
  }
}

void Text::BreakLines(float maxWidth) {
  m_lines.clear();
  const int count = static_cast<int>(m_items.size());
  auto push = [&](int first, int end) {
    Line line{first, end, 0.0f};
    for (int k = end - 1; k >= first; --k)  // trailing spaces take no room
      if (!IsSpace(m_items[static_cast<std::size_t>(k)].codePoint)) {
        const Item& last = m_items[static_cast<std::size_t>(k)];
        line.width = last.x + last.advance;
        break;
      }
    m_lines.push_back(line);
  };
  int start = 0, lastSpace = -1;
  float x = 0.0f;
  for (int i = 0; i < count; ++i) {
    Item& item = m_items[static_cast<std::size_t>(i)];
    if (item.codePoint == U'\n') {
      push(start, i);
      start = i + 1, lastSpace = -1, x = 0.0f;
      continue;
    }
    const bool space = !item.sprite && IsSpace(item.codePoint);
    if (Wrap && !space && i > start && x + item.advance > maxWidth + 1e-3f) {
      // Break after the line's last space; a word wider than the line breaks before this letter.
      const int end = lastSpace >= start ? lastSpace : i;
      push(start, end);
      start = lastSpace >= start ? lastSpace + 1 : i;
      lastSpace = -1, x = 0.0f;
      for (int k = start; k < i; ++k) {
        m_items[static_cast<std::size_t>(k)].x = x;
        x += m_items[static_cast<std::size_t>(k)].advance;
      }
    }
    item.x = x;
    x += item.advance;
    if (space) lastSpace = i;
  }
  push(start, count);
}

void Text::Layout(const UiRect& rect, const FontAtlas& atlas) {
  m_items.clear();
  m_quads.clear();
  m_spriteTexture = nullptr;
  const float size = FontSize;
  const float ascent = Font->Ascent() * size, descent = Font->Descent() * size;
  const float lineHeight = Font->LineHeight() * size;

  RichText::Parse(Value, m_runs);
  for (const RichText::Run& run : m_runs) {
    if (run.kind == RichText::Run::Kind::Sprite) {
      const Sprite* sprite = FindSprite(run.spriteSet, run.spriteIndex);
      if (sprite && sprite->GetTexture() && (!m_spriteTexture || m_spriteTexture == sprite->GetTexture())) {
        m_spriteTexture = sprite->GetTexture();
        const Vec2 natural = sprite->Size();
        Item item;
        item.sprite = sprite;
        item.advance = natural.y > 0.0f ? (ascent - descent) * natural.x / natural.y : 0.0f;
        m_items.push_back(item);
        continue;
      }
    }
    AddCharacters(run.source, atlas);
  }
  BreakLines(rect.width);

  m_lineCount = static_cast<int>(m_lines.size());
  const float total = static_cast<float>(m_lineCount) * lineHeight;
  const int column = static_cast<int>(Alignment) % 3, row = static_cast<int>(Alignment) / 3;
  const float top = row == 0   ? rect.y + rect.height
                    : row == 1 ? rect.y + rect.height * 0.5f + total * 0.5f
                               : rect.y + total;
  m_textSize = Vec2(0.0f, total);
  for (int l = 0; l < m_lineCount; ++l) {
    const Line& line = m_lines[static_cast<std::size_t>(l)];
    m_textSize.x = std::max(m_textSize.x, line.width);
    const float left = column == 0   ? rect.x
                       : column == 1 ? rect.x + (rect.width - line.width) * 0.5f
                                     : rect.x + rect.width - line.width;
    const float baseline = top - static_cast<float>(l) * lineHeight - ascent;
    for (int i = line.first; i < line.end; ++i) {
      const Item& item = m_items[static_cast<std::size_t>(i)];
      const Vec2 pen(left + item.x, baseline);
      Quad quad;
      quad.line = l;
      if (item.sprite) {
        quad.kind = Quad::Kind::Sprite;
        quad.sprite = item.sprite;
        quad.min = pen + Vec2(0.0f, descent);
        quad.max = pen + Vec2(item.advance, ascent);
        quad.uvMin = item.sprite->UvMin();
        quad.uvMax = item.sprite->UvMax();
      } else {
        if (!item.glyph || item.glyph->Blank()) continue;
        quad.codePoint = item.codePoint;
        quad.min = pen + item.glyph->min * size;
        quad.max = pen + item.glyph->max * size;
        quad.uvMin = item.glyph->uvMin;
        quad.uvMax = item.glyph->uvMax;
      }
      m_quads.push_back(quad);
    }
  }
}

void Text::Populate(UiVertexBuffer& vb, const UiRect& rect) {
  m_quads.clear();
  m_lineCount = 0;
  m_textSize = Vec2(0.0f);
  const bool hasFont = ResolveFont();
  RememberBuilt();
  if (!hasFont || !(m_built.fontSize > 0.0f)) return;
  const FontAtlas& atlas = Font->Atlas(static_cast<float>(m_built.bucket));
  Layout(rect, atlas);
  SetTexture(&atlas.GetTexture(), 0);
  SetTexture(m_spriteTexture, 1);

  if (m_built.outlineWidth > 0.0f && OutlineColor.a > 0.0f) {
    if (m_built.worldSpace) {
      // The world's shaders know no outline: eight moved copies under the letters.
      for (Vec2 direction : kOutlineDirections) {
        const Vec2 offset = direction * m_built.outlineWidth;
        for (const Quad& q : m_quads)
          if (q.kind == Quad::Kind::Glyph) vb.AddQuad(q.min + offset, q.max + offset, q.uvMin, q.uvMax, OutlineColor);
      }
    } else {
      // One quad per glyph, grown by the outline's width, that the UI shader fills with the eight
      // copies' coverage in one pass: the glyph's box in the atlas (whole texels, packed as
      // x * 4096 + y, exact in a float for atlases up to 4096 wide) and the reach in texels ride in
      // the normal. Each outline is still under every letter, as the copies were.
      const Vec2 texels(static_cast<float>(atlas.GetTexture().Width()),
                        static_cast<float>(atlas.GetTexture().Height()));
      auto pack = [&](Vec2 uv) { return std::round(uv.x * texels.x) * 4096.0f + std::round(uv.y * texels.y); };
      const Vec2 grow(m_built.outlineWidth);
      for (const Quad& q : m_quads) {
        if (q.kind != Quad::Kind::Glyph || !(q.max.x > q.min.x) || !(q.max.y > q.min.y)) continue;
        const Vec2 uvPerUnit = (q.uvMax - q.uvMin) / (q.max - q.min);
        const float reach = m_built.outlineWidth * uvPerUnit.x * texels.x;
        vb.AddQuad(q.min - grow, q.max + grow, q.uvMin - grow * uvPerUnit, q.uvMax + grow * uvPerUnit, OutlineColor, 0,
                   Vec3(pack(q.uvMin), pack(q.uvMax), reach));
      }
    }
  }
  const RGBA fill(Color.r, Color.g, Color.b, 1.0f);  // the alpha is the material's (fades rebuild nothing)
  for (const Quad& q : m_quads)
    if (q.kind == Quad::Kind::Glyph) vb.AddQuad(q.min, q.max, q.uvMin, q.uvMax, fill);
  for (const Quad& q : m_quads)
    if (q.kind == Quad::Kind::Sprite) vb.AddQuad(q.min, q.max, q.uvMin, q.uvMax, RGBA(1, 1, 1, 1), 1);
}

bool Text::InWorldSpace() const {
  const Canvas* canvas = GetCanvas();
  return canvas && canvas->IsWorldSpace();
}

int Text::BucketNow() const {
  const Canvas* canvas = GetCanvas();
  return Font::BucketFor(SizeOf(FontSize) * (canvas ? canvas->ScaleFactor() : 1.0f));
}

bool Text::SameAsBuilt() const {
  if (m_built.value != Value || m_built.font != Font.Get() || m_built.fontSize != SizeOf(FontSize) ||
      m_built.outlineWidth != SizeOf(OutlineWidth) || m_built.bucket != BucketNow() || m_built.alignment != Alignment ||
      m_built.wrap != Wrap || m_built.worldSpace != InWorldSpace() || !SameRgb(m_built.outlineColor, OutlineColor) ||
      !Same(m_built.outlineColor.a, OutlineColor.a) || !SameRgb(m_built.color, Color) ||
      m_built.spriteSets.size() != SpriteSets.size())
    return false;
  for (std::size_t i = 0; i < SpriteSets.size(); ++i)
    if (m_built.spriteSets[i] != SpriteSets[i].Get()) return false;
  return true;
}

void Text::RememberBuilt() {
  m_built.value.assign(Value);
  m_built.font = Font.Get();
  m_built.fontSize = SizeOf(FontSize);
  m_built.outlineWidth = SizeOf(OutlineWidth);
  m_built.bucket = BucketNow();
  m_built.alignment = Alignment;
  m_built.wrap = Wrap;
  m_built.worldSpace = InWorldSpace();
  m_built.color = Color;
  m_built.outlineColor = OutlineColor;
  m_built.spriteSets.clear();
  for (const AssetRef<SpriteSet>& ref : SpriteSets) m_built.spriteSets.push_back(ref.Get());
}

void Text::CheckDirty() {
  if (!SameAsBuilt()) SetVerticesDirty();
}

}  // namespace qw
