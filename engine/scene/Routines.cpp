/*
 * Keeps timed callbacks in one list, each with an absolute due time on its chosen clock.
 * Cancelling or running an entry only marks it as not live, and RunDue erases such entries after
 * its loop, so callbacks may start or cancel routines without shifting entries still to be
 * visited.
 */
#include "scene/Routines.h"

#include <algorithm>

#include "core/Time.h"
#include "scene/Component.h"

namespace qw {

namespace {
double Clock(const Time& time, TimeBase base) { return base == TimeBase::Real ? time.RealTime() : time.GameTime(); }
}  // namespace

Routines::Routines() { m_routines.reserve(64); }

void Routines::Start(Component& owner, const Time& time, float seconds, TimeBase base, std::function<void()> callback) {
  m_routines.push_back({&owner, Clock(time, base) + seconds, base, std::move(callback), true});
}

void Routines::CancelAll(const Component& owner) {
  for (Routine& r : m_routines) {
    if (r.owner == &owner && r.live) {
      r.live = false;
      // Frees whatever the callback captured at once, though the entry stays until the next
      // RunDue.
      r.callback = nullptr;
    }
  }
}

void Routines::RunDue(const Time& time) {
  // Routines started by a callback land at or beyond this count, so even a zero-second one waits
  // for the next check.
  const std::size_t count = m_routines.size();
  for (std::size_t i = 0; i < count; ++i) {
    Routine& r = m_routines[i];
    if (!r.live || Clock(time, r.base) < r.due) continue;
    r.live = false;
    std::function<void()> callback = std::move(r.callback);
    callback();  // may start routines (the list may move: r is not touched again)
  }
  std::erase_if(m_routines, [](const Routine& r) { return !r.live; });
}

std::size_t Routines::Pending() const {
  return static_cast<std::size_t>(
      std::count_if(m_routines.begin(), m_routines.end(), [](const Routine& r) { return r.live; }));
}

}  // namespace qw
