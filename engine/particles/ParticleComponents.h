#pragma once
// Registers the particle module's components (ParticleEmitter, TrailRenderer) so templates can
// name them.

namespace qw {
class ComponentRegistry;
void RegisterParticleComponents(ComponentRegistry& registry);
}  // namespace qw
