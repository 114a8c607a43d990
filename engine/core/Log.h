#pragma once
// The engine log: info, warning and error lines. Lines go to the console (stderr) unless a sink is
// installed; the game installs a LogFile, tests a LogCapture to read what was written.

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qw {

enum class LogLevel { Info, Warning, Error };

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// A log line put together on the stack.
class LineBuffer {
 public:
  static constexpr std::size_t kCapacity = 1024;
  void Append(std::string_view text);
  void Append(const char* text) { Append(std::string_view(text ? text : "")); }
  void Append(const std::string& text) { Append(std::string_view(text)); }
  void Append(char c) { Append(std::string_view(&c, 1)); }
  void Append(bool b) { Append(std::string_view(b ? "1" : "0")); }
  void Append(double value);
  void Append(float value) { Append(static_cast<double>(value)); }
  void Append(long long value);
  void Append(unsigned long long value);
  template <class T>
  std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>> Append(T value) {
    Append(static_cast<long long>(value));
  }
  template <class T>
  std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>> Append(T value) {
    Append(static_cast<unsigned long long>(value));
  }
  std::string_view View() const { return {m_text, m_size}; }
  bool Overflowed() const { return m_overflow; }

 private:
  char m_text[kCapacity];
  std::size_t m_size = 0;
  bool m_overflow = false;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view line);

  // A line of text, numbers and characters is put together in a buffer of its own, so logging during
  // play allocates nothing (a line past the buffer, or a part of another type, is put together on
  // the heap as before).
  template <class... Parts>
  static void Info(const Parts&... parts) {
    Emit(LogLevel::Info, parts...);
  }
  template <class... Parts>
  static void Warning(const Parts&... parts) {
    Emit(LogLevel::Warning, parts...);
  }
  template <class... Parts>
  static void Error(const Parts&... parts) {
    Emit(LogLevel::Error, parts...);
  }

  // Installs a sink and returns the one it replaces (nullptr means stderr).
  static LogSink* SetSink(LogSink* sink);
  // Lines below this level stay off the console (the game sets Warning unless --verbose); a sink
  // still gets every line.
  static void SetMinLevel(LogLevel level);
  static LogLevel MinLevel();
  // The console's part of a line: stderr, with the level's prefix, when the line is at or above
  // the console's level. A sink that keeps lines elsewhere passes them on here.
  static void WriteConsole(LogLevel level, std::string_view line);
  // "warning: ", "error: ", or nothing for an info line.
  static const char* Prefix(LogLevel level);

  // Parts a line can hold without the heap: text, characters, whole numbers and reals (printed as
  // a stream prints them, six significant digits).
  template <class T>
  static constexpr bool kPlainPart = std::is_convertible_v<T, std::string_view> || std::is_arithmetic_v<T>;

  template <class... Parts>
  static void Emit(LogLevel level, const Parts&... parts) {
    if constexpr ((kPlainPart<Parts> && ...)) {
      LineBuffer line;
      (line.Append(parts), ...);
      if (!line.Overflowed()) {
        Write(level, line.View());
        return;
      }
    }
    Write(level, Concat(parts...));
  }

  template <class... Parts>
  static std::string Concat(const Parts&... parts) {
    if constexpr (sizeof...(Parts) == 1 && (std::is_convertible_v<Parts, std::string_view> && ...)) {
      return std::string(std::string_view(parts...));
    } else {
      std::ostringstream out;
      (out << ... << parts);
      return out.str();
    }
  }
};

// Collects log lines while it exists, then puts the previous sink back.
class LogCapture final : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(LogLevel level, std::string_view line) override;
  const std::vector<Line>& Lines() const { return m_lines; }
  // True when some line of the level contains the text.
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(LogLevel level) const;
  void Clear() { m_lines.clear(); }

 private:
  std::vector<Line> m_lines;
  LogSink* m_previous;
};

}  // namespace qw
