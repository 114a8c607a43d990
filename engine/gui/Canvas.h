#pragma once
// The root of a UI tree. The canvas covers the whole screen: in canvas units it is the reference
// size stretched to the screen's shape, one unit being ScaleFactor() pixels. The scale blends the
// width and height ratios of screen to reference logarithmically by MatchWidthOrHeight (0: by
// width, 1: by height), so 540x960 and 2160x3840 show the same layout as the 1080x1920 reference.
// ScaleMode Expand takes the smaller ratio instead, so the whole reference rect always fits on the
// screen and the canvas only ever grows past it: a taller phone gets more height, a wide window more
// width, and a layout made for the reference never runs off the screen or into itself.
// The canvas node's own placement stays as it is; its rect is centred on it, x right and y up. The
// canvas node itself holds no rect or graphic: its children do.
//
// It draws through an orthographic camera on a child node (a child with a Camera is used as it is,
// else "UICamera" is made at creation): layer "UI" only, clearing depth only, above the main camera.
// Camera::WorldToScreenPoint / ScreenToWorldPoint on UICamera() convert between pixels and the
// canvas's world plane.
//
// Every frame, after every LateUpdate and the frame's destruction (CanvasSystem's PostFrame), the
// canvas lays out its RectTransforms in hierarchy order, refreshes its graphics and numbers them in
// drawing order. Its Update routes the frame's pointer press and release to buttons (see Button).
// One screen canvas per world: every UI camera draws the whole "UI" layer.
//
// World space (RenderMode "WorldSpace", read as the canvas wakes): a label hanging in the 3D scene.
// The canvas's rect is Size canvas units centred on its node, and the canvas sets its node's scale
// to WorldScale (world units per canvas unit), so layout, fonts and sprites keep their canvas units.
// No camera is made: the graphics draw on their own nodes' layers with the scene's cameras (the main
// camera), not the UI camera, in the transparent pass at RenderQueue (a graphic may ask for its own,
// Graphic::SetRenderQueue), tested against the depth of the opaque scene without writing it. The
// canvas's graphics sort as one thing at the canvas node's depth and in hierarchy order among
// themselves. Text is baked for the pixels a canvas unit covers as the main camera sees it. A world
// canvas takes no presses. Any number may be live at once (pooled labels activated and deactivated);
// a canvas below another canvas lays out its own tree.
//
//   { "name": "Label", "components": [ { "type": "Canvas", "RenderMode": "WorldSpace",
//       "Size": [300, 120], "WorldScale": 0.004, "RenderQueue": 4000 } ], "children": [ ... ] }

#include <array>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "gui/RectTransform.h"
#include "render/Material.h"
#include "scene/Component.h"
#include "scene/World.h"

namespace qw {

class Button;
class Camera;
class Graphic;

enum class CanvasRenderMode { ScreenSpace, WorldSpace, Count };
template <>
struct EnumTraits<CanvasRenderMode> {
  static constexpr std::array<std::string_view, 2> Names = {"ScreenSpace", "WorldSpace"};
};

enum class CanvasScaleMode { MatchWidthOrHeight, Expand, Count };
template <>
struct EnumTraits<CanvasScaleMode> {
  static constexpr std::array<std::string_view, 2> Names = {"MatchWidthOrHeight", "Expand"};
};

class Canvas : public Component {
  QW_COMPONENT(Canvas)

 public:
  float ReferenceWidth = 1080.0f;
  float ReferenceHeight = 1920.0f;
  CanvasScaleMode ScaleMode = CanvasScaleMode::MatchWidthOrHeight;
  float MatchWidthOrHeight = 0.5f;  // MatchWidthOrHeight mode only
  float SafeMargin = 0.05f;         // fraction of the canvas height kept clear at top and bottom (UseSafeArea)
  float CameraDepth = 100.0f;       // the UI camera's depth: above every scene camera
  CanvasRenderMode RenderMode = CanvasRenderMode::ScreenSpace;
  // World space only:
  Vec2 Size{100.0f, 100.0f};                      // the canvas's rect, canvas units
  float WorldScale = 0.01f;                       // world units per canvas unit
  int RenderQueue = Material::kTransparentQueue;  // the graphics' queue: above 2500, at most 5000

  static constexpr int kMaxRenderQueue = 5000;

