/*
 * Finds buttons by node name, by operation or by screen point, and works out where to tap one. The
 * lookups share a depth-first search over active nodes. The point queries share HitButton, so
 * TapPoint gives a point only if a press there reaches that very button.
 */
#include "gui/ButtonFinder.h"

#include <algorithm>

#include "gui/Button.h"
#include "gui/Canvas.h"
#include "gui/Graphic.h"
#include "scene/World.h"

namespace qw {

namespace {

// The first enabled component of type T on an active node below `node` (itself included) that
// `match` accepts, depth-first pre-order.
template <class T, class Match>
T* FindFirst(const Node& node, const Match& match) {
  // A node's own components are tried before its children, so a parent wins over its descendants.
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (auto* t = dynamic_cast<T*>(node.ComponentAt(i)); t && t->IsActiveAndEnabled() && match(*t)) return t;
  // An inactive child is skipped along with its whole subtree.
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (const Node* child = node.Child(i); child->ActiveInHierarchy())
      if (T* t = FindFirst<T>(*child, match)) return t;
  return nullptr;
}

// The interactable button a press at the screen point reaches on this canvas, as Canvas routes it.
Button* HitButton(const Canvas& canvas, Vec2 screen) {
  if (canvas.IsWorldSpace() || !canvas.IsActiveAndEnabled()) return nullptr;
  const Graphic* hit = canvas.Raycast(screen);
  // The graphic hit may be a child of the button, such as its label, so the button is looked for
  // up the parents.
  Button* button = hit ? hit->GetNode().GetComponentInParent<Button>() : nullptr;
  return button && button->IsActiveAndEnabled() && button->Interactable ? button : nullptr;
}

}  // namespace

Button* ButtonFinder::ByName(World& world, std::string_view nodeName) {
  return FindFirst<Button>(world.Root(), [&](const Button& b) { return b.GetNode().Name() == nodeName; });
}

Button* ButtonFinder::ByOperation(World& world, std::string_view operation) {
  return FindFirst<Button>(world.Root(), [&](const Button& b) {
    return std::find(b.OnClick.begin(), b.OnClick.end(), operation) != b.OnClick.end();
  });
}

std::optional<UiRect> ButtonFinder::ScreenRect(const RectTransform& rect) {
  const Canvas* canvas = rect.GetCanvas();
  if (!canvas || canvas->IsWorldSpace()) return std::nullopt;
  Vec3 corners[4];
  rect.GetWorldCorners(corners);
  // Both start at a real corner; starting from zero would stretch the box to the origin.
  Vec2 lo = canvas->WorldToScreenPoint(corners[0]), hi = lo;
  for (const Vec3& corner : corners) {
    const Vec2 p = canvas->WorldToScreenPoint(corner);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Position and size: corners spanning (10, 20) to (110, 60) give 10, 20, 100, 40. For a turned
  // rect this is the box around it.
  return UiRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::optional<Vec2> ButtonFinder::TapPoint(const Button& button) {
  if (!button.IsActiveAndEnabled() || !button.Interactable) return std::nullopt;
  const RectTransform* rect = button.GetComponent<RectTransform>();
  const std::optional<UiRect> box = rect ? ScreenRect(*rect) : std::nullopt;
  if (!box) return std::nullopt;
  const Vec2 centre = box->Center();
  // A box implies both rect and canvas exist, so they can be dereferenced. If something else takes
  // the press at the centre, there is no tap point.
  if (HitButton(*rect->GetCanvas(), centre) != &button) return std::nullopt;
  return centre;
}

Button* ButtonFinder::ButtonAt(World& world, Vec2 screen) {
  Button* found = nullptr;
  // The search serves only as a walk over the canvases: the match stores the button, and accepting
  // the canvas stops the walk at the first one with a hit.
  FindFirst<Canvas>(world.Root(), [&](const Canvas& canvas) {
    found = HitButton(canvas, screen);
    return found != nullptr;
  });
  return found;
}

}  // namespace qw
