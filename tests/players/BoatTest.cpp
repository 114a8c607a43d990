// The boat model (players/Boat): its larger look, its trail's width, the crown's spin, the racer's
// colours on the hull's own materials, and the two shipped boats with every part they name.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "GameComponents.h"
#include "flow/GameSettings.h"
#include "particles/TrailRenderer.h"
#include "physics/Collider.h"
#include "players/Boat.h"
#include "presentation/Extensions.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "scene/World.h"
#include "support/ExpectMath.h"
#include "support/TempAssets.h"

using namespace qw;
using qw::test::ExpectVec;

namespace {

// The crown checks count in these steps: 15 are a quarter of a second and 30 are half a second.
constexpr float kFrame = 1.0f / 60.0f;

// A boat authored at scale 0.8 with a tapering trail, a crown turned 30 degrees, and a hull whose
// first renderer is switched off (a spare model) so the colours must go to the second.
const char* kBoat = R"({ "scale": 0.8, "components": [ { "type": "Boat" } ], "children": [
  { "name": "Model", "children": [
    { "name": "Spare", "active": false, "components": [ { "type": "MeshFilter", "Mesh": "primitives/Box" },
      { "type": "MeshRenderer", "Materials": ["materials/A", "materials/B", "materials/C", "materials/D"] } ] },
    { "name": "Hull", "components": [ { "type": "MeshFilter", "Mesh": "primitives/Box" },
      { "type": "MeshRenderer", "Materials": ["materials/A", "materials/B", "materials/C", "materials/D"] } ] } ] },
  { "name": "FrontLift", "position": [0, 0, 0.5] },
  { "name": "BackLift", "position": [0, 0, -0.5] },
  { "name": "SpeedTrail", "components": [ { "type": "TrailRenderer",
      "WidthCurve": { "Keys": [ { "Time": 0, "Value": 0.3 }, { "Time": 1, "Value": 0.05 } ] } } ] },
  { "name": "Crown", "active": false, "position": [0, 1, 0], "rotation": [0, 30, 0] } ] })";

// Writes the boat above and its four materials as asset files, loads them and runs them in a small
// world. The tests call SetEnlarged, Setup and ShowCrown on the Boat and read the result back from
// its nodes, trail curve and materials.
struct BoatModel : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override { RegisterGameComponents(r); }

  void SetUp() override {
    TempAssetsTest::SetUp();
    // Four different colours, none of them a racer's colour in the tests, so a colour that lands
    // on the wrong slot shows up.
    const char* colours[] = {"#333333", "#A8DEFF", "#808080", "#C0C0C0"};
    // Index 0 becomes materials/A and index 3 materials/D, in the order the hull lists them, so
    // the slots that Setup colours start as #808080 and #C0C0C0.
    for (int i = 0; i < 4; ++i)
      Write(std::string("materials/") + char('A' + i),
            std::string(R"({ "Shader": "Lit", "Colors": { "_Color": ")") + colours[i] + "\" } }");
    Write("boats/Test", kBoat);
    world.SetResources(resources.get());
  }

  // Each call puts another instance of the same template into the world, so a test can hold two
  // boats and see whether a change to one reaches the other.
  Boat& Make() {
    Boat* boat = world.Instantiate(resources->LoadTemplate("boats/Test")).GetComponent<Boat>();
    EXPECT_NE(nullptr, boat);
    return *boat;
  }
  static TrailRenderer& Trail(Boat& boat) {
    return *Extensions::FindIncludingInactive(&boat.GetNode(), "SpeedTrail")->GetComponent<TrailRenderer>();
  }
  // Searches switched-off nodes as well, since "Spare" is inactive in the boat above.
  static MeshRenderer& Renderer(Boat& boat, const char* name) {
    return *Extensions::FindIncludingInactive(&boat.GetNode(), name)->GetComponent<MeshRenderer>();
  }
  // The crown's turn about its up axis, in degrees.
  static float CrownAngle(const Boat& boat) {
    // Turns the forward axis by the crown's rotation and reads the heading from x and z: at 30
    // degrees x is 0.5 and z about 0.87, which atan2 gives back as 30. The result wraps at 180,
    // and the crown test ends near 120, so its sums compare directly.
    const Vec3 ahead = boat.Crown()->LocalRotation() * Dir::Forward;
    return glm::degrees(std::atan2(ahead.x, ahead.z));
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }

  World world;
};

}  // namespace

