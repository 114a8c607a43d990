/*
 * Turns a JSON asset into a checked material and answers lookups of its shader kind, colours and
 * floats. Loading fills the fields through the same visitor that lists them, then checks the
 * shader name, the blend and cull modes and the queue range. The shader stays text in the material
 * and is matched against one name table, both at load and whenever its kind is asked for.
 */
#include "render/Material.h"

#include "scene/JsonAsset.h"

namespace qw {

namespace {
// Order matters: a name's index is cast to its ShaderKind, so "Water" at index 3 gives the kind
// with value 3. The size follows Count, so a kind added without a name leaves an empty entry at
// the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(ShaderKind::Count)> kShaderNames = {
    "Lit", "Unlit", "VertexColorTransparent", "Water", "Particles", "UI", "Decal"};

std::string ShaderList() {
  std::string out;
  for (std::string_view n : kShaderNames) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}
}  // namespace

Material::Material(std::string shader, std::string name) : Shader(std::move(shader)), m_name(std::move(name)) {}

void Material::VisitFields(FieldVisitor& v) {
  v("Shader", Shader);
  v("Colors", Colors);
  v("Floats", Floats);
  v("MainTexture", MainTexture);
  v("MainTextureOffset", MainTextureOffset);
  v("MainTextureScale", MainTextureScale);
  v("SecondTexture", SecondTexture);
  v("SecondTextureOffset", SecondTextureOffset);
  v("SecondTextureScale", SecondTextureScale);
  v("Blend", Blend);
  v("Cull", Cull);
  v("RenderQueue", RenderQueue);
}

bool Material::ParseShader(std::string_view name, ShaderKind& kind) {
  for (std::size_t i = 0; i < kShaderNames.size(); ++i)
    if (kShaderNames[i] == name) {
      kind = static_cast<ShaderKind>(i);
      return true;
    }
  return false;
}

ShaderKind Material::Kind() const {
  // The constructor takes a shader name unchecked, so an unknown one shows up here as Count; the
  // initial Unlit is never returned for it.
  ShaderKind kind = ShaderKind::Unlit;
  return ParseShader(Shader, kind) ? kind : ShaderKind::Count;
}

RGBA Material::GetColor(std::string_view name) const {
  const RGBA* c = Colors.Find(name);
  return c ? *c : RGBA{1, 1, 1, 1};
}

float Material::GetFloat(std::string_view name, float fallback) const {
  const float* f = Floats.Find(name);
  return f ? *f : fallback;
}

std::unique_ptr<Material> AssetLoader<Material>::Load(Resources& resources, std::string_view path) {
  const std::string display = resources.DisplayName(path, ".json");
  const Json json = ReadJsonAsset(resources, path);
  auto material = std::make_unique<Material>();
  material->SetName(AssetName(path));
  FieldReadContext context{&resources};
  // A field error leaves as an AssetError naming the asset and, when known, the field; the partly
  // filled material is freed on the way out.
  try {
    if (!json.is_object()) throw FieldError("expected an object of material fields");
    ReadFields([&](FieldVisitor& v) { material->VisitFields(v); }, json, context);
    ShaderKind kind;
    if (!Material::ParseShader(material->Shader, kind))
      throw FieldError("Shader", "unknown shader \"" + material->Shader + "\" (one of " + ShaderList() + ")");
    // Enumerations read "None" (or -1) for every type; no material has such a blend or cull mode.
    if (material->Blend == static_cast<BlendMode>(-1))
      throw FieldError("Blend", "expected one of Opaque, Alpha, Additive");
    if (material->Cull == static_cast<CullMode>(-1)) throw FieldError("Cull", "expected one of Back, Off");
    if (material->RenderQueue < -1 || material->RenderQueue > 5000)
      throw FieldError("RenderQueue", "must be -1 (the blend mode's default) or 0..5000");
  } catch (const FieldError& e) {
    std::string where = e.Path().empty() ? "" : "field \"" + e.Path() + "\": ";
    throw AssetError(AssetError::Kind::Invalid, display + ": " + where + e.what());
  }
  return material;
}

}  // namespace qw
