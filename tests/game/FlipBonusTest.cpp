// The flip-bonus label as the game ships it (effects/BonusEffect from a pool of eight): what it
// shows, where it rides, that it turns to the camera, and its way back to the pool after a second of
// frame time.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "GameComponents.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "flow/GameSettings.h"
#include "flow/ObjectPool.h"
#include "fracture/FractureComponents.h"
#include "gui/Canvas.h"
#include "gui/GuiComponents.h"
#include "gui/Image.h"
#include "gui/Text.h"
#include "particles/ParticleComponents.h"
#include "physics/PhysicsComponents.h"
#include "players/Player.h"
#include "presentation/Extensions.h"
#include "presentation/FaceCam.h"
#include "presentation/FlipBonus.h"
#include "render/Camera.h"
#include "render/RenderComponents.h"
#include "render/RenderScene.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "services/InterstitialAd.h"
#include "spline/SplineComponents.h"
#include "support/ExpectMath.h"

using namespace qw;
using qw::test::ExpectVec;

namespace {

// A racer that stands where the test puts it.
class StandingRacer : public Player {
  QW_COMPONENT(StandingRacer)

 public:
  void OnBoatCollision() override {}
  void Update() override {}
};

constexpr float kFrame = 1.0f / 64;  // exact in binary: 64 frames make exactly one second

// Each test drives one small world by hand. SetUp builds the camera, the racer and the filled
// pool; the test then takes labels from the pool, hands them to Setup and steps frames. No other
// code moves the racer or the camera, so every change in a label comes from the label itself or
// from the test.
struct BonusLabels : ::testing::Test {
  void SetUp() override {
    // What the app registers: the settings name levels, props and sounds of every module.
    for (auto registration : {&RegisterRenderComponents, &RegisterPhysicsComponents, &RegisterFractureComponents,
                              &RegisterParticleComponents, &RegisterAudioComponents, &RegisterServiceComponents,
                              &RegisterGuiComponents, &RegisterSplineComponents, &RegisterGameComponents})
      registration(registry);
    // Has to come before the templates are loaded further down, because the label's sprite lies in
    // the generated atlas and is found through this second root.
    resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
    world.SetResources(&resources);
    RenderScene::Of(world).SetScreenSize(540, 960);
    eye = &world.CreateNode("Main Camera").AddComponent<Camera>();
    // Camera and racer both stand off the origin and are turned by different angles. A label that
    // kept its parent's rotation, or mixed up local and world space, could not pass the checks by
    // luck.
    eye->GetNode().SetLocalPosition({3, 4, -5});
    eye->GetNode().SetLocalRotation(Math::Euler(20, -15, 0));
    Node& node = world.CreateNode("Racer");
    node.SetLocalPosition({2, 0, 10});
    node.SetLocalRotation(Math::Euler(0, 45, 0));
    racer = &node.AddComponent<StandingRacer>();
    poolNode = &world.CreateNode("BonusEffects");
    pool = std::make_unique<ObjectPool>("BonusEffects", resources.LoadTemplate("effects/BonusEffect"), *poolNode, 8);
  }

  // Inactive nodes are searched too, so a part can be read from the template or from a label that
  // is switched off.
  Node& Part(Node& label, std::string_view name) {
    Node* part = Extensions::FindIncludingInactive(&label, name);
    EXPECT_NE(nullptr, part) << name;
    return *part;
  }
  std::string Shown(Node& label, std::string_view name) { return Part(label, name).GetComponent<Text>()->GetText(); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(kFrame);
  }

  // The order of these members matters. They are destroyed from the last to the first: the pool
  // goes before the world that holds its nodes, and the world before the resources and the
  // registry it was built with. The resources also take the registry when they are constructed, so
  // it must stand above them.
  ComponentRegistry registry;
  Resources resources{QW_ASSETS_DIR, registry};
  World world;
  Camera* eye = nullptr;
  StandingRacer* racer = nullptr;
  Node* poolNode = nullptr;
  std::unique_ptr<ObjectPool> pool;
};

}  // namespace

