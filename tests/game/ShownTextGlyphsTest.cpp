// Every character the game can put on screen has a glyph in the fonts as the build cuts them down
// (tools/fonts/Glyphs.txt): the text of every label in the designer JSON, whatever font it names,
// and what the code writes into labels (numbers, the coin tag, the place ordinals, the flip bonus).
// A character outside the list would draw as '?'.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "gui/Font.h"
#include "gui/RichText.h"
#include "gui/Text.h"
#include "scene/ComponentRegistry.h"
#include "scene/Resources.h"
#include "ui/LevelCompletePanel.h"
#include "ui/UIPanel.h"

using namespace qw;

namespace {

struct Shown {
  std::string font;   // asset path
  std::string text;   // as written, tags included (a tag that finds no sprite is drawn as its text)
  std::string where;  // for the failure message
};

// Every Text component in a JSON value, at any depth.
void CollectLabels(const nlohmann::json& value, const std::string& file, std::vector<Shown>& out) {
  if (value.is_object()) {
    if (value.value("type", "") == "Text") {
      const auto font = value.find("Font");
      out.push_back(
          {font != value.end() && font->is_string() ? font->get<std::string>() : std::string(Text::kDefaultFont),
           value.value("Value", ""), file});
    }
    for (const auto& [key, child] : value.items()) CollectLabels(child, file, out);
  } else if (value.is_array()) {
    for (const auto& child : value) CollectLabels(child, file, out);
  }
}

std::vector<Shown> DesignerLabels() {
  std::vector<Shown> labels;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QW_ASSETS_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::optional<std::string> bytes = Files::ReadText(entry.path());
    EXPECT_TRUE(bytes) << entry.path();
    const nlohmann::json json = nlohmann::json::parse(bytes.value_or("null"), nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << entry.path();
    CollectLabels(json, std::filesystem::relative(entry.path(), QW_ASSETS_DIR).string(), labels);
  }
  return labels;
}

// What the code writes into labels in the default font: counts and scores (any int, as std::to_chars
// writes it), the coin counts' sprite tag, a racer's place with its ordinal, the flip bonus's "+N" and "xN".
std::vector<Shown> CodeLabels() {
  const std::string font(Text::kDefaultFont);
  std::vector<Shown> labels;
  for (int n : {0, 1234567890, INT_MIN, INT_MAX}) {
    labels.push_back({font, std::to_string(n), "a number"});
    labels.push_back({font, std::string(UIPanel::kCoinPrefix) + std::to_string(n), "a coin count"});
    labels.push_back({font, "+" + std::to_string(n), "the flip bonus's points"});
    labels.push_back({font, "x" + std::to_string(n), "the flip bonus's multiplier"});
  }
  for (int place = 1; place <= 12; ++place)
    labels.push_back({font, std::string(LevelCompletePanel::OrdinalSuffix(place)), "a place's ordinal"});
  return labels;
}

// The characters of the labels that the font's atlas lacks (they would draw as '?'), by font and
// place; how many characters were looked at in checked.
std::map<std::string, std::set<char32_t>> MissingGlyphs(const std::vector<Shown>& labels, std::size_t& checked) {
  ComponentRegistry registry;
  Resources resources(QW_ASSETS_DIR, registry);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  std::map<std::string, std::set<char32_t>> missing;
  checked = 0;
  for (const Shown& label : labels) {
    const FontAtlas& atlas = resources.Load<Font>(label.font).Atlas(48.0f);
    for (std::size_t at = 0; at < label.text.size();) {
      const char32_t c = RichText::NextCodePoint(label.text, at);
      if (c == U'\n') continue;  // a line break, not drawn
      ++checked;
      if (!atlas.Has(c)) missing[label.font + " (" + label.where + ")"].insert(c);
    }
  }
  return missing;
}

}  // namespace

TEST(ShownText, EveryCharacterALabelCanShowHasAGlyphInTheCutFonts) {
  std::vector<Shown> labels = DesignerLabels();
  ASSERT_GT(labels.size(), 30u) << "the panels' and effects' labels";
  for (Shown& s : CodeLabels()) labels.push_back(std::move(s));
  std::size_t checked = 0;
  for (const auto& [where, characters] : MissingGlyphs(labels, checked))
    for (char32_t c : characters)
      ADD_FAILURE() << where << ": U+" << std::hex << std::uppercase << static_cast<unsigned>(c)
                    << " has no glyph: add it to tools/fonts/Glyphs.txt";
  EXPECT_GT(checked, 300u);
}

TEST(ShownText, ACharacterOutsideTheListIsReportedMissing) {
  // Whole DejaVu draws Greek, Cyrillic and arrows; the list (and so the cut fonts) leaves them out.
  const std::string font(Text::kDefaultFont);
  std::size_t checked = 0;
  const auto missing = MissingGlyphs(
      {{font, "Caf\u00E9 \u2026 \u20AC5", "listed"}, {font, "\u03A9 \u0416\u2192", "not listed"}}, checked);
  ASSERT_EQ(1u, missing.size());
  EXPECT_EQ(font + " (not listed)", missing.begin()->first);
  EXPECT_EQ((std::set<char32_t>{U'\u03A9', U'\u0416', U'\u2192'}), missing.begin()->second);
}
