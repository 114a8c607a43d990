/*
 * Checks how template files become node trees, how copies of them behave, how they are written
 * back as JSON, and what load errors say. Tests write JSON into an assets folder, load it through
 * Resources and inspect the nodes and components that result. Resources keeps what it has loaded,
 * so a test that rewrites a file under the same name makes a new Resources before loading it
 * again. A file can name only the component types that the fixture has registered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Recorder.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/Spinner.h"
#include "scene/TemplateJson.h"
#include "support/TempAssets.h"

using namespace qw;
using namespace qw::test;

namespace {

// None lies outside the name table at -1, and Count equals the number of names.
enum class Kind { None = -1, JumpRamp = 0, Post = 1, Count = 2 };

}  // namespace

// The unnamed namespace is closed around this because a specialization must stand in a namespace
// that encloses the original template.
template <>
struct qw::EnumTraits<Kind> {
  // The position in the list is the enumerator's value: Post is 1, so its name is Names[1]. None
  // has no entry, yet "None" is still read as -1, as the tests below show.
  static constexpr std::array<std::string_view, 2> Names = {"JumpRamp", "Post"};
};

namespace {

// A component holding a list of records, as the settings hold their levels.
struct Entry {
  std::string Label;
  int Racers = 3;  // the default each new element starts with
  Kind Type = Kind::None;
  // Not an override, since Entry is no component. The strings are the keys expected in the file,
  // and they also appear in error paths such as "Entries[1].Type".
  void VisitFields(FieldVisitor& v) {
    v("Label", Label);
    v("Racers", Racers);
    v("Type", Type);
  }
};

class Roster : public Component {
  QW_COMPONENT(Roster)
 public:
  std::vector<Entry> Entries;
  Entry Main;
  // Covers a record both as a list element and as a single field; the two give differently built
  // error paths.
  void VisitFields(FieldVisitor& v) override {
    v("Entries", Entries);
    v("Main", Main);
  }
};

struct Templates : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override {
    RegisterSceneComponents(r);
    r.Register<Recorder>();
    r.Register<Roster>();
  }
  // The message of the load error of a template, or "" when it loads.
  std::string LoadError(const std::string& path) {
    // Only AssetError is turned into text. Another exception type passes through and fails the
    // test that called this.
    try {
      resources->LoadTemplate(path);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }
};

// The root has no name, and Speed, Flag and Offset are left out, so that the tests can see the
// file name and the defaults take their place. The second child both refers to a template and sets
// values of its own beside it.
const char* kDuck = R"({
  "layer": "Enemy",
  "position": [1, 2, 3],
  "rotation": [0, 90, 0],
  "components": [ { "type": "Recorder", "Tag": "duck", "Count": 7, "Steps": [1, 2, 3],
                    "Colour": "#FFD84A", "Prefab": "props/Beak" } ],
  "children": [
    { "name": "Model", "children": [ { "name": "Body", "scale": 0.5 } ] },
    { "name": "Beak", "template": "props/Beak", "active": false, "position": [0, 0, 0.3] }
  ]
})";
// The name given here shows up in neither use: a place that nests this template gives its own
// name, and a root is named after its file.
const char* kBeak = R"({ "name": "BeakModel", "components": [ { "type": "Spinner", "DegreesPerSecond": 45 } ] })";

}  // namespace

TEST_F(Templates, LoadsNodesComponentsAndDesignerValues) {
  Write("enemies/Duck", kDuck);
  Write("props/Beak", kBeak);
  Node& duck = resources->LoadTemplate("enemies/Duck");
  EXPECT_EQ(&duck, &resources->LoadTemplate("enemies/Duck")) << "loaded once";
  EXPECT_EQ("Duck", duck.Name()) << "named after its file";
  EXPECT_EQ(Layers::Enemy, duck.Layer());
  EXPECT_EQ(Vec3(1, 2, 3), duck.LocalPosition());
  EXPECT_TRUE(Math::Approximately(Math::Euler(0, 90, 0), duck.LocalRotation()));

  auto* r = duck.GetComponent<Recorder>();
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("duck", r->Tag);
  EXPECT_EQ(7, r->Count);
  EXPECT_EQ(1.5f, r->Speed) << "fields not given keep their defaults";
  EXPECT_EQ((std::vector<int>{1, 2, 3}), r->Steps);
  // The green part of "#FFD84A" is D8, which is 216, so the float is 216 / 255, about 0.847.
  EXPECT_NEAR(0xD8 / 255.0f, r->Colour.g, 1e-6f);
  ASSERT_TRUE(r->Prefab);
  // The reference leads to the same object that loading by path returns, not to a second copy.
  EXPECT_EQ(&resources->LoadTemplate("props/Beak"), r->Prefab.Get());

  ASSERT_EQ(2u, duck.ChildCount());
  // A single number for the scale is applied to all three axes: 0.5 becomes (0.5, 0.5, 0.5).
  EXPECT_EQ(Vec3(0.5f), duck.Child(0)->Child(0)->LocalScale());
  Node& beak = *duck.Child(1);
  EXPECT_EQ("Beak", beak.Name()) << "a nested template takes the name given beside it";
  Write("props/GoldBeak", R"({ "template": "props/Beak" })");
  EXPECT_EQ("GoldBeak", resources->LoadTemplate("props/GoldBeak").Name()) << "a root is named after its file";
  // The active flag and position written beside the nested template apply to its root, while the
  // Spinner checked below comes from the template's own file.
  EXPECT_FALSE(beak.ActiveSelf());
  EXPECT_EQ(Vec3(0, 0, 0.3f), beak.LocalPosition());
  ASSERT_NE(nullptr, beak.GetComponent<Spinner>());
  EXPECT_EQ(45.0f, beak.GetComponent<Spinner>()->DegreesPerSecond);
}

TEST_F(Templates, CopiesAreIndependentOfTheTemplateAndOfEachOther) {
  Write("enemies/Duck", kDuck);
  Write("props/Beak", kBeak);
  Node& duck = resources->LoadTemplate("enemies/Duck");
  World world;
  Node& first = world.Instantiate(duck);
  Node& second = world.Instantiate(duck);

  auto* r1 = first.GetComponent<Recorder>();
  auto* r2 = second.GetComponent<Recorder>();
  EXPECT_EQ("duck", r1->Tag);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), r2->Steps);
  EXPECT_EQ(duck.GetComponent<Recorder>()->Prefab, r1->Prefab) << "asset references are shared, not copied";
  // From here on only the first copy is changed; the checks that follow look for leaks into the
  // second copy or the template.
  r1->Steps.push_back(4);
  r1->Tag = "changed";
  first.Child(0)->SetName("Renamed");
  first.Child(1)->GetComponent<Spinner>()->DegreesPerSecond = 1;
  EXPECT_EQ((std::vector<int>{1, 2, 3}), r2->Steps);
  EXPECT_EQ("duck", duck.GetComponent<Recorder>()->Tag);
  EXPECT_EQ("Model", second.Child(0)->Name());
  EXPECT_EQ(45.0f, duck.Child(1)->GetComponent<Spinner>()->DegreesPerSecond);
  EXPECT_NE(first.Child(0), second.Child(0));
  // Copies in a world are live, the template they came from is not.
  EXPECT_TRUE(first.IsLive());
  EXPECT_FALSE(duck.IsLive());

  // Same designer values throughout, as the debug view would show them.
  auto dump = [](Component& c) { return WriteFields([&](FieldVisitor& v) { c.VisitFields(v); }); };
  // Compares all the fields that VisitFields names, and does so after the first copy was changed.
  EXPECT_EQ(dump(*duck.GetComponent<Recorder>()), dump(*r2));
}

TEST_F(Templates, RecordsAndEnumerationsInsideComponents) {
  // Type is given by name, by number and as "None", while the first and third entries leave out
  // Racers to get the default of 3.
  Write("Settings", R"({ "components": [ { "type": "Roster",
      "Entries": [ { "Label": "one", "Type": "Post" }, { "Racers": 5, "Type": 0 }, { "Type": "None" } ],
      "Main": { "Label": "main" } } ] })");
  auto* roster = resources->LoadTemplate("Settings").GetComponent<Roster>();
  ASSERT_NE(nullptr, roster);
  ASSERT_EQ(3u, roster->Entries.size());
  EXPECT_EQ("one", roster->Entries[0].Label);
  EXPECT_EQ(3, roster->Entries[0].Racers) << "each element starts from the record's defaults";
  EXPECT_EQ(Kind::Post, roster->Entries[0].Type);
  EXPECT_EQ(Kind::JumpRamp, roster->Entries[1].Type);
  EXPECT_EQ(Kind::None, roster->Entries[2].Type);
  EXPECT_EQ("main", roster->Main.Label);
  Json dumped = WriteFields([&](FieldVisitor& v) { roster->VisitFields(v); });
  // Written back by name, whichever way the file gave it.
  EXPECT_EQ("Post", dumped["Entries"][0]["Type"]);
  EXPECT_EQ(5, dumped["Entries"][1]["Racers"]);

  // Settings is already loaded, so a new Resources is needed to read the changed file. The roster
  // pointer belongs to the old one and is not used after this.
  resources = std::make_unique<Resources>(root, registry);
  Write("Settings", R"({ "components": [ { "type": "Roster", "Entries": [ {}, { "Type": "Duck" } ] } ] })");
  std::string message = LoadError("Settings");
  // Element 0 is empty and valid, so the error must point at index 1. The names offered include
  // None although the table does not hold it.
  EXPECT_NE(std::string::npos, message.find("field \"Entries[1].Type\": expected one of None, JumpRamp, Post"))
      << message;
  resources = std::make_unique<Resources>(root, registry);
  Write("Settings", R"({ "components": [ { "type": "Roster", "Main": { "Lable": "x" } } ] })");
  message = LoadError("Settings");
  EXPECT_NE(std::string::npos, message.find("field \"Main.Lable\": unknown field")) << message;
}

TEST_F(Templates, TheDebugViewReadsBackAsTheSameTemplate) {
  Write("enemies/Duck", kDuck);
  Write("props/Beak", kBeak);
  const Json dumped = TemplateToJson(resources->LoadTemplate("enemies/Duck"));
  // Speed does not appear in the Duck file at all; 1.5 is the default from the class.
  EXPECT_EQ(1.5f, dumped["components"][0]["Speed"]) << "defaults are shown";
  EXPECT_EQ("props/Beak", dumped["components"][0]["Prefab"]);
  EXPECT_EQ(false, dumped["children"][1]["active"]);
  // The dump is itself a valid template file. Loading it and dumping it again must give equal
  // JSON, so a value lost or altered on either way would show up here.
  Write("enemies/DuckAgain", dumped.dump());
  EXPECT_EQ(dumped, TemplateToJson(resources->LoadTemplate("enemies/DuckAgain")));
}

TEST_F(Templates, ComponentDisabledInDataStaysDisabledInCopies) {
  Write("Thing", R"({ "components": [ { "type": "Spinner", "enabled": false } ] })");
  World world;
  Node& copy = world.Instantiate(resources->LoadTemplate("Thing"));
  EXPECT_FALSE(copy.GetComponent<Spinner>()->Enabled());
  // The node is active and has a single component, so a count of zero means the disabled flag was
  // kept in the copy.
  EXPECT_EQ(0u, world.ActiveComponentCount());
}

TEST_F(Templates, LoadErrorsNameTheFileNodeComponentAndField) {
  Write("props/Beak", kBeak);
  struct Case {
    const char* json;
    // Fragments that must all occur in the message, in whatever order; the wording between them is
    // left open.
    std::vector<std::string> expected;
  };
  // Some numbers are chosen for how they would be cut. 4294967297 is 2 to the power 32 plus 1 and
  // would become 1 in 32 bits, and 4294967296 would become 0, so both would pass as ordinary
  // values unless the range is checked first. 1e39 is above the largest float, about 3.4e38. The
  // last case names its own file as a Prefab, which must end in an error and not in endless
  // loading.
  const Case cases[] = {
      {R"({ "children": [ { "name": "Model", "components": [ { "type": "Rocket" } ] } ] })",
       {"assets/Bad.json", "node \"Bad/Model\"", "component \"Rocket\"", "unknown component type"}},
      {R"({ "components": [ { "type": "Recorder", "Speeed": 2 } ] })",
       {"node \"Bad\"", "component \"Recorder\"", "field \"Speeed\"", "unknown field"}},
      {R"({ "components": [ { "type": "Recorder", "Count": "three" } ] })",
       {"component \"Recorder\"", "field \"Count\"", "expected an integer"}},
      {R"({ "components": [ { "type": "Recorder", "Steps": [1, "two"] } ] })", {"field \"Steps[1]\"", "integer"}},
      {R"({ "components": [ { "type": "Recorder", "Prefab": "props/Missing" } ] })",
       {"field \"Prefab\"", "missing asset \"props/Missing\"", "assets/props/Missing.json"}},
      {R"({ "children": [ { "template": "props/Nope" } ] })", {"field \"template\"", "missing asset \"props/Nope\""}},
      {R"({ "positon": [0, 0, 0] })", {"node \"Bad\"", "unknown key \"positon\""}},
      {R"({ "layer": "Lava" })", {"field \"layer\"", "expected a layer name"}},
      {R"({ "layer": 4294967297 })", {"field \"layer\"", "expected a layer name"}},
      {R"({ "components": [ { "type": "Recorder", "Count": 4294967296 } ] })",
       {"field \"Count\"", "integer out of range"}},
      {R"({ "children": [ { "name": "Beak", "template": "../outside" } ] })",
       {"node \"Bad/Beak\"", "field \"template\"", "stay inside the assets folder"}},
      {R"({ "position": [0, 0] })", {"field \"position\"", "[x, y, z]"}},
      {R"({ "scale": 1e39 })", {"field \"scale\"", "too large for a float"}},
      {R"({ "components": [ { "type": "Recorder", "Prefab": "../secrets" } ] })",
       {"node \"Bad\"", "field \"Prefab\"", "asset path \"../secrets\"", "stay inside the assets folder"}},
      {"{ \"name\": \"Bad\",\n  \"children\": [ } ", {"assets/Bad.json", "line 2", "not valid JSON"}},
      {R"({ "components": [ { "type": "Recorder", "Prefab": "Bad" } ] })",
       {"field \"Prefab\"", "refers back to itself"}},
  };
  for (const Case& c : cases) {
    resources = std::make_unique<Resources>(root, registry);  // forget what failed before
    // The cases share one file name, which is why the expected node paths start with "Bad".
    Write("Bad", c.json);
    const std::string message = LoadError("Bad");
    for (const std::string& part : c.expected)
      EXPECT_NE(std::string::npos, message.find(part)) << "message: " << message << "\nmissing: " << part;
  }
  EXPECT_NE(std::string::npos, LoadError("Absent").find("missing asset \"Absent\" (no file assets/Absent.json)"));
}

TEST_F(Templates, TryLoadLogsAndAnswersNone) {
  LogCapture log;
  // Where LoadTemplate throws for a missing file, this returns null and leaves the same kind of
  // message in the log as an error.
  EXPECT_EQ(nullptr, resources->TryLoadTemplate("GameSettings"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "missing asset \"GameSettings\""));
}
