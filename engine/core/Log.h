#pragma once
// The engine log: info, warning and error lines. Lines go to stderr unless a sink is installed;
// tests install a LogCapture to read what was written.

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

class Log {
 public:
  static void Write(LogLevel level, std::string_view line);

  template <class... Parts>
  static void Info(const Parts&... parts) {
    Write(LogLevel::Info, Concat(parts...));
  }
  template <class... Parts>
  static void Warning(const Parts&... parts) {
    Write(LogLevel::Warning, Concat(parts...));
  }
  template <class... Parts>
  static void Error(const Parts&... parts) {
    Write(LogLevel::Error, Concat(parts...));
  }

  // Installs a sink and returns the one it replaces (nullptr means stderr).
  static LogSink* SetSink(LogSink* sink);
  // Lines below this level are dropped (the game's --quiet sets Warning).
  static void SetMinLevel(LogLevel level);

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
