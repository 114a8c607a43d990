// Designer values that size a pool, a buffer or a set-up loop have bounds: a value past them is a
// load error naming the file, node, component and field (not an out-of-memory abort or a start-up
// that takes a minute), a value at the bound still loads, and a value set from code is clamped at
// Awake with a warning.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "core/Log.h"
#include "flow/GameSettings.h"
#include "fracture/FractureComponents.h"
#include "fracture/MeshFracture.h"
#include "gui/Animator.h"
#include "gui/GuiComponents.h"
#include "gui/Sprite.h"
#include "particles/ParticleComponents.h"
#include "particles/ParticleEmitter.h"
#include "particles/TrailRenderer.h"
#include "physics/PhysicsComponents.h"
#include "render/MeshAsset.h"
#include "render/RenderComponents.h"
#include "scene/World.h"
#include "spline/BezierSpline.h"
#include "spline/CurveSpline.h"
#include "spline/SplineComponents.h"
#include "support/TempAssets.h"
#include "track/TrackDetails.h"

using namespace qw;

namespace {

// "[e, e, ..., e]" with count entries.
std::string Repeat(const std::string& entry, std::size_t count) {
  // The entry is pasted in as it stands, so it must already be valid JSON: Repeat("{}", 3) gives
  // [{},{},{}]. A comma goes before each entry but the first, and a count of 0 gives [].
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + entry;
  return out + "]";
}

// Each point takes its index as its last coordinate, so no two of them coincide: Points(3) gives
// [[0,0,0],[0,0,1],[0,0,2]]. What a case tests is then the length of the list and not repeated
// points.
std::string Points(std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) out += (i ? ",[0,0," : "[0,0,") + std::to_string(i) + "]";
  return out + "]";
}

// Spaced like Points, with each position wrapped in a knot object: Knots(2) gives
// [{"Position":[0,0,0]},{"Position":[0,0,1]}].
std::string Knots(std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i)
    out += (i ? ",{\"Position\":[0,0," : "{\"Position\":[0,0,") + std::to_string(i) + "]}";
  return out + "]";
}

// Turns a piece of JSON into the text of its load error, so that a test can be a table of inputs
// and expected messages. OneComponent wraps the fields in a template, LoadError writes the file
// and loads it, and the static loaders choose the kind of asset it is read as.
struct SizeBounds : test::TempAssetsTest {
  // A component type used in one of the tables needs its group registered here, or its rows would
  // not get as far as the bound they test.
  void Register(ComponentRegistry& r) override {
    RegisterGameComponents(r);
    RegisterParticleComponents(r);
    RegisterFractureComponents(r);
    RegisterSplineComponents(r);
    RegisterRenderComponents(r);
    RegisterPhysicsComponents(r);
    RegisterGuiComponents(r);
  }
  // A template "Bad" holding one component of type with the given fields.
  std::string OneComponent(const std::string& type, const std::string& fields) {
    // fields is raw JSON, one or more members without the outer braces; it cannot be empty,
    // because a comma is written before it. The node is given no name, and the expected errors
    // call it "Bad", after the file.
    return R"({ "components": [ { "type": ")" + type + "\", " + fields + " } ] }";
  }
  // The load error of what, written as assets/<path>.json, read as an asset of the kind load reads.
  std::string LoadError(const std::string& path, const std::string& json,
                        const std::function<void(Resources&, const std::string&)>& load) {
    // Many cases write to the same path, so a Resources kept from the case before could answer
    // with the asset it already holds instead of reading the new file. Replacing it destroys the
    // old one, so nothing may still point to it.
    resources = std::make_unique<Resources>(root, registry);  // forget what was loaded before
    Write(path, json);
    try {
      load(*resources, path);
    } catch (const AssetError& e) {
      // AssetError alone is turned into text. Another exception, such as std::bad_alloc from a
      // size that went unchecked, leaves this function and fails the test instead of passing for a
      // load error.
      return e.what();
    }
    // Empty text stands for success: ValuesAtTheBoundsLoad compares against it, and in the error
    // tables it fails the row, since no expected piece can be found in it.
    return "";
  }
  // The loaders are static so that they convert straight to the std::function LoadError takes,
  // with no object bound in. They get the Resources as a parameter because LoadError makes a new
  // one on each call.
  static void LoadTemplate(Resources& r, const std::string& path) { r.LoadTemplate(path); }
  static void LoadMesh(Resources& r, const std::string& path) { r.Load<Mesh>(path); }
  static void LoadSprites(Resources& r, const std::string& path) { r.Load<SpriteSet>(path); }
};

}  // namespace

