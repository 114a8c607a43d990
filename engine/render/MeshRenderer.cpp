/*
 * Resolves what a node draws: MeshFilter hands over a mesh set in code or else the asset's, and
 * MeshRenderer pairs it with one material per slot. Two parallel lists hold the shared materials
 * and the lazily made own copies, and drawing prefers the copy. Enabling and disabling add the
 * renderer to its world's RenderScene and take it out again.
 */
#include "render/MeshRenderer.h"

#include "render/MeshFilter.h"
#include "render/RenderScene.h"

namespace qw {

void MeshFilter::SetMesh(Mesh* mesh) {
  m_owned.reset();
  m_mesh = mesh;
  m_set = true;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
  // The pointer is read before the move below empties the argument.
  m_mesh = mesh.get();
  m_owned = std::move(mesh);
  m_set = true;
}

void MeshRenderer::Awake() {
  // Starting from empty lets this run twice, since GetMaterial may call it early; copies already
  // in m_own survive.
  m_shared.clear();
  for (const auto& ref : Materials) m_shared.push_back(ref.Get());
}

const Material* MeshRenderer::SharedMaterial(int index) const {
  if (index < 0 || index >= MaterialCount()) return nullptr;
  return m_shared[static_cast<std::size_t>(index)];
}

void MeshRenderer::SetSharedMaterial(int index, const Material* material) {
  if (index < 0) return;
  auto slot = static_cast<std::size_t>(index);
  // Slots skipped over become null: setting slot 3 of a one-slot list leaves 1 and 2 empty.
  if (slot >= m_shared.size()) m_shared.resize(slot + 1, nullptr);
  m_shared[slot] = material;
  // A leftover copy would hide the new material, as DrawnMaterial prefers it.
  if (slot < m_own.size()) m_own[slot].reset();
}

Material* MeshRenderer::GetMaterial(int index) {
  // Asked for by a component of the same template that woke before this renderer did.
  if (m_shared.empty() && !Materials.empty()) Awake();
  const Material* shared = SharedMaterial(index);
  if (!shared) return nullptr;
  auto slot = static_cast<std::size_t>(index);
  if (slot >= m_own.size()) m_own.resize(m_shared.size());
  if (!m_own[slot]) {
    m_own[slot] = std::make_unique<Material>(*shared);
    m_own[slot]->SetName(shared->Name() + " (Instance)");
  }
  return m_own[slot].get();
}

const Material* MeshRenderer::DrawnMaterial(int index) const {
  if (index < 0 || index >= MaterialCount()) return nullptr;
  auto slot = static_cast<std::size_t>(index);
  if (slot < m_own.size() && m_own[slot]) return m_own[slot].get();
  return m_shared[slot];
}

Mesh* MeshRenderer::GetMesh() const {
  // Looked up once and then held weakly, in case the filter is removed.
  if (!m_filter) m_filter = GetComponent<MeshFilter>();
  MeshFilter* filter = m_filter.Get();
  return filter ? filter->GetMesh() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
  const Mesh* mesh = GetMesh();
  if (!mesh) return {GetNode().Position(), Vec3(0.0f)};
  return mesh->GetBounds().Transformed(GetNode().LocalToWorld());
}

void MeshRenderer::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }
void MeshRenderer::OnDisable() { RenderScene::Of(GetWorld()).Remove(*this); }

}  // namespace qw
