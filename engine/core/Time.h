#pragma once
// Frame timing of one world. Frame time is the real time of the frame times the global time scale,
// so a scale of 0 stops the game while real-time waits keep running.

#include <cstdint>

namespace qw {

class Time {
 public:
  // Seconds of game time in the current frame (real frame time x time scale).
  float DeltaTime() const { return m_deltaTime; }
  // Seconds of real time in the current frame, unaffected by the time scale.
  float UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
  float TimeScale() const { return m_timeScale; }
  // Negative scales are treated as 0.
  void SetTimeScale(float scale) { m_timeScale = scale > 0.0f ? scale : 0.0f; }
  // Game time since the world started (sum of DeltaTime).
  double GameTime() const { return m_gameTime; }
  // Real time since the world started (sum of UnscaledDeltaTime).
  double RealTime() const { return m_realTime; }
  // Number of frames begun so far; the first frame is frame 1.
  std::int64_t FrameCount() const { return m_frameCount; }

  // Starts a frame that lasted realSeconds of real time.
  void BeginFrame(float realSeconds) {
    if (!(realSeconds > 0.0f)) realSeconds = 0.0f;
    m_unscaledDeltaTime = realSeconds;
    m_deltaTime = realSeconds * m_timeScale;
    m_realTime += realSeconds;
    m_gameTime += m_deltaTime;
    ++m_frameCount;
  }

 private:
  float m_deltaTime = 0.0f;
  float m_unscaledDeltaTime = 0.0f;
  float m_timeScale = 1.0f;
  double m_gameTime = 0.0;
  double m_realTime = 0.0;
  std::int64_t m_frameCount = 0;
};

}  // namespace qw
