#pragma once
// Where the screen's buttons are, in pixels, for whatever presses them as a finger would: an
// autoplay player, a test driving the real panels. A button is found on the active scene by its
// node's name or by an operation it calls; its tap point is where a press reaches it through the
// canvas's own hit test (the centre of its rect, when nothing drawn over it takes the press).
//
// Screen points are pixels with the origin at the bottom-left and y up, as Input takes them. The
// answers are those of the last layout, so a button made or moved this frame is found from the next.

#include <optional>
#include <string_view>

#include "core/Math.h"
#include "gui/RectTransform.h"

namespace qw {

class Button;
class World;

class ButtonFinder {
 public:
  // The first enabled button (depth-first pre-order over the active scene) on a node of that name.
  static Button* ByName(World& world, std::string_view nodeName);
  // The first enabled button that calls the operation on a click.
  static Button* ByOperation(World& world, std::string_view operation);

  // The pixel box a laid-out rect covers on screen (scale and rotation included); none for a rect
  // not yet laid out or below a world-space canvas.
  static std::optional<UiRect> ScreenRect(const RectTransform& rect);
  // Where a press reaches the button: the centre of its screen rect, when the button is enabled and
  // interactable and the topmost hit there belongs to it. None otherwise (covered, faded out,
  // switched off, not laid out).
  static std::optional<Vec2> TapPoint(const Button& button);
  // The interactable button a press at the screen point would reach on any screen canvas, or nullptr.
  static Button* ButtonAt(World& world, Vec2 screen);
};

}  // namespace qw
