#pragma once
// Holds the mesh a node draws. Templates name a mesh asset ("primitives/Box", "meshes/Hull");
// code can set a mesh it made (the flume, decals), which then replaces the asset's.

#include <memory>

#include "render/Mesh.h"
#include "render/MeshAsset.h"
#include "scene/AssetRef.h"
#include "scene/Component.h"

namespace qw {

class MeshFilter : public Component {
  QW_COMPONENT(MeshFilter)

 public:
  AssetRef<Mesh> MeshAsset;  // "Mesh" in templates

  void VisitFields(FieldVisitor& v) override { v("Mesh", MeshAsset); }

  // The mesh drawn: the one set in code, else the asset's; nullptr when cleared.
  Mesh* GetMesh() const { return m_set ? m_mesh : MeshAsset.Get(); }
  // A mesh owned elsewhere (a pool, the track that built it), which must outlive this filter's
  // use of it; nullptr clears the filter.
  void SetMesh(Mesh* mesh);
  // A mesh kept alive by this filter (and whoever else shares it).
  void SetMesh(std::shared_ptr<Mesh> mesh);

 private:
  Mesh* m_mesh = nullptr;
  std::shared_ptr<Mesh> m_owned;
  bool m_set = false;
};

}  // namespace qw
