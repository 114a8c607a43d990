/*
 * Gathers the cost of each frame and boils it down to one line of averages. The caller takes clock
 * readings with Now and passes them to BeginFrame and EndFrame in pairs, since EndFrame subtracts
 * the reading BeginFrame stored.
 */
#include "app/FrameStats.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace qw {

namespace {

double CpuSeconds(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// A limit of 20 skips 10 frames and keeps room for 10 samples; 19 skips none. A negative limit
// reserves nothing.
FrameStats::FrameStats(int frames) : m_warmUp(frames >= 2 * kWarmUpFrames ? kWarmUpFrames : 0) {
  m_cpuMs.reserve(static_cast<std::size_t>(std::max(frames - m_warmUp, 0)));
}

FrameStats::Times FrameStats::Now() {
  return {std::chrono::steady_clock::now(), CpuSeconds(CLOCK_THREAD_CPUTIME_ID), CpuSeconds(CLOCK_PROCESS_CPUTIME_ID)};
}

void FrameStats::BeginFrame(const Times& at) {
  m_begin = at;
  // m_frames still counts only finished frames here, so this matches once, at the start of the
  // first counted frame.
  if (m_frames == m_warmUp) m_firstCounted = at;
}

void FrameStats::EndFrame(const Times& at, const DrawStats& draws) {
  const bool counted = m_frames >= m_warmUp;
  ++m_frames;
  m_last = at;
  if (!counted) return;
  // Stopping at the capacity means push_back never reallocates in the middle of a run. Totals
  // below still grow, so the means cover frames that the median does not.
  if (m_cpuMs.size() < m_cpuMs.capacity())
    m_cpuMs.push_back(static_cast<float>((at.threadCpu - m_begin.threadCpu) * 1000.0));
  m_drawCalls += draws.drawCalls;
  m_triangles += static_cast<double>(draws.triangles);
}

FrameStats::Summary FrameStats::Summarise() const {
  Summary s;
  s.frames = m_frames;
  s.counted = std::max(m_frames - m_warmUp, 0);
  // Returning here keeps the divisions below from dividing by zero.
  if (s.counted == 0) return s;
  s.seconds = std::chrono::duration<double>(m_last.wall - m_firstCounted.wall).count();
  s.framesPerSecond = s.seconds > 0.0 ? s.counted / s.seconds : 0.0;
  s.processCpuMsPerFrame = (m_last.processCpu - m_firstCounted.processCpu) * 1000.0 / s.counted;
  s.drawCalls = m_drawCalls / s.counted;
  s.triangles = m_triangles / s.counted;
  if (!m_cpuMs.empty()) {
    std::vector<float> sorted = m_cpuMs;
    // With an even number of samples this is the upper of the two middle ones: of 10, the sixth
    // smallest.
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    s.medianCpuMs = *middle;
  }
  return s;
}

std::string FrameStats::Line() const {
  const Summary s = Summarise();
  if (s.counted == 0) return "";
  char line[320];
  std::snprintf(line, sizeof line,
                "Frame rate: %d frames (%d counted after %d warm-up) in %.3f s: %.1f frames a second, median CPU "
                "%.3f ms a frame on the main thread, %.3f ms of the process's CPU a frame, %.1f draw calls and %.0f "
                "triangles a frame",
                s.frames, s.counted, m_warmUp, s.seconds, s.framesPerSecond, s.medianCpuMs, s.processCpuMsPerFrame,
                s.drawCalls, s.triangles);
  return line;
}

}  // namespace qw
