// A level list the game cannot play stops start-up with one line naming the file and field, instead
// of a division by zero or a missing template later.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "LevelFixture.h"
#include "app/App.h"
#include "core/Log.h"

using namespace qw;

namespace {

using LevelList = test::LevelFixture;

}  // namespace

// The fixture's own record has to pass, or the refusals below could come from something other than
// the field each case breaks.
TEST_F(LevelList, APlayableListPassesTheStartUpLoad) { EXPECT_NO_THROW(GameSettings::LoadForStartUp(*resources)); }

TEST_F(LevelList, AListTheGameCannotPlayIsAnAssetErrorNamingTheFileAndField) {
  // A Level component alone, with no child nodes; only the last case uses it.
  Write("levels/NoGround", R"({ "components": [ { "type": "Level" } ] })");
  // Each row breaks one thing and keeps the rest valid. The index in the field counts from zero:
  // in the second row the first entry is good and the second lacks its track, so the error must
  // name Levels[1], not Levels[0]. The later rows name templates that exist but are of the wrong
  // kind.
  const struct {
    const char* levels;
    const char* field;
    const char* says;
  } cases[] = {
      {"[]", "field \"Levels\"", "the level list is empty"},
      {R"([ { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Plain" }, { "SceneTemplate": "levels/Plain" } ])",
       "field \"Levels[1].TrackTemplate\"", "no track template"},
      {R"([ { "TrackTemplate": "tracks/Straight" } ])", "field \"Levels[0].SceneTemplate\"", "no scene template"},
      {R"([ { "TrackTemplate": "levels/Plain", "SceneTemplate": "levels/Plain" } ])",
       "field \"Levels[0].TrackTemplate\"", "\"levels/Plain\" has no Track component"},
      {R"([ { "TrackTemplate": "tracks/Straight", "SceneTemplate": "tracks/Straight" } ])",
       "field \"Levels[0].SceneTemplate\"", "has no Level component"},
      {R"([ { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/NoGround" } ])",
       "field \"Levels[0].SceneTemplate\"", "has no \"Ground\" node"},
  };
  for (const auto& c : cases) {
    // The three pool sizes are there only because the levels argument comes after them; no case
    // looks at them.
    WriteSettings(8, 8, 8, c.levels);
    resources = std::make_unique<Resources>(root, registry);  // a fresh store reads the new file
    // Only AssetError is caught, so an exception of another type fails the test. ADD_FAILURE does
    // not return, so the remaining cases still run after one is wrongly accepted.
    try {
      GameSettings::LoadForStartUp(*resources);
      ADD_FAILURE() << "accepted " << c.levels;
    } catch (const AssetError& e) {
      // One message has to carry all four parts: the file, the component, the field and the
      // reason. They are searched for separately, so the wording between them may change.
      const std::string line = e.what();
      EXPECT_NE(std::string::npos, line.find("GameSettings.json")) << line;
      EXPECT_NE(std::string::npos, line.find("component \"GameSettings\"")) << line;
      EXPECT_NE(std::string::npos, line.find(c.field)) << line;
      EXPECT_NE(std::string::npos, line.find(c.says)) << line;
    }
  }
}

