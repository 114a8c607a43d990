#pragma once
// The sound device through OpenAL (plain AL/ALC 1.1, which the browser build has too). Only the
// application and its tests link this; game code sees AudioSystem and AudioSource alone.

#include <memory>
#include <string>

#include "audio/AudioBackend.h"

namespace qw {

// Opens the default device once; nullptr with error set when there is none.
std::unique_ptr<AudioBackend> CreateOpenAlBackend(std::string& error);

// The app's choice: silent when headless or when no device opens (one log line says which: a
// warning when there is no device), else the device. The sound libraries' own messages (OpenAL
// Soft's, and ALSA's below it) are kept off the console unless libraryMessages is set, so a machine
// without a sound card shows that one line alone.
std::unique_ptr<AudioBackend> SelectAudioBackend(bool headless, bool libraryMessages = false);

// Keeps OpenAL Soft and ALSA from writing to stderr: OpenAL's log level 0 when the user has not
// set ALSOFT_LOGLEVEL, and an ALSA error handler that drops the message. Call before the first
// ALC call; later calls do nothing.
void QuietSoundLibraries();

}  // namespace qw
