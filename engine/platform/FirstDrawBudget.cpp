/*
 * Decides whether a state's draw may go now, from the table of drawn states and the seconds Drawn
 * adds up.
 */
#include "platform/FirstDrawBudget.h"

namespace qw {

bool FirstDrawBudget::Knows(std::uint64_t state) const {
  for (int i = 0; i < m_count; ++i)
    if (m_states[i] == state) return true;
  return m_count == kStatesKept;
}

FirstDrawBudget::Check FirstDrawBudget::CheckState(std::uint64_t state, bool always) const {
  if (Knows(state)) return Check::DrawnBefore;
  if (always) return Check::Now;
  // Checked before the draw, so the last one may overrun the budget.
  if (!m_drawnAFrame || m_worldWaits || m_spent >= m_seconds) return Check::Later;
  return Check::Now;
}

void FirstDrawBudget::Drawn(std::uint64_t state, double seconds) {
  m_spent += seconds;
  if (m_count < kStatesKept) m_states[m_count++] = state;
}

}  // namespace qw
