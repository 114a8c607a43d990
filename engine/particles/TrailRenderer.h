#pragma once
// A ribbon behind a moving node: the node's world position is taken as a new point whenever it
// has moved MinVertexDistance from the last one, each point lives Time seconds of game time, and
// the ribbon joins the points from the node (the head) back to the oldest (the tail).
//
// Width and colour follow the normalised age of each point (0 at the head, 1 when it is Time old):
// width = WidthCurve(age) x WidthMultiplier, colour = StartColor to EndColor. The ribbon lies across
// the direction of travel, turned to face the main camera (flat, facing up, when there is none),
// so it reads as a band from any view and never shows its thin edge.
//
// Enabled is the on/off switch: a disabled trail draws nothing and forgets its points; enabled
// again, it starts afresh from where the node is. Points live in a ring made at Awake (MaxPoints,
// or fewer when Time is short: one point a frame at up to 120 frames a second); when it is full
// the oldest point goes first. Nothing is allocated per frame.

#include <vector>

#include "anim/AnimationCurve.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "scene/AssetRef.h"
#include "scene/Component.h"

namespace qw {

class TrailRenderer : public Component {
  QW_COMPONENT(TrailRenderer)

 public:
  float Time = 0.5f;  // seconds a point lives
  float MinVertexDistance = 0.1f;
  AnimationCurve WidthCurve = AnimationCurve::Constant(1.0f);
  float WidthMultiplier = 1.0f;
  RGBA StartColor{1, 1, 1, 1};
  RGBA EndColor{1, 1, 1, 0};
  int MaxPoints = 256;  // 2..kMaxPoints; outside that, set from code, it is clamped with a warning
  AssetRef<qw::Material> Material;

  static constexpr int kMinPoints = 2;
  static constexpr int kMaxPoints = 16384;

  void VisitFields(FieldVisitor& v) override;
  void CheckFields() const override;

  AnimationCurve& WidthCurveRef() { return WidthCurve; }
  void SetWidthCurve(AnimationCurve curve) { WidthCurve = std::move(curve); }
  // Forgets every point; the trail grows again from the node's position.
  void Clear();

  // Points kept (the node's own position, drawn as the head, is not one of them).
  int PointCount() const { return m_count; }
  // Point i, 0 the newest; world space.
  Vec3 PointPosition(int index) const;
  int Capacity() const { return static_cast<int>(m_points.size()); }

  const Drawable& GetDrawable() const { return m_drawable; }
  const Mesh& GetMesh() const { return m_mesh; }
  // Takes the frame's point, drops old ones and refills the ribbon (by ParticleDrawing, once the
  // frame's placement is final).
  void Advance();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Point {
    Vec3 position{0.0f};
    double born = 0.0;  // game time
  };
  const Point& At(int index) const;  // 0 the newest
  void FillMesh(double now);

  std::vector<Point> m_points;  // ring
  int m_newest = -1;
  int m_count = 0;

  Mesh m_mesh{"Trail"};
  Drawable m_drawable;
  std::vector<Vec3> m_ribbon;  // points to draw, head first (the node's position, then the kept points)
  std::vector<float> m_ages;
  std::vector<Vec3> m_vertices;
  std::vector<RGBA> m_colors;
  std::vector<Vec2> m_uvs;
  std::vector<std::uint32_t> m_indices;
};

}  // namespace qw
