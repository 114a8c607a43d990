// The coins that fly from a pickup to the in-game coin counter: credited when they land or when
// the effect is switched off, never lost, and pulled along the way by the square of their progress.

#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "core/Log.h"
#include "game/UiSceneSupport.h"
#include "particles/ParticleEmitter.h"
#include "presentation/AttractedCoinsEffect.h"

using namespace qw;

namespace {

class AttractedCoins : public test::UiScene {
 protected:
  void SetUp() override {
    UiScene::SetUp();
    Ui().ShowPanel(PanelType::Game);
    Node* node = GetWorld().Find("PickupCoinsEffect");
    ASSERT_NE(nullptr, node);
    effect = node->GetComponent<PickupAttractedCoinsEffect>();
    emitter = node->GetComponent<ParticleEmitter>();
    ASSERT_NE(nullptr, effect);
    ASSERT_NE(nullptr, emitter);
  }
  int Coins() { return main->PlayerData().Coins(); }
  int Landed(const LogCapture& log) {
    int count = 0;
    for (const auto& line : log.Lines()) count += line.text == "OnCoinComplete: value = 1";
    return count;
  }
  // One still coin at position, of a one-second life of which age seconds will have passed after the next frame.
  void Place(const Vec3& position, float age) {
    Particle p;
    p.position = position;
    p.startLifetime = 1.0f;
    p.remainingLifetime = 1.0f - age + kFrame;
    p.size = 50.0f;
    emitter->SetParticles(std::span<const Particle>(&p, 1), 1);
  }
  Vec3 Only() {
    Particle p;
    EXPECT_EQ(1, emitter->GetParticles(std::span<Particle>(&p, 1)));
    return p.position;
  }

  PickupAttractedCoinsEffect* effect = nullptr;
  ParticleEmitter* emitter = nullptr;
};

}  // namespace

TEST_F(AttractedCoins, CoinsLandingInOneFrameAreCreditedInThatFrame) {
  LogCapture log;
  effect->Setup(main->Game(), 1.0f);
  for (int i = 0; i < 3; ++i) effect->SpawnCoin();
  int frames = 0;
  while (effect->CoinsInFlight() > 0 && frames < 120) {
    EXPECT_EQ(0, Coins()) << "nothing before they land, frame " << frames;
    app->RunOneFrame();
    ++frames;
  }
  EXPECT_EQ(3, Coins());
  EXPECT_EQ(3, Landed(log));
  EXPECT_EQ("<sprite=\"coin_icon\" index=0> 3", Shown(PanelType::Game, "Currency/Text"));
}

TEST_F(AttractedCoins, CoinsInFlightAreCreditedWhenTheEffectIsSwitchedOff) {
  effect->Setup(main->Game(), 1.0f);
  effect->SpawnCoin();
  effect->SpawnCoin();
  Frames(10);
  LogCapture log;
  effect->GetNode().SetActive(false);
  EXPECT_EQ(2, Coins());
  EXPECT_EQ(2, Landed(log));
  EXPECT_EQ(0, effect->CoinsInFlight());
  effect->Setup(main->Game(), 1.0f);
  Frames(70);
  EXPECT_EQ(2, Coins()) << "credited once";
}

TEST_F(AttractedCoins, SwitchingOffBeforeAnySetupCreditsNothing) {
  LogCapture log;
  emitter->Emit(2);
  Frames(1);
  effect->GetNode().SetActive(false);
  EXPECT_EQ(0, Coins());
  EXPECT_EQ(0, Landed(log));
}

TEST_F(AttractedCoins, ACoinThatLandsAsANewOneIsLaunchedStillCounts) {
  effect->Setup(main->Game(), 1.0f);
  Place(Vec3(0.0f), 1.0f - kFrame * 0.5f);  // lives through the next frame only
  Frames(1);
  ASSERT_EQ(1, effect->CoinsInFlight());
  Ui().ShowPickupCoin(Vec3(0, 1, 5), Dir::Up, 1.0f, false);
  Frames(1);
  EXPECT_EQ(1, effect->CoinsInFlight());
  EXPECT_EQ(1, Coins());
}

TEST_F(AttractedCoins, CoinsFlyAsLaunchedForAQuarterOfTheirLifeThenArePulledToTheCounter) {
  effect->Setup(main->Game(), 1.0f);
  Frames(20);  // the in-game panel's counter has dropped into its place
  const Vec3 counter = Ui().CurrencyCoinPosition();
  const Vec3 start = counter + Vec3(300, -500, 40);
  struct Case {
    float age;
    float pulled;  // of the way to the counter
    bool snapped;  // depth taken from the counter
  } cases[] = {{0.1f, 0.0f, false}, {0.24f, 0.0f, false}, {0.625f, 0.25f, true}, {0.85f, 0.64f, true}};
  for (const Case& c : cases) {
    Place(start, c.age);
    Frames(1);
    const Vec3 at = Only();
    const Vec3 expected = start + (counter - start) * c.pulled;
    EXPECT_NEAR(expected.x, at.x, 0.5f) << "age " << c.age;
    EXPECT_NEAR(expected.y, at.y, 0.5f) << "age " << c.age;
    EXPECT_NEAR(c.snapped ? counter.z : start.z, at.z, 1e-3f) << "age " << c.age;
  }
  EXPECT_EQ(0, Coins());
}

TEST_F(AttractedCoins, SetupScalesTheAuthoredCoinSize) {
  const float authored = emitter->GetStartSize().Max;
  effect->Setup(main->Game(), 0.5f);
  EXPECT_FLOAT_EQ(authored * 0.5f, emitter->GetStartSize().Max);
  effect->Setup(main->Game(), 2.0f);
  EXPECT_FLOAT_EQ(authored * 2.0f, emitter->GetStartSize().Max) << "always from the authored size";
}

TEST_F(AttractedCoins, ACoinThatCannotFlyIsCreditedAtOnce) {
  effect->Setup(main->Game(), 1.0f);
  const int capacity = emitter->Capacity();
  for (int i = 0; i < capacity + 6; ++i) effect->SpawnCoin();
  EXPECT_EQ(capacity, effect->CoinsInFlight());
  EXPECT_EQ(6, Coins()) << "the coins the full pool could not launch";
  Frames(120);
  EXPECT_EQ(capacity + 6, Coins());
}

TEST_F(AttractedCoins, CoinsStillFlyingAtQuitAreCreditedAndStored) {
  effect->Setup(main->Game(), 1.0f);
  effect->SpawnCoin();
  effect->SpawnCoin();
  Frames(2);
  ASSERT_EQ(2, effect->CoinsInFlight());
  app->RequestQuit();
  app->RunOneFrame();
  app.reset();  // the scene closes: the coins in flight are credited, and must reach the stored record
  std::ifstream file(data / "prefs.json");
  const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, stored.find("\"2,2,")) << "coins 2 (and the best score with them): " << stored;
}
