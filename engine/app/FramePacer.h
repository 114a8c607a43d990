#pragma once
// How the native loop spends what is left of a frame. Measured-time runs with vsync are held to
// about 60 frames a second, so a headless run or a display that does not wait does not spin a
// core; deterministic runs (a fixed frame time) and --no-vsync runs go as fast as they can.

#include <chrono>
#include <optional>

namespace qw {

class FramePacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr float kFrameTime = 1.0f / 60.0f;

  // Whether a run with this forced frame time (0: measured) and vsync setting is paced at all.
  static bool Paces(float fixedDt, bool vsync) { return !(fixedDt > 0.0f) && vsync; }

  FramePacer(float fixedDt, bool vsync) : m_paces(Paces(fixedDt, vsync)) {}

  bool PacesFrames() const { return m_paces; }

  // The loop starts its first frame at now.
  void Begin(TimePoint now) { m_frameStart = now; }
  // Called after each frame: when to sleep until before the next, or nothing to go straight on. A
  // frame that overran starts the next one at once and the schedule restarts from now, so a stall
  // is never made up with a burst of unpaced frames.
  std::optional<TimePoint> After(TimePoint now) {
    if (!m_paces) return std::nullopt;
    m_frameStart +=
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(kFrameTime));
    if (m_frameStart > now) return m_frameStart;
    m_frameStart = now;
    return std::nullopt;
  }

 private:
  bool m_paces;
  TimePoint m_frameStart{};
};

}  // namespace qw
