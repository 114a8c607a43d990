#pragma once
// A mesh the renderer draws that is not a MeshRenderer on a node: particle quads, trail ribbons,
// flying debris and the UI's graphics. The owner keeps the record alive while it is registered
// with the render scene and fills it in before the frame is drawn; nothing here allocates.

#include "core/Math.h"
#include "render/Mesh.h"

namespace qw {

class Material;

struct Drawable {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;  // nullptr: the default white lit material
  Mat4 model{1.0f};                    // mesh space to world space
  Bounds worldBounds;                  // for culling and the far-to-near order of blended draws
  int layer = 0;                       // cameras draw it when they draw this layer
  int subMesh = 0;
  int sortOrder = 0;  // draws with the UI shader run in this order (lowest first), whatever their depth
  // Blended draws of one group (sortGroup not 0: the graphics of one world-space canvas) sort in the
  // transparent pass as one thing placed at sortPoint, and in groupOrder (lowest first) among
  // themselves, so the pieces of a label keep their order however the camera looks at them.
  int sortGroup = 0;
  int groupOrder = 0;
  Vec3 sortPoint{0.0f};
  bool visible = true;

 private:
  friend class RenderScene;
  int m_sceneSlot = -1;
};

}  // namespace qw
