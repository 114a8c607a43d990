/*
 * Writes small JSON files into a temporary asset folder and loads them back, following a physics
 * material from its text to the collider that uses it. One test takes the good path: materials
 * load, a template names one by path, and the node built from it is checked by pointer and by
 * raycast. The other feeds broken files and checks that the error text leads to the file and the
 * field. Both share a fixture that registers the component types the templates name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/Body.h"
#include "physics/MeshCollider.h"
#include "physics/PhysicsComponents.h"
#include "physics/PhysicsMaterial.h"
#include "physics/PhysicsWorld.h"
#include "physics/PrimitiveColliders.h"
#include "render/MeshAsset.h"
#include "render/RenderComponents.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

struct PhysicsAssets : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override {
    RegisterSceneComponents(r);
    RegisterRenderComponents(r);
    RegisterPhysicsComponents(r);
  }
};

}  // namespace

TEST_F(PhysicsAssets, MaterialsLoadAndTemplatesNameThem) {
  Write("physics/Rubber", R"({ "DynamicFriction": 0.8, "StaticFriction": 0.9, "Bounciness": 0.7 })");
  PhysicsMaterial& rubber = resources->Load<PhysicsMaterial>("physics/Rubber");
  EXPECT_EQ("Rubber", rubber.Name());
  // Compared exactly, so the number in the file must become the very float the literal gives.
  EXPECT_EQ(0.8f, rubber.DynamicFriction);
  EXPECT_EQ(0.9f, rubber.StaticFriction);
  EXPECT_EQ(0.7f, rubber.Bounciness);
  // An empty object is a valid material: each field left out keeps its default.
  Write("physics/Plain", "{}");
  const PhysicsMaterial& plain = resources->Load<PhysicsMaterial>("physics/Plain");
  EXPECT_EQ(0.6f, plain.DynamicFriction);
  EXPECT_EQ(0.6f, plain.StaticFriction);
  EXPECT_EQ(0.0f, plain.Bounciness);

  // The Body is listed after both colliders, so the AttachedBody check below also covers a body
  // that comes later in the list.
  Write("props/Ramp", R"({ "layer": "Prop", "components": [
    { "type": "BoxCollider", "Size": [2, 1, 2], "Center": [0, 0.5, 0], "Material": "physics/Rubber", "IsTrigger": true },
    { "type": "MeshCollider", "Mesh": "primitives/Wedge" },
    { "type": "Body" } ] })");
  World world;
  world.SetResources(resources.get());
  Node& ramp = world.Instantiate(resources->LoadTemplate("props/Ramp"));
  auto* box = ramp.GetComponent<BoxCollider>();
  ASSERT_NE(nullptr, box);
  // Same address, not just equal values: the template's path leads to the material already loaded
  // above.
  EXPECT_EQ(&rubber, box->SharedMaterial());
  EXPECT_TRUE(box->IsTrigger);
  EXPECT_EQ(ramp.GetComponent<Body>(), box->AttachedBody());
  box->SetSharedMaterial(&plain);
  EXPECT_EQ(&plain, box->SharedMaterial());
  auto* wedge = ramp.GetComponent<MeshCollider>();
  ASSERT_NE(nullptr, wedge);
  EXPECT_EQ(&resources->Load<Mesh>("primitives/Wedge"), wedge->SharedMesh());
  RaycastHit hit;
  // The box spans y 0 to 1 over this spot, so a ray that stopped at triggers would hit at y = 1,
  // not 0.25.
  ASSERT_TRUE(PhysicsWorld::Of(world).Raycast({0, 5, 0.25f}, {0, -1, 0}, 10, Layers::Prop, hit));
  EXPECT_EQ(wedge, hit.collider) << "the box is a trigger: rays pass it";
  EXPECT_NEAR(0.25f, hit.point.y, 1e-3f) << "on the slope, three quarters up";
}

TEST_F(PhysicsAssets, BadFilesNameTheFileAndTheField) {
  struct Case {
    std::string text;
    std::vector<std::string> mentions;
  };
  // In the last case the second brace in a row is already bad syntax, yet the depth message is the
  // one expected.
  const Case cases[] = {
      {R"({ "Bounciness": 1.5 })", {"field \"Bounciness\""}},
      {R"({ "Bounciness": -0.1 })", {"field \"Bounciness\""}},
      {R"({ "DynamicFriction": -1 })", {"field \"DynamicFriction\""}},
      {R"({ "StaticFriction": "grippy" })", {"field \"StaticFriction\""}},
      {R"({ "Friction": 0.5 })", {"field \"Friction\"", "unknown field"}},
      {R"({ "Bounciness": )", {"not valid JSON"}},
      {R"([ 0.5 ])", {"expected an object"}},
      // A number too large for a double, and nesting that would exhaust the stack: the file is unreadable.
      {R"({ "StaticFriction": -1e999 })", {"number overflow parsing '-1e999'"}},
      {R"({ "Bounciness": )" + std::string(300, '{') + R"(, "StaticFriction": 1 })", {"nested deeper than 256"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("physics/Bad", c.text);
    // Every case reuses one path, so a new loader keeps an earlier load from answering for the
    // rewritten file.
    Resources fresh(root, registry);
    try {
      fresh.Load<PhysicsMaterial>("physics/Bad");
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(AssetError::Kind::Invalid, e.GetKind());
      const std::string message = e.what();
      // Position 0 means the message starts with the file's path.
      EXPECT_EQ(0u, message.find("assets/physics/Bad.json: ")) << message;
      for (const std::string& m : c.mentions) EXPECT_NE(std::string::npos, message.find(m)) << message;
    }
  }

  // The missing material must surface when the template loads, before anything is instantiated,
  // and the message must name both the field and the absent file.
  Write("props/Crate", R"({ "components": [ { "type": "SphereCollider", "Material": "physics/Missing" } ] })");
  try {
    resources->LoadTemplate("props/Crate");
    ADD_FAILURE() << "loaded";
  } catch (const AssetError& e) {
    const std::string message = e.what();
    EXPECT_NE(std::string::npos, message.find("field \"Material\"")) << message;
    EXPECT_NE(std::string::npos, message.find("assets/physics/Missing.json")) << message;
  }
}
