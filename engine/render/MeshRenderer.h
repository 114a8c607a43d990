#pragma once
// Draws the mesh of the node's MeshFilter: sub-mesh i with material i. A renderer with no
// material draws with the engine's default (white, lit); sub-meshes beyond the material list are
// not drawn.
//
// Shared and own materials: the materials named in the template are shared by every renderer
// that names them. GetMaterial(i) gives this renderer its own copy of material i, made on the
// first request (even one made before the renderer woke, from a component beside it); changing it
// never touches the shared one or other renderers.

#include <memory>
#include <vector>

#include "render/Material.h"
#include "render/Mesh.h"
#include "scene/AssetRef.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class MeshFilter;
class RenderScene;

class MeshRenderer : public Component {
  QW_COMPONENT(MeshRenderer)

 public:
  std::vector<AssetRef<Material>> Materials;

  void VisitFields(FieldVisitor& v) override { v("Materials", Materials); }

  int MaterialCount() const { return static_cast<int>(m_shared.size()); }
  // The shared material of slot i (nullptr when out of range).
  const Material* SharedMaterial(int index = 0) const;
  // Sets slot i (the list grows as needed) and drops this renderer's own copy of it.
  void SetSharedMaterial(int index, const Material* material);
  // This renderer's own copy of material i, made on first request; nullptr when the slot is empty.
  Material* GetMaterial(int index = 0);
  // What slot i draws with: the own copy if one was made, else the shared material.
  const Material* DrawnMaterial(int index) const;

  // The mesh's bounds in world space (the node's centre with zero size when there is no mesh).
  Bounds WorldBounds() const;
  Mesh* GetMesh() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderScene;
  std::vector<const Material*> m_shared;
  std::vector<std::unique_ptr<Material>> m_own;
  mutable Ref<MeshFilter> m_filter;
  int m_sceneSlot = -1;
};

}  // namespace qw
