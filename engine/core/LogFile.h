#pragma once
// The game's log file: every line goes to a file (quillwave.log in the data folder) and on to the
// console as far as the console's level lets it (Log::SetMinLevel), so a player's terminal stays
// quiet while a bug report can still carry the whole story of a run. Over another sink (a test's
// LogCapture) lines go on to that sink instead of the console.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Log.h"

namespace qw {

class LogFile final : public LogSink {
 public:
  static constexpr std::size_t kDefaultMaxBytes = std::size_t{4} << 20;

  // Starts the file at path afresh (making its folder when needed), keeps the one before as
  // "path.1", and installs itself as the log's sink until it is destroyed. A file that cannot be
  // opened is one warning; nothing is installed and the log goes on to the console alone.
  // Past maxBytes one last line says the file stops there, and later lines reach the console only.
  explicit LogFile(const std::filesystem::path& path, std::size_t maxBytes = kDefaultMaxBytes);
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // Writes through a buffer of its own: no allocation per line.
  void Write(LogLevel level, std::string_view line) override;

 private:
  bool Put(std::string_view text);
  void PassOn(LogLevel level, std::string_view line);

  std::FILE* m_file = nullptr;
  std::string m_path;
  std::size_t m_maxBytes;
  std::size_t m_written = 0;
  bool m_stopped = false;  // the limit was reached, or a write failed
  LogSink* m_previous = nullptr;
  char m_buffer[4096];
};

}  // namespace qw
