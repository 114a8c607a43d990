/*
 * Builds a physics material from a JSON asset: the fields are read through VisitFields, then
 * checked for range. A FieldError from either step leaves as an AssetError that carries the
 * asset's display name.
 */
#include "physics/PhysicsMaterial.h"

#include "scene/JsonAsset.h"

namespace qw {

std::unique_ptr<PhysicsMaterial> AssetLoader<PhysicsMaterial>::Load(Resources& resources, std::string_view path) {
  const std::string display = resources.DisplayName(path, ".json");
  const Json json = ReadJsonAsset(resources, path);
  auto material = std::make_unique<PhysicsMaterial>();
  material->SetName(AssetName(path));
  FieldReadContext context{&resources};
  try {
    if (!json.is_object()) throw FieldError("expected an object of physics material fields");
    ReadFields([&](FieldVisitor& v) { material->VisitFields(v); }, json, context);
    // Negated so that NaN, which fails every comparison, is refused as well.
    if (!(material->DynamicFriction >= 0.0f)) throw FieldError("DynamicFriction", "must be 0 or more");
    if (!(material->StaticFriction >= 0.0f)) throw FieldError("StaticFriction", "must be 0 or more");
    if (!(material->Bounciness >= 0.0f && material->Bounciness <= 1.0f))
      throw FieldError("Bounciness", "must be between 0 and 1");
  } catch (const FieldError& e) {
    // For Bounciness = 1.5 the prefix is: field "Bounciness": and an empty path adds none.
    std::string where = e.Path().empty() ? "" : "field \"" + e.Path() + "\": ";
    throw AssetError(AssetError::Kind::Invalid, display + ": " + where + e.what());
  }
  return material;
}

}  // namespace qw
