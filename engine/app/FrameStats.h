#pragma once
// What a run with a frame limit cost: wall-clock frames a second, the median CPU time of the main
// thread per frame, the whole process's CPU per frame (a software renderer's threads included) and
// the draw calls and triangles per frame. The first frames (shader compiles, first uploads) are
// warm-up and not counted. Room for every sample is taken at construction, so recording a frame
// allocates nothing; the summary sorts a copy once, at the end.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace qw {

class FrameStats {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Frames past this many warm-up frames are counted (none are skipped in runs under 20 frames).
  static constexpr int kWarmUpFrames = 10;

  // frames: the run's frame limit (the samples' room; frames past it are not kept).
  explicit FrameStats(int frames);

  struct Times {
    TimePoint wall;
    double threadCpu = 0.0;   // seconds of this thread's CPU time
    double processCpu = 0.0;  // seconds of the whole process's CPU time
  };
  // The clocks now.
  static Times Now();

  void BeginFrame(const Times& at);
  void EndFrame(const Times& at, const DrawStats& draws);

  struct Summary {
    int frames = 0;   // all frames recorded
    int counted = 0;  // after the warm-up
    double seconds = 0.0;
    double framesPerSecond = 0.0;
    double medianCpuMs = 0.0;           // the main thread's
    double processCpuMsPerFrame = 0.0;  // mean, every thread's
    double drawCalls = 0.0;             // mean per counted frame
    double triangles = 0.0;
  };
  Summary Summarise() const;
  // "Frame rate: 600 frames (590 counted after 10 warm-up), ..."; empty with nothing counted.
  std::string Line() const;

 private:
  int m_warmUp;
  int m_frames = 0;
  Times m_begin{};         // of the current frame
  Times m_firstCounted{};  // start of the first counted frame
  Times m_last{};          // end of the last frame
  std::vector<float> m_cpuMs;
  double m_drawCalls = 0.0, m_triangles = 0.0;
};

}  // namespace qw
