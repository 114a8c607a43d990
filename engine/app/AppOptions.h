#pragma once
// The game's command line.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qw {

struct InputRecording;

// A flag the game adds to the engine's own, for its designer tools ("--view-track PATH"). Giving
// it starts `scene` instead of the usual start scene (when set); the value reaches the game
// through the world's LaunchOptions. A flag without a value name is a switch ("--autoplay"): it
// takes no value and reaches the game with an empty one.
struct GameFlag {
  std::string name;       // "--view-track"
  std::string valueName;  // "PATH": the flag takes one value; empty: a switch, which takes none
  std::string help;
  std::string scene;
  std::vector<std::string> choices;  // the values allowed, when only some are (checked at parse)
};

struct AppOptions {
  bool headless = false;
  int frames = -1;         // run this many frames, then quit (-1: until asked to quit)
  float fixedDt = 0.0f;    // forced frame time in seconds (0: measured real time)
  std::uint64_t seed = 0;  // random seed (taken from the clock when not given)
  bool seedGiven = false;
  std::string dataDir;      // where stored records live (empty: kept in memory, nothing written)
  bool noServices = false;  // the outside services do nothing and record nothing
  std::string assetsDir;    // where templates and data live
  std::string scene = "scenes/Main";
  std::string dumpTemplate;  // print this template as loaded (every designer value) and exit
  int windowWidth = 540;     // portrait by default, as a phone is held
  int windowHeight = 960;
  bool vsync = true;
  std::string gl = "auto";  // "auto" (ES 3.0, else desktop 3.3 core), "es" or "core"
  int multisample = 4;      // samples per pixel asked of the window (0: none); none when not offered
  std::string hold;         // scripted screen holds, "0.0-2.5,3.0-6.0" seconds of game time
  std::string touch;        // scripted touches, "0.5,0.77@1-1.1;0.5,0.5@4.5-60" (screen fractions from the top-left)
  std::string record;       // write the run's frame times and input here at the end (and on pause)
  std::string replay;       // run this recording's frame times and input instead of the devices
  // The recording --replay names, once read and checked (PrepareReplay); an App given replay
  // without it reads the file itself.
  std::shared_ptr<const InputRecording> replayInput;
  std::string screenshot;  // write a PNG of frame screenshotFrame here, then quit
  int screenshotFrame = 1;
  bool help = false;
  bool verbose = false;  // information lines on the console too, and the sound library's own messages
  double logStats = 0;   // seconds of game time between "Stats:" lines (frames, times, memory); 0: none
  std::vector<std::pair<std::string, std::string>> gameValues;  // game flags given, in order
};

struct ParsedOptions {
  std::optional<AppOptions> options;  // empty when the command line is wrong
  std::string error;                  // why, naming the flag
};

ParsedOptions ParseAppOptions(const std::vector<std::string>& args, const std::vector<GameFlag>& gameFlags = {});
std::string AppUsage(const std::vector<GameFlag>& gameFlags = {});

// The data folder used when --data-dir is not given: $XDG_DATA_HOME/quillwave or ~/.local/share/quillwave.
std::string DefaultDataDir();

}  // namespace qw
