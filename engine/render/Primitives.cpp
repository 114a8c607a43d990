#include "render/Primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qw::Primitives {

namespace {

// Shapes are made at load time, so the builder's own arrays are fine; the mesh copies them.
class Builder {
 public:
  std::uint32_t Add(const Vec3& position, const Vec3& normal, const Vec2& uv) {
    m_positions.push_back(position);
    m_normals.push_back(normal);
    m_uvs.push_back(uv);
    return static_cast<std::uint32_t>(m_positions.size() - 1);
  }

  // Corners clockwise as seen from the front.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { m_triangles.insert(m_triangles.end(), {a, b, c}); }

  // A flat four-cornered face around centre; u points right and v up (half sizes) as seen from
  // outside, so the corners bottom-left, top-left, top-right, bottom-right run clockwise.
  void Face(const Vec3& centre, const Vec3& u, const Vec3& v) {
    const Vec3 normal = Math::Normalized(Math::Cross(v, u));
    const std::uint32_t bl = Add(centre - u - v, normal, {0, 0});
    const std::uint32_t tl = Add(centre - u + v, normal, {0, 1});
    const std::uint32_t tr = Add(centre + u + v, normal, {1, 1});
    const std::uint32_t br = Add(centre + u - v, normal, {1, 0});
    Triangle(bl, tl, tr);
    Triangle(bl, tr, br);
  }

  // A flat triangle, corners clockwise as seen from outside.
  void FlatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec2& uvA, const Vec2& uvB, const Vec2& uvC) {
    const Vec3 normal = Math::Normalized(Math::Cross(b - a, c - a));
    Triangle(Add(a, normal, uvA), Add(b, normal, uvB), Add(c, normal, uvC));
  }

  void Fill(Mesh& mesh) const {
    const std::vector<RGBA> white(m_positions.size(), RGBA{1, 1, 1, 1});
    mesh.SetVertices(m_positions);
    mesh.SetNormals(m_normals);
    mesh.SetColors(white);
    mesh.SetUVs(m_uvs);
    mesh.SetSubMeshCount(1);
    mesh.SetTriangles(m_triangles);
    mesh.RecalculateBounds();
  }

 private:
  std::vector<Vec3> m_positions;
  std::vector<Vec3> m_normals;
  std::vector<Vec2> m_uvs;
  std::vector<std::uint32_t> m_triangles;
};

int Count(int segments) { return std::clamp(segments, kMinSegments, kMaxSegments); }

// Unit direction in the xz-plane at step i of n. Increasing i turns from +x towards +z, which
// runs to the right for someone outside looking in.
Vec3 Around(int i, int n) {
  const float angle = 2.0f * Math::kPi * static_cast<float>(i % n) / static_cast<float>(n);
  return {std::cos(angle), 0.0f, std::sin(angle)};
}

float Fraction(int i, int n) { return static_cast<float>(i) / static_cast<float>(n); }

// A flat disc of radius 0.5 at height y, facing up (+y) or down.
void Cap(Builder& b, float y, bool up, int n) {
  const Vec3 normal = up ? Dir::Up : Dir::Down;
  const std::uint32_t centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
  for (int i = 0; i < n; ++i) {
    const Vec3 d = Around(i, n);
    b.Add(d * 0.5f + Vec3(0, y, 0), normal, {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.z});
  }
  for (int i = 0; i < n; ++i) {
    const auto a = centre + 1 + static_cast<std::uint32_t>(i);
    const auto c = centre + 1 + static_cast<std::uint32_t>((i + 1) % n);
    // Seen from above the ring turns anticlockwise, so the top takes it backwards.
    if (up)
      b.Triangle(centre, c, a);
    else
      b.Triangle(centre, a, c);
  }
}

}  // namespace

void Box(Mesh& mesh) {
  // Each face by its outward normal and the direction that is up on it.
  const std::array<std::pair<Vec3, Vec3>, 6> faces = {{{Dir::Right, Dir::Up},
                                                       {Dir::Left, Dir::Up},
                                                       {Dir::Forward, Dir::Up},
                                                       {Dir::Back, Dir::Up},
                                                       {Dir::Up, Dir::Forward},
                                                       {Dir::Down, Dir::Forward}}};
  Builder b;
  for (const auto& [normal, up] : faces) b.Face(normal * 0.5f, Math::Cross(normal, up) * 0.5f, up * 0.5f);
  b.Fill(mesh);
}

void Wedge(Mesh& mesh) {
  Builder b;
  b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0.5f});    // the slope, from the low front edge up to the back
  b.Face({0, 0, 0.5f}, {-0.5f, 0, 0}, {0, 0.5f, 0});   // vertical back
  b.Face({0, -0.5f, 0}, {-0.5f, 0, 0}, {0, 0, 0.5f});  // bottom
  const Vec3 front(0, -0.5f, -0.5f), backBottom(0, -0.5f, 0.5f), backTop(0, 0.5f, 0.5f);
  const Vec3 right(0.5f, 0, 0);
  // Sides: seen from +x, +z runs to the right; seen from -x, to the left.
  b.FlatTriangle(front + right, backTop + right, backBottom + right, {0, 0}, {1, 1}, {1, 0});
  b.FlatTriangle(front - right, backBottom - right, backTop - right, {1, 0}, {0, 0}, {0, 1});
  b.Fill(mesh);
}

