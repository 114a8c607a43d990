/*
 * Turns service calls into JSON lines in one file. The constructor and a failing Write both report
 * through Drop, which leaves m_file null; that null is the whole disabled state, and Write and the
 * destructor test it.
 */
#include "services/EventLog.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Log.h"

namespace qw {

EventLog::EventLog(const std::filesystem::path& folder)
    : m_path(folder / kFileName), m_start(std::chrono::steady_clock::now()) {
  if (folder.empty()) {
    Drop("no data folder");  // rather than the current folder
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    Drop("cannot make the folder: " + ec.message());
    return;
  }
  // Append mode keeps lines from earlier runs, while t starts again from zero.
  m_file = std::fopen(m_path.c_str(), "ab");
  if (!m_file) Drop(std::strerror(errno));
}

EventLog::~EventLog() {
  if (m_file) std::fclose(m_file);
}

void EventLog::Drop(std::string_view why) {
  Log::Warning("Service events are not recorded: ", m_path.string(), ": ", why);
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

void EventLog::Write(std::string_view service, std::string_view call, const nlohmann::ordered_json& fields) {
  if (!m_file) return;
  const std::chrono::duration<double> since = std::chrono::steady_clock::now() - m_start;
  nlohmann::ordered_json line;
  // Rounded to milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
  line["t"] = std::round(since.count() * 1000.0) / 1000.0;
  line["service"] = service;
  line["call"] = call;
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) line[key] = value;
  // Names come from game code; a stray byte must not stop the game, so it is written as U+FFFD.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += '\n';
  // A full disk may show only at the flush, because fwrite can succeed by filling the buffer.
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() || std::fflush(m_file) != 0)
    Drop(std::strerror(errno));
}

}  // namespace qw