TEST_F(BoatModel, AnEnlargedBoatIsAQuarterLargerInEveryDirectionAndBackToItsOwnScaleAfter) {
  Boat& boat = Make();
  ExpectVec({0.8f, 0.8f, 0.8f}, boat.GetNode().LocalScale());
  EXPECT_FALSE(boat.Enlarged());
  struct Step {
    const char* what;
    std::function<void()> act;
    float scale;
    bool enlarged;
  };
  // The steps share one boat and build on each other, so their order matters. Enlarging takes the
  // authored 0.8 times 1.25 to 1.0, and a second call must stay there instead of going on to 1.25.
  // Setup also undoes an enlargement.
  const Step steps[] = {
      {"enlarged", [&] { boat.SetEnlarged(true); }, 1.0f, true},
      {"enlarged again", [&] { boat.SetEnlarged(true); }, 1.0f, true},
      {"back to normal", [&] { boat.SetEnlarged(false); }, 0.8f, false},
      {"enlarged, then set up", [&] { boat.SetEnlarged(true), boat.Setup(RGBA(1, 0, 0, 1), RGBA(1, 1, 1, 1)); }, 0.8f,
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ExpectVec(Vec3(step.scale), boat.GetNode().LocalScale());
    EXPECT_EQ(step.enlarged, boat.Enlarged());
  }
}

TEST_F(BoatModel, TheTrailIsItsStartingWidthAllAlongAndTwiceThatEnlarged) {
  Boat& boat = Make();
  TrailRenderer& trail = Trail(boat);
  // Makes sure the curve narrows before Setup; on a curve that was already flat, the first step
  // below would prove nothing.
  ASSERT_NEAR(0.05f, trail.WidthCurve.Evaluate(1), 1e-6f) << "authored tapering";
  struct Step {
    const char* what;
    std::function<void()> act;
    float width;
  };
  // Run in order on one boat. The width is worked out from the authored start of 0.3, not from the
  // current curve: enlarging twice stays at 0.6 instead of reaching 1.2, and Setup on an enlarged
  // boat gives 0.3.
  const Step steps[] = {
      {"set up", [&] { boat.Setup(RGBA(1, 0, 0, 1), RGBA(1, 1, 1, 1)); }, 0.3f},
      {"enlarged", [&] { boat.SetEnlarged(true); }, 0.6f},
      {"enlarged again", [&] { boat.SetEnlarged(true); }, 0.6f},
      {"normal", [&] { boat.SetEnlarged(false); }, 0.3f},
      {"enlarged, then set up", [&] { boat.SetEnlarged(true), boat.Setup(RGBA(0, 0, 1, 1), RGBA(1, 1, 1, 1)); }, 0.3f},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    for (float age : {0.0f, 0.25f, 0.5f, 1.0f}) EXPECT_NEAR(step.width, trail.WidthCurve.Evaluate(age), 1e-6f) << age;
  }
}

TEST_F(BoatModel, AHiddenCrownStopsSpinningAndGoesOnFromWhereItStopped) {
  Boat& boat = Make();
  boat.Setup(RGBA(1, 0, 0, 1), RGBA(1, 1, 1, 1));
  ASSERT_NE(nullptr, boat.Crown());
  EXPECT_FALSE(boat.Crown()->ActiveSelf()) << "hidden until its racer leads";
  Run(30);
  EXPECT_NEAR(30.0f, CrownAngle(boat), 1e-3f) << "no spin while hidden";

  boat.ShowCrown(true);
  EXPECT_TRUE(boat.Crown()->ActiveSelf());
  Run(15);  // a quarter of a second at 180 degrees a second
  // Keeps the measured angle, so the later checks start from where this crown stopped and don't
  // carry the tolerance of the first one.
  const float shown = CrownAngle(boat);
  EXPECT_NEAR(30.0f + 45.0f, shown, 0.05f);

  boat.ShowCrown(false);
  EXPECT_FALSE(boat.Crown()->ActiveSelf());
  Run(30);
  EXPECT_NEAR(shown, CrownAngle(boat), 1e-3f) << "stopped where it was hidden";

  boat.ShowCrown(true);
  Run(15);
  EXPECT_NEAR(shown + 45.0f, CrownAngle(boat), 0.05f) << "and on from there";
}

TEST_F(BoatModel, SetupColoursTheThirdAndFourthMaterialsOfTheFirstActiveRendererOnly) {
  Boat& boat = Make();
  // Made from the same template before the first boat is coloured, so it would turn red and white
  // too if Setup wrote to the shared materials.
  Boat& other = Make();
  const RGBA red(1, 0.35f, 0.37f, 1), white(1, 1, 1, 1);
  boat.Setup(red, white);
  EXPECT_EQ(red, boat.Color1);
  EXPECT_EQ(white, boat.Color2);

  MeshRenderer& hull = Renderer(boat, "Hull");
  MeshRenderer& spare = Renderer(boat, "Spare");
  const RGBA authored[] = {hull.SharedMaterial(0)->Color(), hull.SharedMaterial(1)->Color(),
                           hull.SharedMaterial(2)->Color(), hull.SharedMaterial(3)->Color()};
  const RGBA expected[] = {authored[0], authored[1], red, white};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i], hull.DrawnMaterial(i)->Color()) << "the hull draws the racer's colours on 2 and 3";
    EXPECT_EQ(authored[i], hull.SharedMaterial(i)->Color()) << "the shared materials are untouched";
    // Compares the material objects, not their colours: slots 0 and 1 must still draw the shared
    // object itself, 2 and 3 a different one.
    EXPECT_EQ(i >= 2, hull.DrawnMaterial(i) != hull.SharedMaterial(i)) << "own copies only where coloured";
    EXPECT_EQ(authored[i], spare.DrawnMaterial(i)->Color()) << "the switched-off renderer keeps its colours";
    EXPECT_EQ(authored[i], Renderer(other, "Hull").DrawnMaterial(i)->Color()) << "another boat keeps its own";
  }

  // Set up again in other colours: the same own copies take them.
  const Material* ownThird = hull.DrawnMaterial(2);
  const RGBA blue(0.24f, 0.48f, 1, 1), yellow(1, 0.7f, 0, 1);
  boat.Setup(blue, yellow);
  // A second Setup recolours the copy it already has rather than making another.
  EXPECT_EQ(ownThird, hull.DrawnMaterial(2));
  EXPECT_EQ(blue, hull.DrawnMaterial(2)->Color());
  EXPECT_EQ(yellow, hull.DrawnMaterial(3)->Color());
  EXPECT_EQ(blue, boat.Color1);
  EXPECT_EQ(yellow, boat.Color2);
}

