// The autoplay bot's templates: the shipped ones load (the decent one makes no mistakes, the sloppy
// one some), and a value the bot cannot work with is refused naming its field.

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "GameComponents.h"
#include "flow/AutoplayBot.h"
#include "scene/Node.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

struct BotTemplates : test::TempAssetsTest {
  // Lets the JSON written below name game components such as AutoplayBot.
  void Register(ComponentRegistry& r) override { RegisterGameComponents(r); }
};

}  // namespace

TEST(AutoplayBotTemplates, TheShippedBotsLoad) {
  ComponentRegistry registry;
  RegisterGameComponents(registry);
  // Reads the shipped assets folder, where the other test writes its own templates.
  Resources shipped(QW_ASSETS_DIR, registry);
  const AutoplayBot* decent = shipped.LoadTemplate("players/AutoplayBot").GetComponent<AutoplayBot>();
  const AutoplayBot* sloppy = shipped.LoadTemplate("players/SloppyAutoplayBot").GetComponent<AutoplayBot>();
  ASSERT_NE(nullptr, decent);
  ASSERT_NE(nullptr, sloppy);
  EXPECT_EQ(0, decent->MistakeRate);
  EXPECT_GT(sloppy->MistakeRate, 0);
}

TEST_F(BotTemplates, AValueTheBotCannotUseIsRefusedNamingItsField) {
  // Values are JSON text. Each pair spoils one number only, and MistakeRate is tried past both
  // ends of 0 to 1.
  struct Case {
    const char* field;
    const char* value;
  } cases[] = {
      {"DrivePoint", "[1.5, 0.3]"},   {"DrivePoint", "[0.5, -0.1]"}, {"TapDelay", "-1"},
      {"ReactionTime", "11"},         {"FlipMargin", "-0.5"},        {"DuckLookAhead", "1e9"},
      {"DuckClearance", "[-1, 0.3]"}, {"MistakeRate", "1.5"},        {"MistakeRate", "-0.1"},
      {"MistakeTime", "-2"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new path for each case, players/Bot0 to players/Bot9, so the path looked for in the error
    // belongs to this case alone.
    const std::string path = "players/Bot" + std::to_string(n++);
    Write(path, std::string(R"({ "components": [ { "type": "AutoplayBot", ")") + c.field + "\": " + c.value + " } ] }");
    // Stays empty when the load succeeds, so both searches below find nothing and the case fails.
    std::string error;
    try {
      resources->LoadTemplate(path);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_NE(std::string::npos, error.find(c.field)) << c.field << " " << c.value << ": " << error;
    EXPECT_NE(std::string::npos, error.find(path)) << error;
  }
  // The limits themselves are accepted: a rate of 1 passes where 1.5 was refused, a delay of 0
  // where -1 was. Fields left out are no error either.
  Write("players/Fine", R"({ "components": [ { "type": "AutoplayBot", "MistakeRate": 1, "TapDelay": 0 } ] })");
  EXPECT_NO_THROW(resources->LoadTemplate("players/Fine"));
}
