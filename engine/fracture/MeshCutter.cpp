/*
 * Clips triangles against a grid of axis-aligned boxes. SetGrid fixes the plane positions; Cut
 * then brings the vertices into world space and, cell by cell and sub-mesh by sub-mesh, appends
 * the clipped triangles to one shared list, with a Piece recording each range. SetGrid must run
 * before Cut, since there are no planes until then. Cut only appends, so Clear has to come between
 * meshes whose pieces should not mix.
 */
#include "fracture/MeshCutter.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"

namespace qw {

namespace {

// The blended normal is not renormalised, so at a cut it can be shorter than its two sources.
MeshCutter::Vertex Mix(const MeshCutter::Vertex& a, const MeshCutter::Vertex& b, float t) {
  return {a.position + (b.position - a.position) * t, a.normal + (b.normal - a.normal) * t, a.uv + (b.uv - a.uv) * t,
          Math::Lerp(a.color, b.color, t)};
}

}  // namespace

void MeshCutter::Reserve(std::size_t triangles) {
  // A clipped triangle becomes a polygon of up to 9 corners, 7 triangles; most stay whole.
  m_vertices.reserve(triangles * 3 * 2);
  m_world.reserve(triangles * 3);
  m_pieces.reserve(256);
  m_poly.reserve(16);
  m_polyOut.reserve(16);
  for (auto& cuts : m_cuts) cuts.reserve(16);
}

void MeshCutter::Clear() {
  m_pieces.clear();
  m_vertices.clear();
}

void MeshCutter::SetGrid(const Bounds& bounds, int cells, Random* random) {
  // Split the longest side (per cut) until the next split would pass the wanted number of cells.
  int dims[3] = {1, 1, 1};
  // A flat side is widened to 1e-4, which keeps its step between planes above zero.
  const Vec3 size = glm::max(bounds.Size(), Vec3(1e-4f));
  for (;;) {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (size[a] / static_cast<float>(dims[a]) > size[axis] / static_cast<float>(dims[axis])) axis = a;
    // The product is a multiple of dims[axis], so the division is exact. A size of 4 x 2 x 1 with
    // 12 cells wanted grows to 5 x 2 x 1, which is 10; the next split would be 10 / 2 * 3 = 15, so
    // the loop stops below the wanted number.
    const int next = dims[0] * dims[1] * dims[2] / dims[axis] * (dims[axis] + 1);
    if (next > std::max(cells, 1) || dims[axis] >= 12) break;
    ++dims[axis];
  }
  const Vec3 min = bounds.Min();
  for (int a = 0; a < 3; ++a) {
    m_dims[a] = dims[a];
    auto& cuts = m_cuts[a];
    cuts.clear();
    const float step = size[a] / static_cast<float>(dims[a]);
    for (int i = 0; i <= dims[a]; ++i) {
      float at = min[a] + step * static_cast<float>(i);
      // Two neighbouring planes can approach each other by 0.4 of a step at most, so the cuts stay
      // in ascending order.
      if (random && i > 0 && i < dims[a]) at += random->Range(-0.2f, 0.2f) * step;
      cuts.push_back(at);
    }
    // The outer planes sit a little outside, so surfaces lying on the bounds are kept.
    cuts.front() -= 1e-3f + step * 1e-3f;
    cuts.back() += 1e-3f + step * 1e-3f;
  }
}

Bounds MeshCutter::CellBounds(int cell) const {
  // Cells count along x first, then y, then z: in a 5 x 2 x 1 grid cell 7 is x 1 * 7 % 5 = 2, y 1,
  // z 0.
  const int x = cell % m_dims[0], y = (cell / m_dims[0]) % m_dims[1], z = cell / (m_dims[0] * m_dims[1]);
  const auto ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y), uz = static_cast<std::size_t>(z);
  return Bounds::FromMinMax({m_cuts[0][ux], m_cuts[1][uy], m_cuts[2][uz]},
                            {m_cuts[0][ux + 1], m_cuts[1][uy + 1], m_cuts[2][uz + 1]});
}

