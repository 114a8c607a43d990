#pragma once
// A hold pattern in seconds of game time, "0.0-2.5, 3.0-6.0": the screen counts as held from each
// start up to (not including) its end. Tests and tools drive the game with it instead of a finger.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw {

struct HoldSpan {
  double Start;
  double End;
};

class HoldScript {
 public:
  // Pieces "start-end" separated by commas, in increasing order and not overlapping; whitespace around
  // pieces is fine and empty text holds nothing. On failure error names the piece and what is wrong:
  //   piece 2 ("3.0-2.0"): the end must come after the start
  static std::optional<HoldScript> Parse(std::string_view text, std::string& error);

  // Appends a hold after the last one. Refused (nothing changes) unless both times are finite,
  // 0 <= start < end, and start is not before the last hold ends. A hold that starts exactly where the
  // last one ends extends it: there is no release between them.
  [[nodiscard]] bool Add(double start, double end);

  bool IsHeld(double gameTime) const;
  bool Empty() const { return m_holds.empty(); }
  const std::vector<HoldSpan>& Holds() const { return m_holds; }

  // Calls onChange(held) for every moment in (after, upTo] at which the held state changes, in order.
  // This is how a frame sees a hold shorter than itself.
  template <class F>
  void ForEachChange(double after, double upTo, F&& onChange) const {
    auto it = std::upper_bound(m_holds.begin(), m_holds.end(), after,
                               [](double t, const HoldSpan& hold) { return t < hold.End; });
    for (; it != m_holds.end() && it->Start <= upTo; ++it) {
      if (it->Start > after) onChange(true);
      if (it->End <= upTo) onChange(false);
    }
  }

 private:
  // Why start-end cannot come next, or empty when it can.
  std::string_view Problem(double start, double end) const;
  void Append(double start, double end);

  std::vector<HoldSpan> m_holds;  // sorted, with a gap between neighbours
};

}  // namespace qw
