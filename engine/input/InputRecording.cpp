/*
 * Turns a recording into bytes and back, and moves those bytes to and from disk. The format has no
 * field tags, so ToBytes and Read must visit the same fields in the same order and at the same
 * widths; HasFinger, HasPosition and HasHeld tell both sides which values follow an event's kind.
 * Read reports failure as a text, empty meaning success, and FromBytes turns that into a recording
 * or nothing. ReadFile checks the size on disk and then goes through FromBytes, while WriteFile
 * puts the result of ToBytes in a temporary file and renames it.
 */
#include "input/InputRecording.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace qw {

namespace {

// ---- writing ----

class Writer {
 public:
  explicit Writer(std::string& out) : m_out(out) {}
  // The argument's type sets the width in the file, which is why callers cast. Shifting instead of
  // copying memory puts the low byte first on any machine: a 16-bit 0x0102 goes out as 02 01.
  template <class T>
  void Number(T value) {
    using U = std::make_unsigned_t<T>;
    const auto bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) m_out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  }
  // The bit pattern goes through Number, so the value keeps every bit and gets the same byte
  // order: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
  void Real(float value) {
    std::uint32_t bits = 0;  // std::bit_cast, which the browser build's library lacks
    std::memcpy(&bits, &value, sizeof bits);
    Number(bits);
  }
  // The length takes 16 bits, so the text may be at most 65535 bytes; kMaxText, which the reader
  // enforces, is tighter.
  void Text(std::string_view text) {
    Number(static_cast<std::uint16_t>(text.size()));
    m_out.append(text);
  }

 private:
  std::string& m_out;
};

// A kind not listed here has no position in the file. Changing the answer for an existing kind
// changes the layout for both writer and reader.
bool HasPosition(InputEventKind kind) {
  switch (kind) {
    case InputEventKind::MouseDown:
    case InputEventKind::MouseUp:
    case InputEventKind::MouseMove:
    case InputEventKind::FingerDown:
    case InputEventKind::FingerMove:
    case InputEventKind::FingerUp:
    case InputEventKind::ScreenSize: return true;
    default: return false;
  }
}
bool HasFinger(InputEventKind kind) {
  return kind == InputEventKind::FingerDown || kind == InputEventKind::FingerMove || kind == InputEventKind::FingerUp;
}
bool HasHeld(InputEventKind kind) { return kind == InputEventKind::CodeHold || kind == InputEventKind::ScriptHold; }

// ---- reading ----

class Reader {
 public:
  explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
  // Cannot wrap below zero: m_at moves only after a read has checked that enough bytes are left.
  std::size_t Left() const { return m_bytes.size() - m_at; }

