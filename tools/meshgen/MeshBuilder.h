#pragma once
// Low-poly, flat-shaded models from convex pieces, written as mesh assets with one triangle list
// per material (see engine/render/MeshAsset.cpp). Every face gets vertices of its own carrying the
// face's normal, so edges stay hard. Faces are turned by where the inside of their piece is, so a
// piece can be described without caring about the order of its corners.
//
// The game's winding: a triangle is seen from its front when its corners run clockwise as seen,
// and its normal is normalize(cross(b - a, c - a)), pointing at the viewer.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace meshgen {

struct Vec {
  double x = 0, y = 0, z = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(Vec a) { return std::sqrt(Dot(a, a)); }
inline Vec Lerp(Vec a, Vec b, double t) { return a + (b - a) * t; }

inline Vec Centroid(const std::vector<Vec>& points) {
  Vec sum;
  for (const Vec& p : points) sum = sum + p;
  return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

// A point of a four-cornered face by its fractions across (u, from a towards b) and up (v, from
// the a-b edge towards the d-c edge): corners a, b, c, d in order round the face.
inline Vec OnQuad(const std::array<Vec, 4>& q, double u, double v) {
  return Lerp(Lerp(q[0], q[1], u), Lerp(q[3], q[2], u), v);
}

// The part of a four-cornered face between fractions u0..u1 and v0..v1.
inline std::vector<Vec> Patch(const std::array<Vec, 4>& q, double u0, double u1, double v0, double v1) {
  return {OnQuad(q, u0, v0), OnQuad(q, u1, v0), OnQuad(q, u1, v1), OnQuad(q, u0, v1)};
}

class MeshBuilder {
 public:
  explicit MeshBuilder(int subMeshes) : m_subMeshes(static_cast<std::size_t>(subMeshes)) {}

  // One flat convex polygon (corners in order round it), turned so its front faces away from
  // `inside`. Repeated corners are dropped; a polygon with no area adds nothing.
  void Face(int subMesh, std::vector<Vec> corners, const Vec& inside) {
    std::vector<Vec> kept;
    for (const Vec& p : corners)
      if (kept.empty() || Length(p - kept.back()) > 1e-9) kept.push_back(p);
    while (kept.size() > 1 && Length(kept.front() - kept.back()) <= 1e-9) kept.pop_back();
    if (kept.size() < 3) return;
    const Vec centre = Centroid(kept);
    Vec normal;
    for (std::size_t i = 0; i + 2 < kept.size(); ++i)
      normal = normal + Cross(kept[i + 1] - kept[0], kept[i + 2] - kept[0]);
    const double length = Length(normal);
    if (length < 1e-9) return;
    normal = normal * (1.0 / length);
    if (Dot(normal, centre - inside) < 0) {
      std::reverse(kept.begin(), kept.end());
      normal = normal * -1.0;
    }
    const auto first = static_cast<int>(m_vertices.size());
    for (const Vec& p : kept) {
      m_vertices.push_back(p);
      m_normals.push_back(normal);
    }
    std::vector<int>& indices = m_subMeshes[static_cast<std::size_t>(subMesh)];
    for (int i = 1; i + 1 < static_cast<int>(kept.size()); ++i)
      indices.insert(indices.end(), {first, first + i, first + i + 1});
  }

  // A solid between closed rings of the same number of corners, bottom to top. Band k (between
  // rings k and k + 1) takes sub-mesh bands[k]; each of its four-cornered sides is split into two
  // flat triangles, so a twisted side still shades flat. The first ring closes the bottom, the last
  // the top. The solid must hold its own centre (the mean of every corner).
  void Loft(const std::vector<std::vector<Vec>>& rings, const std::vector<int>& bands, int bottom, int top) {
    std::vector<Vec> all;
    for (const auto& ring : rings) all.insert(all.end(), ring.begin(), ring.end());
    const Vec inside = Centroid(all);
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
      const auto& a = rings[k];
      const auto& b = rings[k + 1];
      for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t j = (i + 1) % a.size();
        if (IsFlat({a[i], a[j], b[j], b[i]})) {
          Face(bands[k], {a[i], a[j], b[j], b[i]}, inside);
        } else {
          Face(bands[k], {a[i], a[j], b[j]}, inside);
          Face(bands[k], {a[i], b[j], b[i]}, inside);
        }
      }
    }
    Face(bottom, rings.front(), inside);
    Face(top, rings.back(), inside);
  }

  // A box-like solid: a bottom rectangle at y0 and a top one at y1 (x0, x1, z0, z1 each).
  void Block(int subMesh, double y0, std::array<double, 4> bottom, double y1, std::array<double, 4> top) {
    Loft({Rectangle(y0, bottom), Rectangle(y1, top)}, {subMesh}, subMesh, subMesh);
  }

  // A thin plate standing proud of a face: the polygon (on the face) pushed `thickness` along
  // `outward`, for windows and stripes laid on a surface.
  void Plate(int subMesh, const std::vector<Vec>& polygon, Vec outward, double thickness) {
    outward = outward * (1.0 / Length(outward));
    std::vector<Vec> raised;
    for (const Vec& p : polygon) raised.push_back(p + outward * thickness);
    Loft({polygon, raised}, {subMesh}, subMesh, subMesh);
  }

  static std::vector<Vec> Rectangle(double y, std::array<double, 4> r) {
    return {{r[0], y, r[2]}, {r[1], y, r[2]}, {r[1], y, r[3]}, {r[0], y, r[3]}};
  }

  // The mesh asset: vertices, normals and "submeshes", numbers to four decimals.
  std::string Json() const {
    std::string out = "{\n  \"vertices\": [";
    AppendPoints(out, m_vertices);
    out += "],\n  \"normals\": [";
    AppendPoints(out, m_normals);
    out += "],\n  \"submeshes\": [";
    for (std::size_t s = 0; s < m_subMeshes.size(); ++s) {
      out += s ? ",\n    [" : "\n    [";
      for (std::size_t i = 0; i < m_subMeshes[s].size(); ++i)
        out += (i ? (i % 24 == 0 ? ",\n     " : ", ") : "") + std::to_string(m_subMeshes[s][i]);
      out += "]";
    }
    return out + "\n  ]\n}\n";
  }

  std::size_t VertexCount() const { return m_vertices.size(); }

 private:
  static bool IsFlat(const std::vector<Vec>& q) {
    const Vec n = Cross(q[1] - q[0], q[2] - q[0]);
    const double length = Length(n);
    return length < 1e-12 || std::abs(Dot(n * (1.0 / length), q[3] - q[0])) < 1e-6;
  }

  static std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::abs(value) < 5e-5 ? 0.0 : value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }

  static void AppendPoints(std::string& out, const std::vector<Vec>& points) {
    for (std::size_t i = 0; i < points.size(); ++i)
      out += std::string(i ? (i % 6 == 0 ? ",\n    " : ", ") : "\n    ") + "[" + Number(points[i].x) + ", " +
             Number(points[i].y) + ", " + Number(points[i].z) + "]";
  }

  std::vector<Vec> m_vertices;
  std::vector<Vec> m_normals;
  std::vector<std::vector<int>> m_subMeshes;
};

}  // namespace meshgen
