/*
 * Builds a mesh from the quads a derived class's Populate emits and mirrors it into one drawable
 * per sub-mesh. Awake ties the drawables to the shared mesh and their own materials, OnEnable adds
 * them to the render scene, and OnDisable hides and removes them. Refresh carries the per-frame
 * path: shader mode, CheckDirty, Rebuild if needed, then transform, colour and order copied to the
 * drawables. They stay invisible until a Refresh shows them, and Hide turns them off without
 * unregistering them.
 */
#include "gui/Graphic.h"

#include <algorithm>

#include "gui/Canvas.h"
#include "render/RenderScene.h"
#include "scene/Layers.h"
#include "scene/World.h"

namespace qw {

namespace {
constexpr int kSlicedQuads = 9;  // the most an image draws: a sliced sprite's nine parts
}  // namespace

Canvas* Graphic::GetCanvas() const { return m_canvas.Get(); }

void UiVertexBuffer::Clear() {
  positions.clear();
  uvs.clear();
  colors.clear();
  normals.clear();
  for (auto& list : indices) list.clear();
}

// The four arrays grow in step, so the returned index is valid in each of them. It counts from the
// start of the whole buffer, which both sub-meshes share.
std::uint32_t UiVertexBuffer::AddVertex(Vec2 position, Vec2 uv, const RGBA& color, const Vec3& normal) {
  positions.emplace_back(position.x, position.y, 0.0f);
  normals.push_back(normal);
  uvs.push_back(uv);
  colors.push_back(color);
  return static_cast<std::uint32_t>(positions.size() - 1);
}

// Four vertices and two triangles sharing the bl-tr diagonal: the first quad in an empty buffer
// gives indices 0, 1, 2 and 0, 2, 3. ReserveQuads relies on these 4 vertices and 6 indices per
// quad.
void UiVertexBuffer::AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const RGBA& color, int subMesh,
                             const Vec3& normal) {
  const std::uint32_t bl = AddVertex(min, uvMin, color, normal);
  const std::uint32_t tl = AddVertex({min.x, max.y}, {uvMin.x, uvMax.y}, color, normal);
  const std::uint32_t tr = AddVertex(max, uvMax, color, normal);
  const std::uint32_t br = AddVertex({max.x, min.y}, {uvMax.x, uvMin.y}, color, normal);
  AddTriangle(bl, tl, tr, subMesh);
  AddTriangle(bl, tr, br, subMesh);
}

// subMesh indexes the array directly, so it must be 0 or 1.
void UiVertexBuffer::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, int subMesh) {
  indices[subMesh].insert(indices[subMesh].end(), {a, b, c});
}

void Graphic::Awake() {
  m_rect = GetComponent<RectTransform>();
  m_mesh.SetSubMeshCount(UiVertexBuffer::kMaxSubMeshes);
  ReserveQuads(kSlicedQuads);
  for (int i = 0; i < UiVertexBuffer::kMaxSubMeshes; ++i) {
    Material& material = m_materials[i];
    // This replaces the whole material, so a texture or float set on it earlier is lost; derived
    // classes set theirs after this has run.
    material = Material("UI", "UI");
    material.Blend = BlendMode::Alpha;
    material.Cull = CullMode::Off;  // a mirrored (flipped) element still shows
    material.SetColor(Color);       // the property exists from now on, so later sets never allocate
    Drawable& drawable = m_drawables[i];
    // The drawable points into this component's own members, so the graphic must keep its address
    // while the scene holds it.
    drawable.mesh = &m_mesh;
    drawable.material = &material;
    drawable.layer = Layers::UI;
    drawable.subMesh = i;
    drawable.visible = false;  // until the canvas first places it
  }
}

void Graphic::OnEnable() {
  RenderScene& scene = RenderScene::Of(GetWorld());
  for (Drawable& drawable : m_drawables) scene.Add(drawable);
  m_registered = true;
}

// The flag keeps drawables that were never added, or are already removed, from being removed; Hide
// runs either way.
void Graphic::OnDisable() {
  Hide();
  if (m_registered) {
    RenderScene& scene = RenderScene::Of(GetWorld());
    for (Drawable& drawable : m_drawables) scene.Remove(drawable);
    m_registered = false;
  }
}

// m_canvas is kept, so GetCanvas still returns the last canvas after hiding.
void Graphic::Hide() {
  for (Drawable& drawable : m_drawables) drawable.visible = false;
  m_order = -1;
  if (Canvas* canvas = m_canvas.Get()) canvas->Forget(*this);
}

// Vertices are pooled over both sub-meshes while indices are counted for each: 10 and 2 quads
// reserve 48 vertices, then 60 and 12 indices. Negative counts are taken as zero.
void Graphic::ReserveQuads(int firstQuads, int secondQuads) {
  // A caller may make room before the graphic wakes (a panel binding its labels).
  if (m_mesh.SubMeshCount() < UiVertexBuffer::kMaxSubMeshes) m_mesh.SetSubMeshCount(UiVertexBuffer::kMaxSubMeshes);
  const int quads[UiVertexBuffer::kMaxSubMeshes] = {std::max(firstQuads, 0), std::max(secondQuads, 0)};
  const auto vertices = static_cast<std::size_t>(4 * (quads[0] + quads[1]));
  m_vertices.positions.reserve(vertices);
  m_vertices.uvs.reserve(vertices);
  m_vertices.colors.reserve(vertices);
  m_vertices.normals.reserve(vertices);
  m_mesh.Reserve(static_cast<int>(vertices), 0);
  for (int i = 0; i < UiVertexBuffer::kMaxSubMeshes; ++i) {
    m_vertices.indices[i].reserve(static_cast<std::size_t>(6 * quads[i]));
    m_mesh.ReserveTriangles(i, 6 * quads[i]);
  }
}

