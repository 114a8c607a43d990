#pragma once
// What the program was started with beyond the engine's own flags: the game's tool flags
// (a track viewer's track, a panel to open) by name, and a way for such a tool to end the run
// with a status. The app sets one as a world service; bare worlds have none.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qw {

class LaunchOptions {
 public:
  // Flag names as typed ("--view-track") with their values.
  std::vector<std::pair<std::string, std::string>> Values;
  bool Headless = false;  // nothing is drawn or heard: a tool only checks and reports

  // The value given for a flag, or nullptr when it was not given.
  const std::string* Find(std::string_view flag) const {
    for (const auto& [name, value] : Values)
      if (name == flag) return &value;
    return nullptr;
  }

  // Ends the run after the current frame; the worst status asked for wins.
  void RequestQuit(int status) {
    m_quitRequested = true;
    if (status > m_exitStatus) m_exitStatus = status;
  }
  bool QuitRequested() const { return m_quitRequested; }
  int ExitStatus() const { return m_exitStatus; }

  // The frame drawn last showed `what` (a text that lives as long as the program, "the Home panel
  // is in"): the app logs when that frame was drawn, for the start-up figures (bench/startup.sh).
  void NoteLastFrameShowed(const char* what) { m_shown = what; }
  // The note since the last call, or nullptr.
  const char* TakeShownNote() { return std::exchange(m_shown, nullptr); }

 private:
  const char* m_shown = nullptr;
  bool m_quitRequested = false;
  int m_exitStatus = 0;
};

}  // namespace qw
