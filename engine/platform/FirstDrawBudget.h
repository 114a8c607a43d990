#pragma once
// The first-draw budget: on a software renderer the first draw of a new state (program, blending,
// depth, culling, facing, sampling) compiles code inside the driver, so a frame may spend only so
// long on first draws and the rest wait for the next frames. This keeps which states were drawn
// before, in a fixed table (beyond it every state counts as drawn, so nothing allocates), and the
// time this frame has spent on new ones. The first frame draws only what must show at once.

#include <cstdint>

namespace qw {

class FirstDrawBudget {
 public:
  enum class Check { DrawnBefore, Now, Later };

  void SetSeconds(double seconds) { m_seconds = seconds; }
  bool On() const { return m_seconds > 0.0; }
  bool DrawnAFrame() const { return m_drawnAFrame; }

  // A frame starts: nothing spent yet; worldWaits holds back every new state not drawn `always`.
  void BeginFrame(bool worldWaits) {
    m_spent = 0.0;
    m_worldWaits = worldWaits;
  }
  void EndFrame() { m_drawnAFrame = true; }

  // Drawn before (or the table is full, so it counts as drawn).
  bool Knows(std::uint64_t state) const;
  // Whether a draw of this state may go now: `always` for what must not wait once a frame is
  // drawn; a new one waits on the first frame, while the world waits, or once the budget is spent
  // (so at least one new state goes each frame after the first).
  Check CheckState(std::uint64_t state, bool always) const;
  // A new state's first draw took this long.
  void Drawn(std::uint64_t state, double seconds);

 private:
  static constexpr int kStatesKept = 256;  // far more than a scene uses
  double m_seconds = 0.0;
  double m_spent = 0.0;
  bool m_drawnAFrame = false;
  bool m_worldWaits = false;
  std::uint64_t m_states[kStatesKept] = {};
  int m_count = 0;
};

}  // namespace qw
