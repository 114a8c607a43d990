#include "track/MeshPool.h"

#include <string>

namespace qw {

MeshPool::MeshPool(int count) {
  m_meshes.reserve(static_cast<std::size_t>(std::max(count, 0)));
  m_entries.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int n = count; n >= 1; --n) {
    m_meshes.push_back(std::make_unique<Mesh>(std::to_string(n)));
    Mesh* mesh = m_meshes.back().get();
    // Every mesh can take a quad with all its channels from the start (decal pieces, rebuilt
    // during play), so lending one never allocates for that.
    mesh->Reserve(kReservedVertices, kReservedIndices);
    m_availableMeshes.push_back(mesh);
    m_entries.emplace(mesh, Entry{std::prev(m_availableMeshes.end()), false});
  }
}

Mesh* MeshPool::AllocateMesh() {
  if (m_availableMeshes.empty()) return nullptr;
  Mesh* mesh = m_availableMeshes.front();
  Entry& entry = m_entries.find(mesh)->second;
  m_allocatedMeshes.splice(m_allocatedMeshes.end(), m_availableMeshes, entry.node);
  entry.lent = true;
  mesh->Clear();
  return mesh;
}

void MeshPool::FreeMesh(Mesh* mesh) {
  auto found = m_entries.find(mesh);
  if (found == m_entries.end() || !found->second.lent) return;
  m_availableMeshes.splice(m_availableMeshes.begin(), m_allocatedMeshes, found->second.node);
  found->second.lent = false;
}

bool MeshPool::IsLent(const Mesh* mesh) const {
  auto found = m_entries.find(mesh);
  return found != m_entries.end() && found->second.lent;
}

}  // namespace qw
