#pragma once
// A recorded run: what it was started with (the header) and, for every frame, its real frame time,
// whether the app paused or resumed before it, and the input events taken in before the frame's
// input was latched. Replaying it with the same build gives the same run, frame for frame.
//
// The file ("run.qwr") is little-endian binary:
//   "QWREPLAY", u32 format version, then the header: build identity, u64 seed, u32 width and height,
//   start scene, u8 no-services, u16 count of game flags (name, value), the stored record the run
//   started from; then u32 frame count, u32 event count, and each frame: f32 frame time, u8 pause
//   (0 none, 1 paused, 2 resumed), u32 events, each a u8 kind and its values. Texts are a u16 length
//   (the stored record a u32 length) and bytes.
// The reader takes outside bytes: every size is checked against its bound and against the bytes
// left before anything is allocated, and any failure is one message saying where it went wrong.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/InputEvent.h"

namespace qw {

struct RecordingHeader {
  std::string Build;  // the build identity of the program that made it
  std::uint64_t Seed = 0;
  int Width = 0;  // the screen size the run started with
  int Height = 0;
  std::string Scene;
  bool NoServices = false;
  std::vector<std::pair<std::string, std::string>> GameValues;  // the game's flags, in order
  std::string StoredRecord;  // the preference file the run started from (empty: none)
};

// What the app's pause did before a frame. Paused frames step nothing, so a pause and its resume
// both come before the next frame stepped: PausedAndResumed.
enum class PauseChange : std::uint8_t { None, Paused, Resumed, PausedAndResumed };

struct RecordedFrame {
  float FrameTime = 0.0f;  // real seconds, as the world stepped it
  PauseChange Pause = PauseChange::None;
  std::uint32_t FirstEvent = 0;  // into InputRecording::Events
  std::uint32_t EventCount = 0;
};

struct InputRecording {
  static constexpr std::uint32_t kFormatVersion = 1;
  static constexpr std::string_view kMagic = "QWREPLAY";
  // Bounds of what a file may hold (far beyond a real run: an hour at 60 frames a second is ~1 MB).
  static constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
  static constexpr std::size_t kMaxText = 4096;
  static constexpr std::size_t kMaxGameValues = 64;
  static constexpr std::size_t kMaxStoredRecord = 16u << 20;
  static constexpr int kMaxScreenSide = 16384;

  RecordingHeader Header;
  std::vector<RecordedFrame> Frames;
  std::vector<InputEvent> Events;

  std::string ToBytes() const;
  // The recording in bytes, or nothing with why ("cut short in frame 12", "made with replay format 2,
  // this build reads format 1"). Nothing the reader does throws.
  static std::optional<InputRecording> FromBytes(std::string_view bytes, std::string& error);

  // Reads a file (refused beyond kMaxFileBytes before reading); the error does not name the file.
  static std::optional<InputRecording> ReadFile(const std::filesystem::path& path, std::string& error);
  // Writes the whole file at once (a .tmp beside it, then renamed over it); false with why.
  bool WriteFile(const std::filesystem::path& path, std::string& error) const;
};

}  // namespace qw