TEST_F(BonusLabels, TheShippedTemplateIsAWorldLabelWithItsThreePartsAndTheSettingsNameIt) {
  LogCapture log;
  Node& templ = resources.LoadTemplate("effects/BonusEffect");
  ASSERT_NE(nullptr, templ.GetComponent<FlipBonus>());
  EXPECT_FLOAT_EQ(1.0f, templ.GetComponent<FlipBonus>()->LifeTime);
  EXPECT_NE(nullptr, templ.GetComponent<FaceCam>());
  const Canvas* canvas = templ.GetComponent<Canvas>();
  ASSERT_NE(nullptr, canvas);
  EXPECT_EQ(CanvasRenderMode::WorldSpace, canvas->RenderMode);
  // The canvas size is in the canvas's own units; multiplied by the scale it gives the width in
  // the world.
  const float width = canvas->Size.x * canvas->WorldScale;
  EXPECT_TRUE(width >= 1.0f && width <= 1.5f) << width << " world units: reads on a phone at the chase distance";

  const Image* number = Part(templ, "Number").GetComponent<Image>();
  ASSERT_NE(nullptr, number);
  ASSERT_NE(nullptr, number->Sprite.Get()) << "the sprite is in the generated atlas";
  EXPECT_EQ("FlipArrow", number->Sprite->Name());
  const Text* value = Part(templ, "Value").GetComponent<Text>();
  const Text* multiplier = Part(templ, "Multiplier").GetComponent<Text>();
  ASSERT_TRUE(value && multiplier);
  EXPECT_GT(value->FontSize, multiplier->FontSize) << "the score is the big one";
  EXPECT_GT(value->OutlineWidth, 0.0f);
  EXPECT_TRUE(value->Color.r > 0.9f && value->Color.g > 0.7f && value->Color.b < 0.4f) << "gold";
  EXPECT_TRUE(value->OutlineColor.r < 0.2f && value->OutlineColor.g < 0.2f) << "a dark outline";

  // Every copy in the pool woke and found its parts (a missing one is logged).
  EXPECT_EQ(8u, poolNode->ChildCount());
  EXPECT_FALSE(log.Contains(LogLevel::Error, "FlipBonus")) << "no part was missing";

  const GameSettings* settings = resources.LoadTemplate("GameSettings").GetComponent<GameSettings>();
  ASSERT_NE(nullptr, settings);
  // Compares addresses, not contents: the settings must refer to the very template loaded above,
  // which holds as long as one name is loaded into one shared node.
  EXPECT_EQ(&templ, settings->BonusEffectTemplate.Get());
  EXPECT_EQ(8, settings->MaxBonusEffects);
}

TEST_F(BonusLabels, ABonusShowsAboveTheRacerFacesTheCameraAndIsBackInItsPoolAfterOneSecond) {
  Node* label = pool->AllocateObject();
  ASSERT_NE(nullptr, label);
  FlipBonus& bonus = *label->GetComponent<FlipBonus>();
  const int flips = 3, base = 5;  // the settings' FlipBonusBaseScore
  // Takes the label out of the pool's node and hangs it on the racer. The score passed in is
  // already multiplied, 3 * 5 = 15, and the label prints it as it is. The pool is passed along so
  // that the label can return itself.
  bonus.Setup(*racer, flips * base, flips, *pool);

  EXPECT_TRUE(label->ActiveInHierarchy());
  EXPECT_EQ(&racer->GetNode(), label->Parent());
  ExpectVec({0, 1, 0}, label->LocalPosition());
  // The racer stands at (2, 0, 10) and is turned only about the vertical axis, so one unit up
  // stays straight up and the label is at (2, 1, 10).
  ExpectVec(racer->GetNode().TransformPoint({0, 1, 0}), label->Position());
  EXPECT_EQ("+15", Shown(*label, "Value"));
  EXPECT_EQ("x3", Shown(*label, "Multiplier"));
  const Image& number = *Part(*label, "Number").GetComponent<Image>();
  EXPECT_EQ(FlipBonus::kNumberRenderQueue, number.DrawnMaterial().GetRenderQueue());

  Frames(1);
  const Quat turned = label->Rotation(), camera = eye->GetNode().Rotation();
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
  // the absolute value accepts both.
  EXPECT_NEAR(1.0f, std::fabs(glm::dot(turned, camera)), 1e-5f) << "turned as the camera is";
  const Text& value = *Part(*label, "Value").GetComponent<Text>();
  EXPECT_TRUE(value.DrawnDrawable().visible);
  EXPECT_NE(Layers::UI, value.DrawnDrawable().layer) << "drawn in the scene";
  EXPECT_TRUE(eye->DrawsLayer(value.DrawnDrawable().layer));
  EXPECT_EQ(FlipBonus::kNumberRenderQueue, number.DrawnMaterial().GetRenderQueue()) << "after layout too";
  EXPECT_EQ(ShaderKind::Unlit, number.DrawnMaterial().Kind());

  // The label is a child of the racer, so it follows without another Setup: height 2 plus the
  // offset 1 gives 3.
  racer->GetNode().SetLocalPosition({-4, 2, 30});
  Frames(1);
  ExpectVec({-4, 3, 30}, label->Position());

  world.GetTime().SetTimeScale(0.0f);
  // More frames than the whole life of 64, so a label that counted real time would be gone by now.
  Frames(100);
  EXPECT_TRUE(label->ActiveInHierarchy()) << "frame time: a paused game keeps its label";
  world.GetTime().SetTimeScale(1.0f);

  // Two frames ran before the pause and the hundred paused ones count for nothing, so 2 + 61 = 63
  // and exactly one frame of life is left.
  Frames(61);  // 63 frames of 1/64 s in all
  EXPECT_TRUE(label->ActiveInHierarchy());
  EXPECT_FLOAT_EQ(kFrame, bonus.TimeLeft());
  EXPECT_EQ(1u, pool->ActiveObjects.size());
  Frames(1);
  EXPECT_FALSE(label->ActiveSelf()) << "one second of frame time: back in the pool";
  EXPECT_EQ(poolNode, label->Parent());
  EXPECT_TRUE(pool->ActiveObjects.empty());
  EXPECT_FLOAT_EQ(0.0f, bonus.TimeLeft());

  // Handed out again, it shows the new bonus.
  ASSERT_EQ(label, pool->AllocateObject());
  // A label that is used again must get new texts and a new life, since the last one ran down to
  // zero.
  bonus.Setup(*racer, 2 * base, 2, *pool);
  Frames(1);
  EXPECT_EQ("+10", Shown(*label, "Value"));
  EXPECT_EQ("x2", Shown(*label, "Multiplier"));
  EXPECT_TRUE(value.DrawnDrawable().visible);
}

