// Designer files are outside input: whatever a template file holds, loading it either succeeds or
// fails with one AssetError naming the file; it never crashes or throws anything else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Recorder.h"
#include "core/Random.h"
#include "scene/ComponentRegistry.h"
#include "scene/Spinner.h"
#include "support/TempFolder.h"

using namespace qw;
using namespace qw::test;

namespace {

// Gives a value to all eight Recorder fields, next to nested children and references to
// props/Beak, so that a mutation can land on many different parts of the loader.
const char* kSeedTemplate = R"({
  "name": "Duck", "active": true, "layer": "Enemy", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 1,
  "components": [
    { "type": "Recorder", "enabled": true, "Tag": "duck", "Count": 7, "Speed": 2.5, "Flag": true,
      "Offset": [0, 1, 0], "Colour": "#FFD84A", "Steps": [1, 2, 3], "Prefab": "props/Beak" },
    { "type": "Spinner", "Axis": [0, 1, 0], "DegreesPerSecond": 45 } ],
  "children": [ { "name": "Model", "children": [ { "name": "Body" } ] },
                { "template": "props/Beak", "name": "Beak", "active": false } ]
})";

Json RandomValue(Random& random) {
  // The upper bound of Range is exclusive: the draws are 0 to 11, and 11 falls to the default.
  switch (random.Range(0, 12)) {
    case 0: return nullptr;
    case 1: return random.Range(0, 2) == 1;
    case 2: return random.Range(-5, 5);
    // This is 2 to the power 64, one more than the largest unsigned 64-bit integer, which the next
    // case gives exactly. The case after that fits a double but not a float.
    case 3: return 4294967296.0 * 4294967296.0;
    case 4: return 18446744073709551615ULL;
    case 5: return -1.5e300;
    case 6: return "../../etc/passwd";
    case 7: return "";
    case 8: return "props/Beak";
    case 9: return Json::array({1, "x", nullptr});
    case 10: return Json::object({{"type", "Spinner"}});
    default: return "#zz";
  }
}

// Every value in the document, so one can be picked and replaced.
void CollectValues(Json& node, std::vector<Json*>& out) {
  // The node itself goes in before its children, so the whole document can be picked too.
  out.push_back(&node);
  if (node.is_object() || node.is_array())
    for (auto& child : node) CollectValues(child, out);
}

void Mutate(Json& document, Random& random) {
  // The pointers lead into the document and may dangle once it changes, so they are collected anew
  // for each mutation and only one is used.
  std::vector<Json*> values;
  CollectValues(document, values);
  Json& target = *values[static_cast<std::size_t>(random.Range(0, static_cast<int>(values.size())))];
  // One of three changes: replace the value, take out its first member, or add one. A plain value
  // has no members, and an empty container none to remove, so those are replaced instead.
  switch (random.Range(0, 3)) {
    case 0: target = RandomValue(random); break;
    case 1:
      if (target.is_object() && !target.empty())
        target.erase(target.begin());
      else if (target.is_array() && !target.empty())
        target.erase(target.begin());
      else
        target = RandomValue(random);
      break;
    default:
      if (target.is_object())
        target["Unexpected"] = RandomValue(random);
      else if (target.is_array())
        target.push_back(RandomValue(random));
      else
        target = RandomValue(random);
      break;
  }
}

}  // namespace

TEST(TemplateFuzz, AnyFileLoadsOrFailsWithOneMessageNamingIt) {
  const TempFolder folder("template-fuzz");
  const auto root = folder / "assets";
  std::filesystem::create_directories(root / "props");
  std::ofstream(root / "props" / "Beak.json") << R"({ "components": [ { "type": "Spinner" } ] })";
  ComponentRegistry registry;
  RegisterSceneComponents(registry);
  registry.Register<Recorder>();

  // A fixed seed, so each run goes through the same documents and a failure can be repeated.
  Random random(2026);
  const Json seed = Json::parse(kSeedTemplate);
  int loaded = 0, refused = 0;
  for (int i = 0; i < 400; ++i) {
    Json document = seed;
    // One to three mutations, on a fresh copy of the seed, so that damage does not pile up from
    // round to round.
    for (int m = random.Range(1, 4); m > 0; --m) Mutate(document, random);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(root / "Duck.json", std::ios::trunc) << document.dump();
    // Resources keeps the templates it has loaded; with a shared one, later rounds would get an
    // earlier Duck instead of the new file.
    Resources resources(root, registry);
    try {
      World world;
      world.Instantiate(resources.LoadTemplate("Duck"));
      // Copying and stepping belong to the check: a document counts as loaded only if its values
      // also get through waking and one update. Only AssetError is caught below, so another
      // exception fails the test.
      world.Step(0.1f);
      ++loaded;
    } catch (const AssetError& e) {
      ++refused;
      EXPECT_NE(std::string::npos, std::string(e.what()).find("assets/Duck.json")) << e.what() << "\n" << document;
    }
  }
  // Both outcomes must have been exercised for the run to mean anything.
  EXPECT_GT(loaded, 20);
  EXPECT_GT(refused, 20);
}
