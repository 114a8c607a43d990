/*
 * Delivers finished log lines to the installed sink, or to stderr when there is none, and formats
 * text and numbers into the fixed stack buffer those lines are built in. Write and SetSink share
 * one recursive mutex, which guards the sink pointer. A LogCapture remembers the sink it replaced
 * and puts it back when destroyed, so nested captures must end in reverse order of creation.
 */
#include "core/Log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/FloatChars.h"

namespace qw {

namespace {
LogSink* g_sink = nullptr;
LogLevel g_minLevel = LogLevel::Info;
// Lines may come from two threads at start-up (the assets are read while the window is made): one
// line at a time reaches the sink. Recursive, for a sink that logs while it writes.
std::recursive_mutex g_writing;

}  // namespace

const char* Log::Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

void Log::Write(LogLevel level, std::string_view line) {
  // Held for the whole delivery, so a SetSink on another thread waits until the line in progress
  // has left the old sink.
  const std::lock_guard<std::recursive_mutex> lock(g_writing);
  if (g_sink) {
    g_sink->Write(level, line);
    return;
  }
  WriteConsole(level, line);
}

void Log::WriteConsole(LogLevel level, std::string_view line) {
  if (level < g_minLevel) return;
  // The precision bounds the read, because a string_view need not end in a zero byte.
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
}

void LineBuffer::Append(std::string_view text) {
  if (text.empty()) return;
  // Overflow sticks: at 1020 bytes a 5-byte part is refused, and a later 1-byte part is refused
  // too, so the text never has a gap. Emit then rebuilds the line on the heap.
  if (m_overflow || text.size() > kCapacity - m_size) {
    m_overflow = true;
    return;
  }
  std::memcpy(m_text + m_size, text.data(), text.size());
  m_size += text.size();
}

void LineBuffer::Append(double value) {
  // A stream's default: six significant digits, "inf" and "nan" as it writes them.
  if (std::isnan(value)) return Append(std::string_view(std::signbit(value) ? "-nan" : "nan"));
  if (std::isinf(value)) return Append(std::string_view(value < 0 ? "-inf" : "inf"));
  char digits[64];
  const auto result = FloatToChars(digits, digits + sizeof digits, value, 6);
  Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void LineBuffer::Append(long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void LineBuffer::Append(unsigned long long value) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

LogSink* Log::SetSink(LogSink* sink) {
  const std::lock_guard<std::recursive_mutex> lock(g_writing);
  LogSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

void Log::SetMinLevel(LogLevel level) { g_minLevel = level; }
LogLevel Log::MinLevel() { return g_minLevel; }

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
