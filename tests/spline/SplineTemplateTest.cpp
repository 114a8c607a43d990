/*
 * Checks that both spline components can be read from JSON templates and that bad data is refused
 * with an error naming the field at fault. The fixture wraps component JSON in a one-node
 * template, writes it out and loads it through the resource store; a good template is then
 * instantiated into a World and queried, a bad one has its error text searched.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/World.h"
#include "spline/BezierSpline.h"
#include "spline/CurveSpline.h"
#include "spline/SplineComponents.h"
#include "support/ExpectMath.h"
#include "support/TempAssets.h"

using namespace qw;
using test::ExpectVec;

namespace {

struct SplineTemplates : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override { RegisterSplineComponents(r); }
  // Each under a name of its own: the store keeps what it loaded once.
  const Node& Load(const std::string& component) {
    // Counts up before use, so the first template is Track1, and the name serves both the write
    // and the load.
    const std::string name = "Track" + std::to_string(++loads);
    Write(name, R"({"position": [0, 0, 100], "components": [)" + component + "]}");
    return resources->LoadTemplate(name);
  }
  std::string LoadError(const std::string& component) {
    // Only an AssetError is turned into text; an exception of another type passes through and
    // fails the test.
    try {
      Load(component);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }
  int loads = 0;
};

}  // namespace

TEST_F(SplineTemplates, BothSplinesLoadFromATemplateAndAnswerOnceLive) {
  const Node& original = Load(R"({"type": "CurveSpline", "Points": [[0, 0, 0], [0, 0, 5], [0, 0, 10]],
      "SamplesPerSpan": 4},
    {"type": "BezierSpline", "SamplesPerSegment": 8, "Knots": [
      {"Position": [0, 0, 0], "OutHandle": [0, 0, 1]}, {"Position": [3, 0, 0], "InHandle": [-1, 0, 0]}]})");
  World world;
  // The loaded node is only the pattern; the queries below go to the components of the copy living
  // in the world.
  Node& node = world.Instantiate(original);
  auto* curve = node.GetComponent<CurveSpline>();
  auto* bezier = node.GetComponent<BezierSpline>();
  ASSERT_TRUE(curve && bezier);
  EXPECT_EQ(4, curve->SamplesPerSpan);
  EXPECT_NEAR(10.0f, curve->TotalLength(), 1e-4f);
  // The template's node stands at z = 100, so distance 7 along the curve answers 107. The bezier
  // on the same node answers in its knots' space, so its end below is (3, 0, 0) without the 100.
  ExpectVec({0, 0, 107}, curve->GetPositionAtDistance(7.0f));
  EXPECT_EQ(8, bezier->SamplesPerSegment);
  ASSERT_EQ(2u, bezier->Knots.size());
  ExpectVec({-1, 0, 0}, bezier->Knots[1].InHandle);
  // The knots are 3 apart and the first handle leaves along z, so the bent path must be longer
  // than the straight chord.
  EXPECT_GT(bezier->Length(), 3.0f);
  ExpectVec({3, 0, 0}, bezier->GetLocationAtDistance(bezier->Length()));
}

TEST_F(SplineTemplates, BadSplineDataNamesItsField) {
  // Pairs a component's JSON with a piece of the expected message. Indices count from zero, so a
  // repeat of the fourth point by the fifth is reported at Points[4], and a misspelt key is named
  // with the knot it sits in.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"type": "CurveSpline", "Points": [[0, 0, 0]]})",
       R"(component "CurveSpline", field "Points": a curve needs at least two points)"},
      {R"({"type": "CurveSpline"})", R"(field "Points": a curve needs at least two points)"},
      {R"({"type": "CurveSpline", "Points": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0], [3, 0, 0]]})",
       R"(field "Points[4]": point 4 repeats point 3)"},
      {R"({"type": "CurveSpline", "Points": [[0, 0, 0], [1, 0]]})", R"(field "Points[1]")"},
      {R"({"type": "CurveSpline", "Points": [[0, 0, 0], [1, 0, 0]], "SamplesPerSpan": 0})",
       R"(field "SamplesPerSpan")"},
      {R"({"type": "BezierSpline", "Knots": [{"Position": [0, 0, 0]}]})",
       R"(component "BezierSpline", field "Knots": a bezier spline needs at least two knots)"},
      {R"({"type": "BezierSpline", "Knots": [{"Position": [0, 0, 0]}, {"Positon": [1, 0, 0]}]})",
       R"(field "Knots[1].Positon": unknown field)"},
      {R"({"type": "BezierSpline", "Knots": [{}, {"Position": [1, 0, 0]}], "SamplesPerSegment": -3})",
       R"(field "SamplesPerSegment")"},
  };
  for (const auto& [json, expected] : bad) {
    const std::string error = LoadError(json);
    // Looks for the piece anywhere in the message, so text around it may vary; a load that
    // succeeds fails here too.
    EXPECT_NE(std::string::npos, error.find(expected)) << json << " gives: " << error;
  }
}