  void VisitFields(FieldVisitor& v) override {
    v("ReferenceWidth", ReferenceWidth);
    v("ReferenceHeight", ReferenceHeight);
    v("ScaleMode", ScaleMode);
    v("MatchWidthOrHeight", MatchWidthOrHeight);
    v("SafeMargin", SafeMargin);
    v("CameraDepth", CameraDepth);
    v("RenderMode", RenderMode);
    v("Size", Size);
    v("WorldScale", WorldScale);
    v("RenderQueue", RenderQueue);
  }
  void CheckFields() const override;

  // As woken: whether this canvas hangs in the 3D scene (RenderMode read at Awake).
  bool IsWorldSpace() const { return m_worldSpace; }
  // World space: the number its graphics' drawables share as their sort group (never 0).
  int SortGroup() const { return m_sortGroup; }

  // Pixels per canvas unit for a screen of that many pixels.
  static float ScaleFactorFor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);
  // Pixels per canvas unit in Expand mode: the smaller of the two ratios.
  static float ExpandScaleFactorFor(Vec2 screen, Vec2 reference);

  // As of the last layout: pixels per canvas unit (world space: as the main camera sees the
  // canvas's node, 1 without a camera).
  float ScaleFactor() const { return m_scale; }
  // On the screen: what the next layout's scale will be for the screen as it is now (the same as
  // ScaleFactor once laid out; a label reads it as it wakes). World space: ScaleFactor.
  float ScaleFactorNow() const;
  // The whole screen (world space: Size) in canvas units, in the canvas node's local space (centred on it).
  const UiRect& Rect() const { return m_rect; }
  // SafeMargin in canvas units.
  float SafeInset() const { return SafeMargin * m_rect.height; }
  Camera* UICamera() const;

  // A screen pixel as a point on the canvas's world plane, and back (screen space).
  Vec3 ScreenToWorldPoint(Vec2 screen) const;
  Vec2 WorldToScreenPoint(const Vec3& world) const;

  // Lays the tree out and refreshes every graphic now (CanvasSystem does it each frame).
  void Layout();
  // The topmost active raycast target under a screen point, as of the last layout; graphics of a
  // button that is not interactable let presses through. nullptr when nothing is hit.
  Graphic* Raycast(Vec2 screen) const;
  // Graphics in drawing order as of the last layout (the last is drawn on top).
  const std::vector<Graphic*>& Graphics() const { return m_graphics; }
  // A graphic stops being drawn or hit: dropped from the list until the next layout.
  void Forget(const Graphic& graphic);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void LayoutChildren(Node& node, const UiRect& parentRect, float alpha);
  // World space: the node's scale, the rect and the scale factor as the main camera sees them.
  void PlaceInWorld();
  // The interactable button the topmost hit under a screen point belongs to, if any.
  Button* ButtonAt(Vec2 screen) const;
  void PointerDown(Vec2 screen);
  void PointerUp(Vec2 screen);
  void PointerCancel();

  Ref<Camera> m_camera;
  UiRect m_rect;
  float m_scale = 1.0f;
  int m_order = 0;
  std::vector<Graphic*> m_graphics;
  std::vector<bool> m_hittable;  // per graphic: no group above it has faded to nothing
  Ref<Button> m_pressed;         // the button a press began on, until release or drag-out
  bool m_worldSpace = false;
  int m_sortGroup = 0;
};

// Fades a UI subtree: the graphics below it (its own node's included) are drawn with their alpha
// times Alpha (times the groups further up). An Alpha of 0 also stops presses below it.
class CanvasGroup : public Component {
  QW_COMPONENT(CanvasGroup)

 public:
  float Alpha = 1.0f;

  void VisitFields(FieldVisitor& v) override { v("Alpha", Alpha); }
};

// Lays out every enabled canvas of a world in PostFrame. One per world: CanvasSystem::Of(world).
class CanvasSystem final : public WorldSystem {
 public:
  CanvasSystem() { m_canvases.reserve(4); }
  static CanvasSystem& Of(World& world);

  // A canvas woke: room is kept for every canvas made, so enabling one later (a pooled label)
  // never grows the list during play. Returns a number no other canvas of the world has (from 1).
  int Made();
  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);
  void PostFrame(World& world) override;

 private:
  std::vector<Canvas*> m_canvases;
  int m_made = 0;
};

}  // namespace qw
