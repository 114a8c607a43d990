/*
 * Parses the bytes as a recording, checks that it writes back unchanged, then drives an input and
 * a world through its frames. Each frame's events go in before the world steps by that frame's
 * time.
 */
#include "fuzz/FuzzTargets.h"
#include "input/Input.h"
#include "input/InputRecording.h"
#include "scene/World.h"

namespace qw::fuzz {

Outcome ReplayFile(std::string_view bytes) {
  std::string error;
  const std::optional<InputRecording> recording = InputRecording::FromBytes(bytes, error);
  if (!recording) {
    Expect(!error.empty(), "a refused replay file says why");
    return Outcome::Refused;
  }
  Expect(recording->ToBytes() == bytes, "an accepted replay file writes back byte for byte");

  // Its frames replayed through input as the app replays them.
  Input input;
  World world;
  world.AddSystem(input);
  world.SetService(&input);
  input.SetScreenSize(static_cast<float>(recording->Header.Width), static_cast<float>(recording->Header.Height));
  input.SetReplaying(true);
  for (const RecordedFrame& frame : recording->Frames) {
    // Checked before the loop indexes the events: a frame with FirstEvent 4 and EventCount 3 needs
    // at least 7 of them.
    Expect(frame.FirstEvent + std::size_t{frame.EventCount} <= recording->Events.size(),
           "a frame's events lie within the recording");
    for (std::uint32_t i = 0; i < frame.EventCount; ++i) input.Replay(recording->Events[frame.FirstEvent + i]);
    world.Step(frame.FrameTime);
  }
  return Outcome::Accepted;
}

}  // namespace qw::fuzz
