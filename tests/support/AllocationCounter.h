#pragma once
// Every heap allocation of the program that links this is counted, so benchmarks and tests can show that
// steady-state play allocates nothing. Bullet's allocations are counted too: its blocks come from
// operator new (physics/BulletMemory.h).

#include <cstdint>

std::int64_t AllocationCount();
// While on, every counted allocation prints its stack to stderr (in the sanitizer build; elsewhere
// nothing is printed), to find where one comes from.
void PrintAllocationStacks(bool on);
