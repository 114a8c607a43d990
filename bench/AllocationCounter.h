#pragma once
// Every heap allocation of the benchmark program is counted, so frame benchmarks can show that
// steady-state play allocates nothing. The count is reported, never checked.

#include <cstdint>

std::int64_t AllocationCount();
