#pragma once
// Listens to an Input and keeps a recording of the run: every event it takes in, grouped by the
// frame whose latch they came before, with that frame's real time and pause change. Room for an
// hour of play is reserved up front; past that the lists grow by doubling, so a frame allocates
// nothing in the usual run.

#include "input/Input.h"
#include "input/InputRecording.h"

namespace qw {

class InputRecorder final : public InputListener {
 public:
  static constexpr std::size_t kReservedFrames = 60 * 60 * 60;
  static constexpr std::size_t kReservedEvents = 64 * 1024;

  explicit InputRecorder(RecordingHeader header);
  // The header's texts fit the file (each within InputRecording::kMaxText, the stored record
  // within kMaxStoredRecord); a recorder that does not fit should not be used.
  bool HeaderFits() const;

  // The pause change the app delivered before the coming frame.
  // A resume after a pause noted for the same frame (the paused frames stepped nothing) keeps both.
  void NotePause(PauseChange pause) {
    m_pause = pause == PauseChange::Resumed && m_pause == PauseChange::Paused ? PauseChange::PausedAndResumed : pause;
  }

  void OnInputEvent(const InputEvent& event) override;
  void OnInputLatched(float frameTime) override;

  const InputRecording& Recording() const { return m_recording; }
  // Frames recorded since the last MarkWritten.
  bool Unwritten() const { return m_unwritten; }
  void MarkWritten() { m_unwritten = false; }

 private:
  InputRecording m_recording;
  std::size_t m_frameStart = 0;  // the first event of the frame being gathered
  PauseChange m_pause = PauseChange::None;
  bool m_unwritten = true;
};

}  // namespace qw
