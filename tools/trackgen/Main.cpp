// `qw_trackgen OUTPUT_DIR TRACK.json...`: turns each piece file into a track template,
// OUTPUT_DIR/<Name>.json, and prints a line about each. A bad piece file is named with the place
// of its fault ("tracks/Bad.json: pieces[3]: a bend needs an angle and a radius"), the others are
// still written, and the exit status is 1. See README.md for the piece format.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "trackgen/Numbers.h"
#include "trackgen/PiecePlan.h"
#include "trackgen/TemplateWriter.h"
#include "trackgen/TrackLayout.h"

namespace {

bool MakeTrack(const std::filesystem::path& input, const std::filesystem::path& folder) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", input.string().c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    const trackgen::TrackPlan plan = trackgen::ParsePlan(text.str(), input.stem().string());
    const trackgen::Layout layout = trackgen::LayOut(plan);
    const std::filesystem::path output = folder / (plan.name + ".json");
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << trackgen::WriteTemplate(plan, layout);
    out.close();
    if (!out) {
      std::fprintf(stderr, "%s: cannot be written\n", output.string().c_str());
      return false;
    }
    int ducks = 0;
    for (const trackgen::DuckGroup& group : layout.ducks) ducks += group.count;
    std::printf("%s: %s units, %zu curves, %zu props, %d ducks in %zu groups\n", plan.name.c_str(),
                trackgen::FormatNumber(layout.length, 2).c_str(), layout.curves.size(), layout.props.size(), ducks,
                layout.ducks.size());
    return true;
  } catch (const trackgen::PlanError& e) {
    std::fprintf(stderr, "%s: %s\n", input.string().c_str(), e.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qw_trackgen OUTPUT_DIR TRACK.json...\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  bool ok = true;
  for (int i = 2; i < argc; ++i) ok = MakeTrack(argv[i], folder) && ok;
  return ok ? 0 : 1;
}
