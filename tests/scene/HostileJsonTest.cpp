// Template files as a typo, a broken tool or a hostile download could leave them: numbers too large
// for a double and nesting deep enough to exhaust the stack. Each is refused with one AssetError
// naming the file; nothing else escapes the load.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Recorder.h"
#include "core/JsonDepth.h"
#include "scene/ComponentRegistry.h"
#include "scene/Node.h"
#include "support/TempAssets.h"

using namespace qw;
using namespace qw::test;

namespace {

std::string Repeat(const std::string& piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// A value nested `depth` deep counting itself: arrays ("[[[0]]]") or objects ({"a": {"a": 0}}).
std::string DeepArray(std::size_t depth) { return Repeat("[", depth) + "0" + Repeat("]", depth); }
std::string DeepObject(std::size_t depth) { return Repeat("{\"a\": ", depth) + "0" + Repeat("}", depth); }

// A chain of nodes whose JSON is exactly `depth` levels deep (each node is an object and its
// "children" list; the last has an empty list when the depth is even).
std::string NodeChain(std::size_t depth) {
  std::string text;
  std::size_t levels = 0;
  std::size_t open = 0;
  while (levels + 2 <= depth) {
    text += R"({"children": [)";
    levels += 2;
    ++open;
  }
  text += levels < depth ? "{}" : "";
  for (; open > 0; --open) text += "]}";
  return text;
}

class HostileJson : public TempAssetsTest {
 protected:
  void Register(ComponentRegistry& r) override { r.Register<Recorder>(); }

  // The message of the AssetError the load throws; a failure if it throws anything else or nothing.
  std::string LoadError(const std::string& path) {
    resources = std::make_unique<Resources>(root, registry);  // forget what failed before
    try {
      resources->LoadTemplate(path);
    } catch (const AssetError& e) {
      EXPECT_EQ(AssetError::Kind::Invalid, e.GetKind()) << e.what();
      return e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "escaped as " << typeid(e).name() << ": " << e.what();
      return "";
    }
    ADD_FAILURE() << "loaded";
    return "";
  }
};

const std::string kTooDeep = "nested deeper than " + std::to_string(JsonDepth::kMax) + " arrays and objects";

}  // namespace

TEST_F(HostileJson, EveryHostileFileIsOneAssetErrorNamingIt) {
  const std::size_t over = JsonDepth::kMax + 1;
  struct Case {
    std::string json;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Numbers too large for a double, in each kind of place a number can sit.
      {R"({ "position": [1e999, 0, 0] })", {"line 1, column 16", "number overflow parsing '1e999'"}},
      {R"({ "rotation": [0, -1e999, 0] })", {"number overflow parsing '-1e999'"}},
      {R"({ "scale": 1E+400 })", {"number overflow parsing '1E+400'"}},
      {R"({ "layer": 123456789e999 })", {"number overflow"}},
      {"{\n  \"components\": [ { \"type\": \"Recorder\",\n    \"Count\": 1e999 } ] }",
       {"line 3, column 14", "number overflow parsing '1e999'"}},
      {R"({ "components": [ { "type": "Recorder", "Speed": 1e999 } ] })", {"number overflow"}},
      {R"({ "components": [ { "type": "Recorder", "Steps": [1, 2, 1e999] } ] })", {"number overflow"}},
      {R"({ "components": [ { "type": "Recorder", "Colour": [1, 1e999, 0] } ] })", {"number overflow"}},
      {R"({ "components": [ { "type": "Recorder", "Offset": { "x": 1e999 } } ] })", {"number overflow"}},
      // Even where no field would read it: the file cannot be read at all.
      {R"({ "Unknown": 1e999 })", {"number overflow"}},
      // Nesting beyond the limit: deep arrays, deep objects, in a field and at the top, each with
      // and without keys after it (a later key is what once made the library copy the whole tree).
      {R"({ "position": )" + DeepArray(over) + " }", {"line 1, column 270", kTooDeep}},
      {R"({ "position": )" + DeepArray(150000) + R"(, "name": "After" })", {kTooDeep}},
      {R"({ "name": "Deep", "x": )" + DeepObject(150000) + R"(, "y": 1 })", {kTooDeep}},
      {R"({ "components": [ { "type": "Recorder", "Steps": )" + DeepArray(over) + " } ] }", {kTooDeep}},
      {DeepObject(over), {kTooDeep}},
      {DeepArray(150000), {kTooDeep}},
      {NodeChain(over), {kTooDeep}},
      // Deep and unfinished: the depth is refused before the parser would look for the end.
      {Repeat("[", 150000), {kTooDeep}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 80));
    Write("Bad", c.json);
    const std::string message = LoadError("Bad");
    EXPECT_TRUE(message.starts_with("assets/Bad.json: ")) << message;
    EXPECT_EQ(std::string::npos, message.find('\n')) << "one line: " << message;
    for (const std::string& part : c.expected)
      EXPECT_NE(std::string::npos, message.find(part)) << "message: " << message << "\nmissing: " << part;
  }
}

TEST_F(HostileJson, NestingUpToTheLimitStillLoads) {
  // A chain of nodes exactly at the limit: 128 generations.
  Write("Chain", NodeChain(JsonDepth::kMax));
  Node& chain = resources->LoadTemplate("Chain");
  int generations = 1;
  for (const Node* node = &chain; node->ChildCount() > 0; node = node->Child(0)) ++generations;
  EXPECT_EQ(JsonDepth::kMax / 2, generations);

  // Brackets inside text are not nesting, however many there are.
  Write("Named", R"({ "name": ")" + Repeat("[{", 1000) + R"(", "position": [1e300, 0, 0] })");
  resources = std::make_unique<Resources>(root, registry);
  try {
    resources->LoadTemplate("Named");
    ADD_FAILURE() << "a position beyond a float's range loaded";
  } catch (const AssetError& e) {
    // The file parses (1e300 fits a double); the field is what refuses it.
    EXPECT_NE(std::string::npos, std::string(e.what()).find("field \"position\"")) << e.what();
  }
  Write("Named", R"({ "name": ")" + Repeat("[{", 1000) + R"(" })");
  resources = std::make_unique<Resources>(root, registry);
  EXPECT_EQ(Repeat("[{", 1000), resources->LoadTemplate("Named").Name());
}