  // On a short input this returns false and leaves both value and the read position as they were.
  template <class T>
  bool Number(T& value) {
    if (Left() < sizeof(T)) return false;
    std::make_unsigned_t<T> bits = 0;
    // The step through unsigned char matters where char is signed: a byte such as 0x80 would
    // otherwise widen with its upper bits set and spoil the bytes above it.
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bits |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
    m_at += sizeof(T);
    value = static_cast<T>(bits);
    return true;
  }
  bool Real(float& value) {
    std::uint32_t bits = 0;
    if (!Number(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  bool Bytes(std::size_t count, std::string& out) {
    // Checked first because substr would quietly hand back a shorter piece at the end of the
    // input.
    if (Left() < count) return false;
    out.assign(m_bytes.substr(m_at, count));
    m_at += count;
    return true;
  }

 private:
  // A view, not a copy: the bytes must outlive the reader. What Bytes hands out is copied.
  std::string_view m_bytes;
  std::size_t m_at = 0;
};

// Why the file cannot be read, or empty; fills recording as it goes.
std::string Read(Reader& in, InputRecording& recording) {
  using R = InputRecording;
  std::string magic;
  if (!in.Bytes(R::kMagic.size(), magic) || magic != R::kMagic) return "not a replay file (no QWREPLAY mark)";
  std::uint32_t version = 0;
  if (!in.Number(version)) return "cut short in the header";
  if (version != R::kFormatVersion)
    return "made with replay format " + std::to_string(version) + ", this build reads format " +
           std::to_string(R::kFormatVersion);

  RecordingHeader& header = recording.Header;
  // Reads a length and then that many bytes, refusing an oversized length before copying. The
  // result is empty on success, otherwise the message that Read returns as its own.
  auto text = [&](std::string& out, const char* what) -> std::string {
    std::uint16_t size = 0;
    if (!in.Number(size)) return std::string("cut short in the header's ") + what;
    if (size > R::kMaxText)
      return std::string("the header's ") + what + " is " + std::to_string(size) + " bytes, more than " +
             std::to_string(R::kMaxText);
    if (!in.Bytes(size, out)) return std::string("cut short in the header's ") + what;
    return {};
  };
  if (std::string why = text(header.Build, "build identity"); !why.empty()) return why;
  std::uint32_t width = 0, height = 0;
  std::uint8_t noServices = 0;
  if (!in.Number(header.Seed) || !in.Number(width) || !in.Number(height)) return "cut short in the header";
  // The upper bound also makes the casts to int below lossless.
  if (width < 1 || height < 1 || width > R::kMaxScreenSide || height > R::kMaxScreenSide)
    return "the header's screen size " + std::to_string(width) + "x" + std::to_string(height) + " is not 1 to " +
           std::to_string(R::kMaxScreenSide) + " pixels each way";
  header.Width = static_cast<int>(width);
  header.Height = static_cast<int>(height);
  if (std::string why = text(header.Scene, "scene"); !why.empty()) return why;
  // Running out of bytes here gives the same message as a bad value.
  if (!in.Number(noServices) || noServices > 1) return "the header's no-services flag is neither 0 nor 1";
  header.NoServices = noServices == 1;
  std::uint16_t values = 0;
  if (!in.Number(values)) return "cut short in the header";
  if (values > R::kMaxGameValues)
    return "the header names " + std::to_string(values) + " game flags, more than " + std::to_string(R::kMaxGameValues);
  header.GameValues.resize(values);
  for (auto& [name, value] : header.GameValues) {
    if (std::string why = text(name, "game flag"); !why.empty()) return why;
    if (std::string why = text(value, "game flag value"); !why.empty()) return why;
  }
  std::uint32_t stored = 0;
  if (!in.Number(stored)) return "cut short in the header";
  if (stored > R::kMaxStoredRecord)
    return "the stored record is " + std::to_string(stored) + " bytes, more than " +
           std::to_string(R::kMaxStoredRecord);
  if (!in.Bytes(stored, header.StoredRecord)) return "cut short in the stored record";

  std::uint32_t frames = 0, events = 0;
  if (!in.Number(frames) || !in.Number(events)) return "cut short before the frames";
  // The smallest frame is 9 bytes and the smallest event 1: counts beyond what is left are lies.
  if (std::uint64_t{frames} * 9 > in.Left())
    return "it claims " + std::to_string(frames) + " frames, more than its " + std::to_string(in.Left()) +
           " bytes can hold";
  if (events > in.Left())
    return "it claims " + std::to_string(events) + " events, more than its " + std::to_string(in.Left()) +
           " bytes can hold";
  recording.Frames.reserve(frames);
  recording.Events.reserve(events);
  for (std::uint32_t f = 0; f < frames; ++f) {
    const std::string where = "frame " + std::to_string(f + 1);
    RecordedFrame frame;
    std::uint8_t pause = 0;
    if (!in.Real(frame.FrameTime) || !in.Number(pause) || !in.Number(frame.EventCount)) return "cut short in " + where;
    // The finite test is needed for NaN, which compares false against both bounds.
    if (!std::isfinite(frame.FrameTime) || frame.FrameTime < 0.0f || frame.FrameTime > 1.0f)
      return where + ": the frame time is not 0 to 1 seconds";
    // 3 is PausedAndResumed, the last value of PauseChange, so the cast below yields a named one.
    if (pause > 3) return where + ": the pause change is " + std::to_string(pause) + " (0 to 3)";
    frame.Pause = static_cast<PauseChange>(pause);
    // This check keeps the list from growing past the claimed total, so the subtraction cannot
    // wrap. With 10 claimed and 7 read, a frame asking for 4 is refused.
    if (frame.EventCount > events - recording.Events.size()) return where + ": more events than the file claims";
    // Not stored in the file: it is rebuilt from the running count, as frames take their events
    // one after another from the list.
    frame.FirstEvent = static_cast<std::uint32_t>(recording.Events.size());
    for (std::uint32_t e = 0; e < frame.EventCount; ++e) {
      InputEvent event;
      std::uint8_t kind = 0;
      if (!in.Number(kind)) return "cut short in " + where;
      if (kind >= kInputEventKinds) return where + ": event " + std::to_string(e + 1) + " is of no known kind";
      event.Kind = static_cast<InputEventKind>(kind);
      // Finger, then position, then held: the order in which ToBytes writes them.
      if (HasFinger(event.Kind) && !in.Number(event.Finger)) return "cut short in " + where;
      if (HasPosition(event.Kind)) {
        if (!in.Real(event.Position.x) || !in.Real(event.Position.y)) return "cut short in " + where;
        if (!std::isfinite(event.Position.x) || !std::isfinite(event.Position.y))
          return where + ": event " + std::to_string(e + 1) + " has a position that is not a finite number";
      }
      if (HasHeld(event.Kind)) {
        std::uint8_t held = 0;
        if (!in.Number(held)) return "cut short in " + where;
        if (held > 1) return where + ": event " + std::to_string(e + 1) + " is held neither 0 nor 1";
        event.Held = held == 1;
      }
      recording.Events.push_back(event);
    }
    recording.Frames.push_back(frame);
  }
  // The check inside the loop stops too many events; this one finds too few, such as frames
  // holding 8 where 10 were claimed.
  if (recording.Events.size() != events)
    return "the frames hold " + std::to_string(recording.Events.size()) + " events, the file claims " +
           std::to_string(events);
  if (in.Left() > 0) return std::to_string(in.Left()) + " bytes follow the last frame";
  return {};
}

}  // namespace

std::string InputRecording::ToBytes() const {
  std::string out;
  // An estimate, not a limit; the string grows if long header texts exceed it. 17 is the largest
  // event: 1 byte of kind, 8 of finger and 8 of position.
  out.reserve(64 + Header.StoredRecord.size() + Frames.size() * 9 + Events.size() * 17);
  // The writer appends to the same string as the direct appends below, so the bytes land in the
  // order of the statements.
  Writer w(out);
  out.append(kMagic);
  w.Number(kFormatVersion);
  w.Text(Header.Build);
  w.Number(Header.Seed);
  w.Number(static_cast<std::uint32_t>(Header.Width));
  w.Number(static_cast<std::uint32_t>(Header.Height));
  w.Text(Header.Scene);
  w.Number(static_cast<std::uint8_t>(Header.NoServices ? 1 : 0));
  w.Number(static_cast<std::uint16_t>(Header.GameValues.size()));
  for (const auto& [name, value] : Header.GameValues) {
    w.Text(name);
    w.Text(value);
  }
  w.Number(static_cast<std::uint32_t>(Header.StoredRecord.size()));
  out.append(Header.StoredRecord);
  w.Number(static_cast<std::uint32_t>(Frames.size()));
  w.Number(static_cast<std::uint32_t>(Events.size()));
  for (const RecordedFrame& frame : Frames) {
    w.Real(frame.FrameTime);
    w.Number(static_cast<std::uint8_t>(frame.Pause));
    w.Number(frame.EventCount);
    for (std::uint32_t i = 0; i < frame.EventCount; ++i) {
      const InputEvent& event = Events[frame.FirstEvent + i];
      w.Number(static_cast<std::uint8_t>(event.Kind));
      if (HasFinger(event.Kind)) w.Number(event.Finger);
      if (HasPosition(event.Kind)) {
        w.Real(event.Position.x);
        w.Real(event.Position.y);
      }
      if (HasHeld(event.Kind)) w.Number(static_cast<std::uint8_t>(event.Held ? 1 : 0));
    }
  }
  return out;
}

std::optional<InputRecording> InputRecording::FromBytes(std::string_view bytes, std::string& error) {
  try {
    InputRecording recording;
    Reader in(bytes);
    // Success leaves error empty, clearing what the caller had in it. A failed read drops the
    // partly filled recording.
    error = Read(in, recording);
    if (error.empty()) return recording;
  } catch (const std::exception& e) {  // std::bad_alloc, within the bounds above, on a starved machine
    error = std::string("cannot be read: ") + e.what();
  }
  return std::nullopt;
}

std::optional<InputRecording> InputRecording::ReadFile(const std::filesystem::path& path, std::string& error) {
  try {
    std::error_code ec;
    // The error code overload reports a missing file here, with the system's reason, before
    // anything is opened.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
      error = "cannot be read (" + ec.message() + ")";
      return std::nullopt;
    }
    if (size > kMaxFileBytes) {
      error =
          "is " + std::to_string(size) + " bytes, more than a replay may be (" + std::to_string(kMaxFileBytes) + ")";
      return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The buffer iterators do not set the stream's state, so this catches a failed open. An empty
    // file passes and is then refused by FromBytes for its missing mark.
    if (!in.good() && !in.eof()) {
      error = "cannot be read";
      return std::nullopt;
    }
    return FromBytes(bytes, error);
  } catch (const std::exception& e) {
    error = std::string("cannot be read: ") + e.what();
    return std::nullopt;
  }
}

bool InputRecording::WriteFile(const std::filesystem::path& path, std::string& error) const {
  try {
    std::filesystem::path temporary = path;
    // Appends to the name itself: run.qwr becomes run.qwr.tmp in the same directory, which keeps
    // the rename within one file system.
    temporary += ".tmp";
    {
      const std::string bytes = ToBytes();
      // The enclosing block closes the stream before the rename, since Windows can refuse to
      // rename a file that is still open.
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Pushes out buffered bytes while the state can still be tested; an error on closing in the
      // destructor would go unnoticed.
      out.flush();
      if (!out) {
        error = "cannot be written";
        return false;
      }
    }
    std::error_code ec;
    // Replaces an existing file at path. Until this succeeds the earlier file keeps its content,
    // and a failure leaves the .tmp behind for the next write to truncate.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
      error = "cannot be written (" + ec.message() + ")";
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    error = std::string("cannot be written: ") + e.what();
    return false;
  }
}

}  // namespace qw
