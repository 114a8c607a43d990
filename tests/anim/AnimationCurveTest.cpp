/*
 * Checks how a curve turns its keys into values, first on curves built in code and then on curves
 * loaded from template files. The fixture writes a small template with one component around a
 * piece of JSON, loads it through the resource store, and hands back either the curve or the error
 * text. Keyframes are written as time, value, in-tangent, out-tangent.
 */
#include <gtest/gtest.h>

#include <limits>

#include "anim/AnimationCurve.h"
#include "scene/AssetRef.h"
#include "scene/ComponentRegistry.h"
#include "scene/TemplateJson.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

AnimationCurve EaseInOut() { return AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}); }

}  // namespace

TEST(AnimationCurve, HermiteSegmentsGiveKnownValues) {
  struct Case {
    const char* what;
    AnimationCurve curve;
    float t, expected;
  };
  // Slope tangents on a line give the line itself; flat tangents give smoothstep (3s² - 2s³).
  const AnimationCurve line({{0, 1, 2, 2}, {2, 5, 2, 2}});
  // Span 4, rise 8: t = 3 gives s = (3 - 2) / 4 = 0.25, and smoothstep gives 3 * 0.0625 - 2 *
  // 0.015625 = 0.15625 of the rise, which is 1.25.
  const AnimationCurve dt4({{2, 0, 0, 0}, {6, 8, 0, 0}});
  // Tangents are slopes per unit of time, so they are scaled by the span: over [0, 2] with
  // out-tangent 3 and in-tangent 0 from 0 to 0, s = 0.5 gives h10 * dt * 3 = 0.125 * 2 * 3.
  const AnimationCurve bump({{0, 0, 0, 3}, {2, 0, 0, 0}});
  // The last case must pick the right segment: t = 1.5 lies halfway between the keys at 1 and 2,
  // so the value is halfway from 1 to 3.
  const Case cases[] = {
      {"line at start", line, 0, 1},
      {"line at a quarter", line, 0.5f, 2},
      {"line in the middle", line, 1, 3},
      {"line near the end", line, 1.9f, 4.8f},
      {"ease at half", EaseInOut(), 0.5f, 0.5f},
      {"ease at a quarter", EaseInOut(), 0.25f, 0.15625f},
      {"ease at three quarters", EaseInOut(), 0.75f, 0.84375f},
      {"ease over a long span", dt4, 3, 8 * 0.15625f},
      {"out-tangent scaled by the span", bump, 1, 0.75f},
      {"Linear helper", AnimationCurve::Linear(1, 10, 3, 20), 2.5f, 17.5f},
      {"three keys, second segment", AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 3, 0, 0}}), 1.5f, 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.expected, c.curve.Evaluate(c.t), 1e-5f) << c.what;
}