TEST_F(LevelList, RacersTheGameCannotMakeAreAnAssetErrorNamingTheField) {
  // The level list stays valid in every case, so only the racer keys can be refused.
  const std::string levels = R"([ { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Plain" } ])";
  // These two halves are each valid. A row joins one of them to a broken version of the other, so
  // the error can come from one side only.
  const std::string user = R"("Player": { "Template": "players/User" }, "AIPlayerTemplate": "players/Computer")";
  const std::string boats = R"("BoatModels": ["boats/Boat", "boats/Boat"])";
  // The racers are std::string because the rows are joined at run time; a const char* into such a
  // joined temporary would dangle once the table is built.
  const struct {
    std::string racers;
    const char* field;
    const char* says;
  } cases[] = {
      {R"("BoatModels": ["boats/Boat"], )" + user, "field \"BoatModels[1]\"", "the upgrade (1)"},
      {R"("BoatModels": ["boats/Boat", null], )" + user, "field \"BoatModels[1]\"", "no boat template"},
      {R"("BoatModels": ["players/User", "boats/Boat"], )" + user, "field \"BoatModels[0]\"", "has no Boat component"},
      {boats + R"(, "AIPlayerTemplate": "players/Computer")", "field \"Player.Template\"", "no template"},
      {boats + R"(, "Player": { "Template": "players/Computer" }, "AIPlayerTemplate": "players/Computer")",
       "field \"Player.Template\"", "has no HumanPlayer component"},
      {boats + R"(, "Player": { "Template": "players/User" })", "field \"AIPlayerTemplate\"", "no template"},
  };
  for (const auto& c : cases) {
    // The row replaces the default racers completely, so a key it leaves out is really absent from
    // the record.
    WriteSettings(8, 8, 8, levels, c.racers);
    resources = std::make_unique<Resources>(root, registry);
    try {
      GameSettings::LoadForStartUp(*resources);
      ADD_FAILURE() << "accepted " << c.racers;
    } catch (const AssetError& e) {
      const std::string line = e.what();
      EXPECT_NE(std::string::npos, line.find(c.field)) << line;
      EXPECT_NE(std::string::npos, line.find(c.says)) << line;
    }
  }
}

// The game plays without curve strips, so curve templates that cannot make them are a logged line
// naming the field, and start-up goes on.
TEST_F(LevelList, CurveTemplatesThatCannotBuildStripsAreLoggedAndStartUpGoesOn) {
  Write("curves/Curve", R"({ "components": [ { "type": "TrackCurve" } ] })");
  // Makes a curve piece from its segment component and the given collider, so the pieces below
  // differ in the collider alone.
  const auto piece = [&](const std::string& name, const char* collider) {
    Write("curves/" + name, std::string(R"({ "components": [ { "type": "TrackCurveSegment" }, )") + collider + " ] }");
  };
  // Only this piece meets all the conditions. SolidPiece lacks IsTrigger, ClosedPiece lacks
  // Convex, and BarePiece has no MeshCollider at all.
  piece("Piece", R"({ "type": "MeshCollider", "IsTrigger": true, "Convex": true })");
  piece("SolidPiece", R"({ "type": "MeshCollider", "Convex": true })");
  piece("ClosedPiece", R"({ "type": "MeshCollider", "IsTrigger": true })");
  piece("BarePiece", R"({ "type": "MeshFilter" })");
  const std::string levels = R"([ { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Plain" } ])";
  const struct {
    const char* curves;
    const char* says;  // nothing for templates that build strips
  } cases[] = {
      {R"("TrackCurveTemplate": "curves/Curve", "TrackCurveSegmentTemplate": "curves/Piece")", nullptr},
      {R"("TrackCurveSegmentTemplate": "curves/Piece")", "field \"TrackCurveTemplate\": no curve template (null)"},
      {R"("TrackCurveTemplate": "curves/Piece", "TrackCurveSegmentTemplate": "curves/Piece")",
       "field \"TrackCurveTemplate\": \"curves/Piece\" has no TrackCurve component"},
      {R"("TrackCurveTemplate": "curves/Curve")",
       "field \"TrackCurveSegmentTemplate\": no curve piece template (null)"},
      {R"("TrackCurveTemplate": "curves/Curve", "TrackCurveSegmentTemplate": "curves/Curve")",
       "field \"TrackCurveSegmentTemplate\": \"curves/Curve\" has no TrackCurveSegment component"},
      {R"("TrackCurveTemplate": "curves/Curve", "TrackCurveSegmentTemplate": "curves/SolidPiece")",
       "field \"TrackCurveSegmentTemplate\": \"curves/SolidPiece\" needs a MeshCollider with \"IsTrigger\" and "
       "\"Convex\" set"},
      {R"("TrackCurveTemplate": "curves/Curve", "TrackCurveSegmentTemplate": "curves/ClosedPiece")",
       "\"curves/ClosedPiece\" needs a MeshCollider"},
      {R"("TrackCurveTemplate": "curves/Curve", "TrackCurveSegmentTemplate": "curves/BarePiece")",
       "\"curves/BarePiece\" needs a MeshCollider"},
  };
  for (const auto& c : cases) {
    // The curve keys ride behind the default racers, since WriteSettings pastes that argument
    // straight into the record.
    WriteSettings(8, 8, 8, levels, std::string(kRacers) + ", " + c.curves);
    resources = std::make_unique<Resources>(root, registry);
    // A new capture for each case keeps one case's errors out of the next one's count.
    LogCapture log;
    EXPECT_NO_THROW(GameSettings::LoadForStartUp(*resources)) << c.curves;
    int errors = 0;
    for (const LogCapture::Line& line : log.Lines()) errors += line.level == LogLevel::Error ? 1 : 0;
    // The count must match exactly, so a problem logged twice fails as surely as one not logged,
    // and good templates must log no error.
    EXPECT_EQ(c.says ? 1 : 0, errors) << c.curves;
    // The good row has a null text, which must not reach the search.
    if (c.says) {
      EXPECT_TRUE(
          log.Contains(LogLevel::Error, "GameSettings.json: node \"GameSettings\", component \"GameSettings\", "))
          << c.curves;
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.says)) << c.curves;
    }
  }
}

