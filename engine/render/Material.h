#pragma once
// How a surface is drawn: a shader by name, named colour and float properties ("_Color",
// "_TintColor"), a main texture with offset and scale, blending, culling and a render queue.
// A textured material may have a second texture, with its own offset and scale, laid over the main
// one by its alpha (times the vertex colour) in the same pass, before the light and the fog: two
// layers of one surface (the water and its lighter streaks) cost the pixels one draw, not two.
//
// Shaders: "Lit" (vertex colour x "_Color" x texture, one directional light plus ambient),
// "Unlit" (the same without light), "VertexColorTransparent" (vertex colour x "_Color" with
// alpha, for strips that fade), "Water" (lit, texture scrolled by the offset, "_Color" and alpha),
// "Particles" (texture x vertex colour x "_TintColor", turned to face the camera), "Decal"
// (texture x vertex colour x "_TintColor" drawn where the mesh lies: ribbons on the water that fade
// by their tint), "UI" (texture x vertex colour x "_Color", no depth). A material names its shader
// as text, so unknown names are caught where they are written (the asset file), and the renderer
// falls back to "Unlit" magenta for anything else.
//
// A material asset, assets/materials/Water.json:
//   { "Shader": "Water", "Colors": { "_Color": "#27C4E0" }, "MainTexture": "textures/Water",
//     "MainTextureScale": [1, 32], "SecondTexture": "textures/Foam", "SecondTextureScale": [1, 16],
//     "Blend": "Alpha", "RenderQueue": 3000 }

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/CreationOrder.h"
#include "core/Math.h"
#include "render/Texture.h"
#include "scene/AssetRef.h"
#include "scene/Fields.h"

namespace qw {

enum class ShaderKind { Lit, Unlit, VertexColorTransparent, Water, Particles, UI, Decal, Count };
enum class BlendMode { Opaque, Alpha, Additive, Count };
enum class CullMode { Back, Off, Count };

template <>
struct EnumTraits<BlendMode> {
  static constexpr std::array<std::string_view, 3> Names = {"Opaque", "Alpha", "Additive"};
};
template <>
struct EnumTraits<CullMode> {
  static constexpr std::array<std::string_view, 2> Names = {"Back", "Off"};
};

// Named properties of one type, in the order they were first set (a handful per material).
template <class T>
struct PropertyList {
  std::vector<std::pair<std::string, T>> items;

  const T* Find(std::string_view name) const {
    for (const auto& [key, value] : items)
      if (key == name) return &value;
    return nullptr;
  }
  void Set(std::string_view name, const T& value) {
    for (auto& [key, current] : items)
      if (key == name) {
        current = value;
        return;
      }
    items.emplace_back(std::string(name), value);
  }
  friend bool operator==(const PropertyList&, const PropertyList&) = default;
};

class Material {
 public:
  // Render queues: up to 2500 draws in the opaque pass, above it in the transparent pass.
  static constexpr int kOpaqueQueue = 2000;
  static constexpr int kTransparentQueue = 3000;
  static constexpr int kLastOpaqueQueue = 2500;

  // Designer values (the material asset's keys).
  std::string Shader = "Lit";
  PropertyList<RGBA> Colors;
  PropertyList<float> Floats;
  AssetRef<Texture> MainTexture;
  Vec2 MainTextureOffset{0.0f, 0.0f};
  Vec2 MainTextureScale{1.0f, 1.0f};
  AssetRef<Texture> SecondTexture;  // laid over the main texture by its alpha (only with a main texture)
  Vec2 SecondTextureOffset{0.0f, 0.0f};
  Vec2 SecondTextureScale{1.0f, 1.0f};
  BlendMode Blend = BlendMode::Opaque;
  CullMode Cull = CullMode::Back;
  int RenderQueue = -1;  // -1: the default of the blend mode (2000 opaque, 3000 blended)

  Material() = default;
  explicit Material(std::string shader, std::string name = "Material");

  void VisitFields(FieldVisitor& v);

  const std::string& Name() const { return m_name; }
  // Which of two materials was made first (a copy counts as made when copied).
  std::uint64_t Made() const { return m_made.Value(); }
  // Room for another material of names up to `bytes` and up to `properties` colours and numbers to be
  // copied into this one without allocating (a pooled copy refilled during play).
  void Reserve(std::size_t bytes, std::size_t properties) {
    Shader.reserve(bytes);
    m_name.reserve(bytes);
    Colors.items.reserve(properties);
    Floats.items.reserve(properties);
  }
  void SetName(std::string name) { m_name = std::move(name); }

  // The shader's kind; false when the name is not one of ours.
  static bool ParseShader(std::string_view name, ShaderKind& kind);
  ShaderKind Kind() const;

  // Colour of a property; white when it was never set.
  RGBA GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const RGBA& color) { Colors.Set(name, color); }
  bool HasColor(std::string_view name) const { return Colors.Find(name) != nullptr; }
  // "_Color", the colour most shaders multiply by.
  RGBA Color() const { return GetColor("_Color"); }
  void SetColor(const RGBA& color) { SetColor("_Color", color); }

  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  void SetFloat(std::string_view name, float value) { Floats.Set(name, value); }

  // A texture made in code (not owned); replaces the asset one.
  const Texture* GetMainTexture() const { return m_texture ? m_texture : MainTexture.Get(); }
  void SetMainTexture(const Texture* texture) { m_texture = texture; }
  // The second texture: one made in code (not owned) replaces the asset one. Drawn only over a
  // main texture.
  const Texture* GetSecondTexture() const { return m_secondTexture ? m_secondTexture : SecondTexture.Get(); }
  void SetSecondTexture(const Texture* texture) { m_secondTexture = texture; }

  int GetRenderQueue() const {
    return RenderQueue >= 0 ? RenderQueue : (Blend == BlendMode::Opaque ? kOpaqueQueue : kTransparentQueue);
  }
  void SetRenderQueue(int queue) { RenderQueue = queue; }
  bool IsTransparent() const { return GetRenderQueue() > kLastOpaqueQueue; }

 private:
  std::string m_name = "Material";
  CreationOrder m_made;
  const Texture* m_texture = nullptr;
  const Texture* m_secondTexture = nullptr;
};

template <class T>
struct FieldTraits<PropertyList<T>> {
  static constexpr std::string_view Name = "properties";
  static void Read(PropertyList<T>& field, const Json& value, FieldReadContext& context) {
    if (!value.is_object()) throw FieldError("expected an object of named values");
    PropertyList<T> list;
    for (const auto& [key, item] : value.items()) {
      T parsed{};
      try {
        FieldTraits<T>::Read(parsed, item, context);
      } catch (const FieldError& e) {
        throw e.Within(key);
      }
      list.Set(key, parsed);
    }
    field = std::move(list);
  }
  static Json Write(const PropertyList<T>& field) {
    Json out = Json::object();
    for (const auto& [key, item] : field.items) out[key] = FieldTraits<T>::Write(item);
    return out;
  }
};

// "materials/Water" reads assets/materials/Water.json.
template <>
struct AssetLoader<Material> {
  static std::unique_ptr<Material> Load(Resources& resources, std::string_view path);
};

}  // namespace qw
