/*
 * Checks materials from their JSON file to the renderer that draws them. The asset tests write
 * small files into a temporary asset root and load them through Resources, which hands out one
 * shared Material per path and throws an AssetError naming file and field when a file is bad. The
 * render queue test needs no files and sets blend mode and queue on materials built in code. The
 * last test instantiates a template twice over and follows which material each renderer draws: the
 * shared one until GetMaterial is called, then a copy of its own until a new shared material is
 * set.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "render/RenderComponents.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

// Compares within a small tolerance, because a channel read from a hex colour is a division by 255
// and need not match to the last bit.
void ExpectColor(const RGBA& expected, const RGBA& actual) {
  EXPECT_NEAR(expected.r, actual.r, 1e-6f);
  EXPECT_NEAR(expected.g, actual.g, 1e-6f);
  EXPECT_NEAR(expected.b, actual.b, 1e-6f);
  EXPECT_NEAR(expected.a, actual.a, 1e-6f);
}

struct MaterialAssets : test::TempAssetsTest {
  // The materials themselves need no components, but the template in the last test names
  // MeshFilter and MeshRenderer by type, and these must be registered before it loads.
  void Register(ComponentRegistry& r) override {
    RegisterSceneComponents(r);
    RegisterRenderComponents(r);
  }
};

}  // namespace

TEST_F(MaterialAssets, ReadsEveryField) {
  // Colours come in both accepted forms, a hex string and an array of four numbers, and the main
  // and second texture get different offsets and scales so that mixed-up fields would show.
  Write("materials/sea/Water", R"({
    "Shader": "Water",
    "Colors": { "_Color": "#27C4E0", "_TintColor": [1, 0.5, 0.25, 0.5] },
    "Floats": { "_Speed": 2.5 },
    "MainTexture": "builtin/Checker",
    "MainTextureOffset": [0.25, 0.5],
    "MainTextureScale": [1, 32],
    "SecondTexture": "builtin/White",
    "SecondTextureOffset": [0, 0.125],
    "SecondTextureScale": [2, 16],
    "Blend": "Alpha",
    "Cull": "Off",
    "RenderQueue": 3100 })");
  Material& m = resources->Load<Material>("materials/sea/Water");
  EXPECT_EQ(&m, &resources->Load<Material>("materials/sea/Water")) << "loaded once";
  EXPECT_EQ("Water", m.Name()) << "named after its file";
  EXPECT_EQ(ShaderKind::Water, m.Kind());
  // Two hex digits per channel, so 0x27 is 39 and red is 39 / 255, about 0.153. With no digits
  // given for alpha it is 1.
  ExpectColor({0x27 / 255.0f, 0xC4 / 255.0f, 0xE0 / 255.0f, 1}, m.Color());
  ExpectColor({1, 0.5f, 0.25f, 0.5f}, m.GetColor("_TintColor"));
  // A colour that was never set reads as opaque white, so HasColor is the way to tell it from one
  // set to white.
  ExpectColor({1, 1, 1, 1}, m.GetColor("_Other"));
  EXPECT_FALSE(m.HasColor("_Other"));
  EXPECT_EQ(2.5f, m.GetFloat("_Speed"));
  EXPECT_EQ(7.0f, m.GetFloat("_Missing", 7.0f));
  EXPECT_EQ(&resources->Load<Texture>("builtin/Checker"), m.GetMainTexture());
  EXPECT_EQ("builtin/Checker", m.MainTexture.Path());
  EXPECT_EQ(Vec2(0.25f, 0.5f), m.MainTextureOffset);
  EXPECT_EQ(Vec2(1, 32), m.MainTextureScale);
  EXPECT_EQ(&resources->Load<Texture>("builtin/White"), m.GetSecondTexture());
  EXPECT_EQ(Vec2(0, 0.125f), m.SecondTextureOffset);
  EXPECT_EQ(Vec2(2, 16), m.SecondTextureScale);
  Texture made(1, 1);
  m.SetSecondTexture(&made);
  EXPECT_EQ(&made, m.GetSecondTexture()) << "a texture made in code replaces the asset's";
  // The material stays with the resources after this local texture is gone, so the pointer to it
  // is taken out again before the test ends.
  m.SetSecondTexture(nullptr);
  EXPECT_EQ(BlendMode::Alpha, m.Blend);
  EXPECT_EQ(CullMode::Off, m.Cull);
  EXPECT_EQ(3100, m.GetRenderQueue());

  // An empty object is a valid material; what follows are the defaults of the fields it leaves
  // out.
  Write("materials/Plain", "{}");
  Material& plain = resources->Load<Material>("materials/Plain");
  EXPECT_EQ(ShaderKind::Lit, plain.Kind());
  ExpectColor({1, 1, 1, 1}, plain.Color());
  EXPECT_EQ(nullptr, plain.GetMainTexture());
  EXPECT_EQ(nullptr, plain.GetSecondTexture());
  EXPECT_EQ(Material::kOpaqueQueue, plain.GetRenderQueue());
}

TEST_F(MaterialAssets, BadFilesNameTheFileAndTheField) {
  struct Case {
    std::string text;
    // Each of these pieces must appear somewhere in the message; the rest of the wording is free
    // to change.
    std::vector<std::string> mentions;
  };
  // The cases cover unknown names and values, wrong types, numbers out of range, a missing texture
  // and text that cannot be parsed. RenderQueue is tried at -2 and not at -1, because -1 is the
  // value that leaves the choice to the blend mode.
  const Case cases[] = {
      {R"({ "Shader": "Glossy" })", {"field \"Shader\"", "\"Glossy\""}},
      {R"({ "Shader": "Lit", "Colour": "#FFFFFF" })", {"field \"Colour\"", "unknown field"}},
      {R"({ "Colors": { "_Color": "#12345" } })", {"field \"Colors._Color\""}},
      {R"({ "Colors": { "_Color": "red" } })", {"field \"Colors._Color\""}},
      {R"({ "Floats": { "_Speed": "fast" } })", {"field \"Floats._Speed\""}},
      {R"({ "RenderQueue": 5001 })", {"field \"RenderQueue\""}},
      {R"({ "RenderQueue": -2 })", {"field \"RenderQueue\""}},
      {R"({ "Blend": "Multiply" })", {"field \"Blend\""}},
      {R"({ "Blend": "None" })", {"field \"Blend\""}},  // every enumeration reads "None"; blending has none
      {R"({ "Cull": -1 })", {"field \"Cull\""}},
      {R"({ "MainTexture": "textures/Nope" })", {"field \"MainTexture\"", "textures/Nope", "assets/textures/Nope.png"}},
      {R"({ "Shader": "Lit", )", {"not valid JSON"}},
      {R"([ "Lit" ])", {"expected an object"}},
      // A number too large for a double, and nesting that would exhaust the stack: the file is unreadable.
      {R"({ "Floats": { "_Speed": 1e999 } })", {"line 1, column 25", "number overflow parsing '1e999'"}},
      {R"({ "Floats": )" + std::string(300, '[') + std::string(300, ']') + R"(, "Shader": "Lit" })",
       {"nested deeper than 256"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("materials/Bad", c.text);
    Resources fresh(root, registry);  // so a case that wrongly loads cannot hide the next one
    try {
      fresh.Load<Material>("materials/Bad");
      // Reached only when the load returned normally. An exception of another type is not caught
      // here and fails the test by itself.
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(AssetError::Kind::Invalid, e.GetKind());
      std::string message = e.what();
      // Position 0, not just found: the message has to begin with the file's path, so a log line
      // shows at once which asset to open.
      EXPECT_EQ(0u, message.find("assets/materials/Bad.json: ")) << message;
      for (const std::string& m : c.mentions) EXPECT_NE(std::string::npos, message.find(m)) << message;
    }
  }

  try {
    resources->Load<Material>("materials/Nowhere");
    ADD_FAILURE() << "loaded";
  } catch (const AssetError& e) {
    // A file that does not exist is a different kind of error from one that cannot be used, so
    // callers can tell the two apart without reading the text.
    EXPECT_EQ(AssetError::Kind::Missing, e.GetKind());
    EXPECT_NE(std::string::npos, std::string(e.what()).find("assets/materials/Nowhere.json"));
  }
}

TEST(Material, RenderQueueDefaultsToTheBlendModesPass) {
  struct Case {
    BlendMode blend;
    // A renderQueue of -1 means none was chosen, and the blend mode then picks the default. From 0
    // upwards the number is used as it is.
    int renderQueue, expected;
    bool transparent;
  };
  const Case cases[] = {
      {BlendMode::Opaque, -1, Material::kOpaqueQueue, false},
      {BlendMode::Alpha, -1, Material::kTransparentQueue, true},
      {BlendMode::Additive, -1, Material::kTransparentQueue, true},
      {BlendMode::Opaque, 2500, 2500, false},  // the last opaque queue
      {BlendMode::Opaque, 2501, 2501, true},
      {BlendMode::Alpha, 1000, 1000, false},  // a queue given outright wins over the blend mode
      {BlendMode::Opaque, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << static_cast<int>(c.blend) << ", queue " << c.renderQueue);
    Material m("Unlit");
    m.Blend = c.blend;
    m.SetRenderQueue(c.renderQueue);
    EXPECT_EQ(c.expected, m.GetRenderQueue());
    // Transparency follows the final queue, not the blend mode: Alpha at queue 1000 counts as
    // opaque, and Opaque at 2501 as transparent. The border lies between 2500 and 2501.
    EXPECT_EQ(c.transparent, m.IsTransparent());
  }
}

TEST_F(MaterialAssets, GetMaterialGivesARendererItsOwnCopy) {
  Write("materials/Paint", R"({ "Colors": { "_Color": "#FF0000" }, "MainTexture": "builtin/White" })");
  Write("materials/Chrome", R"({ "Colors": { "_Color": "#C0C0C0" } })");
  // One component list, pasted into both children below, so A and B start with the same mesh and
  // the same material path.
  const char* parts = R"("components": [ { "type": "MeshFilter", "Mesh": "primitives/Box" },
                                        { "type": "MeshRenderer", "Materials": ["materials/Paint"] } ])";
  Write("props/Pair",
        std::string(R"({ "children": [ { "name": "A", )") + parts + R"( }, { "name": "B", )" + parts + " } ] }");
  const Node& pair = resources->LoadTemplate("props/Pair");
  // Held by reference because the checks below compare addresses: whether a renderer draws this
  // very object or a copy is the point of the test.
  const Material& paint = resources->Load<Material>("materials/Paint");
  const Material& chrome = resources->Load<Material>("materials/Chrome");

  World world;
  Node& copy = world.Instantiate(pair);
  auto* a = copy.Child(0)->GetComponent<MeshRenderer>();
  auto* b = copy.Child(1)->GetComponent<MeshRenderer>();
  ASSERT_EQ(1, a->MaterialCount());
  EXPECT_EQ(&paint, a->SharedMaterial(0));
  EXPECT_EQ(&paint, b->DrawnMaterial(0)) << "both draw the one shared material";

  // The first call makes the copy and the renderer keeps it; later calls return the same one. Code
  // that only wants to look should use SharedMaterial or DrawnMaterial, which leave the renderer
  // on the shared material.
  Material* own = a->GetMaterial(0);
  ASSERT_NE(nullptr, own);
  EXPECT_NE(&paint, own);
  EXPECT_EQ(own, a->GetMaterial(0)) << "made once";
  EXPECT_EQ("Paint (Instance)", own->Name());
  ExpectColor({1, 0, 0, 1}, own->Color());
  // The texture is not duplicated: the copy points to the same one as the shared material.
  EXPECT_EQ(paint.GetMainTexture(), own->GetMainTexture());

  // A colour, a plain field and the queue are changed, one of each kind, and each is checked on
  // the shared material below to prove that nothing leaks back.
  own->SetColor({0, 0, 1, 1});
  own->MainTextureOffset = {0.5f, 0.25f};
  own->SetRenderQueue(3000);
  EXPECT_EQ(own, a->DrawnMaterial(0));
  // The shared slot still names the original, although the renderer now draws its own copy.
  EXPECT_EQ(&paint, a->SharedMaterial(0));
  EXPECT_EQ(&paint, b->DrawnMaterial(0)) << "the other renderer is untouched";
  ExpectColor({1, 0, 0, 1}, paint.Color());
  EXPECT_EQ(Vec2(0, 0), paint.MainTextureOffset);
  EXPECT_EQ(Material::kOpaqueQueue, paint.GetRenderQueue());
  EXPECT_EQ(&paint, world.Instantiate(pair).Child(0)->GetComponent<MeshRenderer>()->DrawnMaterial(0))
      << "new copies start from the shared material";

  // This drops the copy that own points to, so own must not be used from here on.
  a->SetSharedMaterial(0, &chrome);
  EXPECT_EQ(&chrome, a->DrawnMaterial(0)) << "setting the shared material drops the own copy";
  Material* second = a->GetMaterial(0);
  ExpectColor(chrome.Color(), second->Color());  // a new copy, of the new shared material

  EXPECT_EQ(nullptr, a->GetMaterial(1)) << "no slot 1";
  // The renderer had one slot. Setting slot 2 grows the list to three and leaves slot 1 in between
  // empty, which reads as null.
  a->SetSharedMaterial(2, &chrome);
  EXPECT_EQ(3, a->MaterialCount());
  EXPECT_EQ(nullptr, a->DrawnMaterial(1));
  EXPECT_EQ(nullptr, a->GetMaterial(1)) << "an empty slot has nothing to copy";
  EXPECT_EQ(&chrome, a->DrawnMaterial(2));
  // The same address as before the list grew, so a pointer obtained from GetMaterial stays usable
  // when slots are added.
  EXPECT_EQ(second, a->DrawnMaterial(0)) << "growing the list keeps the own copies";
}
