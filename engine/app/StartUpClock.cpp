/*
 * Measures start-up time from a moment fixed during static initialisation and writes it to the log
 * beside the wall clock.
 */
#include "app/StartUpClock.h"

#include <chrono>
#include <cstdio>

#include "core/Log.h"

namespace qw::StartUpClock {

namespace {
// Taken from the steady clock, so changing the system time during start-up does not distort the
// elapsed seconds.
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();
}  // namespace

double SecondsSinceStart() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count(); }

void LogMoment(std::string_view what) {
  const double since = SecondsSinceStart();
  const double clock = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  char times[96];
  std::snprintf(times, sizeof times, ", %.4f s after start (clock %.6f)", since, clock);
  Log::Info("Start-up: ", what, times);
}

}  // namespace qw::StartUpClock