// The boats the game ships, as the settings name them.
struct ShippedBoats : ::testing::Test {
  ShippedBoats() {
    RegisterGameComponents(registry);
    resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
    world.SetResources(&resources);
  }
  // Declaration order matters: resources is built with registry, so registry has to exist first.
  // The world comes last and is therefore destroyed first, while the resources it was given still
  // exist.
  ComponentRegistry registry;
  Resources resources{QW_ASSETS_DIR, registry};
  World world;
};

TEST_F(ShippedBoats, BothLoadWithEveryNamedPartBound) {
  const Node& settingsNode = resources.LoadTemplate("GameSettings");
  const GameSettings* settings = settingsNode.GetComponent<GameSettings>();
  ASSERT_NE(nullptr, settings);
  // The loop below indexes the first two entries, so a shorter list has to stop the test here.
  ASSERT_EQ(2u, settings->BoatModels.size());
  struct Case {
    const char* path;
    float maxSpeed, acceleration, decceleration;
  };
  // Listed in the order of BoatModels, since index i picks from both. The speeds can be compared
  // exactly because 8, 9, 3, 3.5 and 4 have exact float values.
  const Case cases[] = {{"boats/Boat", 8, 3, 4}, {"boats/BoatUpgrade", 9, 3.5f, 4}};
  for (std::size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.path);
    // Compares addresses: the settings' reference must resolve to the very template that the path
    // loads, not to an equal copy.
    EXPECT_EQ(&resources.LoadTemplate(c.path), settings->BoatModels[i].Get()) << "BoatModels[" << i << "]";
    Boat* boat = world.Instantiate(resources.LoadTemplate(c.path)).GetComponent<Boat>();
    ASSERT_NE(nullptr, boat) << "a Boat on the root";
    EXPECT_EQ(c.maxSpeed, boat->MaxSpeed);
    EXPECT_EQ(c.acceleration, boat->Acceleration);
    EXPECT_EQ(c.decceleration, boat->Decceleration);
    // Has to come before the checks on the third material and the trail, which read them as Setup
    // leaves them.
    boat->Setup(RGBA(1, 0, 0, 1), RGBA(1, 1, 1, 1));

    ASSERT_TRUE(boat->Model() && boat->FrontLift() && boat->BackLift() && boat->Crown());
    auto* renderer = boat->Model()->GetComponent<MeshRenderer>();
    ASSERT_NE(nullptr, renderer) << "the hull on \"Model\"";
    EXPECT_EQ(4, renderer->MaterialCount());
    ASSERT_NE(nullptr, renderer->GetMesh());
    EXPECT_EQ(4, renderer->GetMesh()->SubMeshCount());
    EXPECT_EQ(RGBA(1, 0, 0, 1), renderer->DrawnMaterial(2)->Color());
    EXPECT_NEAR(renderer->WorldBounds().Size().z, boat->Length(), 0.15f) << "a collider round the hull";
    const auto* hull = boat->Model()->GetComponent<Collider>();
    ASSERT_NE(nullptr, hull);
    EXPECT_FALSE(hull->Enabled()) << "switched off: the racer's own collider takes the contacts";

    // Both lifts on the waterline, the front one ahead.
    EXPECT_NEAR(0.0f, boat->FrontLift()->Position().y, 1e-6f);
    EXPECT_NEAR(0.0f, boat->BackLift()->Position().y, 1e-6f);
    EXPECT_GT(boat->FrontLift()->Position().z, 0.4f);
    EXPECT_LT(boat->BackLift()->Position().z, -0.4f);

    Node* trailNode = Extensions::FindIncludingInactive(&boat->GetNode(), "SpeedTrail");
    ASSERT_NE(nullptr, trailNode);
    const auto* trail = trailNode->GetComponent<TrailRenderer>();
    ASSERT_NE(nullptr, trail);
    // Read half-way along, where a tapering curve would be narrower than at its start.
    EXPECT_NEAR(0.3f, trail->WidthCurve.Evaluate(0.5f), 1e-6f);
    EXPECT_LT(trailNode->Position().z, boat->BackLift()->Position().z) << "behind the stern";
    EXPECT_NEAR(0.0f, trailNode->Position().y, 0.05f) << "at the water";

    EXPECT_FALSE(boat->Crown()->ActiveSelf()) << "the crown waits for the lead";
    EXPECT_GT(boat->Crown()->Position().y, renderer->WorldBounds().Max().y + 0.4f) << "floating above the cabin";
  }
}
