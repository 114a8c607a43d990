/*
 * Hands each physics component type, PhysicsLayers among them, to the caller's registry; a type
 * left out here is not registered by this call.
 */
#include "physics/PhysicsComponents.h"

#include "physics/Body.h"
#include "physics/MeshCollider.h"
#include "physics/PhysicsLayers.h"
#include "physics/PrimitiveColliders.h"
#include "scene/ComponentRegistry.h"

namespace qw {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<BoxCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<MeshCollider>();
  registry.Register<Body>();
  registry.Register<PhysicsLayers>();
}

}  // namespace qw