void MeshCutter::Cut(const Mesh& mesh, const Mat4& toWorld) {
  const auto positions = mesh.Vertices();
  const auto normals = mesh.Normals();
  const auto uvs = mesh.UVs();
  const auto colors = mesh.Colors();
  // The cofactor matrix turns normals like the inverse transpose but stays defined for a placement
  // flattened to zero along an axis (whose faces across that axis keep their normals).
  const Mat3 basis(toWorld);
  // The cross products carry the sign of the determinant, so a mirroring placement would turn the
  // normals inwards without this factor.
  const float turn = glm::determinant(basis) < 0.0f ? -1.0f : 1.0f;
  const Mat3 normalMatrix(glm::cross(basis[1], basis[2]) * turn, glm::cross(basis[2], basis[0]) * turn,
                          glm::cross(basis[0], basis[1]) * turn);
  m_world.clear();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    Vertex v;
    v.position = Math::TransformPoint(toWorld, positions[i]);
    v.normal = normals.size() == positions.size() ? Math::Normalized(normalMatrix * normals[i]) : Dir::Up;
    v.uv = uvs.size() == positions.size() ? uvs[i] : Vec2(0.0f);
    v.color = colors.size() == positions.size() ? colors[i] : RGBA{1, 1, 1, 1};
    m_world.push_back(v);
  }
  // A mirroring placement turns the winding; undo it so the pieces' fronts stay outside.
  const bool mirrored = glm::determinant(Mat3(toWorld)) < 0.0f;
  const std::size_t vertexCount = m_world.size();

  for (int cell = 0; cell < CellCount(); ++cell) {
    const Bounds box = CellBounds(cell);
    const Vec3 min = box.Min(), max = box.Max();
    for (int sub = 0; sub < mesh.SubMeshCount(); ++sub) {
      Piece piece{cell, sub, static_cast<std::uint32_t>(m_vertices.size()), 0};
      const auto triangles = mesh.Triangles(sub);
      for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t i0 = triangles[t], i1 = triangles[t + (mirrored ? 2 : 1)],
                            i2 = triangles[t + (mirrored ? 1 : 2)];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        const Vertex &a = m_world[i0], &b = m_world[i1], &c = m_world[i2];
        const Vec3 tmin = glm::min(a.position, glm::min(b.position, c.position));
        const Vec3 tmax = glm::max(a.position, glm::max(b.position, c.position));
        // A cheap test on the triangle's own box, which spares the clipping for cells it cannot
        // reach.
        if (glm::any(glm::lessThan(tmax, min)) || glm::any(glm::greaterThan(tmin, max))) continue;
        m_poly.assign({a, b, c});
        ClipToBox(min, max);
        for (std::size_t k = 1; k + 1 < m_poly.size(); ++k) {  // a convex polygon: a fan
          m_vertices.push_back(m_poly[0]);
          m_vertices.push_back(m_poly[k]);
          m_vertices.push_back(m_poly[k + 1]);
        }
      }
      piece.count = static_cast<std::uint32_t>(m_vertices.size()) - piece.first;
      if (piece.count > 0) m_pieces.push_back(piece);
    }
  }
}

void MeshCutter::ClipToBox(const Vec3& min, const Vec3& max) {
  for (int axis = 0; axis < 3 && !m_poly.empty(); ++axis) {
    ClipPlane(axis, min[axis], true);
    if (!m_poly.empty()) ClipPlane(axis, max[axis], false);
  }
}

// One Sutherland-Hodgman step against an axis plane.
void MeshCutter::ClipPlane(int axis, float value, bool keepAbove) {
  m_polyOut.clear();
  const std::size_t n = m_poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vertex& p = m_poly[i];
    const Vertex& q = m_poly[(i + 1) % n];
    const float dp = keepAbove ? p.position[axis] - value : value - p.position[axis];
    const float dq = keepAbove ? q.position[axis] - value : value - q.position[axis];
    if (dp >= 0.0f) m_polyOut.push_back(p);
    // One distance is negative and the other is not, so the divisor cannot be zero and t lies in 0
    // to 1: dp 1 and dq -3 cross the plane at t = 0.25.
    if ((dp >= 0.0f) != (dq >= 0.0f)) m_polyOut.push_back(Mix(p, q, dp / (dp - dq)));
  }
  m_poly.swap(m_polyOut);
  // Fewer than three corners enclose no area. Emptying the polygon lets ClipToBox stop early and
  // makes the fan in Cut add nothing.
  if (m_poly.size() < 3) m_poly.clear();
}

}  // namespace qw
