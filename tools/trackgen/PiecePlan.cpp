/*
 * Turns the JSON text of a track into a TrackPlan and throws PlanError at the first fault it
 * meets. ParsePlan parses the text, then hands the entries of the piece list to ReadPiece and the
 * duck settings to ReadDucks. ReadPiece fills in a piece's kind and size before it calls
 * ReadOptions, because the limits on the options depend on the piece's ground length. A path such
 * as "pieces[3].rampAt" is built up on the way down so that Fail can name the spot. Keys left out
 * keep the defaults of the structs, and unknown keys are refused.
 */
#include "trackgen/PiecePlan.h"

#include <cmath>
#include <new>

#include <nlohmann/json.hpp>

#include "core/JsonDepth.h"
#include "trackgen/Numbers.h"

namespace trackgen {

namespace {

using Json = nlohmann::ordered_json;

// Used both for the lookup in IsPropType and for the message in ReadOptions. "none" is not a prop
// type, so ReadOptions admits it separately.
constexpr std::string_view kPropTypes[] = {"JumpRamp", "HighJumpRamp", "LevelJumpRamp", "Post", "StaticJumpRamp"};

// An empty `where` is for faults of the document as a whole, which are reported without a place.
[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
  throw PlanError(where.empty() ? problem : where + ": " + problem);
}

std::string Text(double value) { return FormatNumber(value, 3); }

// A number within [lo, hi], or a failure that names the field and the range. `what` names the
// number inside a piece ("a bend's radius"); a key's own value goes without.
double Number(const Json& value, const std::string& where, double lo, double hi, const std::string& what = "") {
  const std::string range = "from " + Text(lo) + " to " + Text(hi);
  const std::string expected = what.empty() ? "expected a number " + range : what + " must be " + range;
  if (!value.is_number()) Fail(where, expected);
  const double x = value.get<double>();
  // Written as a negation so that a NaN, which fails both comparisons, is refused too.
  if (!(x >= lo && x <= hi)) Fail(where, expected + " (got " + Text(x) + ")");
  return x;
}

int WholeNumber(const Json& value, const std::string& where, int lo, int hi) {
  const double x = Number(value, where, lo, hi);
  // The value counts, not its spelling: 3.0 passes and 3.5 fails. Number has already held x
  // between two ints, so the cast cannot overflow.
  if (x != std::floor(x)) Fail(where, "expected a whole number (got " + Text(x) + ")");
  return static_cast<int>(x);
}

// Needs the piece's kind and dimensions already set. A straight of length 2 with ducks but no
// ducksAt fails in the last check, since the default of 3 lies past its end.
void ReadOptions(const Json& options, Piece& piece, const std::string& where) {
  for (const auto& [key, value] : options.items()) {
    const std::string at = where + "." + key;
    if (key == "ramp") {
      // The type is tested first because get<std::string> throws the library's own exception on
      // anything else, and that would not be a PlanError.
      if (!value.is_string() || !(value == "none" || IsPropType(value.get<std::string>()))) {
        std::string names;
        for (std::string_view type : kPropTypes) names += std::string(type) + ", ";
        Fail(at, "expected a prop type (" + names + "or none)");
      }
      piece.ramp = value.get<std::string>();
    } else if (key == "rampAt") {
      // On a bend the limit is the arc: 90 degrees at radius 20 allows up to about 31.416.
      piece.rampAt = Number(value, at, 0, piece.GroundLength());
    } else if (key == "ducks") {
      if (piece.kind != PieceKind::Straight) Fail(at, "ducks go on straights");
      // Zero is refused; a straight without ducks leaves the key out.
      piece.ducks = WholeNumber(value, at, 1, 12);
    } else if (key == "ducksAt") {
      piece.ducksAt = Number(value, at, 0, piece.GroundLength());
    } else {
      Fail(where, "unknown option \"" + key + "\" (ramp, rampAt, ducks, ducksAt)");
    }
  }
  // The default place of a group must fit the piece too, or its ducks would swim on the next one.
  if (piece.ducks > 0 && piece.ducksAt > piece.GroundLength())
    Fail(where + ".ducksAt", "the ducks must start on their straight (at most " + Text(piece.GroundLength()) +
                                 ", here " + Text(piece.ducksAt) + ")");
}

Piece ReadPiece(const Json& item, const std::string& where) {
  // The empty test must come before item[0], which may not be used on an empty array.
  if (!item.is_array() || item.empty() || !item[0].is_string())
    Fail(where, "a piece is a list that starts with its kind, e.g. [\"straight\", 20]");
  const std::string kind = item[0].get<std::string>();
  // The piece's numbers, then perhaps an object of options.
  std::vector<Json> numbers(item.begin() + 1, item.end());
  Json options = Json::object();
  // Only a last element can be the options. An object anywhere else stays among the numbers and is
  // refused by `need`.
  if (!numbers.empty() && numbers.back().is_object()) {
    options = numbers.back();
    numbers.pop_back();
  }
  // Must run before numbers[0] or numbers[1] is touched, as it is what guarantees they exist.
  auto need = [&](std::size_t count, const char* what) {
    bool ok = numbers.size() == count;
    for (const Json& n : numbers) ok = ok && n.is_number();
    if (!ok) Fail(where, what);
  };
  Piece piece;
  if (kind == "straight") {
    need(1, "a straight needs a length");
    piece.kind = PieceKind::Straight;
    piece.length = Number(numbers[0], where, 1, 200, "a straight's length");
  } else if (kind == "bend") {
    need(2, "a bend needs an angle and a radius");
    piece.kind = PieceKind::Bend;
    piece.angle = Number(numbers[0], where, -180, 180, "a bend's angle");
    if (piece.angle == 0) Fail(where, "a bend's angle cannot be 0 (use a straight)");
    piece.radius = Number(numbers[1], where, 5, 100, "a bend's radius");
  } else if (kind == "drop") {
    need(2, "a drop needs a length and a height");
    piece.kind = PieceKind::Drop;
    // The length is read first because it sets the height's limit: a drop 10 long may fall at most
    // 4.
    piece.length = Number(numbers[0], where, 4, 100, "a drop's length");
    // Steeper than this and a boat would leave the water on the way down.
    piece.height = Number(numbers[1], where, 0.1, 0.4 * piece.length, "a drop's height");
  } else {
    Fail(where, "unknown piece \"" + kind + "\" (straight, bend, drop)");
  }
  ReadOptions(options, piece, where);
  return piece;
}

DuckSettings ReadDucks(const Json& value) {
  if (!value.is_object()) Fail("ducks", "expected an object (ActivateInterval, ForwardSpeed, LateralTime)");
  DuckSettings ducks;
  for (const auto& [key, item] : value.items()) {
    const std::string at = "ducks." + key;
    if (key == "ActivateInterval")
      ducks.activateInterval = Number(item, at, 0, 10);
    else if (key == "ForwardSpeed")
      ducks.forwardSpeed = Number(item, at, 0, 10);
    else if (key == "LateralTime")
      ducks.lateralTime = Number(item, at, 0, 10);
    else
      Fail("ducks", "unknown key \"" + key + "\" (ActivateInterval, ForwardSpeed, LateralTime)");
  }
  return ducks;
}

}  // namespace

// The angle's sign only gives the direction, so it is dropped here: -90 degrees at radius 10 is
// about 15.708 long.
double Piece::GroundLength() const {
  return kind == PieceKind::Bend ? std::abs(angle) * std::acos(-1.0) / 180.0 * radius : length;
}

bool IsPropType(std::string_view type) {
  for (std::string_view known : kPropTypes)
    if (known == type) return true;
  return false;
}

TrackPlan ParsePlan(std::string_view text, std::string name) {
  // Checked on the raw text, so nesting that is too deep is refused before a Json tree is built.
  if (auto deep = qw::JsonDepth::FindTooDeep(text))
    Fail("", "nested deeper than " + std::to_string(qw::JsonDepth::kMax) + " arrays and objects (at byte " +
                 std::to_string(*deep) + ")");
  Json json;
  // Failures of the parser become PlanError here, the type callers are told to expect. parse_error
  // derives from Json::exception, so its handler has to stay first.
  try {
    json = Json::parse(text);
  } catch (const Json::parse_error& e) {
    Fail("", std::string("not valid JSON: ") + e.what());
  } catch (const Json::exception& e) {
    Fail("", std::string("cannot be read: ") + e.what());  // a number too large for a double, say
  } catch (const std::bad_alloc&) {
    Fail("", "too large to read");
  }
  if (!json.is_object()) Fail("", "expected an object with a \"pieces\" list");
  TrackPlan plan;
  plan.name = std::move(name);
  bool hasPieces = false;
  // The keys may come in any order, since none of these checks looks at another key's value.
  for (const auto& [key, value] : json.items()) {
    if (key == "segments") {
      plan.segments = WholeNumber(value, key, 16, 4096);
    } else if (key == "slope") {
      plan.slope = Number(value, key, 0, 0.1);
    } else if (key == "start") {
      plan.startLine = Number(value, key, 2, 50);
    } else if (key == "finish") {
      plan.finishBefore = Number(value, key, 4, 50);
    } else if (key == "curveWidthScale") {
      plan.curveWidthScale = Number(value, key, 0, 2);
    } else if (key == "ducks") {
      plan.ducks = ReadDucks(value);
    } else if (key == "pieces") {
      if (!value.is_array() || value.empty()) Fail(key, "expected a list of pieces");
      for (std::size_t i = 0; i < value.size(); ++i)
        plan.pieces.push_back(ReadPiece(value[i], "pieces[" + std::to_string(i) + "]"));
      hasPieces = true;
    } else {
      Fail("", "unknown key \"" + key + "\" (segments, slope, start, finish, curveWidthScale, ducks, pieces)");
    }
  }
  if (!hasPieces) Fail("pieces", "missing: a track needs a list of pieces");
  return plan;
}

}  // namespace trackgen
