#pragma once
// Every heap allocation of the program that links this is counted, so benchmarks and tests can show that
// steady-state play allocates nothing. The count is reported, never checked.

#include <cstdint>

std::int64_t AllocationCount();
