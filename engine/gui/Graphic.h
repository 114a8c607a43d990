#pragma once
// Base of the drawn UI elements (Image, Text). A graphic owns its mesh, its materials (the "UI"
// shader: texture x vertex colour x _Color, alpha blended, no depth) and the drawables the render
// scene draws. Its canvas refreshes it once a frame after layout: the mesh is rebuilt only when it is
// dirty (SetVerticesDirty, a changed rect, or what CheckDirty finds), and it is given its draw order
// (hierarchy order: later siblings and children draw over earlier ones).
//
// Colour: Color (times the alpha the canvas hands down) is the materials' _Color, so fades and tints
// never rebuild the mesh. Vertex colours are the derived class's own (white for images).
//
// Below a world-space canvas the same mesh draws in the 3D scene: the materials turn to the "Unlit"
// shader (the same colour sums, depth-tested and fogged like the world around it) at the canvas's
// render queue or the graphic's own (SetRenderQueue), and the drawables take the node's layer.
//
// Writing a graphic:
//   class Badge : public Graphic {
//     QW_COMPONENT(Badge)
//    public:
//     void VisitFields(FieldVisitor& v) override { Graphic::VisitFields(v); ... }
//    protected:
//     void Populate(UiVertexBuffer& vb, const UiRect& rect) override { vb.AddQuad(rect.Min(), rect.Max(), ...); }
//   };
// A derived class that overrides Awake, OnEnable or OnDisable calls Graphic's first. The mesh's
// storage is made at Awake (ReserveQuads), so building it during play allocates nothing.
// Up to two sub-meshes, each with its own texture (SetTexture(texture, i)): text uses the second one
// for the sprites it draws inline.

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "gui/RectTransform.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "scene/Component.h"

namespace qw {

class Canvas;
class Texture;

// Vertices a graphic builds its mesh from; cleared (keeping its storage) before each Populate.
struct UiVertexBuffer {
  static constexpr int kMaxSubMeshes = 2;

  std::vector<Vec3> positions;
  std::vector<Vec2> uvs;
  std::vector<RGBA> colors;
  // Data the shader reads besides the colours (zero for most graphics): text's one-pass outline
  // quads carry their glyph's atlas box and the outline's reach here (see Text.h).
  std::vector<Vec3> normals;
  std::vector<std::uint32_t> indices[kMaxSubMeshes];

  void Clear();
  std::uint32_t AddVertex(Vec2 position, Vec2 uv, const RGBA& color, const Vec3& normal = Vec3(0.0f));
  // A rectangle from min to max (local x, y) with texture coordinates uvMin..uvMax, clockwise on screen.
  void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const RGBA& color = RGBA(1, 1, 1, 1), int subMesh = 0,
               const Vec3& normal = Vec3(0.0f));
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, int subMesh = 0);
};

class Graphic : public Component {
 public:
  RGBA Color{1.0f, 1.0f, 1.0f, 1.0f};
  bool RaycastTarget = true;  // takes presses (and blocks them from what lies under it)

  void VisitFields(FieldVisitor& v) override {
    v("Color", Color);
    v("RaycastTarget", RaycastTarget);
  }

  // The mesh is rebuilt at the next refresh.
  void SetVerticesDirty() { m_verticesDirty = true; }

  RectTransform* GetRectTransform() const { return m_rect.Get(); }
  // The canvas that last refreshed this graphic (nullptr before that).
  Canvas* GetCanvas() const;
  // Place in the canvas's drawing order (later draws over earlier); -1 while not drawn.
  int DrawOrder() const { return m_order; }
  const Mesh& GetMesh() const { return m_mesh; }
  const Material& DrawnMaterial(int subMesh = 0) const { return m_materials[subMesh]; }
  // Color times the alpha handed down, as last drawn.
  RGBA DrawnColor() const { return m_materials[0].Color(); }
  // The render queue the graphic draws at below a world-space canvas, instead of the canvas's
  // (a queue above 2500, the transparent pass); -1 gives the canvas's again. Screen-space graphics
  // draw in hierarchy order whatever their queue.
  void SetRenderQueue(int queue);
  int OwnRenderQueue() const { return m_renderQueue; }
  // The drawables, as last refreshed (up to two: text puts its inline sprites in the second).
  const Drawable& DrawnDrawable(int subMesh = 0) const { return m_drawables[subMesh]; }

  // ---- drawing (the canvas calls these) ----
  // Rebuilds the mesh if dirty and updates placement, colour and draw order; alpha is the
  // product of the group alphas above it (1 when there are none).
  void Refresh(Canvas& canvas, int order, float alpha);
  // Stops drawing until the next refresh (its node left the canvas's tree or became inactive).
  void Hide();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Fills the vertices for rect (the RectTransform's local rect).
  virtual void Populate(UiVertexBuffer& vb, const UiRect& rect) = 0;
  // Called at every refresh before the rebuild check: call SetVerticesDirty here when public
  // fields that shape the mesh changed since the last build.
  virtual void CheckDirty() {}
  // The colour handed to the materials before the alpha from above is applied.
  virtual RGBA MaterialColor() const { return Color; }
  // The texture sub-mesh i samples (nullptr: white).
  void SetTexture(const Texture* texture, int subMesh = 0);
  // Makes room for a mesh of this many quads in each sub-mesh, so that building one no larger never
  // allocates. Awake makes room for the nine quads of a sliced image.
  void ReserveQuads(int firstQuads, int secondQuads = 0);
  // A float property of sub-mesh i's material, for the shader (set it from Awake, after Graphic's:
  // the first set of a name allocates).
  void SetMaterialFloat(std::string_view name, float value, int subMesh = 0);

 private:
  void Rebuild();
  // Switches the materials between the screen's "UI" shader and the world's "Unlit".
  void UseWorldSpace(bool world);

  Ref<RectTransform> m_rect;
  Ref<Canvas> m_canvas;
  Mesh m_mesh{"UI"};
  Material m_materials[UiVertexBuffer::kMaxSubMeshes];
  Drawable m_drawables[UiVertexBuffer::kMaxSubMeshes];
  UiVertexBuffer m_vertices;
  int m_subMeshes = 1;  // sub-meshes that hold triangles
  int m_order = -1;
  int m_renderQueue = -1;  // own queue below a world-space canvas; -1: the canvas's
  unsigned m_builtRectVersion = ~0u;
  bool m_verticesDirty = true;
  bool m_registered = false;
  bool m_worldSpace = false;  // the materials are set up for the world
};

}  // namespace qw
