#pragma once
// Drawing by signed distance: a shape is a function giving, for a point, its distance to the
// shape's edge in pixels (negative inside). Painting covers each pixel by how far inside its centre
// lies, which gives one pixel of smooth edge at any size without supersampling. Pictures are
// straight-alpha RGBA with the top row first, as PNG stores them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace spritegen {

struct P {
  double x = 0, y = 0;
  P operator+(P o) const { return {x + o.x, y + o.y}; }
  P operator-(P o) const { return {x - o.x, y - o.y}; }
  P operator*(double k) const { return {x * k, y * k}; }
};
inline double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
inline double Length(P a) { return std::sqrt(Dot(a, a)); }

struct Colour {
  double r = 0, g = 0, b = 0, a = 0;
};
inline Colour Hex(std::uint32_t rgb, double alpha = 1.0) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

using Shape = std::function<double(P)>;

inline Shape Circle(P centre, double radius) {
  return [=](P p) { return Length(p - centre) - radius; };
}
// A rectangle by centre and half size with rounded corners (radius at most the half size).
inline Shape RoundRect(P centre, P half, double radius) {
  return [=](P p) {
    const P q{std::abs(p.x - centre.x) - half.x + radius, std::abs(p.y - centre.y) - half.y + radius};
    const P outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0) - radius;
  };
}
// A line from a to b with round ends.
inline Shape Capsule(P a, P b, double radius) {
  return [=](P p) {
    const P pa = p - a, ba = b - a;
    const double t = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
    return Length(pa - ba * t) - radius;
  };
}
// A closed polygon (any winding, may be concave).
inline Shape Polygon(std::vector<P> points) {
  return [points = std::move(points)](P p) {
    double d = Dot(p - points[0], p - points[0]);
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const P e = points[j] - points[i], w = p - points[i];
      const P b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0, 1.0);
      d = std::min(d, Dot(b, b));
      if ((points[i].y > p.y) != (points[j].y > p.y) &&
          p.x < (points[j].x - points[i].x) * (p.y - points[i].y) / (points[j].y - points[i].y) + points[i].x)
        inside = !inside;
    }
    return inside ? -std::sqrt(d) : std::sqrt(d);
  };
}
// A ring of the given thickness on a circle.
inline Shape Ring(P centre, double radius, double thickness) {
  return [=](P p) { return std::abs(Length(p - centre) - radius) - thickness * 0.5; };
}
// The half-plane on the left of the direction from a to b (y down: a clockwise polygon's inside).
inline Shape HalfPlane(P a, P b) {
  return [=](P p) {
    const P d = b - a;
    const P n{d.y, -d.x};
    return Dot(p - a, n) / Length(n);
  };
}
// A star with the given number of points, the first pointing up.
inline Shape Star(P centre, double outer, double inner, int points) {
  std::vector<P> corners;
  for (int i = 0; i < points * 2; ++i) {
    const double angle = std::numbers::pi * i / points;
    const double r = i % 2 == 0 ? outer : inner;
    corners.push_back({centre.x + r * std::sin(angle), centre.y - r * std::cos(angle)});
  }
  return Polygon(std::move(corners));
}

inline Shape Union(Shape a, Shape b) {
  return [=](P p) { return std::min(a(p), b(p)); };
}
inline Shape Intersect(Shape a, Shape b) {
  return [=](P p) { return std::max(a(p), b(p)); };
}
inline Shape Subtract(Shape a, Shape b) {
  return [=](P p) { return std::max(a(p), -b(p)); };
}
// The shape grown by a distance (negative shrinks it): how outlines are drawn.
inline Shape Grow(Shape a, double by) {
  return [=](P p) { return a(p) - by; };
}
inline Shape Move(Shape a, P by) {
  return [=](P p) { return a(p - by); };
}

class Picture {
 public:
  Picture(int width, int height)
      : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width * height)) {}
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const Colour& At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y * m_width + x)]; }
  Colour& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y * m_width + x)]; }

  // Paints a colour over the picture where the shape is, with a smooth one-pixel edge.
  void Paint(const Shape& shape, Colour colour) {
    PaintWith(shape, [&](P) { return colour; });
  }
  // Paints with a colour that depends on the point (gradients).
  void PaintWith(const Shape& shape, const std::function<Colour(P)>& colourAt) {
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        const P p{x + 0.5, y + 0.5};
        const double cover = std::clamp(0.5 - shape(p), 0.0, 1.0);
        if (cover <= 0) continue;
        Colour c = colourAt(p);
        c.a *= cover;
        Over(At(x, y), c);
      }
  }

 private:
  static void Over(Colour& under, const Colour& top) {
    const double a = top.a + under.a * (1 - top.a);
    if (a <= 0) return;
    under.r = (top.r * top.a + under.r * under.a * (1 - top.a)) / a;
    under.g = (top.g * top.a + under.g * under.a * (1 - top.a)) / a;
    under.b = (top.b * top.a + under.b * under.a * (1 - top.a)) / a;
    under.a = a;
  }

  int m_width, m_height;
  std::vector<Colour> m_pixels;
};

// A vertical blend from top to bottom colour between two heights.
inline std::function<Colour(P)> Vertical(Colour top, Colour bottom, double y0, double y1) {
  return [=](P p) {
    const double t = std::clamp((p.y - y0) / (y1 - y0), 0.0, 1.0);
    return Colour{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                  top.a + (bottom.a - top.a) * t};
  };
}

}  // namespace spritegen