void Cylinder(Mesh& mesh, int segments) {
  const int n = Count(segments);
  Builder b;
  for (int i = 0; i <= n; ++i) {  // the seam column twice, for its UVs
    const Vec3 d = Around(i, n);
    b.Add(d * 0.5f + Vec3(0, -0.5f, 0), d, {Fraction(i, n), 0});
    b.Add(d * 0.5f + Vec3(0, 0.5f, 0), d, {Fraction(i, n), 1});
  }
  for (int i = 0; i < n; ++i) {
    const auto bl = static_cast<std::uint32_t>(2 * i), tl = bl + 1, br = bl + 2, tr = bl + 3;
    b.Triangle(bl, tl, tr);
    b.Triangle(bl, tr, br);
  }
  Cap(b, 0.5f, true, n);
  Cap(b, -0.5f, false, n);
  b.Fill(mesh);
}

void Cone(Mesh& mesh, int segments) {
  const int n = Count(segments);
  // Height 1 over radius 0.5: the side's normal leans up by the radius over the height.
  auto sideNormal = [](const Vec3& d) { return Math::Normalized(d + Vec3(0, 0.5f, 0)); };
  Builder b;
  for (int i = 0; i <= n; ++i) {
    const Vec3 d = Around(i, n);
    b.Add(d * 0.5f + Vec3(0, -0.5f, 0), sideNormal(d), {Fraction(i, n), 0});
  }
  // One apex vertex per segment, with the normal of the segment's middle, so the tip shades smoothly.
  for (int i = 0; i < n; ++i) {
    const float angle = 2.0f * Math::kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    const Vec3 d(std::cos(angle), 0, std::sin(angle));
    const std::uint32_t apex =
        b.Add({0, 0.5f, 0}, sideNormal(d), {(static_cast<float>(i) + 0.5f) / static_cast<float>(n), 1});
    b.Triangle(static_cast<std::uint32_t>(i), apex, static_cast<std::uint32_t>(i + 1));
  }
  Cap(b, -0.5f, false, n);
  b.Fill(mesh);
}

void Sphere(Mesh& mesh, int segments, int rings) {
  const int n = Count(segments), m = Count(rings);
  Builder b;
  for (int j = 0; j <= m; ++j) {  // from the top pole down
    const float polar = Math::kPi * Fraction(j, m);
    const float across = (j == 0 || j == m) ? 0.0f : std::sin(polar);
    const float height = j == 0 ? 1.0f : j == m ? -1.0f : std::cos(polar);
    for (int i = 0; i <= n; ++i) {
      const Vec3 d = Around(i, n) * across + Vec3(0, height, 0);
      b.Add(d * 0.5f, d, {Fraction(i, n), 1.0f - Fraction(j, m)});
    }
  }
  const auto row = static_cast<std::uint32_t>(n + 1);
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t tl = static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
      const std::uint32_t tr = tl + 1, bl = tl + row, br = bl + 1;
      // At the poles one triangle of each quad has no area; leave it out.
      if (j != 0) b.Triangle(bl, tl, tr);
      if (j != m - 1) b.Triangle(bl, tr, br);
    }
  }
  b.Fill(mesh);
}

void Torus(Mesh& mesh, float tubeRadius, int segments, int tubeSegments) {
  const int n = Count(segments), m = Count(tubeSegments);
  const float r = tubeRadius > 0.0f ? std::min(tubeRadius, kRingRadius) : kTubeRadius;
  Builder b;
  for (int j = 0; j <= m; ++j) {  // around the tube: outer equator, then up over the top
    const float angle = 2.0f * Math::kPi * static_cast<float>(j % m) / static_cast<float>(m);
    for (int i = 0; i <= n; ++i) {
      const Vec3 out = Around(i, n);
      const Vec3 normal = out * std::cos(angle) + Dir::Up * std::sin(angle);
      b.Add(out * kRingRadius + normal * r, normal, {Fraction(i, n), Fraction(j, m)});
    }
  }
  const auto row = static_cast<std::uint32_t>(n + 1);
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t bl = static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
      const std::uint32_t br = bl + 1, tl = bl + row, tr = tl + 1;
      b.Triangle(bl, tl, tr);
      b.Triangle(bl, tr, br);
    }
  }
  b.Fill(mesh);
}

void Quad(Mesh& mesh) {
  Builder b;
  b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0});
  b.Fill(mesh);
}

namespace {
constexpr std::array<std::string_view, 7> kNames = {"Box", "Wedge", "Cylinder", "Cone", "Sphere", "Torus", "Quad"};
}

std::span<const std::string_view> Names() { return kNames; }

bool ByName(std::string_view name, Mesh& mesh, const Options& options) {
  if (name == "Box") {
    Box(mesh);
  } else if (name == "Wedge") {
    Wedge(mesh);
  } else if (name == "Cylinder") {
    Cylinder(mesh, options.segments);
  } else if (name == "Cone") {
    Cone(mesh, options.segments);
  } else if (name == "Sphere") {
    Sphere(mesh, options.segments, options.rings);
  } else if (name == "Torus") {
    Torus(mesh, options.tubeRadius, options.segments, options.tubeSegments);
  } else if (name == "Quad") {
    Quad(mesh);
  } else {
    return false;
  }
  return true;
}

}  // namespace qw::Primitives