// Each row is loaded as a template of its own. The lists in the table are one entry too long, such
// as 257 for a most of 256, so a bound that is off by one shows up.
TEST_F(SizeBounds, ASizePastItsBoundIsALoadErrorNamingTheFileNodeComponentAndField) {
  // Joined with the numbers around it, "20000 " + most + "4096" reads "20000 is more than the
  // most, 4096". Rows that leave out the leading number match just the end of the sentence.
  const std::string most = "is more than the most, ";
  const std::string many = "entries are more than the most, ";
  struct Case {
    std::string type;     // the component
    std::string fields;   // its fields in the file
    // A path from the component down to the value, with list positions counted from 0:
    // Levels[1].AIPlayerCount is in the second level. Rows that put an empty {} first check that
    // the position is the real one and not a constant 0.
    std::string field;    // the field the error names
    std::string problem;  // what it says of the value
  };
  // 2147483647 is the largest 32-bit int, so it still fits an int and it is the bound that has to
  // refuse it.
  const std::vector<Case> cases = {
      {"ParticleEmitter", R"("MaxParticles": 2147483647)", "MaxParticles", "2147483647 " + most + "100000"},
      {"ParticleEmitter", R"("MaxParticles": -1)", "MaxParticles", "-1 is less than the least, 0"},
      {"ParticleEmitter", R"("Bursts": [ {}, { "Count": 2147483647 } ])", "Bursts[1].Count", most + "100000"},
      {"ParticleEmitter", R"("Bursts": [ { "Count": -3 } ])", "Bursts[0].Count", "-3 is less than the least, 0"},
      {"ParticleEmitter", "\"Bursts\": " + Repeat("{}", 257), "Bursts", "257 entries are more than the most, 256"},
      {"TrailRenderer", R"("MaxPoints": 2147483647)", "MaxPoints", most + "16384"},
      {"TrailRenderer", R"("MaxPoints": -5)", "MaxPoints", "-5 is less than the least, 2"},
      {"MeshFracture", R"("PoolSize": 20000)", "PoolSize", "20000 " + most + "4096"},
      {"MeshFracture", R"("PoolSize": -1)", "PoolSize", "less than the least, 0"},
      {"MeshFracture", R"("MaxTriangles": 2147483647)", "MaxTriangles", most + "32768"},
      {"MeshFracture", R"("MaxTriangles": 0)", "MaxTriangles", "0 is less than the least, 1"},
      {"MeshFracture", R"("PiecesPerShatter": 1000000)", "PiecesPerShatter", most + "1728"},
      {"MeshFracture", R"("PiecesPerShatter": 0)", "PiecesPerShatter", "less than the least, 1"},
      {"CurveSpline", R"("Points": [[0,0,0],[0,0,1]], "SamplesPerSpan": 2147483647)", "SamplesPerSpan", most + "1024"},
      {"CurveSpline", R"("Points": [[0,0,0],[0,0,1]], "SamplesPerSpan": 0)", "SamplesPerSpan", "least, 1"},
      {"CurveSpline", "\"Points\": " + Points(4097), "Points", "4097 entries are more than the most, 4096"},
      {"BezierSpline", R"("Knots": [{}, {"Position": [0,0,1]}], "SamplesPerSegment": 5000)", "SamplesPerSegment",
       most + "1024"},
      {"BezierSpline", "\"Knots\": " + Knots(4097), "Knots", "4097 entries are more than the most, 4096"},
      {"GameSettings", R"("MaxAIPlayers": 1000000)", "MaxAIPlayers", most + "256"},
      {"GameSettings", R"("MaxTrackDecals": 2147483647)", "MaxTrackDecals", most + "256"},
      {"GameSettings", R"("MaxSmokePuffs": 257)", "MaxSmokePuffs", most + "256"},
      {"GameSettings", R"("MaxBonusEffects": -1)", "MaxBonusEffects", "less than the least, 0"},
      {"GameSettings", R"("MaxProps": 100000)", "MaxProps", most + "256"},
      {"GameSettings", R"("MaxEnemies": 100000)", "MaxEnemies", most + "256"},
      {"GameSettings", R"("MaxPickups": 100000)", "MaxPickups", most + "256"},
      {"GameSettings", R"("Levels": [ {}, { "AIPlayerCount": 65 } ])", "Levels[1].AIPlayerCount", most + "64"},
      {"GameSettings", R"("Levels": [ { "AIPlayerCount": -2 } ])", "Levels[0].AIPlayerCount", "least, 0"},
      {"Track", R"("TrackData": { "PoleCount": 2147483647 })", "TrackData.PoleCount", most + "1024"},
      {"Track", R"("TrackData": { "PoleCount": -1 })", "TrackData.PoleCount", "least, 0"},
      {"Track", R"("TrackData": { "Enemies": [ {}, { "Count": 100000 } ] })", "TrackData.Enemies[1].Count",
       most + "64"},
      {"Track", R"("TrackData": { "Enemies": [ { "Count": -1 } ] })", "TrackData.Enemies[0].Count", "least, 0"},
      {"Track", "\"TrackData\": { \"Curves\": " + Repeat("{}", 1025) + " }", "TrackData.Curves",
       "1025 " + many + "1024"},
      {"Track", "\"TrackData\": { \"Props\": " + Repeat("{}", 1025) + " }", "TrackData.Props", "1025 " + many + "1024"},
      {"Track", "\"TrackData\": { \"Enemies\": " + Repeat("{}", 1025) + " }", "TrackData.Enemies",
       "1025 " + many + "1024"},
      {"Animator", "\"States\": " + Repeat(R"({"Name": "S"})", 257), "States", "257 " + many + "256"},
      {"Animator", "\"Transitions\": " + Repeat("{}", 1025), "Transitions", "1025 " + many + "1024"},
  };
  for (const Case& c : cases) {
    const std::string error = LoadError("Bad", OneComponent(c.type, c.fields), LoadTemplate);
    // The place, the field and the problem are looked for separately, so a failure tells which of
    // them is missing. EXPECT lets the remaining rows run after one has failed.
    for (const std::string& part : {std::string("assets/Bad.json: node \"Bad\", component \"") + c.type + "\"",
                                    ", field \"" + c.field + "\": ", c.problem})
      EXPECT_NE(std::string::npos, error.find(part)) << "error: " << error << "\nmissing: " << part;
  }
}

