#pragma once
// Registers the physics module's components (BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider, Body) so templates can name them.

namespace qw {
class ComponentRegistry;
void RegisterPhysicsComponents(ComponentRegistry& registry);
}  // namespace qw
