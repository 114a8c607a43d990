/*
 * Writes a node tree as JSON by recursion, one object per node. Node keys equal to their defaults
 * are left out, while component fields go through the same VisitFields that the loader reads with,
 * so a new field needs no change here.
 */
#include "scene/TemplateJson.h"

#include "scene/Component.h"
#include "scene/Layers.h"
#include "scene/Node.h"

namespace qw {

Json TemplateToJson(const Node& node) {
  Json out = Json::object();
  out["name"] = node.Name();
  if (!node.ActiveSelf()) out["active"] = false;
  if (node.Layer() != Layers::Default) out["layer"] = std::string(Layers::Name(node.Layer()));
  if (node.LocalPosition() != Dir::Zero) out["position"] = FieldTraits<Vec3>::Write(node.LocalPosition());
  // Compared with a tolerance, unlike position and scale, so a rotation that differs from identity
  // only by rounding is left out.
  if (!Math::Approximately(node.LocalRotation(), kIdentity))
    out["rotation"] = FieldTraits<Quat>::Write(node.LocalRotation());
  if (node.LocalScale() != Dir::One) out["scale"] = FieldTraits<Vec3>::Write(node.LocalScale());

  if (node.ComponentCount() > 0) {
    Json components = Json::array();
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
      Component& c = *node.ComponentAt(i);
      Json entry = Json::object();
      entry["type"] = std::string(c.TypeName());
      if (!c.Enabled()) entry["enabled"] = false;
      // Fields are merged beside "type" and "enabled" in one flat object, the shape the loader
      // reads. A field with either of those names would overwrite the entry.
      entry.update(WriteFields([&](FieldVisitor& v) { c.VisitFields(v); }));
      components.push_back(std::move(entry));
    }
    out["components"] = std::move(components);
  }
  if (node.ChildCount() > 0) {
    Json children = Json::array();
    for (std::size_t i = 0; i < node.ChildCount(); ++i) children.push_back(TemplateToJson(*node.Child(i)));
    out["children"] = std::move(children);
  }
  return out;
}

}  // namespace qw
