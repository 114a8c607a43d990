/*
 * Fills, edits and merges the vertex channels and triangle lists of a mesh, and keeps what is
 * derived from them in step. Changes to the data go through Touch(), and the version it raises
 * tells Chunks() whether its cached runs still hold. Bounds follow the positions by themselves,
 * but normals change only on request, so RecalculateNormals belongs after both vertices and
 * triangles are set. Index lists past m_subMeshCount are spare storage, which is why sub-mesh
 * numbers are tested against that count and not the vector's size.
 */
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/Log.h"

namespace qw {

namespace {

// A unit vector, or up when v has no direction to keep.
Vec3 UnitOrUp(const Vec3& v) {
  const float length = glm::length(v);
  // NaN fails the first test and an infinite length the second, so neither can spread into the
  // normals.
  return length > 0.0f && std::isfinite(length) ? v / length : Dir::Up;
}

template <class T>
bool OnePerVertex(const std::vector<T>& channel, std::span<const Vec3> vertices) {
  // Without the emptiness test a mesh with no vertices would count as having every channel, since
  // 0 equals 0.
  return !vertices.empty() && channel.size() == vertices.size();
}

}  // namespace

const TriangleChunks& Mesh::Chunks() const {
  // m_version starts at 1 and m_chunksVersion at 0, so the first call builds. Though const, this
  // writes the mutable cache, so simultaneous calls need outside locking.
  if (m_chunksVersion != m_version) {
    m_chunks.Build(*this);
    m_chunksVersion = m_version;
  }
  return m_chunks;
}

void Mesh::Clear() {
  m_vertices.clear();
  m_normals.clear();
  m_colors.clear();
  m_uvs.clear();
  ResetSubMeshes(1);
  m_bounds = {};
  Touch();
}

void Mesh::Reserve(int vertices, int indices) {
  // A negative count cast straight to size_t would become a huge request and make reserve throw.
  const auto v = static_cast<std::size_t>(std::max(vertices, 0));
  m_vertices.reserve(v);
  m_normals.reserve(v);
  m_colors.reserve(v);
  m_uvs.reserve(v);
  m_subMeshes.front().reserve(static_cast<std::size_t>(std::max(indices, 0)));
}

void Mesh::ReserveTriangles(int subMesh, int indices) {
  if (subMesh < 0 || subMesh >= m_subMeshCount) return;
  m_subMeshes[static_cast<std::size_t>(subMesh)].reserve(static_cast<std::size_t>(std::max(indices, 0)));
}

void Mesh::SetVertices(std::span<const Vec3> vertices) {
  m_vertices.assign(vertices.begin(), vertices.end());
  Touch();
  RecalculateBounds();  // stale bounds would get a generated mesh culled where it no longer is
}

void Mesh::SetNormals(std::span<const Vec3> normals) {
  m_normals.assign(normals.begin(), normals.end());
  Touch();
}

void Mesh::SetColors(std::span<const RGBA> colors) {
  m_colors.assign(colors.begin(), colors.end());
  Touch();
}

void Mesh::SetUVs(std::span<const Vec2> uvs) {
  m_uvs.assign(uvs.begin(), uvs.end());
  Touch();
}

// Does not call Touch(), so callers must. The outer vector never shrinks, as that would free the
// capacity of the spare lists.
void Mesh::ResetSubMeshes(int count) {
  if (static_cast<std::size_t>(count) > m_subMeshes.size()) m_subMeshes.resize(static_cast<std::size_t>(count));
  for (auto& indices : m_subMeshes) indices.clear();
  m_subMeshCount = count;
}

void Mesh::SetSubMeshCount(int count) {
  // Keeping at least one list is what lets Reserve use front() and sub-mesh 0 always exist.
  count = std::max(count, 1);
  if (static_cast<std::size_t>(count) > m_subMeshes.size()) m_subMeshes.resize(static_cast<std::size_t>(count));
  // Dropped sub-meshes are emptied now, so growing again later gives empty ones.
  for (int i = count; i < m_subMeshCount; ++i) m_subMeshes[static_cast<std::size_t>(i)].clear();
  m_subMeshCount = count;
  Touch();
}

std::span<const std::uint32_t> Mesh::Triangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= m_subMeshCount) return {};
  return m_subMeshes[static_cast<std::size_t>(subMesh)];
}

