#pragma once
// Registers the render module's components (MeshFilter, MeshRenderer, Camera, Light, Environment)
// so templates can name them.

namespace qw {
class ComponentRegistry;
void RegisterRenderComponents(ComponentRegistry& registry);
}  // namespace qw
