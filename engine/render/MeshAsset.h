#pragma once
// Mesh assets: "primitives/Box" and the other built-in primitives need no file; any other path
// reads "<path>.json" (a primitive with parameters, or raw vertex data).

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
