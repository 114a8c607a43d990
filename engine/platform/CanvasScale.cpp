/*
 * Collects frame times in windows of kWindow, lowers the render scale when a window's median is
 * slow, and turns CSS sizes into drawn pixels with the result.
 */
#include "platform/CanvasScale.h"

#include <algorithm>
#include <cmath>

namespace qw {

namespace {
constexpr float kIgnoredFrameSeconds = 0.25f;
}

void CanvasScale::AddFrame(float seconds) {
  // Written as a negation so that NaN is dropped too.
  if (!(seconds > 0.0f) || seconds > kIgnoredFrameSeconds) return;
  m_frames[m_count++] = seconds;
  if (m_count < kWindow) return;
  m_count = 0;
  std::array<float, kWindow> sorted = m_frames;
  // Index 45 of 90: a few long frames can't move it.
  std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
  if (sorted[kWindow / 2] > SlowFrameSeconds && m_renderScale > MinRenderScale)
    m_renderScale = std::max(MinRenderScale, m_renderScale * StepFactor);
}

float CanvasScale::PixelScale(float devicePixelRatio) const {
  const float ratio = std::isfinite(devicePixelRatio) ? std::clamp(devicePixelRatio, 1.0f, MaxPixelRatio) : 1.0f;
  return ratio * m_renderScale;
}

int CanvasScale::DrawnPixels(double cssPixels, float devicePixelRatio) const {
  // Zero, negative and NaN sizes give 1.
  if (!(cssPixels > 0.0)) return 1;
  const double drawn = std::round(cssPixels * static_cast<double>(PixelScale(devicePixelRatio)));
  return static_cast<int>(std::clamp(drawn, 1.0, 16384.0));
}

}  // namespace qw
