/*
 * Adds the mesh-fracture component type to the registry the caller passes in.
 */
#include "fracture/FractureComponents.h"

#include "fracture/MeshFracture.h"
#include "scene/ComponentRegistry.h"

namespace qw {

void RegisterFractureComponents(ComponentRegistry& registry) { registry.Register<MeshFracture>(); }

}  // namespace qw
