#pragma once
// Every mesh the flume builder and the decals borrow while a level is built or a decal rebuilt.
// All of them are made up front, so building and rebuilding tracks makes no meshes; a borrower
// holds a mesh only while it has it lent.

#include <algorithm>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/Mesh.h"

namespace qw {

class MeshPool {
 public:
  // Makes count empty meshes named after a counter running from count down to 1; the one named
  // after count is lent first.
  explicit MeshPool(int count);
  static constexpr int kReservedVertices = 4;
  static constexpr int kReservedIndices = 6;
  MeshPool(const MeshPool&) = delete;
  MeshPool& operator=(const MeshPool&) = delete;

  // The front of the available list, cleared; nullptr (and no change) when every mesh is lent.
  Mesh* AllocateMesh();
  // Puts a lent mesh back at the front of the available list, so the last returned is the next
  // lent. A mesh the pool never lent, or one already back, is ignored.
  void FreeMesh(Mesh* mesh);

  int AvailableCount() const { return static_cast<int>(m_availableMeshes.size()); }
  int AllocatedCount() const { return static_cast<int>(m_allocatedMeshes.size()); }
  bool IsLent(const Mesh* mesh) const;

 private:
  struct Entry {
    std::list<Mesh*>::iterator node;
    bool lent = false;
  };
  std::vector<std::unique_ptr<Mesh>> m_meshes;  // owns them for the life of the program
  // Lending splices a list node from the available list into the lent list and returning splices
  // it back to the front, so neither allocates; the index of each mesh is fixed at construction.
  std::list<Mesh*> m_availableMeshes;
  std::list<Mesh*> m_allocatedMeshes;
  std::unordered_map<const Mesh*, Entry> m_entries;
};

}  // namespace qw
