#pragma once
// A track as a designer writes it: a list of pieces (straights, bends, drops) walked from the
// origin, with the few settings that place the start and finish lines, ramps and ducks. Read from
// tools/trackgen/tracks/<Name>.json; tools/trackgen/README.md describes the format.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trackgen {

// Bad input, named by where it sits in the piece file: "pieces[3]: a bend needs an angle and a radius".
class PlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PieceKind { Straight, Bend, Drop };

struct Piece {
  PieceKind kind = PieceKind::Straight;
  double length = 0;  // along the ground: a straight's or a drop's; a bend's comes from its arc
  double angle = 0;   // degrees, bends only: negative turns left, positive right
  double radius = 0;  // bends only
  double height = 0;  // drops only: how far the floor falls over the piece

  // What sits on the piece. An empty ramp leaves it to the tool; "none" keeps the piece clear.
  std::string ramp;
  std::optional<double> rampAt;  // from the piece's start; default 5 before its end
  int ducks = 0;
  double ducksAt = 3;  // from the piece's start

  // Length along the ground, whatever the kind.
  double GroundLength() const;
};

// Shared by every duck group of a track.
struct DuckSettings {
  double activateInterval = 0.6;
  double forwardSpeed = 0.4;
  double lateralTime = 2.0;
};

struct TrackPlan {
  std::string name;
  int segments = 256;
  double slope = 0.015;     // the floor falls this much per unit along the ground, everywhere
  double startLine = 10;    // from the start of the centreline
  double finishBefore = 9;  // the finish line lies this far before the end of the centreline
  double curveWidthScale = 0.5;
  DuckSettings ducks;
  std::vector<Piece> pieces;
};

// Reads a piece file's text; name is the track's (the file's stem). Throws PlanError.
TrackPlan ParsePlan(std::string_view text, std::string name);

// The prop types a ramp may name, as the game spells them.
bool IsPropType(std::string_view type);

}  // namespace trackgen
