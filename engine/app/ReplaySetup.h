#pragma once
// What the app does with a recording before its run: the header a recording of this run starts
// with, and the checks and settings for replaying one.

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "input/InputRecording.h"

namespace qw {

// The header for recording a run with these options on a screen of width x height: the seed, the
// start scene, the game's flags, whether services run, and the player's stored preference file
// (read as bytes from the data folder, when there is one; a replay starts from it).
RecordingHeader RecordingHeaderFor(const AppOptions& options, int width, int height);

// Reads options.replay and checks it against this build and the command line: a file that cannot
// be read, another build's file, or a seed other than one given on the command line is refused
// with one line (error), such as
//   replay run.qwr: made by build 0.1.0-abc123-Release, this is 0.1.0-def456-Release; not replayed
// On success the options take the recording's seed, window size, scene, game flags and services,
// and its recording is returned.
std::shared_ptr<const InputRecording> PrepareReplay(AppOptions& options, std::string& error);

}  // namespace qw
