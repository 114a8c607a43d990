#pragma once

namespace qw {

class ComponentRegistry;

// Registers MeshFracture, so a scene can name it.
void RegisterFractureComponents(ComponentRegistry& registry);

}  // namespace qw
