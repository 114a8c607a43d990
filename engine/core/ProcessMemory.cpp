/*
 * Reads the kernel's status text for the running process into a stack buffer and picks two kB
 * figures out of it by line prefix. A figure that is not found stays at -1, as do both when the
 * file cannot be opened or the platform is not Linux.
 */
#include "core/ProcessMemory.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#endif

namespace qw {

#if defined(__linux__)
namespace {

// The number of kB after "key" at the start of a line in text, or -1.
std::int64_t Field(const char* text, const char* key) {
  const std::size_t length = std::strlen(key);
  for (const char* line = text; line && *line;) {
    if (std::strncmp(line, key, length) == 0) {
      std::int64_t value = 0;
      bool digits = false;
      for (const char* at = line + length; *at && *at != '\n'; ++at) {
        if (*at >= '0' && *at <= '9') {
          value = value * 10 + (*at - '0');
          digits = true;
        } else if (digits) {
          break;
        }
      }
      return digits ? value : -1;
    }
    line = std::strchr(line, '\n');
    if (line) ++line;
  }
  return -1;
}

}  // namespace

ProcessMemory ReadProcessMemory() {
  ProcessMemory memory;
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return memory;
  char text[8192];
  std::size_t size = 0;
  for (;;) {
    // One byte is held back for the terminator that Field's string scans rely on. A read may
    // return less than asked, so the loop goes on until end, error or a full buffer.
    const ssize_t n = ::read(fd, text + size, sizeof text - 1 - size);
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
    if (size == sizeof text - 1) break;
  }
  ::close(fd);
  text[size] = '\0';
  memory.residentKiB = Field(text, "VmRSS:");
  memory.peakResidentKiB = Field(text, "VmHWM:");
  return memory;
}
#else
ProcessMemory ReadProcessMemory() { return {}; }
#endif

}  // namespace qw
