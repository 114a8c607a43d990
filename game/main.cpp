// Quillwave: a boat race down a water flume. The program is the engine's application loop with
// the game's components registered beside the engine's own.

#include "GameComponents.h"
#include "app/App.h"

// Runs the engine's application loop with the game's components and command-line tools, and hands
// its result back as the exit code.
int main(int argc, char** argv) {
  // A row holds the flag, the name its value goes by, the help text, a scene and a list of names.
  // The two viewers are the rows that name a scene. The list under --panel repeats the names in
  // its help text, so the two must be changed together.
  const std::vector<qw::GameFlag> tools = {
      {"--view-track",
       "PATH",
       "build track PATH (assets/tracks/X.json) and fly along it; --headless only checks it",
       "scenes/TrackViewer",
       {}},
      {"--view-level",
       "N",
       "build level N and the next one with their content and fly along both; --headless only checks them",
       "scenes/LevelViewer",
       {}},
      {"--race",
       "N",
       "start a race on level N at once (through the countdown) instead of the home panel and its demo",
       "",
       {}},
      {"--autoplay",
       "",
       "let the bot play: it taps the panels' buttons and holds and lets go as a player would",
       "",
       {}},
      {"--sloppy-autoplay",
       "",
       "let a careless bot play: as --autoplay, but it now and then holds on too long (falls, duck hits)",
       "",
       {}},
      {"--panel",
       "NAME",
       "open panel NAME (Home, Game, GameOver or LevelComplete) with sample values",
       "",
       {"Home", "Game", "GameOver", "LevelComplete"}},
  };
  return qw::RunApplication(argc, argv, {&qw::RegisterGameComponents}, tools);
}
