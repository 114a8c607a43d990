#pragma once
// How a collider's surface meets others: friction and bounciness. Shared by every collider that
// names it; a collider without one uses the defaults below.
//
// A physics material asset, assets/physics/Rubber.json:
//   { "DynamicFriction": 0.8, "StaticFriction": 0.9, "Bounciness": 0.7 }
//
// Two surfaces in contact use the average of their values (debris bounces on a flume whose
// material has no bounce of its own).

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "scene/Fields.h"
#include "scene/Resources.h"

namespace qw {

class PhysicsMaterial {
 public:
  float DynamicFriction = 0.6f;
  float StaticFriction = 0.6f;  // kept for designers; the simulation uses the dynamic value
  float Bounciness = 0.0f;      // 0..1

  void VisitFields(FieldVisitor& v) {
    v("DynamicFriction", DynamicFriction);
    v("StaticFriction", StaticFriction);
    v("Bounciness", Bounciness);
  }

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

 private:
  std::string m_name = "PhysicsMaterial";
};

// "physics/Rubber" reads assets/physics/Rubber.json.
template <>
struct AssetLoader<PhysicsMaterial> {
  static std::unique_ptr<PhysicsMaterial> Load(Resources& resources, std::string_view path);
};

}  // namespace qw
