#pragma once
// The sound device through OpenAL (plain AL/ALC 1.1, which the browser build has too). Only the
// application and its tests link this; game code sees AudioSystem and AudioSource alone.

#include <memory>
#include <string>

#include "audio/AudioBackend.h"

namespace qw {

// Opens the default device once; nullptr with error set when there is none.
std::unique_ptr<AudioBackend> CreateOpenAlBackend(std::string& error);

// The app's choice: silent when headless or when no device opens (one log line says which),
// else the device.
std::unique_ptr<AudioBackend> SelectAudioBackend(bool headless);

}  // namespace qw
