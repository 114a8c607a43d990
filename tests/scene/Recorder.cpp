/*
 * Defines the shared journal pointer, null until a JournalScope installs one.
 */
#include "Recorder.h"

namespace qw::test {
Journal* Recorder::ms_journal = nullptr;
}
