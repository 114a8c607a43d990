#pragma once
// A number on a label that counts up from 0 to its value when a panel opens, so a score or a coin
// balance is seen adding up rather than appearing at once. It waits Delay seconds (the panel's way
// in), then runs over Duration seconds, quickly at first and settling on the value; Finish shows
// the value at once (a tap skips the count). The text goes through a fixed buffer, prefix then
// digits, so counting allocates nothing.

#include <string_view>

#include "scene/Object.h"

namespace qw {

class Text;

class CountUp {
 public:
  static constexpr float kDelay = 0.2f;     // seconds before counting starts
  static constexpr float kDuration = 0.8f;  // seconds from 0 to the value

  // The label written, and the text before the number (the coin sprite for coin counts); the
  // prefix must outlive the counter (a literal or a constant). The label makes room for the prefix
  // and any whole number now, so counting allocates nothing.
  void Bind(Text* label, std::string_view prefix = {});
  // Shows 0 and starts counting towards target.
  void Start(int target);
  // Runs the count on by seconds of real time and writes the value reached.
  void Advance(float seconds);
  // Shows the value at once.
  void Finish();

  bool Running() const { return m_running; }
  int Target() const { return m_target; }
  int Shown() const { return m_shown; }

  // The value shown after elapsed seconds (Delay included) of a count to target: 0 until the delay
  // has passed, target from the end on, eased out between (never past target, never back).
  static int ValueAt(int target, float elapsed);

 private:
  void Show(int value);

  Ref<Text> m_label;
  std::string_view m_prefix;
  int m_target = 0;
  int m_shown = 0;
  float m_elapsed = 0.0f;
  bool m_running = false;
};

}  // namespace qw
