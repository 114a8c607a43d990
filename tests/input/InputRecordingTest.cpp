/*
 * Checks that an input recording survives the trip to bytes or a file and back, and that damaged
 * input is refused with an exact message. Sample builds one recording that most tests start from,
 * and ExpectSame compares two of them field by field. The damage tests overwrite bytes at offsets
 * worked out from Sample's layout, so a change to Sample or to the format also changes those
 * offsets and the numbers in the expected messages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "input/InputRecording.h"
#include "support/TempFolder.h"

using namespace qw;

namespace {

InputEvent Event(InputEventKind kind, Vec2 at = Vec2(0.0f), std::int64_t finger = 0, bool held = false) {
  InputEvent event;
  event.Kind = kind;
  event.Position = at;
  event.Finger = finger;
  event.Held = held;
  return event;
}

// A recording with every kind of event, odd floats among them.
InputRecording Sample() {
  InputRecording r;
  r.Header.Build = "0.1.0-abc123-Debug";
  r.Header.Seed = 0xFEDCBA9876543210ull;
  r.Header.Width = 540;
  r.Header.Height = 960;
  r.Header.Scene = "scenes/Main";
  r.Header.NoServices = true;
  r.Header.GameValues = {{"--race", "0"}, {"--panel", "Home"}};
  // The explicit length keeps what follows the first zero byte: 10 characters of text, a zero,
  // 0xff and the literal's own terminator make 13. Without it the string would end at the brace
  // and no longer show that the record is stored as raw bytes.
  r.Header.StoredRecord = std::string("{\"k\": \"v\"}\0\xff", 13);
  // The values are picked to expose lossy storage: -0.0f equals 0.0f under ==, 1e-40f is a
  // subnormal float, and the finger -(1 << 62) does not fit in 32 bits.
  r.Events = {Event(InputEventKind::MouseDown, {1.5f, -0.0f}),
              Event(InputEventKind::MouseMove, {2, 3}),
              Event(InputEventKind::MouseUp, {4, 5}),
              Event(InputEventKind::FingerDown, {6, 7}, -(std::int64_t{1} << 62)),
              Event(InputEventKind::FingerMove, {8, 9}, 42),
              Event(InputEventKind::FingerUp, {1e-40f, 1e30f}, -1),
              Event(InputEventKind::SpaceDown),
              Event(InputEventKind::SpaceUp),
              Event(InputEventKind::ReleaseAll),
              Event(InputEventKind::ScreenSize, {1024, 768}),
              Event(InputEventKind::CodeHold, {}, 0, true),
              Event(InputEventKind::ScriptHold, {}, 0, false)};
  // The last two numbers are the first event's index and the event count. Each frame starts where
  // the one before stopped: 0+3=3, 3+0=3, 3+9=12, which uses up the 12 events. An empty frame
  // still carries the running index.
  r.Frames = {{0.0f, PauseChange::None, 0, 3},
              {0.0166667f, PauseChange::Paused, 3, 0},
              {0.1f, PauseChange::Resumed, 3, 9},
              {1.0f, PauseChange::PausedAndResumed, 12, 0}};
  return r;
}

// Compares the bytes because == would accept 0.0f for -0.0f, and would call a NaN different from
// itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSame(const InputRecording& a, const InputRecording& b) {
  EXPECT_EQ(a.Header.Build, b.Header.Build);
  EXPECT_EQ(a.Header.Seed, b.Header.Seed);
  EXPECT_EQ(a.Header.Width, b.Header.Width);
  EXPECT_EQ(a.Header.Height, b.Header.Height);
  EXPECT_EQ(a.Header.Scene, b.Header.Scene);
  EXPECT_EQ(a.Header.NoServices, b.Header.NoServices);
  EXPECT_EQ(a.Header.GameValues, b.Header.GameValues);
  EXPECT_EQ(a.Header.StoredRecord, b.Header.StoredRecord);
  // The sizes are asserted before the loops index both sides. A failed ASSERT leaves this helper
  // only; the calling test goes on.
  ASSERT_EQ(a.Frames.size(), b.Frames.size());
  for (std::size_t i = 0; i < a.Frames.size(); ++i) {
    EXPECT_TRUE(SameBits(a.Frames[i].FrameTime, b.Frames[i].FrameTime)) << i;
    EXPECT_EQ(a.Frames[i].Pause, b.Frames[i].Pause) << i;
    EXPECT_EQ(a.Frames[i].FirstEvent, b.Frames[i].FirstEvent) << i;
    EXPECT_EQ(a.Frames[i].EventCount, b.Frames[i].EventCount) << i;
  }
  ASSERT_EQ(a.Events.size(), b.Events.size());
  for (std::size_t i = 0; i < a.Events.size(); ++i) {
    EXPECT_EQ(a.Events[i].Kind, b.Events[i].Kind) << i;
    EXPECT_EQ(a.Events[i].Finger, b.Events[i].Finger) << i;
    EXPECT_EQ(a.Events[i].Held, b.Events[i].Held) << i;
    EXPECT_TRUE(SameBits(a.Events[i].Position.x, b.Events[i].Position.x)) << i;
    EXPECT_TRUE(SameBits(a.Events[i].Position.y, b.Events[i].Position.y)) << i;
  }
}

// Offsets in Sample()'s bytes: after the magic and version (12), the build identity's length.
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kBuildLengthAt = 12;

}  // namespace

TEST(InputRecording, ReadsBackWhatItWrites) {
  const InputRecording sample = Sample();
  const std::string bytes = sample.ToBytes();
  std::string error;
  const std::optional<InputRecording> read = InputRecording::FromBytes(bytes, error);
  ASSERT_TRUE(read) << error;
  ExpectSame(sample, *read);
  // Writing the read copy again has to give identical bytes, which also covers anything ExpectSame
  // does not compare.
  EXPECT_EQ(bytes, read->ToBytes());

  InputRecording empty;
  // A recording without frames or events is valid, but a screen side of 0 is not, so the size has
  // to be set to at least 1.
  empty.Header.Width = empty.Header.Height = 1;
  ASSERT_TRUE(InputRecording::FromBytes(empty.ToBytes(), error)) << error;

  test::TempFolder folder("recording-file");
  ASSERT_TRUE(sample.WriteFile(folder / "run.qwr", error)) << error;
  // No ".tmp" neighbour may remain once the write has succeeded.
  EXPECT_FALSE(std::filesystem::exists(folder / "run.qwr.tmp"));
  const std::optional<InputRecording> fromFile = InputRecording::ReadFile(folder / "run.qwr", error);
  ASSERT_TRUE(fromFile) << error;
  ExpectSame(sample, *fromFile);
}

TEST(InputRecording, EveryCutShortFileIsRefused) {
  const std::string bytes = Sample().ToBytes();
  // Tries each proper prefix, from no bytes up to one byte short, so a cut inside any field has to
  // be noticed, and with a message.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    std::string error;
    EXPECT_FALSE(InputRecording::FromBytes(std::string_view(bytes).substr(0, size), error)) << size;
    EXPECT_FALSE(error.empty()) << size;
  }
}

TEST(InputRecording, RefusesDamagedFilesSayingWhatIsWrong) {
  const std::string good = Sample().ToBytes();
  // Overwrites bytes in a fresh copy without changing its length, so one case cannot affect
  // another. Replacements holding zero bytes are passed as std::string with a length, since a bare
  // literal would end at its first zero.
  auto with = [&](std::size_t at, std::string_view replacement) {
    std::string bytes = good;
    bytes.replace(at, replacement.size(), replacement);
    return bytes;
  };
  // Where the first frame starts: the end minus every frame and event after it.
  const std::size_t framesAt = good.find(std::string("\x04\0\0\0\x0c\0\0\0", 8));
  // The search looks for the two little-endian 32-bit counts, 4 frames and then 12 events, and the
  // first frame begins 8 bytes later. If Sample gets more frames or events, the pattern has to
  // change with it, or the search fails here.
  ASSERT_NE(std::string::npos, framesAt);
  const std::size_t frame1 = framesAt + 8;
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  // A frame is its time (4 bytes), pause change (1) and event count (4), followed by its events,
  // so event 1 has its kind at frame1 + 9 and its position at frame1 + 10. The 130 bytes are what
  // follows the two counts: four frames of 9 bytes make 36, and the 12 events take the other 94.
  // In the float cases 0xbf800000 is -1, 0x7fc00000 a NaN and 0x7f800000 infinity.
  const Case cases[] = {
      {"garbage", "this is not a replay at all", "not a replay file (no QWREPLAY mark)"},
      {"empty", "", "not a replay file (no QWREPLAY mark)"},
      {"a PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not a replay file (no QWREPLAY mark)"},
      {"another format version", with(kVersionAt, std::string("\x02\0\0\0", 4)),
       "made with replay format 2, this build reads format 1"},
      {"format 0", with(kVersionAt, std::string("\0\0\0\0", 4)),
       "made with replay format 0, this build reads format 1"},
      {"a build identity past its bound", with(kBuildLengthAt, "\xff\xff"),
       "the header's build identity is 65535 bytes, more than 4096"},
      {"frames claimed past the file", with(framesAt, "\xff\xff\xff\x0f"),
       "it claims 268435455 frames, more than its 130 bytes can hold"},
      {"events claimed past the file", with(framesAt + 4, "\xff\xff\xff\xff"),
       "it claims 4294967295 events, more than its 130 bytes can hold"},
      {"fewer events than claimed", with(framesAt + 4, std::string("\x0d\0\0\0", 4)),
       "the frames hold 12 events, the file claims 13"},
      {"a frame with more events than claimed", with(frame1 + 5, std::string("\x0d\0\0\0", 4)),
       "frame 1: more events than the file claims"},
      {"a negative frame time", with(frame1, std::string("\0\0\x80\xbf", 4)),
       "frame 1: the frame time is not 0 to 1 seconds"},
      {"a frame time that is no number", with(frame1, std::string("\0\0\xc0\x7f", 4)),
       "frame 1: the frame time is not 0 to 1 seconds"},
      {"an unknown pause change", with(frame1 + 4, "\x04"), "frame 1: the pause change is 4 (0 to 3)"},
      {"an unknown event kind", with(frame1 + 9, "\x0c"), "frame 1: event 1 is of no known kind"},
      {"a position that is no number", with(frame1 + 10, std::string("\0\0\x80\x7f", 4)),
       "frame 1: event 1 has a position that is not a finite number"},
      {"bytes after the end", good + "x", "1 bytes follow the last frame"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputRecording::FromBytes(c.bytes, error)) << c.what;
    EXPECT_EQ(c.error, error) << c.what;
  }
}

TEST(InputRecording, RefusesHeaderValuesOutOfBounds) {
  struct Case {
    const char* what;
    std::function<void(InputRecording&)> change;
    std::string error;
  };
  // Each case spoils one value of a good recording. ToBytes writes it out regardless; the bounds
  // are enforced on reading. The sizes sit just past the limits: 16385 against 16384, 65 against
  // 64 and 4097 against 4096.
  const Case cases[] = {
      {"no width", [](InputRecording& r) { r.Header.Width = 0; },
       "the header's screen size 0x960 is not 1 to 16384 pixels each way"},
      {"too tall", [](InputRecording& r) { r.Header.Height = 16385; },
       "the header's screen size 540x16385 is not 1 to 16384 pixels each way"},
      {"too many game flags",
       [](InputRecording& r) {
         r.Header.GameValues.assign(65, {"--race", "0"});
       },
       "the header names 65 game flags, more than 64"},
      {"a long scene", [](InputRecording& r) { r.Header.Scene.assign(4097, 's'); },
       "the header's scene is 4097 bytes, more than 4096"},
  };
  for (const Case& c : cases) {
    InputRecording r = Sample();
    c.change(r);
    std::string error;
    EXPECT_FALSE(InputRecording::FromBytes(r.ToBytes(), error)) << c.what;
    EXPECT_EQ(c.error, error) << c.what;
  }
}

TEST(InputRecording, FilesThatCannotBeReadOrWrittenSaySo) {
  test::TempFolder folder("recording-bad-files");
  std::string error;
  EXPECT_FALSE(InputRecording::ReadFile(folder / "missing.qwr", error));
  // Only the start is compared, so the text inside the brackets is free to vary.
  EXPECT_TRUE(error.starts_with("cannot be read (")) << error;

  // Past the bound the file is refused before a byte of it is read (a sparse file: no disk is used).
  const std::filesystem::path huge = folder / "huge.qwr";
  // The temporary stream closes at the end of this statement, so the file exists with its one byte
  // written before resize_file stretches it.
  std::ofstream(huge).put('Q');
  std::filesystem::resize_file(huge, InputRecording::kMaxFileBytes + 1);
  EXPECT_FALSE(InputRecording::ReadFile(huge, error));
  EXPECT_EQ("is 268435457 bytes, more than a replay may be (268435456)", error);

  // WriteFile does not create a missing folder; it fails and says so.
  EXPECT_FALSE(Sample().WriteFile(folder / "no-such-folder" / "run.qwr", error));
  EXPECT_EQ("cannot be written", error);
}
