#pragma once
// Scripted touches that name where they land, "0.5,0.77@1-1.1; 0.5,0.5@4.5-60": each piece is a
// finger down at X,Y at START and up at END, in seconds of game time. X and Y are fractions of the
// screen from its top-left corner as a player sees it (0..1, y down). Unlike a HoldScript, whose
// presses have no place, a touch is a real finger: it presses the button it lands on. Touches may
// overlap in time; each is a finger of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw {

struct ScriptedTouch {
  float X;  // 0 left .. 1 right
  float Y;  // 0 top .. 1 bottom
  double Start;
  double End;
};

class TouchScript {
 public:
  // Pieces "X,Y@START-END" separated by semicolons; whitespace around parts is fine and empty text
  // touches nothing. On failure error names the piece and what is wrong:
  //   piece 2 ("0.5,1.5@1-2"): the position must lie on the screen (0 to 1 each way)
  static std::optional<TouchScript> Parse(std::string_view text, std::string& error);

  // Appends a touch. Refused (nothing changes) unless x and y lie in 0..1 and 0 <= start < end, all finite.
  [[nodiscard]] bool Add(float x, float y, double start, double end);

  bool Empty() const { return m_touches.empty(); }
  const std::vector<ScriptedTouch>& Touches() const { return m_touches; }

 private:
  static std::string_view Problem(float x, float y, double start, double end);

  std::vector<ScriptedTouch> m_touches;  // in the order given
};

}  // namespace qw
