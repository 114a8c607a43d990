/*
 * Turns the command line into a set of options, or into one line that says what is wrong with it.
 * A single pass over the words stores each option as it is met, and the first bad one ends the
 * parse. Rules that tie several options together wait until the pass is over, so the order of the
 * words does not matter to them. Flags supplied by the game are matched after the built-in ones
 * and collected as name and value pairs. The help text is put together from the same list of game
 * flags.
 */
#include "app/AppOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "core/FloatChars.h"
#include "input/HoldScript.h"
#include "input/TouchScript.h"

namespace qw {

namespace {

// Succeeds only when the whole text is one number that fits T. For "12px" the conversion stops at
// the p, so result.ptr is short of end and the text is refused; an empty text or an overflowing
// whole number fails through ec. An unsigned T refuses a minus sign as well, so a seed of -1
// cannot wrap round to a huge one.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  std::from_chars_result result;
  // Decided at compile time, so each T builds only the branch that accepts its type.
  if constexpr (std::is_floating_point_v<T>)
    result = FloatFromChars(text.data(), end, out);
  else
    result = std::from_chars(text.data(), end, out);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string AppUsage(const std::vector<GameFlag>& gameFlags) {
  std::string game;
  for (const GameFlag& flag : gameFlags) {
    std::string head = "  " + flag.name + (flag.valueName.empty() ? "" : " " + flag.valueName);
    // The help column starts after 21 characters. "  --view-track PATH" has 19, so it gets two
    // spaces; the longest head that still shares its line has 20 and keeps one space. A longer
    // head stays on a line of its own, and the help goes below it in the same column.
    if (head.size() < 21) {
      head.resize(21, ' ');
    } else {
      head += "\n" + std::string(21, ' ');
    }
    game += head + flag.help + "\n";
  }
  // The default folder is worked out when the text is built, so the user sees the path that
  // applies to their own environment. The designer tools heading appears only when the game
  // supplied at least one flag.
  return "usage: quillwave [options]\n"
         "  --headless         run without a window or sound (real physics and game logic)\n"
         "  --frames N         run N frames, then quit with status 0\n"
         "  --fixed-dt S       use a frame time of S seconds instead of measured time\n"
         "  --seed N           seed of the random numbers (runs with the same seed and frame time repeat)\n"
         "  --data-dir DIR     folder for the stored player record and service events (default " +
         DefaultDataDir() +
         ")\n"
         "  --no-services      do not record the outside services (analytics, attribution, adverts)\n"
         "  --assets DIR       folder of the game's assets\n"
         "  --scene PATH       start scene, as an asset path (default scenes/Main)\n"
         "  --dump-template P  print template P as the game reads it, every designer value included\n"
         "  --window WxH       window size in pixels (default 540x960, portrait)\n"
         "  --no-vsync         do not wait for the display or pace the frames: run as fast as it can\n"
         "  --gl API           auto (OpenGL ES 3.0, else desktop 3.3 core), es or core\n"
         "  --msaa N           multisample samples per pixel: 0 (none), 2, 4 (default) or 8; none where not offered\n"
         "  --hold PATTERN     hold the screen at these seconds of game time, e.g. \"0.0-2.5,3.0-6.0\"\n"
         "  --touch TOUCHES    touch the screen at X,Y (fractions from the top-left) from START to END\n"
         "                     seconds of game time, e.g. \"0.5,0.77@1-1.1;0.5,0.5@4.5-60\"\n"
         "  --record FILE      write the run's frame times and input to FILE, to replay it\n"
         "  --replay FILE      run FILE's recorded seed, frame times and input (not the devices)\n"
         "  --screenshot FILE  write a PNG of one frame to FILE, then quit\n"
         "  --screenshot-frame N\n"
         "                     the frame that --screenshot writes (default 1)\n"
         "  --verbose          print information lines too (they are always in quillwave.log in the data folder)\n"
         "  --log-stats S      log the frame count, game and real time and resident memory every S seconds of\n"
         "                     game time, and at the end of the run\n"
         "  --help             show this text\n" +
         (game.empty() ? std::string() : "designer tools:\n" + game);
}

// A variable that is set but empty counts as unset; otherwise an empty HOME would give a path at
// the root of the file system. With neither variable usable the result is a relative path, which
// depends on the working directory. The result is never empty.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quillwave";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quillwave";
  return "quillwave-data";
}

ParsedOptions ParseAppOptions(const std::vector<std::string>& args, const std::vector<GameFlag>& gameFlags) {
  AppOptions options;
  // Set before the loop so that --data-dir simply overwrites it. As that flag refuses an empty
  // value, a successful parse always has a data folder.
  options.dataDir = DefaultDataDir();
  // An option where a value should be ("--data-dir --frames 30"): the option is named, instead of
  // being taken as the folder and the next word then refused as an unknown option.
  std::string optionForValue;
  // Builds the result for every refusal. If value() has just met an option where a value belonged,
  // its more exact text replaces the caller's message. The options gathered so far are dropped
  // either way, so a branch may write into them before it has checked the value.
  auto fail = [&](std::string message) {
    return ParsedOptions{std::nullopt, optionForValue.empty() ? std::move(message) : optionForValue};
  };
  std::string toolScene;  // the scene of a designer tool that was asked for
  bool sceneGiven = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Takes the next word as the flag's value and moves i past it, so the loop does not read that
    // word as a flag. Only a double dash marks an option: "-5" is handed over and left to the
    // caller's own check. When this returns false the caller has to return fail at once, since
    // optionForValue stays set and would replace the message of a later failure.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      if (args[i + 1].starts_with("--")) {
        optionForValue = flag + " needs a value, got the option " + args[i + 1];
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (flag == "--headless") {
      options.headless = true;
    } else if (flag == "--help" || flag == "-h") {
      // The loop goes on after this, so a mistake further along the line still gives an error
      // rather than options with help set.
      options.help = true;
    } else if (flag == "--verbose") {
      options.verbose = true;
    } else if (flag == "--log-stats") {
      // The isfinite test is needed beside the range: a NaN makes both comparisons false and would
      // pass as a valid interval.
      if (!value(text) || !ParseNumber(text, options.logStats) || !std::isfinite(options.logStats) ||
          options.logStats <= 0 || options.logStats > 86400)
        return fail("--log-stats needs seconds of game time, above 0 and at most 86400");
    } else if (flag == "--frames") {
      // The default of -1, which means no limit, cannot be asked for; a run without a limit leaves
      // the flag out.
      if (!value(text) || !ParseNumber(text, options.frames) || options.frames < 0)
        return fail("--frames needs a whole number of frames, 0 or more");
    } else if (flag == "--fixed-dt") {
      // Zero is refused because a fixedDt of 0 stands for measured time, so accepting it would
      // quietly turn the flag off.
      if (!value(text) || !ParseNumber(text, options.fixedDt) || !std::isfinite(options.fixedDt) ||
          options.fixedDt <= 0.0f || options.fixedDt > 1.0f)
        return fail("--fixed-dt needs a frame time in seconds, above 0 and at most 1");
    } else if (flag == "--seed") {
      if (!value(text) || !ParseNumber(text, options.seed)) return fail("--seed needs a whole number, 0 or more");
      // Kept apart from the number because 0 is a valid seed. PrepareReplay relies on it to tell a
      // seed the user chose from one that was merely left at its default.
      options.seedGiven = true;
    } else if (flag == "--data-dir") {
      if (!value(options.dataDir) || options.dataDir.empty()) return fail("--data-dir needs a folder");
    } else if (flag == "--no-services") {
      options.noServices = true;
    } else if (flag == "--assets") {
      if (!value(options.assetsDir) || options.assetsDir.empty()) return fail("--assets needs a folder");
    } else if (flag == "--dump-template") {
      if (!value(options.dumpTemplate) || options.dumpTemplate.empty())
        return fail("--dump-template needs an asset path");
    } else if (flag == "--scene") {
      if (!value(options.scene) || options.scene.empty()) return fail("--scene needs an asset path");
      sceneGiven = true;
    } else if (flag == "--window") {
      int w = 0, h = 0;
      auto x = text.npos;
      // The order of these tests matters: x must be found before substr uses it. "540x960" gives x
      // = 3 and the parts "540" and "960". "540x" leaves an empty second part and "540x960x2"
      // leaves "960x2", and ParseNumber refuses both.
      if (!value(text) || (x = text.find('x')) == text.npos || !ParseNumber(text.substr(0, x), w) ||
          !ParseNumber(text.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
        return fail("--window needs a size such as 540x960 (64 to 8192 pixels each way)");
      options.windowWidth = w;
      options.windowHeight = h;
    } else if (flag == "--no-vsync") {
      options.vsync = false;
    } else if (flag == "--gl") {
      if (!value(options.gl) || (options.gl != "auto" && options.gl != "es" && options.gl != "core"))
        return fail("--gl needs auto, es or core");
    } else if (flag == "--msaa") {
      if (!value(text) || !ParseNumber(text, options.multisample) ||
          (options.multisample != 0 && options.multisample != 2 && options.multisample != 4 &&
           options.multisample != 8))
        return fail("--msaa needs 0, 2, 4 or 8");
    } else if (flag == "--hold") {
      if (!value(options.hold)) return fail("--hold needs a pattern such as \"0.0-2.5,3.0-6.0\"");
      std::string why;
      // The pattern is parsed here only to report a mistake before the run starts; the options
      // carry the text itself onward.
      if (!HoldScript::Parse(options.hold, why)) return fail("--hold: " + why);
    } else if (flag == "--touch") {
      if (!value(options.touch)) return fail("--touch needs touches such as \"0.5,0.77@1-1.1\"");
      std::string why;
      if (!TouchScript::Parse(options.touch, why)) return fail("--touch: " + why);
    } else if (flag == "--record") {
      if (!value(options.record) || options.record.empty()) return fail("--record needs a file name");
    } else if (flag == "--replay") {
      if (!value(options.replay) || options.replay.empty()) return fail("--replay needs a file name");
    } else if (flag == "--screenshot") {
      if (!value(options.screenshot) || options.screenshot.empty()) return fail("--screenshot needs a file name");
    } else if (flag == "--screenshot-frame") {
      if (!value(text) || !ParseNumber(text, options.screenshotFrame) || options.screenshotFrame < 1)
        return fail("--screenshot-frame needs a frame number, 1 or more");
    } else if (auto game =
                   std::find_if(gameFlags.begin(), gameFlags.end(), [&](const GameFlag& g) { return g.name == flag; });
               game != gameFlags.end()) {
      // Engine flags are compared first, so a game flag with the same name as one of them never
      // gets this far.
      if (game->valueName.empty()) {
        text.clear();  // a switch: the next word is not its value
      } else if (!value(text) || text.empty()) {
        return fail(flag + " needs " + game->valueName);
      }
      if (!game->valueName.empty() && !game->choices.empty() &&
          std::find(game->choices.begin(), game->choices.end(), text) == game->choices.end()) {
        std::string allowed;
        // Joins the choices as a phrase: three of them read "a, b or c", two read "a or b", and a
        // single one stands alone.
        for (std::size_t c = 0; c < game->choices.size(); ++c)
          allowed += (c == 0 ? "" : c + 1 == game->choices.size() ? " or " : ", ") + game->choices[c];
        return fail(flag + " needs " + allowed + " (not \"" + text + "\")");
      }
      // Given twice, the later value counts, as with the engine's own flags.
      auto given = std::find_if(options.gameValues.begin(), options.gameValues.end(),
                                [&](const auto& v) { return v.first == flag; });
      // Erasing and appending keeps one entry per flag and moves a repeated flag to the end. The
      // order counts, because PrepareReplay compares this list with the recorded one as a whole.
      if (given != options.gameValues.end()) options.gameValues.erase(given);
      options.gameValues.emplace_back(flag, text);
      // With several tools on the line, the last one that names a scene decides.
      if (!game->scene.empty()) toolScene = game->scene;
    } else {
      return fail("unknown option \"" + flag + "\" (see --help)");
    }
  }
  // A tool starts its own scene unless --scene names one, wherever on the line either stands.
  if (!toolScene.empty() && !sceneGiven) options.scene = toolScene;
  // A negative count means no limit and is let through. A limit equal to the screenshot's frame is
  // enough: --frames 30 works with --screenshot-frame 30 but not with 31.
  if (!options.screenshot.empty() && options.frames >= 0 && options.frames < options.screenshotFrame)
    return fail("--frames " + std::to_string(options.frames) + " ends the run before --screenshot-frame " +
                std::to_string(options.screenshotFrame));
  if (!options.replay.empty() && (!options.hold.empty() || !options.touch.empty() || !options.record.empty()))
    return fail("--replay plays the recorded input, so it takes no --hold, --touch or --record");
  if (!options.screenshot.empty() && options.headless)
    return fail(
        "--screenshot draws a frame, so it cannot run --headless (with no display, set SDL_VIDEODRIVER=offscreen)");
  return {options, ""};
}

}  // namespace qw
