#pragma once
// The process's memory as the system counts it: resident now and at its peak (Linux reads
// /proc/self/status; elsewhere nothing is known). Reading allocates nothing, so it may be done
// during play.

#include <cstdint>

namespace qw {

struct ProcessMemory {
  std::int64_t residentKiB = -1;      // VmRSS; -1 when the system does not tell
  std::int64_t peakResidentKiB = -1;  // VmHWM
};

ProcessMemory ReadProcessMemory();

}  // namespace qw
