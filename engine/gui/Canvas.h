#pragma once
// The root of a UI tree. The canvas covers the whole screen: in canvas units it is the reference
// size stretched to the screen's shape, one unit being ScaleFactor() pixels. The scale blends the
// width and height ratios of screen to reference logarithmically by MatchWidthOrHeight (0: by
// width, 1: by height), so 540x960 and 2160x3840 show the same layout as the 1080x1920 reference.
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
// One canvas per world: every UI camera draws the whole "UI" layer.

#include <vector>

#include "core/Math.h"
#include "gui/RectTransform.h"
#include "scene/Component.h"
#include "scene/World.h"

namespace qw {

class Button;
class Camera;
class Graphic;

class Canvas : public Component {
  QW_COMPONENT(Canvas)

 public:
  float ReferenceWidth = 1080.0f;
  float ReferenceHeight = 1920.0f;
  float MatchWidthOrHeight = 0.5f;
  float SafeMargin = 0.05f;    // fraction of the canvas height kept clear at top and bottom (UseSafeArea)
  float CameraDepth = 100.0f;  // the UI camera's depth: above every scene camera

  void VisitFields(FieldVisitor& v) override {
    v("ReferenceWidth", ReferenceWidth);
    v("ReferenceHeight", ReferenceHeight);
    v("MatchWidthOrHeight", MatchWidthOrHeight);
    v("SafeMargin", SafeMargin);
    v("CameraDepth", CameraDepth);
  }
  void CheckFields() const override;

  // Pixels per canvas unit for a screen of that many pixels.
  static float ScaleFactorFor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

  // As of the last layout.
  float ScaleFactor() const { return m_scale; }
  // The whole screen in canvas units, in the canvas node's local space (centred on it).
  const UiRect& Rect() const { return m_rect; }
  // SafeMargin in canvas units.
  float SafeInset() const { return SafeMargin * m_rect.height; }
  Camera* UICamera() const;

  // A screen pixel as a point on the canvas's world plane, and back.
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

  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);
  void PostFrame(World& world) override;

 private:
  std::vector<Canvas*> m_canvases;
};

}  // namespace qw