// The refusal comes from loading the curve template itself; neither the settings nor
// LoadForStartUp takes part.
TEST_F(LevelList, ACurveCannotForgiveFewerThanNoPieces) {
  Write("curves/Curve", R"({ "components": [ { "type": "TrackCurve", "EntrySegmentErrorCount": -1 } ] })");
  try {
    resources->LoadTemplate("curves/Curve");
    ADD_FAILURE() << "accepted a negative allowance";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("field \"EntrySegmentErrorCount\"")) << e.what();
  }
}

// The program itself: an empty list in the shipped settings stops it with status 1 and that line.
TEST(LevelListStartUp, TheProgramStopsOnAnEmptyLevelList) {
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time apart. Ids are reused, so a folder left by an
  // earlier run is removed first.
  const fs::path folder = fs::temp_directory_path() / ("qw-levels-startup-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The program gets a copy of the assets, so the edit below leaves the shipped settings alone.
  fs::copy(QW_ASSETS_DIR, folder / "assets", fs::copy_options::recursive);
  const fs::path settings = folder / "assets" / "GameSettings.json";
  std::string text;
  {
    // The inner block closes the file before it is opened again for writing.
    std::ifstream in(settings, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The cut ends at the first "]," after the list opens, so no entry of the shipped list may
  // contain that pair itself.
  const auto from = text.find("\"Levels\": [");
  const auto to = text.find("],", from);
  ASSERT_NE(std::string::npos, from);
  ASSERT_NE(std::string::npos, to);
  // The length takes in the closing bracket but leaves the comma. In "Levels": [x], the bracket is
  // at 12 counted from the start of the match, so 13 characters go and the comma still parts the
  // list from the next key.
  text.replace(from, to + 1 - from, "\"Levels\": []");
  // The temporary stream is flushed and closed at the end of this statement, so the program finds
  // the whole file.
  std::ofstream(settings, std::ios::binary) << text;

  std::vector<std::string> args = {"quillwave",  "--headless",
                                   "--frames",   "2",
                                   "--assets",   (folder / "assets").string(),
                                   "--data-dir", (folder / "data").string()};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change or go away until the program
  // has returned.
  for (std::string& a : args) argv.push_back(a.data());
  LogCapture log;
  EXPECT_EQ(1, RunApplication(static_cast<int>(argv.size()), argv.data(), {&RegisterGameComponents}));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "GameSettings.json: node \"GameSettings\", component \"GameSettings\", "
                           "field \"Levels\": the level list is empty"));
  // The data folder was passed as an argument, so preferences written by the stopped run would
  // have appeared here.
  EXPECT_FALSE(fs::exists(folder / "data" / "prefs.json")) << "nothing stored";
  fs::remove_all(folder);
}