TEST_F(BonusLabels, EightLabelsCanShowAtOnceEachWithItsOwnNumbers) {
  // Score and multiplier are separate inputs and need not fit each other. The rows cover a zero,
  // which still gets its plus sign, two-digit multipliers, and a score two below the largest
  // 32-bit int, which must be printed in full.
  struct Case {
    int score, multiplier;
    const char* value;
    const char* times;
  } cases[] = {
      {5, 1, "+5", "x1"},       {15, 3, "+15", "x3"}, {0, 1, "+0", "x1"},   {60, 12, "+60", "x12"},
      {125, 25, "+125", "x25"}, {10, 2, "+10", "x2"}, {20, 4, "+20", "x4"}, {2147483645, 7, "+2147483645", "x7"}};
  std::vector<Node*> labels;
  for (const Case& c : cases) {
    Node* label = pool->AllocateObject();
    ASSERT_NE(nullptr, label);
    label->GetComponent<FlipBonus>()->Setup(*racer, c.score, c.multiplier, *pool);
    labels.push_back(label);
  }
  // A ninth request gets null: the pool neither grows nor takes back a label that is still
  // showing.
  EXPECT_EQ(nullptr, pool->AllocateObject()) << "the pool holds eight";
  Frames(1);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(cases[i].value, Shown(*labels[i], "Value")) << i;
    EXPECT_EQ(cases[i].times, Shown(*labels[i], "Multiplier")) << i;
    EXPECT_TRUE(Part(*labels[i], "Value").GetComponent<Text>()->DrawnDrawable().visible) << i;
  }
  // With the frame above this makes 64, the full second for all eight.
  Frames(63);
  EXPECT_TRUE(pool->ActiveObjects.empty()) << "all back together";
}

TEST(FlipBonusFields, ALifetimeMustBeAFiniteNumberOfSecondsNotBelowZero) {
  // NaN is false in every comparison, so a plain test for "below zero" would let it through, and
  // infinity as well; each needs a check for a finite number.
  for (float bad : {-1.0f, std::nanf(""), INFINITY}) {
    FlipBonus bonus;
    bonus.LifeTime = bad;
    EXPECT_THROW(bonus.CheckFields(), FieldError) << bad;
  }
  // Zero is the lowest value allowed.
  FlipBonus fine;
  fine.LifeTime = 0;
  EXPECT_NO_THROW(fine.CheckFields());
}