// These assets have no nodes or components, so the error goes from the file name straight to the
// field. Each row brings its own loader, since meshes and sprite sets are read as different types.
TEST_F(SizeBounds, AssetSizesPastTheirBoundsAreLoadErrorsNamingTheFileAndField) {
  struct Case {
    std::string json;
    std::function<void(Resources&, const std::string&)> load;
    std::string expected;
  };
  // 393219 is 393216 + 3, one whole triangle too many, so the count stays a multiple of three and
  // the bound is what is broken. In the row with two index lists, 196608 and 196611 each stay
  // under 393216 but add up to 393219, so the sum has to be checked and not just each list. The
  // indices are all 0, which makes one vertex enough for them.
  const std::vector<Case> cases = {
      {R"({ "primitive": "Sphere", "segments": 2147483647 })", LoadMesh,
       "field \"segments\": expected a whole number 3..256"},
      {R"({ "primitive": "Torus", "tubeSegments": 100000 })", LoadMesh, "field \"tubeSegments\""},
      {R"({ "primitive": "Sphere", "rings": -1 })", LoadMesh, "field \"rings\""},
      {"{ \"vertices\": " + Repeat("[0,0,0]", 65537) + ", \"triangles\": [0, 0, 0] }", LoadMesh,
       "field \"vertices\": 65537 entries are more than the most, 65536"},
      {"{ \"vertices\": [[0,0,0]], \"triangles\": " + Repeat("0", 393219) + " }", LoadMesh,
       "field \"triangles\": 393219 entries are more than the most, 393216"},
      {"{ \"vertices\": [[0,0,0]], \"submeshes\": " + Repeat("[]", 257) + " }", LoadMesh,
       "field \"submeshes\": 257 entries are more than the most, 256"},
      {"{ \"vertices\": [[0,0,0]], \"submeshes\": [" + Repeat("0", 196608) + ", " + Repeat("0", 196611) + "] }",
       LoadMesh, "field \"submeshes\": 393219 indices in all are more than the most, 393216"},
      {"{ \"Atlas\": \"builtin/White\", \"Sprites\": " + Repeat(R"({"Rect": [0, 0, 1, 1]})", 4097) + " }", LoadSprites,
       "field \"Sprites\": 4097 entries are more than the most, 4096"},
  };
  for (const Case& c : cases) {
    const std::string error = LoadError("things/Big", c.json, c.load);
    // The expected text is joined directly to the file name, so nothing may stand between the two,
    // and the folder "things" has to be part of the name.
    EXPECT_NE(std::string::npos, error.find("assets/things/Big.json: " + c.expected)) << error;
  }
}

