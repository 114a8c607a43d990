#pragma once
// Where a UI element sits inside its parent's rectangle. The canvas lays its tree out every frame
// (after LateUpdate): each rect's anchors pick a box inside the parent's rect (AnchorMin/AnchorMax as
// fractions of it: equal anchors pin a point, apart they stretch), SizeDelta adds to that box's size,
// AnchoredPosition moves the pivot from its anchored place, and Pivot (0..1 of the rect) is the point
// that sits on the node's local position. Units are canvas units (see Canvas).
//
// Layout writes the node's local position (x, y; z 0). Scale and rotation stay the node's own
// (animators scale nodes), so a scaled rect grows around its pivot. A rect is recomputed only when
// what it depends on changed; code may change the fields at any time.
//
// UseSafeArea: the anchors refer to the parent's rect less the canvas's safe margin at its top and
// bottom (meant for full-screen panels directly below the canvas).

#include "core/Math.h"
#include "scene/Component.h"

namespace qw {

class Canvas;

// An axis-aligned rectangle: the corner with the smallest coordinates, and the size.
struct UiRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

class RectTransform : public Component {
  QW_COMPONENT(RectTransform)

 public:
  Vec2 AnchorMin{0.5f, 0.5f};
  Vec2 AnchorMax{0.5f, 0.5f};
  Vec2 Pivot{0.5f, 0.5f};
  Vec2 SizeDelta{100.0f, 100.0f};
  Vec2 AnchoredPosition{0.0f, 0.0f};
  bool UseSafeArea = false;

  void VisitFields(FieldVisitor& v) override {
    v("AnchorMin", AnchorMin);
    v("AnchorMax", AnchorMax);
    v("Pivot", Pivot);
    v("SizeDelta", SizeDelta);
    v("AnchoredPosition", AnchoredPosition);
    v("UseSafeArea", UseSafeArea);
  }

  // The rect in the node's local space, around the pivot (the pivot is the origin), as last laid out.
  const UiRect& Rect() const { return m_rect; }
  Vec2 Size() const { return m_rect.Size(); }
  // World corners, bottom-left, top-left, top-right, bottom-right (scale and rotation included).
  void GetWorldCorners(Vec3 (&corners)[4]) const;
  // The box around the world corners in the world's x and y.
  UiRect WorldRect() const;
  // Whether a world point, taken into the node's local plane, lies in the rect.
  bool ContainsWorldPoint(const Vec3& world) const;

  // Moves the pivot to a world point (its x and y in the parent's plane; z is dropped) by setting
  // AnchoredPosition, so later layouts keep it there: how labels follow things in the 3D scene.
  void SetWorldPosition(const Vec3& world);

  // The canvas this rect was last laid out by (nullptr before the first layout).
  Canvas* GetCanvas() const;
  // Changes whenever the rect's size or pivot offset changes (graphics rebuild on it).
  unsigned Version() const { return m_version; }

  // ---- layout (the canvas calls these) ----
  // Lays this rect out inside parentRect (the parent's Rect(), in the parent's local space);
  // safeInset is the canvas's safe margin in canvas units. Moves the node only when its place changed.
  void Layout(Canvas& canvas, const UiRect& parentRect, float safeInset);
  // The rect and local position these inputs give (pure: for layout and its tests).
  static void Compute(const UiRect& parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta,
                      Vec2 anchoredPosition, UiRect& rect, Vec2& localPosition);

 private:
  // Where the pivot sits in the parent's space with AnchoredPosition zero.
  Vec2 AnchorReference() const;

  Ref<Canvas> m_canvas;
  UiRect m_rect;
  UiRect m_parentRect;  // as used by the last layout (safe inset applied)
  unsigned m_version = 0;
};

}  // namespace qw
