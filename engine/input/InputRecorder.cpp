/*
 * Gathers a run into two flat lists: events are appended as they arrive, and each latch closes a
 * frame over those that came since the latch before.
 */
#include "input/InputRecorder.h"

#include <utility>

namespace qw {

InputRecorder::InputRecorder(RecordingHeader header) {
  m_recording.Header = std::move(header);
  m_recording.Frames.reserve(kReservedFrames);
  m_recording.Events.reserve(kReservedEvents);
}

bool InputRecorder::HeaderFits() const {
  const RecordingHeader& h = m_recording.Header;
  auto fits = [](const std::string& text) { return text.size() <= InputRecording::kMaxText; };
  // Width and Height are signed, so the lower bound also keeps negatives from the unsigned casts
  // in ToBytes.
  bool ok = fits(h.Build) && fits(h.Scene) && h.GameValues.size() <= InputRecording::kMaxGameValues &&
            h.StoredRecord.size() <= InputRecording::kMaxStoredRecord && h.Width >= 1 && h.Height >= 1 &&
            h.Width <= InputRecording::kMaxScreenSide && h.Height <= InputRecording::kMaxScreenSide;
  for (const auto& [name, value] : h.GameValues) ok = ok && fits(name) && fits(value);
  return ok;
}

void InputRecorder::OnInputEvent(const InputEvent& event) { m_recording.Events.push_back(event); }

void InputRecorder::OnInputLatched(float frameTime) {
  const std::size_t end = m_recording.Events.size();
  // With 5 events already closed and 8 in the list, this frame gets FirstEvent 5 and EventCount 3.
  // The exchange resets the pause, so one frame alone carries it.
  m_recording.Frames.push_back({frameTime, std::exchange(m_pause, PauseChange::None),
                                static_cast<std::uint32_t>(m_frameStart),
                                static_cast<std::uint32_t>(end - m_frameStart)});
  m_frameStart = end;
  m_unwritten = true;
}

}  // namespace qw