// The counterpart of the two tests above: a check that refused the limit itself, with >= in place
// of >, would pass there and fail here.
TEST_F(SizeBounds, ValuesAtTheBoundsLoad) {
  // The Track row stacks its limits: 1024 enemy entries of 64 each, 65536 in all, must load, so
  // the count is bounded for each entry and not for their sum.
  const std::vector<std::pair<std::string, std::string>> components = {
      {"ParticleEmitter", R"("MaxParticles": 100000, "Bursts": [ { "Count": 100000 } ])"},
      {"ParticleEmitter", R"("MaxParticles": 0, "Bursts": [ { "Count": 0 } ])"},
      {"TrailRenderer", R"("MaxPoints": 16384)"},
      {"TrailRenderer", R"("MaxPoints": 2)"},
      {"MeshFracture", R"("PoolSize": 4096, "MaxTriangles": 32768, "PiecesPerShatter": 1728)"},
      {"MeshFracture", R"("PoolSize": 0, "MaxTriangles": 1, "PiecesPerShatter": 1)"},
      {"CurveSpline", "\"SamplesPerSpan\": 1024, \"Points\": " + Points(4096)},
      {"BezierSpline", "\"SamplesPerSegment\": 1024, \"Knots\": " + Knots(4096)},
      {"GameSettings", R"("MaxTrackDecals": 256, "MaxAIPlayers": 256, "MaxSmokePuffs": 256, "MaxBonusEffects": 256,
                          "MaxProps": 256, "MaxEnemies": 256, "MaxPickups": 0, "Levels": [ { "AIPlayerCount": 64 } ])"},
      {"Track", "\"TrackData\": { \"PoleCount\": 1024, \"SegmentsCount\": 2048, \"Enemies\": " +
                    Repeat(R"({"Count": 64})", 1024) + ", \"Curves\": " + Repeat("{}", 1024) +
                    ", \"Props\": " + Repeat("{}", 1024) + " }"},
  };
  for (const auto& [type, fields] : components)
    EXPECT_EQ("", LoadError("Fine", OneComponent(type, fields), LoadTemplate)) << type << " " << fields;
  EXPECT_EQ("",
            LoadError("things/Mesh",
                      "{ \"vertices\": " + Repeat("[0,0,0]", 65536) + ", \"triangles\": " + Repeat("0", 393216) + " }",
                      LoadMesh));
  // 256 sub-meshes holding the most indices between them.
  std::string emptySubMeshes;
  // Starts at 2 because two full sub-meshes come first: the 254 empty lists added here make 256.
  // The full ones hold 2 * 196608 = 393216 indices, so the number of lists and the total of
  // indices are both at their most, and empty sub-meshes have to be accepted.
  for (int i = 2; i < 256; ++i) emptySubMeshes += ", []";
  EXPECT_EQ("", LoadError("things/SubMeshes",
                          "{ \"vertices\": " + Repeat("[0,0,0]", 65536) + ", \"submeshes\": [" + Repeat("0", 196608) +
                              ", " + Repeat("0", 196608) + emptySubMeshes + "] }",
                          LoadMesh));
  EXPECT_EQ("", LoadError("things/Sphere", R"({ "primitive": "Sphere", "segments": 256, "rings": 256 })", LoadMesh));
  EXPECT_EQ(
      "", LoadError("things/Sprites",
                    "{ \"Atlas\": \"builtin/White\", \"Sprites\": " + Repeat(R"({"Rect": [0, 0, 1, 1]})", 4096) + " }",
                    LoadSprites));

  // A pool at its bound is made whole.
  World world(1);
  // The world is handed a plain pointer to the Resources that the last LoadError call made.
  // Another LoadError call after this would destroy that object under the world, so the loads have
  // to stay above.
  world.SetResources(resources.get());
  auto service = Node::NewTemplate("Services");
  // The size is set on the template before Instantiate, since the copy builds its pool from it. No
  // piece has been taken yet, so FreeCount is the size of the whole pool.
  service->AddComponent<MeshFracture>().PoolSize = MeshFracture::kMaxPoolSize;
  EXPECT_EQ(MeshFracture::kMaxPoolSize, world.Instantiate(*service).GetComponent<MeshFracture>()->FreeCount());
}