// Indices are not compared with the vertices here, so the two may be set in either order; the
// loops that use them do the range check.
void Mesh::SetTriangles(std::span<const std::uint32_t> indices, int subMesh) {
  if (subMesh < 0 || subMesh >= m_subMeshCount) {
    Log::Error("Mesh \"", m_name, "\": SetTriangles on sub-mesh ", subMesh, " of ", m_subMeshCount, "; ignored");
    return;
  }
  m_subMeshes[static_cast<std::size_t>(subMesh)].assign(indices.begin(), indices.end());
  Touch();
}

int Mesh::IndexCount() const {
  std::size_t count = 0;
  for (int i = 0; i < m_subMeshCount; ++i) count += m_subMeshes[static_cast<std::size_t>(i)].size();
  return static_cast<int>(count);
}

void Mesh::RecalculateNormals() {
  m_normals.assign(m_vertices.size(), Dir::Zero);
  const std::size_t vertexCount = m_vertices.size();
  for (int s = 0; s < m_subMeshCount; ++s) {
    const auto& indices = m_subMeshes[static_cast<std::size_t>(s)];
    // Written as t + 2 < size so an empty list cannot underflow, and one or two leftover indices
    // are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
      if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
      // Unnormalised: its length is twice the triangle's area, which is the weight.
      const Vec3 face = Math::Cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
      // A right triangle with legs of 2 adds a vector of length 4, one with legs of 1 a vector of
      // length 1, so the larger pulls four times as hard.
      m_normals[a] += face;
      m_normals[b] += face;
      m_normals[c] += face;
    }
  }
  for (Vec3& n : m_normals) n = UnitOrUp(n);
  Touch();
}