void Graphic::SetTexture(const Texture* texture, int subMesh) {
  if (subMesh >= 0 && subMesh < UiVertexBuffer::kMaxSubMeshes) m_materials[subMesh].SetMainTexture(texture);
}

void Graphic::SetMaterialFloat(std::string_view name, float value, int subMesh) {
  if (subMesh >= 0 && subMesh < UiVertexBuffer::kMaxSubMeshes) m_materials[subMesh].SetFloat(name, value);
}

void Graphic::SetRenderQueue(int queue) {
  m_renderQueue = queue < 0 ? -1 : queue;
  // At once; below a world-space canvas, -1 becomes the canvas's queue at the next refresh.
  for (Material& material : m_materials) material.RenderQueue = m_renderQueue;
}

// Restoring the graphic's own queue also wipes the canvas's queue that Refresh wrote while in the
// world. The materials are changed in place because the drawables point at them.
void Graphic::UseWorldSpace(bool world) {
  m_worldSpace = world;
  for (Material& material : m_materials) {
    material.Shader = world ? "Unlit" : "UI";  // short names: no allocation
    material.RenderQueue = m_renderQueue;
  }
}

void Graphic::Refresh(Canvas& canvas, int order, float alpha) {
  if (m_canvas.Get() != &canvas) m_canvas = &canvas;
  if (canvas.IsWorldSpace() != m_worldSpace) UseWorldSpace(canvas.IsWorldSpace());
  // Awake may have found no RectTransform, so the lookup is repeated until one exists.
  if (!m_rect) m_rect = GetComponent<RectTransform>();
  const RectTransform* rect = m_rect.Get();
  if (!rect) {
    Hide();
    return;
  }
  // Runs before the test below so that a change it finds is rebuilt in this same refresh.
  CheckDirty();
  if (m_verticesDirty || rect->Version() != m_builtRectVersion) Rebuild();

  RGBA color = MaterialColor();
  color.a *= alpha;
  const Node& node = GetNode();
  const Mat4& model = node.LocalToWorld();
  // Taken after any rebuild, so the bounds belong to the mesh about to be drawn.
  const Bounds bounds = m_mesh.GetBounds().Transformed(model);
  // In the world: the node's layer, the queue asked for, and one depth for the whole canvas; on the
  // screen: the UI layer and the canvas's drawing order.
  const bool world = m_worldSpace;
  const int queue = m_renderQueue >= 0 ? m_renderQueue : canvas.RenderQueue;
  const Vec3 canvasPoint = world ? canvas.GetNode().Position() : Vec3(0.0f);
  for (int i = 0; i < UiVertexBuffer::kMaxSubMeshes; ++i) {
    Material& material = m_materials[i];
    material.SetColor(color);
    if (world) material.RenderQueue = queue;
    Drawable& drawable = m_drawables[i];
    // Each graphic takes two consecutive places: order 3 gives 6 and 7, so its second sub-mesh
    // lies over its first and under order 4's 8.
    const int place = order * UiVertexBuffer::kMaxSubMeshes + i;
    drawable.model = model;
    drawable.worldBounds = bounds;
    drawable.layer = world ? node.Layer() : Layers::UI;
    drawable.sortOrder = world ? 0 : place;
    drawable.sortGroup = world ? canvas.SortGroup() : 0;
    drawable.groupOrder = place;
    drawable.sortPoint = canvasPoint;
    // An empty sub-mesh or a fully faded colour is skipped, but the graphic still keeps its place
    // in the order.
    drawable.visible = i < m_subMeshes && !m_mesh.Triangles(i).empty() && color.a > 0.0f;
  }
  m_order = order;
}

void Graphic::Rebuild() {
  // Cleared before Populate, so a SetVerticesDirty made while populating still causes a rebuild at
  // the next refresh.
  m_verticesDirty = false;
  m_builtRectVersion = m_rect->Version();
  m_vertices.Clear();
  Populate(m_vertices, m_rect->Rect());
  m_mesh.SetVertices(m_vertices.positions);
  m_mesh.SetUVs(m_vertices.uvs);
  m_mesh.SetColors(m_vertices.colors);
  m_mesh.SetNormals(m_vertices.normals);
  // Ends as the highest filled index plus one, and at least 1. If only sub-mesh 1 has triangles
  // this is 2, and Refresh hides the empty first one by its triangle list.
  m_subMeshes = 1;
  for (int i = 0; i < UiVertexBuffer::kMaxSubMeshes; ++i) {
    m_mesh.SetTriangles(m_vertices.indices[i], i);
    if (!m_vertices.indices[i].empty()) m_subMeshes = i + 1;
  }
}

}  // namespace qw