// Values assigned in code do not pass through the loader and its errors, so the component itself
// has to correct them when a copy wakes. Each row checks both the size that results and the
// warning. No file is written, so the fixture is not needed.
TEST(SizeBoundsFromCode, SizesSetFromCodeAreClampedAtAwakeWithAWarning) {
  struct Case {
    const char* field;
    std::function<void(Node&, int)> set;       // puts the value on a new component of the template
    std::function<int(const Node&)> capacity;  // what the copy made of it
    int value;
    // This differs from expected where capacity does not measure the clamped field: the
    // MaxTriangles row wants kMaxTriangles in the warning, but its FreeCount is 48, the pool size
    // it gets with PoolSize left alone.
    int used;      // the value clamped
    int expected;  // what the copy made with it
  };
  const Case cases[] = {
      {"MaxParticles", [](Node& n, int v) { n.AddComponent<ParticleEmitter>().MaxParticles = v; },
       [](const Node& n) { return n.GetComponent<ParticleEmitter>()->Capacity(); }, INT_MAX,
       ParticleEmitter::kMaxParticles, ParticleEmitter::kMaxParticles},
      {"MaxParticles", [](Node& n, int v) { n.AddComponent<ParticleEmitter>().MaxParticles = v; },
       [](const Node& n) { return n.GetComponent<ParticleEmitter>()->Capacity(); }, -7, 0, 0},
      {"MaxPoints",
       [](Node& n, int v) {
         auto& trail = n.AddComponent<TrailRenderer>();
         trail.Time = 1000.0f;  // long enough that MaxPoints is what limits the ring
         trail.MaxPoints = v;
       },
       [](const Node& n) { return n.GetComponent<TrailRenderer>()->Capacity(); }, INT_MAX, TrailRenderer::kMaxPoints,
       TrailRenderer::kMaxPoints},
      {"PoolSize", [](Node& n, int v) { n.AddComponent<MeshFracture>().PoolSize = v; },
       [](const Node& n) { return n.GetComponent<MeshFracture>()->FreeCount(); }, INT_MAX, MeshFracture::kMaxPoolSize,
       MeshFracture::kMaxPoolSize},
      {"PoolSize", [](Node& n, int v) { n.AddComponent<MeshFracture>().PoolSize = v; },
       [](const Node& n) { return n.GetComponent<MeshFracture>()->FreeCount(); }, -1, 0, 0},
      // The cutter's buffers are not visible; the copy waking at all (no bad_alloc) is the point.
      {"MaxTriangles", [](Node& n, int v) { n.AddComponent<MeshFracture>().MaxTriangles = v; },
       [](const Node& n) { return n.GetComponent<MeshFracture>()->FreeCount(); }, INT_MAX, MeshFracture::kMaxTriangles,
       48},
  };
  for (const Case& c : cases) {
    World world(1);
    auto tree = Node::NewTemplate("Thing");
    // The node is still a template here, so the value stays as set, however large; it is clamped
    // on the copy that Instantiate makes below.
    c.set(*tree, c.value);
    // The capture has to be running before Instantiate, which gives the warning. A new one for
    // each row keeps the warning of one row from satisfying the next, as with the two rows for
    // MaxParticles.
    LogCapture log;
    const Node& copy = world.Instantiate(*tree);
    EXPECT_EQ(c.expected, c.capacity(copy)) << c.field << " " << c.value;
    // For the value -7 the two pieces are "field "MaxParticles" is -7" and "using 0": the value
    // that was set and the one now in effect.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("field \"") + c.field + "\" is " + std::to_string(c.value)))
        << c.field;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "using " + std::to_string(c.used))) << c.field;
  }
}
