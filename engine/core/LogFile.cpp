#include "core/LogFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace qw {

LogFile::LogFile(const std::filesystem::path& path, std::size_t maxBytes)
    : m_path(path.string()), m_maxBytes(maxBytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    Log::Warning("log: cannot make the folder ", path.parent_path().string(), " (", ec.message(),
                 "); this run keeps no log file");
    return;
  }
  // Only a file is kept aside: a folder in the log's place is reported below, not moved.
  if (std::filesystem::is_regular_file(path, ec)) {
    std::filesystem::path previous = path;
    previous += ".1";
    std::filesystem::rename(path, previous, ec);
  }
  m_file = std::fopen(m_path.c_str(), "w");
  if (!m_file) {
    Log::Warning("log: cannot open ", m_path, " (", std::strerror(errno), "); this run keeps no log file");
    return;
  }
  // Line by line, so a run that crashes still leaves every line it wrote.
  std::setvbuf(m_file, m_buffer, _IOLBF, sizeof m_buffer);
  m_previous = Log::SetSink(this);
}

LogFile::~LogFile() {
  if (!m_file) return;
  Log::SetSink(m_previous);
  std::fclose(m_file);
}

bool LogFile::Put(std::string_view text) { return std::fwrite(text.data(), 1, text.size(), m_file) == text.size(); }

void LogFile::Write(LogLevel level, std::string_view line) {
  if (m_file && !m_stopped) {
    const std::string_view prefix = Log::Prefix(level);
    const std::size_t size = prefix.size() + line.size() + 1;
    if (size > m_maxBytes - m_written) {
      char last[160];
      std::snprintf(last, sizeof last, "log: %zu bytes written; later lines are not kept in this file\n", m_written);
      Put(last);
      std::fflush(m_file);
      m_stopped = true;
    } else if (Put(prefix) && Put(line) && Put("\n") && !std::ferror(m_file)) {
      m_written += size;  // a failed write shows at the newline's flush, in the stream's error flag
    } else {
      m_stopped = true;
      char why[512];
      std::snprintf(why, sizeof why, "log: cannot write %s (%s); later lines are not kept in it", m_path.c_str(),
                    std::strerror(errno));
      PassOn(LogLevel::Warning, why);
    }
  }
  PassOn(level, line);
}

void LogFile::PassOn(LogLevel level, std::string_view line) {
  if (m_previous)
    m_previous->Write(level, line);
  else
    Log::WriteConsole(level, line);
}

}  // namespace qw
