// The shipped smoke puff: what the game's pool copies, and how long one lasts once shown.

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "flow/GameSettings.h"
#include "particles/ParticleEmitter.h"
#include "presentation/Extensions.h"
#include "presentation/ParticleEffect.h"
#include "render/Material.h"
#include "scene/ComponentRegistry.h"
#include "scene/Resources.h"
#include "scene/World.h"

using namespace qw;

namespace {

// Loads the game's real assets through the real component registry. The registry is declared
// before the resources because members are built in that order and the resources are constructed
// from it.
struct ShippedPuff : ::testing::Test {
  ShippedPuff() {
    // Must come before the first LoadTemplate, since templates name their components by registered
    // type.
    RegisterGameComponents(registry);
    resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  }
  ComponentRegistry registry;
  Resources resources{QW_ASSETS_DIR, registry};
};

// Seconds from the first particle to the last one's end, the longest it can be.
float Lasts(const ParticleEmitter& e) { return e.Duration + e.GetStartLifetime(); }

}  // namespace

TEST_F(ShippedPuff, TheTemplateIsAOneShotPuffWithStarsBelowIt) {
  Node& puff = resources.LoadTemplate("effects/SmokePuff");
  ASSERT_NE(nullptr, puff.GetComponent<ParticleEffect>());
  const auto* smoke = puff.GetComponent<ParticleEmitter>();
  ASSERT_NE(nullptr, smoke);
  EXPECT_FALSE(smoke->Looping) << "a one-shot: only those report when they have played out";
  EXPECT_TRUE(smoke->PlayOnAwake) << "shown by activation";
  EXPECT_EQ(MinMaxMode::TwoConstants, smoke->StartSize.Mode);
  EXPECT_LT(smoke->StartSize.Min, smoke->StartSize.Max);
  // Duration plus start lifetime has to fall in the same 0.6 to 1.0 s window that the test below
  // measures by playing a puff.
  EXPECT_GE(Lasts(*smoke), 0.6f);
  EXPECT_LE(Lasts(*smoke), 1.0f);
  ASSERT_NE(nullptr, smoke->Material.Get());
  EXPECT_EQ(ShaderKind::Particles, smoke->Material->Kind());
  EXPECT_EQ(nullptr, smoke->Material->GetMainTexture()) << "round soft spots";

  // Found even if the template stores the stars inactive, which is allowed because Setup decides
  // whether they show.
  const Node* stars = Extensions::FindIncludingInactive(&puff, "Stars");
  ASSERT_NE(nullptr, stars);
  EXPECT_EQ(&puff, stars->Parent());
  const auto* sparks = stars->GetComponent<ParticleEmitter>();
  ASSERT_NE(nullptr, sparks);
  EXPECT_FALSE(sparks->Looping);
  EXPECT_LE(Lasts(*sparks), Lasts(*smoke)) << "the puff goes back to its pool only after its stars are gone";
  ASSERT_NE(nullptr, sparks->Material.Get());
  EXPECT_NE(nullptr, sparks->Material->GetMainTexture()) << "star-shaped";
  // Red must lead blue by more than a half: (1, 0.8, 0.2) would pass, while white fails because 1
  // is not above 1.5.
  EXPECT_GT(sparks->GetStartColor().r, sparks->GetStartColor().b + 0.5f) << "gold";
}

TEST_F(ShippedPuff, TheSettingsPoolCopiesItAndAPuffPlaysOutWithinASecond) {
  const auto& settings = *resources.LoadTemplate("GameSettings").GetComponent<GameSettings>();
  // Compares addresses, not contents: the settings must refer to the same loaded template that the
  // path gives, not to a second one like it.
  EXPECT_EQ(&resources.LoadTemplate("effects/SmokePuff"), settings.SmokePuffTemplate.Get());
  EXPECT_EQ(8, settings.MaxSmokePuffs);

  World world;
  world.SetResources(&resources);
  Node& original = *settings.SmokePuffTemplate;
  // Switched off only while copying, so that the copy starts inactive like a pooled one. The
  // original belongs to the shared resources, so its flag is put back right after.
  original.SetActive(false);
  Node& copy = world.Instantiate(original);
  original.SetActive(true);
  auto& puff = *copy.GetComponent<ParticleEffect>();
  const MinMax& authored = original.GetComponent<ParticleEmitter>()->StartSize;
  EXPECT_EQ(Vec2(authored.Min, authored.Max), puff.StartSize()) << "the authored range, as copied";
  // Negative means not reported yet. No step runs before Setup, so the game time stored by the
  // callback is also how long the puff lasted.
  double doneAt = -1;
  puff.Setup(Vec3(0, 1, 0), 2, true, [&](Node& node) {
    EXPECT_EQ(&copy, &node);
    doneAt = world.GetTime().GameTime();
  });
  // Stops at the report, or after 100 steps of 0.02 s, which is 2 s. If no report comes, doneAt
  // stays at -1 and the lower bound below fails instead of the loop running on.
  for (int frame = 0; frame < 100 && doneAt < 0; ++frame) world.Step(0.02f);
  EXPECT_GE(doneAt, 0.6f);
  EXPECT_LE(doneAt, 1.0f);
}
