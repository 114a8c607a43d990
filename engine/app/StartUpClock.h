#pragma once
// The start-up's moments in the log: seconds since the program's own start (its static
// initialisers, just before main) and the wall clock, so a script that read the wall clock just
// before starting the program (bench/startup.sh) also counts loading and linking.
//
//   Start-up: frame 1 drawn, 0.0871 s after start (clock 1767012345.123456)

#include <string_view>

namespace qw::StartUpClock {

// Seconds since the program's static initialisers ran.
double SecondsSinceStart();
// One information line for a moment of the start-up, as above.
void LogMoment(std::string_view what);

}  // namespace qw::StartUpClock
