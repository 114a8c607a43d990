#pragma once
// The real time of each frame: measured between calls, clamped so that a long stall (a debugger,
// a window drag, the app coming back from the background) counts as one slow frame instead of a
// leap, or forced to a fixed value for deterministic runs. The world scales it by the time scale.

#include <chrono>

namespace qw {

class FrameClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr float kMaxFrameTime = 0.1f;

  // fixedDt > 0 forces every frame to that length.
  explicit FrameClock(float fixedDt = 0.0f) : m_fixedDt(fixedDt) {}

  static constexpr float kResumeFrameTime = 1.0f / 60.0f;

  // Seconds since the previous call (0 for the first), clamped to kMaxFrameTime.
  float Next(TimePoint now) {
    if (m_fixedDt > 0.0f) return m_fixedDt;
    float dt = m_started ? std::chrono::duration<float>(now - m_last).count() : 0.0f;
    m_last = now;
    m_started = true;
    if (m_resumed) {
      // Back from the background: the time away is not game time, but the first frame is a whole
      // one, so a finger put down at once already drives.
      m_resumed = false;
      return kResumeFrameTime;
    }
    if (!(dt > 0.0f)) return 0.0f;  // a clock that stood still or went back
    return dt < kMaxFrameTime ? dt : kMaxFrameTime;
  }

  // The app comes back after a pause: the next frame is one ordinary frame long, however long the
  // pause was, and measuring starts again from it.
  void Resume() { m_resumed = true; }

 private:
  bool m_resumed = false;
  float m_fixedDt;
  TimePoint m_last{};
  bool m_started = false;
};

}  // namespace qw
