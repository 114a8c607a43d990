/*
 * Adds the emitter and trail component types to the registry it is given.
 */
#include "particles/ParticleComponents.h"

#include "particles/ParticleEmitter.h"
#include "particles/TrailRenderer.h"
#include "scene/ComponentRegistry.h"

namespace qw {

void RegisterParticleComponents(ComponentRegistry& registry) {
  registry.Register<ParticleEmitter>();
  registry.Register<TrailRenderer>();
}

}  // namespace qw
