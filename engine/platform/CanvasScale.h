#pragma once
// How many drawn pixels the browser's canvas gets for each of the page's CSS pixels: the device's
// pixel ratio up to a cap (past about two, a phone's fill rate goes on detail nobody can see), times
// a render scale that steps down while frames take too long, so a slow phone keeps its frame rate.
// It only steps down: a scale that rose again would make a device on the edge blur and sharpen by
// turns. Frames longer than a quarter second (a hidden tab, a stall while loading) say nothing
// about drawing and are left out.

#include <array>
#include <cstddef>

namespace qw {

class CanvasScale {
 public:
  float MaxPixelRatio = 2.0f;
  // The median frame over a window longer than this is slow (below 40 frames a second).
  float SlowFrameSeconds = 1.0f / 40.0f;
  float StepFactor = 0.8f;
  float MinRenderScale = 0.5f;
  static constexpr std::size_t kWindow = 90;

  // One frame's length, start to start.
  void AddFrame(float seconds);
  float RenderScale() const { return m_renderScale; }
  // Drawn pixels per CSS pixel for a device pixel ratio (below 1 counts as 1).
  float PixelScale(float devicePixelRatio) const;
  // The canvas's drawn size along one side of cssPixels; at least 1.
  int DrawnPixels(double cssPixels, float devicePixelRatio) const;

 private:
  std::array<float, kWindow> m_frames{};
  std::size_t m_count = 0;
  float m_renderScale = 1.0f;
};

}  // namespace qw