void Mesh::RecalculateBounds() {
  Bounds bounds;
  if (!m_vertices.empty()) {
    // Starting from the first vertex, not zero, keeps the origin out of the box unless the mesh
    // reaches it.
    Vec3 lo = m_vertices.front(), hi = m_vertices.front();
    for (const Vec3& v : m_vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    bounds = Bounds::FromMinMax(lo, hi);
  }
  // Unchanged bounds leave the version alone, which spares a needless upload.
  if (bounds == m_bounds) return;
  m_bounds = bounds;
  Touch();
}

void Mesh::CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes, bool useTransforms) {
  // Combining a mesh into itself reads from a copy of what it held before.
  std::optional<Mesh> self;
  for (const CombineInstance& instance : instances)
    if (instance.mesh == this) {
      self.emplace(*this);
      break;
    }
  auto source = [&](const CombineInstance& instance) { return instance.mesh == this ? &*self : instance.mesh; };
  auto usable = [&](const CombineInstance& instance) {
    const Mesh* mesh = source(instance);
    return mesh && instance.subMeshIndex >= 0 && instance.subMeshIndex < mesh->SubMeshCount();
  };

  int used = 0;
  // A first pass settles the channels before anything is written, because an early instance may
  // need filling for a later one: 4 vertices without colours, then 8 with them, give 12 colours,
  // the first 4 white.
  bool normals = false, colors = false, uvs = false;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const CombineInstance& instance = instances[i];
    if (!usable(instance)) {
      if (!instance.mesh)
        Log::Error("Mesh \"", m_name, "\": CombineMeshes instance ", i, " has no mesh; skipped");
      else
        Log::Error("Mesh \"", m_name, "\": CombineMeshes instance ", i, " asks for sub-mesh ", instance.subMeshIndex,
                   " of \"", instance.mesh->Name(), "\", which has ", instance.mesh->SubMeshCount(), "; skipped");
      continue;
    }
    const Mesh& mesh = *source(instance);
    normals = normals || OnePerVertex(mesh.m_normals, mesh.m_vertices);
    colors = colors || OnePerVertex(mesh.m_colors, mesh.m_vertices);
    uvs = uvs || OnePerVertex(mesh.m_uvs, mesh.m_vertices);
    ++used;
  }

  m_vertices.clear();
  m_normals.clear();
  m_colors.clear();
  m_uvs.clear();
  // Sized by usable instances, so skipped ones leave no gap: three instances with one bad give two
  // sub-meshes.
  ResetSubMeshes(mergeSubMeshes ? 1 : std::max(used, 1));

  int subMesh = 0;
  for (const CombineInstance& instance : instances) {
    if (!usable(instance)) continue;
    const Mesh& mesh = *source(instance);
    // Indices shift by the vertices already appended: with 4 in place, 0, 1, 2 become 4, 5, 6.
    const auto base = static_cast<std::uint32_t>(m_vertices.size());
    const std::size_t count = mesh.m_vertices.size();

    // Normals go through the inverse transpose of the linear part. Its columns are the cofactors
    // divided by the determinant; only the determinant's sign matters before renormalising, and
    // this form stays finite for a flattening (zero) scale.
    const Mat3 linear(instance.transform);
    const float det = glm::determinant(linear);
    // For a scale of (2, 1, 1) the cofactors are (1, 2, 2), so a normal along (1, 1, 0) turns to
    // (1, 2, 0), away from the stretched axis. Normals that a flattening scale reduces to zero
    // become up in UnitOrUp.
    const Mat3 normalMatrix =
        Mat3(Math::Cross(linear[1], linear[2]), Math::Cross(linear[2], linear[0]), Math::Cross(linear[0], linear[1])) *
        (det < 0.0f ? -1.0f : 1.0f);
    const bool mirrored = useTransforms && det < 0.0f;

    for (std::size_t v = 0; v < count; ++v) {
      const Vec3& p = mesh.m_vertices[v];
      m_vertices.push_back(useTransforms ? Math::TransformPoint(instance.transform, p) : p);
      if (normals) {
        if (!OnePerVertex(mesh.m_normals, mesh.m_vertices))
          m_normals.push_back(Dir::Up);
        else if (useTransforms)
          m_normals.push_back(UnitOrUp(normalMatrix * mesh.m_normals[v]));
        else
          m_normals.push_back(mesh.m_normals[v]);
      }
      if (colors)
        m_colors.push_back(OnePerVertex(mesh.m_colors, mesh.m_vertices) ? mesh.m_colors[v] : RGBA{1, 1, 1, 1});
      if (uvs) m_uvs.push_back(OnePerVertex(mesh.m_uvs, mesh.m_vertices) ? mesh.m_uvs[v] : Vec2{0.0f, 0.0f});
    }

    auto& out = m_subMeshes[static_cast<std::size_t>(subMesh)];
    const auto& indices = mesh.m_subMeshes[static_cast<std::size_t>(instance.subMeshIndex)];
    int dropped = 0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
      // Checked before base is added; otherwise index 5 of a 4-vertex mesh would pick vertex 1 of
      // the next one.
      if (a >= count || b >= count || c >= count) {
        ++dropped;
        continue;
      }
      out.push_back(base + a);
      out.push_back(base + (mirrored ? c : b));
      out.push_back(base + (mirrored ? b : c));
    }
    if (dropped > 0)
      Log::Error("Mesh \"", m_name, "\": CombineMeshes left out ", dropped, " triangle(s) of \"", mesh.Name(),
                 "\" with indices outside its ", count, " vertices");
    if (!mergeSubMeshes) ++subMesh;
  }
  // Needed even before RecalculateBounds, which returns without raising the version when the new
  // box equals the old.
  Touch();
  RecalculateBounds();
}

}  // namespace qw
