/*
 * Turns sprite set assets and textures into sprites, each a pixel rect over a texture that the
 * sprite points to but does not own. Loading a set reads its fields, settles the atlas, then calls
 * Build, which checks the entries and makes the sprites; lookups find nothing before that. Loading
 * a single sprite either wraps a whole texture or copies one sprite out of the set named before
 * the '#'. Field errors raised while a set loads leave as an AssetError that names the asset.
 */
#include "gui/Sprite.h"

#include <charconv>

#include "core/Text.h"
#include "scene/FieldBounds.h"
#include "scene/JsonAsset.h"

namespace qw {

Sprite::Sprite(std::string name, const Texture* texture, Vec4 rect, Vec4 border, float pixelsPerUnit)
    : m_name(std::move(name)),
      m_texture(texture),
      m_rect(rect),
      m_border(border),
      m_pixelsPerUnit(pixelsPerUnit >= kMinPixelsPerUnit ? pixelsPerUnit : 1.0f) {}

Sprite Sprite::WholeTexture(const Texture& texture) {
  return Sprite(texture.Name(), &texture,
                Vec4(0.0f, 0.0f, static_cast<float>(texture.Width()), static_cast<float>(texture.Height())));
}

// A rect at x 32, 64 wide, on a texture 128 wide runs from u 0.25 here to 0.75 in UvMax. Without a
// texture the two give the full 0 to 1 square, which also avoids dividing by a missing size.
Vec2 Sprite::UvMin() const {
  if (!m_texture) return Vec2(0.0f);
  return {m_rect.x / static_cast<float>(m_texture->Width()), m_rect.y / static_cast<float>(m_texture->Height())};
}

Vec2 Sprite::UvMax() const {
  if (!m_texture) return Vec2(1.0f);
  return {(m_rect.x + m_rect.z) / static_cast<float>(m_texture->Width()),
          (m_rect.y + m_rect.w) / static_cast<float>(m_texture->Height())};
}

void SpriteSet::Build(const Texture& texture) {
  const std::string tooSmall = "must be at least " + Strings::FormatFloat(Sprite::kMinPixelsPerUnit);
  // Written as a negated >= so that NaN, which fails every comparison, is refused too.
  if (!(PixelsPerUnit >= Sprite::kMinPixelsPerUnit)) throw FieldError("PixelsPerUnit", tooSmall);
  CheckListSize("Sprites", Sprites.size(), kMaxSprites);
  m_sprites.clear();
  m_sprites.reserve(Sprites.size());
  const auto w = static_cast<float>(texture.Width()), h = static_cast<float>(texture.Height());
  for (std::size_t i = 0; i < Sprites.size(); ++i) {
    const SpriteEntry& e = Sprites[i];
    const std::string where = "Sprites[" + std::to_string(i) + "]";
    const Vec4& r = e.Rect;
    if (r.z <= 0.0f || r.w <= 0.0f || r.x < 0.0f || r.y < 0.0f || r.x + r.z > w || r.y + r.w > h)
      throw FieldError(where + ".Rect", "the rect must lie inside the " + std::to_string(texture.Width()) + "x" +
                                            std::to_string(texture.Height()) + " texture");
    const Vec4& b = e.Border;
    // Opposite borders share one side of the rect: left + right must fit its width, bottom + top
    // its height.
    if (b.x < 0.0f || b.y < 0.0f || b.z < 0.0f || b.w < 0.0f || b.x + b.z > r.z || b.y + b.w > r.w)
      throw FieldError(where + ".Border", "borders must not be negative or wider than the rect");
    if (e.PixelsPerUnit != 0.0f && !(e.PixelsPerUnit >= Sprite::kMinPixelsPerUnit))
      throw FieldError(where + ".PixelsPerUnit", tooSmall + " (or 0: the set's)");
    // The asset counts rows down from the image's top; the texture keeps its bottom row first.
    const Vec4 rect(r.x, h - r.y - r.w, r.z, r.w);
    // In a texture 256 high, an entry at y 0 with height 128 gets y 128 here. The border needs no
    // flip, since its parts are named by side. The sprite keeps the texture's address, so the
    // texture must outlive it.
    m_sprites.emplace_back(e.Name, &texture, rect, b, e.PixelsPerUnit != 0.0f ? e.PixelsPerUnit : PixelsPerUnit);
  }
}

const Sprite* SpriteSet::At(int index) const {
  return index >= 0 && index < Count() ? &m_sprites[static_cast<std::size_t>(index)] : nullptr;
}

const Sprite* SpriteSet::Find(std::string_view name) const { return At(IndexOf(name)); }

// The first match wins when names repeat; later duplicates can be reached only by index.
int SpriteSet::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < m_sprites.size(); ++i)
    if (m_sprites[i].Name() == name) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<SpriteSet> AssetLoader<SpriteSet>::Load(Resources& resources, std::string_view path) {
  const std::string display = resources.DisplayName(path, ".json");
  const Json json = ReadJsonAsset(resources, path);
  auto set = std::make_unique<SpriteSet>();
  FieldReadContext context{&resources};
  try {
    if (!json.is_object()) throw FieldError("expected an object of sprite set fields");
    ReadFields([&](FieldVisitor& v) { set->VisitFields(v); }, json, context);
    if (!set->Atlas) {
      try {
        set->Atlas = AssetRef<Texture>(std::string(path), &resources.Load<Texture>(path));
      } catch (const AssetError& e) {
        // An Invalid error passes on unchanged. Other kinds become a FieldError on Atlas, which
        // the outer catch reports under the set's name.
        if (e.GetKind() == AssetError::Kind::Invalid) throw;
        throw FieldError("Atlas", e.what());
      }
    }
    // Sprites are cut out of the atlas: sampling beyond its edge must not wrap round to the far side.
    set->Atlas->SetWrap(Texture::Wrap::Clamp);
    set->Build(*set->Atlas);
  } catch (const FieldError& e) {
    std::string where = e.Path().empty() ? "" : "field \"" + e.Path() + "\": ";
    throw AssetError(AssetError::Kind::Invalid, display + ": " + where + e.what());
  }
  return set;
}

std::unique_ptr<Sprite> AssetLoader<Sprite>::Load(Resources& resources, std::string_view path) {
  const std::size_t hash = path.find('#');
  if (hash == std::string_view::npos)
    return std::make_unique<Sprite>(Sprite::WholeTexture(resources.Load<Texture>(path)));
  const std::string_view setPath = path.substr(0, hash), key = path.substr(hash + 1);
  const SpriteSet& set = resources.Load<SpriteSet>(setPath);
  // Names go first, so a sprite named "3" is chosen over the one at position 3.
  int index = set.IndexOf(key);
  if (index < 0 && !key.empty()) {
    // Not a name: perhaps a position in the list.
    int number = -1;
    // The whole key must be a number: "3x" stops early and is refused, while "-1" parses but At
    // turns it down.
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error == std::errc() && end == key.data() + key.size()) index = number;
  }
  const Sprite* sprite = set.At(index);
  if (!sprite)
    throw AssetError(AssetError::Kind::Missing, "no sprite \"" + std::string(key) + "\" in " +
                                                    resources.DisplayName(setPath, ".json") + " (it has " +
                                                    std::to_string(set.Count()) + ")");
  // The copy does not depend on the set's list, only on the atlas texture it points to.
  return std::make_unique<Sprite>(*sprite);
}

}  // namespace qw