TEST(AnimationCurve, HoldsItsEndValuesOutsideItsKeysAndDegenerateCurvesAreConstant) {
  const AnimationCurve steep({{1, 2, 0, 50}, {3, 4, 50, 0}});  // steep tangents must not extrapolate
  EXPECT_EQ(2, steep.Evaluate(-10));
  EXPECT_EQ(2, steep.Evaluate(1));
  EXPECT_EQ(4, steep.Evaluate(3));
  EXPECT_EQ(4, steep.Evaluate(1e9f));
  // NaN compares false with every key time, so a plain range check could let it through; the curve
  // must give its first value instead.
  EXPECT_EQ(2, steep.Evaluate(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(0, AnimationCurve().Evaluate(0.5f)) << "no keys";
  for (float t : {-1.0f, 0.0f, 7.0f}) EXPECT_EQ(0.3f, AnimationCurve::Constant(0.3f).Evaluate(t)) << t;
  EXPECT_EQ(6, AnimationCurve({{4, 6, 9, 9}}).Evaluate(0)) << "one key, whatever its tangents";
}

TEST(AnimationCurve, InfiniteTangentsHoldTheLeftValueUntilTheNextKey) {
  // An infinite tangent on either side of a segment, with either sign, makes it a step. The first
  // segment has it on its left key, the second on its right key.
  const AnimationCurve steps({{0, 1, 0, kInf}, {1, 5, 0, 0}, {2, 9, -kInf, 0}});
  EXPECT_EQ(1, steps.Evaluate(0.99f)) << "the left key's out-tangent";
  EXPECT_EQ(5, steps.Evaluate(1));
  EXPECT_EQ(5, steps.Evaluate(1.99f)) << "the right key's in-tangent";
  EXPECT_EQ(9, steps.Evaluate(2));
}

TEST(AnimationCurve, KeysAreSortedWhenSetAndAdded) {
  // The keys are given backwards; unsorted, the lookup at 0.25 below would not find a segment
  // running from 0 to 1.
  AnimationCurve curve({{1, 1, 0, 0}, {0, 0, 0, 0}});
  ASSERT_EQ(2u, curve.Keys.size());
  EXPECT_EQ(0, curve.Keys[0].Time);
  EXPECT_NEAR(0.15625f, curve.Evaluate(0.25f), 1e-6f);
  // AddKey returns the index at which the key landed, here between the keys at 0 and 1.
  EXPECT_EQ(1, curve.AddKey({0.5f, 7, 0, 0}));
  EXPECT_EQ(2, curve.AddKey({0.5f, 9, 0, 0})) << "after a key at the same time";
  // Two keys at one time make a jump: the first is reached from the left, the second taken from there.
  EXPECT_NEAR(7, curve.Evaluate(0.4999f), 1e-3f);
  EXPECT_EQ(9, curve.Evaluate(0.5f));
}

namespace {

// A minimal component with one curve field, so that loading and dumping can be tested through a
// template.
class Fader : public Component {
  QW_COMPONENT(Fader)
 public:
  AnimationCurve Alpha = AnimationCurve::Constant(1);
  // The name given here is the field's name in the JSON and in error messages.
  void VisitFields(FieldVisitor& v) override { v("Alpha", Alpha); }
};

struct CurveTemplates : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override { r.Register<Fader>(); }
  // Each under a name of its own: the store keeps what it loaded once.
  const AnimationCurve& Load(const std::string& alpha) {
    // The count goes up before use, so the first load in a test is "Fade1"; the dump test relies
    // on that name. Each test gets a fresh fixture, and so starts again at 1.
    const std::string name = "Fade" + std::to_string(++loads);
    // The text is spliced in unquoted, so callers pass a complete JSON value: an object, a number,
    // or a string with its own quotes.
    Write(name, R"({"components": [{"type": "Fader", "Alpha": )" + alpha + "}]}");
    return resources->LoadTemplate(name).GetComponent<Fader>()->Alpha;
  }
  // Gives an empty string when the load succeeds, which then fails the caller's search for the
  // field name. Exceptions of other types pass through and fail the test.
  std::string LoadError(const std::string& alpha) {
    try {
      Load(alpha);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }
  int loads = 0;
};

}  // namespace

TEST_F(CurveTemplates, ACurveLoadsFromATemplateSortedAndDumpsBackTheSame) {
  const AnimationCurve& curve = Load(R"({"Keys": [{"Time": 1, "Value": 1},
      {"Time": 0, "Value": 0.3, "InTangent": 0, "OutTangent": "Infinity"}]})");
  ASSERT_EQ(2u, curve.Keys.size());
  EXPECT_EQ((Keyframe{0, 0.3f, 0, kInf}), curve.Keys[0]) << "sorted by time; tangents default to 0";
  EXPECT_EQ(0.3f, curve.Evaluate(0.5f)) << "stepped";

  Json dumped = TemplateToJson(resources->LoadTemplate("Fade1"));
  const Json& keys = dumped["components"][0]["Alpha"]["Keys"];
  // JSON has no literal for infinity, so the dump must use the same word that the loader accepts.
  EXPECT_EQ("Infinity", keys[0]["OutTangent"]);
  // The dump goes under a new name because loading "Fade1" again would give the template already
  // held, not the dumped text.
  Write("Again", dumped.dump());
  EXPECT_EQ(curve, resources->LoadTemplate("Again").GetComponent<Fader>()->Alpha);
}

TEST_F(CurveTemplates, APlainNumberIsAConstantAndBadKeysNameTheirField) {
  EXPECT_EQ(AnimationCurve::Constant(0.25f), Load("0.25"));
  // In turn: a word that is no number, a misspelt field in the second key, and a string where a
  // curve or number belongs.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"Keys": [{"Time": 0, "OutTangent": "steep"}]})", "\"Alpha.Keys[0].OutTangent\""},
      {R"({"Keys": [{"Time": 0}, {"Tme": 0}]})", "Tme"},
      {R"("flat")", "\"Alpha\""},
  };
  for (const auto& [json, where] : bad) {
    const std::string error = LoadError(json);
    EXPECT_NE(std::string::npos, error.find(where)) << json << " gives: " << error;
  }
}
