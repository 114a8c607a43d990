#pragma once
// The recording services' journal: <data folder>/events.jsonl, one JSON object per call,
//   {"t": 1.25, "service": "InstallAttribution", "call": "SetDevKey", "devKey": "set"}
// with t in seconds since the log opened. Lines are appended and flushed one by one, so a crash
// loses at most the line being written. A folder that cannot be written gives one warning, and
// from then on lines are dropped: the game goes on without them.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qw {

class EventLog {
 public:
  static constexpr std::string_view kFileName = "events.jsonl";

  explicit EventLog(const std::filesystem::path& folder);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // fields (an object, or nothing) follow t, service and call in the line.
  void Write(std::string_view service, std::string_view call, const nlohmann::ordered_json& fields = {});

  bool IsOpen() const { return m_file != nullptr; }
  const std::filesystem::path& FilePath() const { return m_path; }

 private:
  void Drop(std::string_view why);

  std::filesystem::path m_path;
  std::FILE* m_file = nullptr;
  std::chrono::steady_clock::time_point m_start;
};

}  // namespace qw
