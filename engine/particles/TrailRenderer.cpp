/*
 * Draws a fading ribbon behind a moving node. Awake sizes a ring of timed points and the mesh
 * arrays; after that, Advance runs once per PostFrame while the trail is enabled. It drops points
 * older than Time, adds one where the node is if it has moved far enough, and calls FillMesh to
 * rebuild the ribbon towards the main camera.
 */
#include "particles/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "particles/ParticleDrawing.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/FieldBounds.h"
#include "scene/World.h"

namespace qw {

namespace {
// One point a frame is the most a trail takes; this is the fastest frame rate it keeps up with.
constexpr float kFramesPerSecond = 120.0f;
}  // namespace

void TrailRenderer::VisitFields(FieldVisitor& v) {
  v("Time", Time);
  v("MinVertexDistance", MinVertexDistance);
  v("WidthCurve", WidthCurve);
  v("WidthMultiplier", WidthMultiplier);
  v("StartColor", StartColor);
  v("EndColor", EndColor);
  v("MaxPoints", MaxPoints);
  v("Material", Material);
}

void TrailRenderer::CheckFields() const { CheckRange("MaxPoints", MaxPoints, kMinPoints, kMaxPoints); }

void TrailRenderer::Awake() {
  // A Time of 0.5 asks for 0.5 * 120 + 2 = 62 points. The ring is sized only here, so raising Time
  // later does not enlarge it.
  const float needed = std::ceil(std::max(Time, 0.0f) * kFramesPerSecond) + 2.0f;
  const int most = ClampToRange(*this, "MaxPoints", MaxPoints, kMinPoints, kMaxPoints);
  // The cap at 1e6 comes before the cast, since converting a float too large for int is undefined.
  const int capacity = std::max(kMinPoints, std::min(most, static_cast<int>(std::min(needed, 1e6f))));
  const auto points = static_cast<std::size_t>(capacity);
  m_points.assign(points, Point{});
  // One more than the ring holds, for the node's own position at the head. That gives at most
  // points segments of six indices each.
  m_ribbon.assign(points + 1, Vec3(0.0f));
  m_ages.assign(points + 1, 0.0f);
  m_vertices.assign((points + 1) * 2, Vec3(0.0f));
  m_colors.assign((points + 1) * 2, RGBA{});
  m_uvs.assign((points + 1) * 2, Vec2(0.0f));
  m_indices.resize(points * 6);
  // Segment j joins ribbon points j and j + 1; its corners run clockwise as the camera sees them.
  for (std::size_t j = 0; j < points; ++j) {
    const auto a = static_cast<std::uint32_t>(j * 2);
    // Vertices a and a + 1 are the two edges at point j, a + 2 and a + 3 those at j + 1; both
    // triangles share the diagonal from a + 2 to a + 1.
    const std::uint32_t segment[6] = {a + 2, a, a + 1, a + 2, a + 1, a + 3};
    std::copy(std::begin(segment), std::end(segment), m_indices.begin() + static_cast<std::ptrdiff_t>(j * 6));
  }
  // The mesh's own arrays grow to the longest ribbon once, so refilling it never allocates.
  m_mesh.SetVertices(m_vertices);
  m_mesh.SetColors(m_colors);
  m_mesh.SetUVs(m_uvs);
  m_mesh.SetTriangles(m_indices);
  m_mesh.Clear();
  m_drawable.mesh = &m_mesh;
  m_drawable.visible = false;
}

void TrailRenderer::OnEnable() {
  // Old points would otherwise join the place where the trail was disabled to the place where it
  // comes back.
  Clear();
  RenderScene::Of(GetWorld()).Add(m_drawable);
  ParticleDrawing::Of(GetWorld()).Add(*this);
}

void TrailRenderer::OnDisable() {
  RenderScene::Of(GetWorld()).Remove(m_drawable);
  ParticleDrawing::Of(GetWorld()).Remove(*this);
  Clear();
}

void TrailRenderer::Clear() {
  m_count = 0;
  // Advance steps this forward before writing, so the first point lands in slot 0.
  m_newest = -1;
  m_drawable.visible = false;
}

const TrailRenderer::Point& TrailRenderer::At(int index) const {
  const int capacity = Capacity();
  // Index 0 is the newest point, and index must be below m_count. Adding capacity keeps the left
  // side of % from going negative: with capacity 8, newest 1 and index 3, the slot is (1 - 3 + 8)
  // % 8 = 6.
  return m_points[static_cast<std::size_t>((m_newest - index + capacity) % capacity)];
}

Vec3 TrailRenderer::PointPosition(int index) const { return At(index).position; }

void TrailRenderer::Advance() {
  // Without a ring, the % Capacity() below would divide by zero.
  if (m_points.empty()) return;
  const double now = GetTime().GameTime();
  while (m_count > 0 && now - At(m_count - 1).born > static_cast<double>(Time)) --m_count;
  const Vec3 here = GetNode().Position();
  // The count is tested first because At(0) means nothing in an empty ring. A node at rest thus
  // gets a new point once its last one expires.
  if (m_count == 0 || Math::Distance(here, At(0).position) >= MinVertexDistance) {
    m_newest = (m_newest + 1) % Capacity();
    m_points[static_cast<std::size_t>(m_newest)] = {here, now};
    m_count = std::min(m_count + 1, Capacity());  // a full ring overwrites its oldest point
  }
  FillMesh(now);
}

void TrailRenderer::FillMesh(double now) {
  m_drawable.layer = GetNode().Layer();
  m_drawable.material = Material.Get();
  // The node itself is the head, so the ribbon reaches it between points.
  int n = 0;
  const Vec3 here = GetNode().Position();
  // Skipped when the node still sits on the newest point, where a segment of almost no length
  // would have no usable direction.
  if (m_count == 0 || Math::SqrMagnitude(here - At(0).position) > 1e-12f) {
    m_ribbon[0] = here;
    m_ages[0] = 0.0f;
    n = 1;
  }
  for (int i = 0; i < m_count; ++i, ++n) {
    const Point& p = At(i);
    m_ribbon[static_cast<std::size_t>(n)] = p.position;
    // Age runs from 0 when new to 1 at Time; a Time of zero counts as fully aged and avoids the
    // division.
    m_ages[static_cast<std::size_t>(n)] = Time > 0.0f ? Math::Clamp01(static_cast<float>((now - p.born) / Time)) : 1.0f;
  }
  // A single point makes no segment, so the trail is hidden and the mesh left as it was.
  m_drawable.visible = n >= 2;
  if (n < 2) return;

  const Camera* camera = RenderScene::Of(GetWorld()).MainCamera();
  const Vec3 eye = camera ? camera->GetNode().Position() : Vec3(0.0f);
  Vec3 side = Dir::Right;  // kept from the last point where travel and view line up
  for (int j = 0; j < n; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const Vec3& p = m_ribbon[k];
    // Travel direction, from the older neighbour to the newer one. The indices are clamped at the
    // ends: with n = 3 the differences are 0 - 1, 0 - 2 and 1 - 2.
    const Vec3 along = m_ribbon[static_cast<std::size_t>(std::max(j - 1, 0))] -
                       m_ribbon[static_cast<std::size_t>(std::min(j + 1, n - 1))];
    const Vec3 toView = camera ? eye - p : Dir::Up;
    // Perpendicular to both travel and view, so the ribbon's width is turned to the camera.
    const Vec3 across = Math::Cross(along, toView);
    if (const float length = Math::Magnitude(across); length > 1e-6f) side = across / length;
    const float age = m_ages[k];
    const float half = WidthCurve.Evaluate(age) * WidthMultiplier * 0.5f;
    const RGBA color = Math::Lerp(StartColor, EndColor, age);
    m_vertices[k * 2] = p + side * half;
    m_vertices[k * 2 + 1] = p - side * half;
    m_colors[k * 2] = m_colors[k * 2 + 1] = color;
    // The texture runs along the trail by age, not distance, and across it from 0 to 1.
    m_uvs[k * 2] = Vec2(age, 0.0f);
    m_uvs[k * 2 + 1] = Vec2(age, 1.0f);
  }
  const auto vertices = static_cast<std::size_t>(n) * 2;
  m_mesh.SetVertices(std::span(m_vertices.data(), vertices));
  m_mesh.SetColors(std::span(m_colors.data(), vertices));
  m_mesh.SetUVs(std::span(m_uvs.data(), vertices));
  m_mesh.SetTriangles(std::span(m_indices.data(), static_cast<std::size_t>(n - 1) * 6));
  m_drawable.model = Mat4(1.0f);
  m_drawable.worldBounds = m_mesh.GetBounds();  // the ribbon is in world space already
}

}  // namespace qw
