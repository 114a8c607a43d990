#include "ui/CountUp.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "gui/Animator.h"
#include "gui/Text.h"

namespace qw {

void CountUp::Bind(Text* label, std::string_view prefix) {
  m_label = label;
  m_prefix = prefix;
  if (!label) return;
  constexpr std::string_view kLongestNumber = "-2147483648";
  char text[64];
  const std::size_t kept = std::min(prefix.size(), sizeof text - kLongestNumber.size());
  char* out = std::copy_n(prefix.data(), kept, text);
  out = std::copy(kLongestNumber.begin(), kLongestNumber.end(), out);
  label->Reserve(std::string_view(text, static_cast<std::size_t>(out - text)));
}

void CountUp::Start(int target) {
  m_target = target;
  m_elapsed = 0.0f;
  m_running = target != 0;
  Show(0);
}

void CountUp::Advance(float seconds) {
  if (!m_running) return;
  // A frame time that is not a number would stall the count for ever; it ends the count instead.
  m_elapsed = std::isfinite(seconds) ? m_elapsed + std::max(seconds, 0.0f) : kDelay + kDuration;
  Show(ValueAt(m_target, m_elapsed));
  if (m_elapsed >= kDelay + kDuration) m_running = false;
}

void CountUp::Finish() {
  m_running = false;
  m_elapsed = kDelay + kDuration;
  Show(m_target);
}

int CountUp::ValueAt(int target, float elapsed) {
  const float t = std::clamp((elapsed - kDelay) / kDuration, 0.0f, 1.0f);
  if (t >= 1.0f) return target;
  // Fast, then settling, as the panels' eased transitions move.
  const double eased = Animator::Eased(AnimatorEase::EaseOut, t);
  const double value = std::trunc(static_cast<double>(target) * eased);  // towards 0: never past target
  return static_cast<int>(value);
}

void CountUp::Show(int value) {
  m_shown = value;
  Text* label = m_label.Get();
  if (!label) return;
  // The longest prefix the panels use is the coin sprite's tag; a longer one is cut, never overrun.
  char text[64];
  const std::size_t kept = std::min(m_prefix.size(), sizeof text - 12);
  char* out = std::copy_n(m_prefix.data(), kept, text);
  out = std::to_chars(out, text + sizeof text, value).ptr;
  label->SetText(std::string_view(text, static_cast<std::size_t>(out - text)));
}

}  // namespace qw
