#pragma once
// The browser's main loop (the web build only). The page's animation frame runs one frame of the
// app, which lives as long as the page; nothing blocks or sleeps. The page calls, by these names:
//   qw_page_hidden(hidden)   the tab was hidden or shown: the app pauses or resumes at once, since a
//                            hidden page gets no frame to notice it in (App::SetPaused)
//   qw_tap_point(name)       where a finger would press the button on a node of that name, or one
//                            calling that operation: two floats, fractions of the canvas from its
//                            top-left, or null when no such button can be pressed now (ButtonFinder)
// and it hears back through Module.onFirstFrame() and Module.onGameEnded(status).

#include <memory>

namespace qw {

class App;

void RunInBrowser(std::unique_ptr<App> app);

}  // namespace qw
