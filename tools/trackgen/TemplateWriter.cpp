/*
 * Builds the track template's JSON by streaming literal text into one string, so key order and
 * line breaks are fixed here, not left to a JSON library. Settings such as the name and segment
 * count come from the plan, while measured positions come from a finished layout. The arrays all
 * go through one list helper, which takes a callback to print each item.
 */
#include "trackgen/TemplateWriter.h"

#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "trackgen/Numbers.h"

namespace trackgen {

namespace {

// The JSON library adds the surrounding quotes and escapes, so callers must not add their own.
std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }
std::string Distance(double value) { return FormatNumber(value, 2); }

// A list with one item per line at `indent`, or [] when empty.
void List(std::ostringstream& out, const std::string& indent, std::size_t count,
          const std::function<void(std::size_t)>& item) {
  if (count == 0) {
    out << "[]";
    return;
  }
  out << "[\n";
  for (std::size_t i = 0; i < count; ++i) {
    out << indent << "  ";
    item(i);
    // JSON allows no trailing comma: with three items, indices 0 and 1 get one and index 2 gets
    // only the newline.
    out << (i + 1 < count ? ",\n" : "\n");
  }
  // No newline follows the bracket, because the caller continues with either a comma or a line
  // break.
  out << indent << "]";
}

}  // namespace

std::string WriteTemplate(const TrackPlan& plan, const Layout& layout) {
  std::ostringstream out;
  out << "{\n"
      << "  \"name\": " << Quoted(plan.name) << ",\n"
      << "  \"components\": [\n"
      << "    {\n"
      << "      \"type\": \"CurveSpline\",\n"
      << "      \"Points\": ";
  // LayOut measured its distances on points rounded to three decimals; printing fewer here would
  // shift the curve away from them.
  List(out, "      ", layout.points.size(), [&](std::size_t i) {
    const Point& p = layout.points[i];
    out << "[" << FormatNumber(p.x, 3) << ", " << FormatNumber(p.y, 3) << ", " << FormatNumber(p.z, 3) << "]";
  });
  out << "\n"
      << "    },\n"
      << "    {\n"
      << "      \"type\": \"Track\",\n"
      << "      \"TrackData\": {\n"
      << "        \"StartLineDist\": " << Distance(layout.startLine) << ",\n"
      << "        \"EndLineDist\": " << Distance(layout.finishLine) << ",\n"
      << "        \"SegmentsCount\": " << plan.segments << ",\n"
      << "        \"CurveWidthScale\": " << FormatNumber(plan.curveWidthScale, 3) << ",\n"
      << "        \"StructureMaterial\": \"materials/track/Structure\",\n"
      << "        \"WaterMaterial\": \"materials/track/Water\",\n"
      << "        \"WaterMaterial2\": \"materials/track/Water2\",\n"
      << "        \"CurveMaterial\": \"materials/track/Curve\",\n"
      << "        \"Curves\": ";
  List(out, "        ", layout.curves.size(), [&](std::size_t i) {
    const CurveRange& c = layout.curves[i];
    // Start and Length count whole segments, so they hold only for the SegmentsCount written
    // above: segments 4 to 6 give Start 4, Length 3.
    out << "{ \"Side\": 1, \"Start\": " << c.start << ", \"Length\": " << c.length << " }";
  });
  out << ",\n        \"Props\": ";
  List(out, "        ", layout.props.size(), [&](std::size_t i) {
    const Prop& p = layout.props[i];
    out << "{ \"Type\": " << Quoted(p.type) << ", \"DistStart\": " << Distance(p.distance) << " }";
  });
  out << ",\n        \"Enemies\": ";
  List(out, "        ", layout.ducks.size(), [&](std::size_t i) {
    const DuckGroup& d = layout.ducks[i];
    // The settings are plan-wide, so each group repeats the same three values.
    const DuckSettings& s = plan.ducks;
    out << "{ \"Type\": \"DuckEnemy\", \"Count\": " << d.count << ", \"DistStart\": " << Distance(d.distance)
        << ", \"ActivateInterval\": " << FormatNumber(s.activateInterval, 3)
        << ", \"ForwardSpeed\": " << FormatNumber(s.forwardSpeed, 3)
        << ", \"LateralTime\": " << FormatNumber(s.lateralTime, 3) << " }";
  });
  out << "\n"
      << "      }\n"
      << "    }\n"
      << "  ]\n"
      << "}\n";
  return out.str();
}

}  // namespace trackgen
