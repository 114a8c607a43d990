#include "core/Log.h"

#include <cstdio>

namespace qw {

namespace {
LogSink* g_sink = nullptr;
LogLevel g_minLevel = LogLevel::Info;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  if (g_sink) {
    g_sink->Write(level, line);
    return;
  }
  if (level < g_minLevel) return;
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
}

LogSink* Log::SetSink(LogSink* sink) {
  LogSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

void Log::SetMinLevel(LogLevel level) { g_minLevel = level; }

LogCapture::LogCapture() : m_previous(Log::SetSink(this)) {}
LogCapture::~LogCapture() { Log::SetSink(m_previous); }

void LogCapture::Write(LogLevel level, std::string_view line) { m_lines.push_back({level, std::string(line)}); }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (const Line& l : m_lines)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const Line& l : m_lines) n += l.level == level ? 1 : 0;
  return n;
}

}  // namespace qw
