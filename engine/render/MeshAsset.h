#pragma once
// Mesh assets: "primitives/Box" and the other built-in primitives need no file; any other path
// reads "<path>.json" (a primitive with parameters, or raw vertex data with one triangle list or
// one per material). Segment counts lie in Primitives::kMinSegments..kMaxSegments; raw data has at
// most 65,536 vertices, 256 sub-meshes and 393,216 triangle indices in all (131,072 triangles).

#include <memory>
#include <string_view>

#include "render/Mesh.h"
#include "scene/Resources.h"

namespace qw {

template <>
struct AssetLoader<Mesh> {
  static std::unique_ptr<Mesh> Load(Resources& resources, std::string_view path);
};

}  // namespace qw
