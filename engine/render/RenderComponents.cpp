/*
 * Makes the render components known to the caller's registry, one Register call per type; a new
 * component type needs its own call here.
 */
#include "render/RenderComponents.h"

#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "scene/ComponentRegistry.h"

namespace qw {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshFilter>();
  registry.Register<MeshRenderer>();
  registry.Register<Camera>();
  registry.Register<Light>();
  registry.Register<Environment>();
}

}  // namespace qw
