/*
 * Places each rect inside its parent's and converts between that layout and world space. Layout
 * trims the parent's rect, has Compute do the arithmetic, then stores the result and moves the
 * node. SetWorldPosition works backwards from a point to AnchoredPosition using the parent rect
 * Layout stored, so it needs an earlier layout to be meaningful.
 */
#include "gui/RectTransform.h"

#include <algorithm>

#include "gui/Canvas.h"

namespace qw {

Canvas* RectTransform::GetCanvas() const { return m_canvas.Get(); }

// Example: parent {-400, -300, 800, 600}, anchors (0, 0) to (1, 0), pivot (0.5, 0), sizeDelta
// (-20, 50) and anchoredPosition (0, 10) give size (780, 50), localPosition (0, -290) and rect
// {-390, 0, 780, 50}.
void RectTransform::Compute(const UiRect& parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta,
                            Vec2 anchoredPosition, UiRect& rect, Vec2& localPosition) {
  const Vec2 low = parentRect.Min() + parentRect.Size() * anchorMin;
  const Vec2 high = parentRect.Min() + parentRect.Size() * anchorMax;
  const Vec2 size = high - low + sizeDelta;
  localPosition = low + (high - low) * pivot + anchoredPosition;
  rect = {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

void RectTransform::Layout(Canvas& canvas, const UiRect& parentRect, float safeInset) {
  if (m_canvas.Get() != &canvas) m_canvas = &canvas;
  UiRect within = parentRect;
  if (UseSafeArea) {
    // Taken off both ends, hence the cap at half the height: 100 on a height of 150 becomes 75 and
    // leaves 0.
    const float inset = std::clamp(safeInset, 0.0f, within.height * 0.5f);
    within.y += inset;
    within.height -= 2.0f * inset;
  }
  m_parentRect = within;
  UiRect rect;
  Vec2 local;
  Compute(within, AnchorMin, AnchorMax, Pivot, SizeDelta, AnchoredPosition, rect, local);
  // The rect is relative to the pivot, so a pure move leaves it equal and causes no mesh rebuild.
  if (rect != m_rect) {
    m_rect = rect;
    ++m_version;
  }
  // Setting the position dirties the world matrices below, so only a real move does it.
  Node& node = GetNode();
  const Vec3 position(local.x, local.y, 0.0f);
  if (node.LocalPosition() != position) node.SetLocalPosition(position);
}

// Must match Compute's localPosition without its anchoredPosition term, or SetWorldPosition's
// result would shift at the next layout.
Vec2 RectTransform::AnchorReference() const {
  const Vec2 low = m_parentRect.Min() + m_parentRect.Size() * AnchorMin;
  const Vec2 high = m_parentRect.Min() + m_parentRect.Size() * AnchorMax;
  return low + (high - low) * Pivot;
}

void RectTransform::SetWorldPosition(const Vec3& world) {
  Node& node = GetNode();
  const Node* parent = node.Parent();
  const Vec3 local = parent ? parent->InverseTransformPoint(world) : world;
  AnchoredPosition = Vec2(local.x, local.y) - AnchorReference();
  // Moves the node at once instead of waiting for the next layout, which arrives at the same
  // place.
  node.SetLocalPosition(Vec3(local.x, local.y, 0.0f));
}

void RectTransform::GetWorldCorners(Vec3 (&corners)[4]) const {
  const Node& node = GetNode();
  const Vec2 lo = m_rect.Min(), hi = m_rect.Max();
  corners[0] = node.TransformPoint(Vec3(lo.x, lo.y, 0.0f));
  corners[1] = node.TransformPoint(Vec3(lo.x, hi.y, 0.0f));
  corners[2] = node.TransformPoint(Vec3(hi.x, hi.y, 0.0f));
  corners[3] = node.TransformPoint(Vec3(hi.x, lo.y, 0.0f));
}

UiRect RectTransform::WorldRect() const {
  Vec3 corners[4];
  GetWorldCorners(corners);
  // Starts from a real corner; starting from zero would stretch the box to the world origin.
  Vec2 lo(corners[0]), hi(corners[0]);
  for (const Vec3& c : corners) {
    lo = glm::min(lo, Vec2(c));
    hi = glm::max(hi, Vec2(c));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsWorldPoint(const Vec3& world) const {
  // Going to local space undoes the node's rotation and scale, so a plain edge test is enough.
  const Vec3 local = GetNode().InverseTransformPoint(world);
  return m_rect.Contains(Vec2(local));
}

}  // namespace qw
