// Coins on the water: the pickups container switches on the child of the kind asked for; a coin
// waits hidden for its delay, then bobs 0.05 above and below the track surface once a second and
// spins one turn a second from a random start, on the centreline of a shipped track.

#include <cmath>

#include "core/Log.h"
#include "flow/GameSettings.h"
#include "level/CoinPickup.h"
#include "level/LevelContentSupport.h"
#include "level/Pickups.h"
#include "physics/Collider.h"
#include "presentation/Extensions.h"
#include "render/MeshRenderer.h"
#include "support/ExpectMath.h"

using namespace qw;

namespace {

constexpr float kQuarter = 0.25f;  // a frame time that sums to whole seconds exactly

// Builds one shipped track for each test and makes coins on it through the same container template
// the game's settings name. Tests then step whole frames and compare the coin's state with values
// worked out by hand from the track.
struct Coins : test::ShippedTrackWorld {
  Track* track = nullptr;

  void SetUp() override {
    ShippedTrackWorld::SetUp();
    track = &BuildTrack("tracks/Meadow");
  }

  // A pooled-style container from the shipped template, set up as a coin.
  CoinPickup& MakeCoin(const CoinPickupInitialiser& init) {
    // The container is switched off before Setup, so a coin that is seen afterwards was switched
    // on by Setup itself. The child is looked up with the search that includes inactive nodes,
    // which finds it whatever state Setup left it in.
    Node& container = Make("pickups/Pickups");
    container.SetActive(false);
    container.GetComponent<Pickups>()->Setup(PickupType::CoinPickup, init);
    Node* child = Extensions::FindIncludingInactive(&container, "CoinPickup");
    EXPECT_NE(nullptr, child);
    return *child->GetComponent<CoinPickup>();
  }
  // The argument order differs from the initialiser's: here the distance comes first and the group
  // index third. The defaults give a coin that stands still and shows at once. The time spent
  // hidden is the group index times activeDelay, so a delay has no effect at group index 0.
  CoinPickup& MakeCoin(float dist, float forwardSpeed = 0, int groupIndex = 0, float activeDelay = 0) {
    return MakeCoin(CoinPickupInitialiser(track, groupIndex, dist, forwardSpeed, 1.5f, activeDelay));
  }

  // The collider sits on the coin's own node, not on the sprite below it, so its enabled flag has
  // to be checked apart from the sprite's active state.
  static bool ColliderOn(const CoinPickup& coin) { return coin.GetNode().GetComponent<Collider>()->Enabled(); }
};

}  // namespace

TEST_F(Coins, TheShippedTemplateBindsItsPartsByName) {
  const Node& root = resources->LoadTemplate("pickups/Pickups");
  EXPECT_NE(nullptr, root.GetComponent<Pickups>());
  // The search takes a non-const node, hence the cast; the template is only read here, which
  // matters because other users share it.
  const Node* coin = Extensions::FindIncludingInactive(const_cast<Node*>(&root), "CoinPickup");
  ASSERT_NE(nullptr, coin);
  EXPECT_EQ(&root, coin->Parent()) << "one child per kind, right below the container";
  EXPECT_NE(nullptr, coin->GetComponent<CoinPickup>());
  EXPECT_NE(nullptr, coin->GetComponent<Body>()) << "a coin is moved by the game, so its collider reports";
  const auto* collider = coin->GetComponent<Collider>();
  ASSERT_NE(nullptr, collider);
  EXPECT_TRUE(collider->IsTrigger);
  EXPECT_EQ(Layers::Pickup, coin->Layer());
  Node* sprite = Extensions::FindIncludingInactive(const_cast<Node*>(coin), "Sprite");
  ASSERT_NE(nullptr, sprite);
  EXPECT_NE(nullptr, sprite->GetComponentInChildren<MeshRenderer>(true)) << "the coin is drawn below its sprite";

  // The settings record names this template for the level's pickup pool.
  const auto* settings = resources->LoadTemplate("GameSettings").GetComponent<GameSettings>();
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ("pickups/Pickups", settings->PickupsTemplate.Path());
  // Comparing addresses shows that the settings' reference resolves to the very template loaded
  // above, not to a second copy.
  EXPECT_EQ(&root, settings->PickupsTemplate.Get());
}

TEST_F(Coins, SetupShowsTheChildOfTheKindAndHidesTheOthers) {
  Node& container = Make("pickups/Pickups");
  // A sibling whose name matches no kind asked for here, to show that Setup hides children it did
  // not choose.
  Node& other = world->CreateNode("Magnet", &container);
  container.SetActive(false);
  const CoinPickupInitialiser init(track, 0, 20, 0, 1, 0);
  container.GetComponent<Pickups>()->Setup(PickupType::CoinPickup, init);
  EXPECT_TRUE(container.ActiveSelf());
  Node* coinNode = Extensions::FindIncludingInactive(&container, "CoinPickup");
  EXPECT_TRUE(coinNode->ActiveInHierarchy());
  EXPECT_FALSE(other.ActiveSelf());
  const auto* coin = coinNode->GetComponent<CoinPickup>();
  EXPECT_EQ(PickupType::CoinPickup, coin->Type());
  EXPECT_EQ(container.GetComponent<Pickups>(), coin->Container());
  EXPECT_EQ(track, coin->Track());
  EXPECT_FLOAT_EQ(20, coin->Initialiser().DistStart);

  // A kind no child is named after leaves the container on with every child hidden.
  for (PickupType type : {PickupType::None, PickupType::Count}) {
    // Switched on again in each pass, so that Setup has something to hide. The coin child is still
    // showing from the first Setup when the loop begins.
    other.SetActive(true);
    container.GetComponent<Pickups>()->Setup(type, init);
    EXPECT_TRUE(container.ActiveSelf()) << EnumName(type);
    EXPECT_FALSE(coinNode->ActiveSelf()) << EnumName(type);
    EXPECT_FALSE(other.ActiveSelf()) << EnumName(type);
  }
}

TEST_F(Coins, AContainerWithoutACoinChildEndsActiveWithEveryChildHidden) {
  Node& container = world->CreateNode("Pickups");
  auto& pickups = container.AddComponent<Pickups>();
  Node& a = world->CreateNode("Gem", &container);
  Node& b = world->CreateNode("CoinPickup", &container);  // named as a coin, but with no coin on it
  container.SetActive(false);
  // The capture starts just before Setup, so the error it finds comes from that call or later.
  LogCapture log;
  // The node named CoinPickup matches by name but carries no component to set up, so it is hidden
  // like the unrelated Gem, while the container itself still ends switched on.
  pickups.Setup(PickupType::CoinPickup, CoinPickupInitialiser(track, 0, 5, 0, 1, 0));
  EXPECT_TRUE(container.ActiveSelf());
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_FALSE(b.ActiveSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Pickups/CoinPickup")) << "the bare child is named";
}

TEST_F(Coins, ADelayedCoinWaitsHiddenAndStillThenShowsThenMoves) {
  // ActiveDelay 0.5 at group index 2: one second hidden.
  CoinPickup& coin = MakeCoin(30, 2.0f, 2, 0.5f);
  const Vec3 start = coin.GetNode().Position();
  {
    SCOPED_TRACE(testing::Message() << "it waits where it will appear");
    test::ExpectVec(track->GetPos(30), start);
  }
  EXPECT_FALSE(coin.SpriteNode()->ActiveSelf());
  EXPECT_FALSE(ColliderOn(coin)) << "a coin that cannot be seen cannot be collected";
  // Three frames add up to 0.75 of the 1 second delay. Neither life nor distance may advance in
  // that time, although the coin has a forward speed of 2.
  for (int frame = 1; frame <= 3; ++frame) {
    Frames(1, kQuarter);
    EXPECT_FALSE(coin.SpriteNode()->ActiveSelf()) << frame;
    EXPECT_FLOAT_EQ(0, coin.LifeTime()) << frame;
    EXPECT_FLOAT_EQ(30, coin.TravelDist()) << frame;
    test::ExpectVec(start, coin.GetNode().Position());
  }
  // The fourth frame brings the total to exactly 1 second. The frame that uses up the delay only
  // shows the coin, so life stays at 0 and distance at 30.
  Frames(1, kQuarter);  // the delay runs out: shown, still not moving
  EXPECT_TRUE(coin.SpriteNode()->ActiveSelf());
  EXPECT_TRUE(ColliderOn(coin));
  EXPECT_FLOAT_EQ(0, coin.ActiveDelay());
  EXPECT_FLOAT_EQ(0, coin.LifeTime());
  EXPECT_FLOAT_EQ(30, coin.TravelDist());
  // One frame of movement at speed 2 adds 2 * 0.25 = 0.5 to the distance, giving 30.5.
  Frames(1, kQuarter);  // and moves from the next frame on
  EXPECT_FLOAT_EQ(kQuarter, coin.LifeTime());
  EXPECT_FLOAT_EQ(30.5f, coin.TravelDist());
}

TEST_F(Coins, ALevelCoinShowsAtOnceAndStaysAtItsDistance) {
  // With no delay the coin is visible straight after Setup, before a single frame has run. Ten
  // frames then add 2.5 seconds of life, and the zero speed keeps the distance at 40.
  CoinPickup& coin = MakeCoin(40);
  EXPECT_TRUE(coin.SpriteNode()->ActiveSelf());
  EXPECT_TRUE(ColliderOn(coin));
  Frames(10, kQuarter);
  EXPECT_FLOAT_EQ(40, coin.TravelDist());
  EXPECT_FLOAT_EQ(2.5f, coin.LifeTime());
}

TEST_F(Coins, ACoinBobsOnceASecondOnTheCentreline) {
  struct Case {
    float lifeTime;
    float above;
  };
  CoinPickup& coin = MakeCoin(55);
  const Vec3 surface = track->GetPos(55);
  // After frame n the coin was placed for a life of (n - 1) quarters.
  int frames = 0;
  // The expected heights are those of 0.05 * sin(2 * pi * life): top at 0.25, back to the surface
  // at 0.5, bottom at 0.75, and the same again from 1 on.
  for (const Case c :
       {Case{0, 0}, Case{0.25f, 0.05f}, Case{0.5f, 0}, Case{0.75f, -0.05f}, Case{1, 0}, Case{1.25f, 0.05f}}) {
    // Placement uses the life from before the frame's time is added, hence the extra frame: a life
    // of 0.5 is 2 quarters, so it is seen after frame 3. Rounding guards the conversion to a whole
    // number of frames.
    const int frame = static_cast<int>(std::lround(c.lifeTime / kQuarter)) + 1;
    // Frame numbers in the cases count from the start, so only the difference from the frames
    // already run is stepped.
    Frames(frame - frames, kQuarter);
    frames = frame;
    const Vec3 at = coin.GetNode().Position();
    EXPECT_NEAR(c.above, at.y - surface.y, 1e-4f) << "life " << c.lifeTime;
    EXPECT_NEAR(c.above, coin.HeightOffset(), 1e-4f) << "life " << c.lifeTime;
    EXPECT_NEAR(surface.x, at.x, 1e-4f) << "no sideways offset, life " << c.lifeTime;
    EXPECT_NEAR(surface.z, at.z, 1e-4f) << "life " << c.lifeTime;
  }
}

TEST_F(Coins, ACoinSpinsOneTurnASecondAboutItsOwnUpFromItsStartAngle) {
  CoinPickup& coin = MakeCoin(65);
  Vec3 dir;
  track->GetPosWithDir(65, dir);
  const Quat along = Math::LookRotation(dir);
  // Placed for lives of 0, 0.25, 0.5, 0.75, 1.
  for (int quarter = 0; quarter <= 4; ++quarter) {
    // The step comes before the check because the first frame places the coin for life 0, where it
    // faces its start angle with no added turn.
    Frames(1, kQuarter);
    const float degrees = coin.StartSpin() + 90.0f * static_cast<float>(quarter);
    // The spin is applied first, in the coin's own space, and the track's orientation after it.
    // The other order would turn the coin about the world's up axis, which differs wherever the
    // track slopes.
    const Vec3 expected = along * (Math::AngleAxis(degrees, Dir::Up) * Dir::Forward);
    test::ExpectVec(expected, coin.GetNode().Forward(), 2e-3f);
    {
      SCOPED_TRACE(testing::Message() << "it turns about its own up axis only");
      test::ExpectVec(along * Dir::Up, coin.GetNode().Up(), 1e-4f);
    }
  }
}

TEST_F(Coins, CoinsSetUpTogetherSpinOutOfPhaseButBobInPhase) {
  CoinPickup& a = MakeCoin(70);
  CoinPickup& b = MakeCoin(70.25f);
  CoinPickup& c = MakeCoin(70.5f);
  for (float spin : {a.StartSpin(), b.StartSpin(), c.StartSpin()}) {
    EXPECT_GE(spin, 0);
    EXPECT_LE(spin, 360);
  }
  // Fails only if all three angles are equal; two equal ones are allowed, as random values may
  // coincide.
  EXPECT_FALSE(a.StartSpin() == b.StartSpin() && b.StartSpin() == c.StartSpin()) << "random start angles";
  // The seven frames place the coins for lives from 0 to 0.6, so both the upper half of the bob
  // and the start of the lower half are compared.
  for (int i = 0; i < 7; ++i) {
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(a.HeightOffset(), b.HeightOffset());
    EXPECT_FLOAT_EQ(a.HeightOffset(), c.HeightOffset());
  }
}

TEST_F(Coins, ADriftingCoinStopsAtTheTracksEnd) {
  CoinPickup& coin = MakeCoin(track->TrackLength - 3, 4.0f);
  Frames(12, kQuarter);  // 12 metres asked for, 3 left
  // The travelled distance is not clamped: 4 * 0.25 * 12 = 12 takes it 9 past the track's length.
  // Only the position derived from it is held at the end, and the bob still applies on top.
  EXPECT_GT(coin.TravelDist(), track->TrackLength);
  Vec3 forward;
  const Vec3 end = track->GetEndPos(forward);
  const Vec3 at = coin.GetNode().Position();
  EXPECT_NEAR(end.x, at.x, 1e-3f);
  EXPECT_NEAR(end.z, at.z, 1e-3f);
  EXPECT_NEAR(end.y + coin.HeightOffset(), at.y, 1e-3f);
}

TEST_F(Coins, ABoatTouchesTheCoinsOwnObjectOnlyOnceItShows) {
  CoinPickup& waiting = MakeCoin(80, 0, 1, 1.0f);  // hidden for a second
  CoinPickup& shown = MakeCoin(90);
  Frames(1, kQuarter);
  // Probes are placed after one frame, at a fixed height above where each coin then stands. They
  // do not follow the bob, which moves the visible coin by at most 0.05.
  test::TouchProbe& atWaiting = Probe(waiting.GetNode().Position() + Vec3(0, 0.22f, 0), 0.15f, Layers::Pickup);
  test::TouchProbe& atShown = Probe(shown.GetNode().Position() + Vec3(0, 0.22f, 0), 0.15f, Layers::Pickup);
  // The total is now 0.75 seconds, still short of the waiting coin's 1 second, so only the visible
  // coin can report a touch.
  Frames(2, kQuarter);
  EXPECT_TRUE(atWaiting.touched.empty());
  ASSERT_EQ(1u, atShown.touched.size());
  EXPECT_EQ(&shown.GetNode(), atShown.touched[0]) << "the racer takes the Pickup from the object it touched";
  EXPECT_NE(nullptr, atShown.touched[0]->GetComponent<Pickup>());

  // The delay ends on the first of these two frames, at 1 second; the second leaves a frame for
  // the touch to be reported.
  Frames(2, kQuarter);  // the waiting coin shows where it waited
  ASSERT_EQ(1u, atWaiting.touched.size());
  EXPECT_EQ(&waiting.GetNode(), atWaiting.touched[0]);
}

TEST_F(Coins, ACoinGivenPlainParametersIsLoggedAndWaitsAtTheStart) {
  Node& container = Make("pickups/Pickups");
  LogCapture log;
  // The plain record has a track but no coin fields such as the distance. Setup logs the mismatch
  // and keeps the track, and the coin stays at distance 0 instead of reading fields that are not
  // there.
  container.GetComponent<Pickups>()->Setup(PickupType::CoinPickup, PickupInitialiser(track));
  auto* coin = Extensions::FindIncludingInactive(&container, "CoinPickup")->GetComponent<CoinPickup>();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "coin parameters"));
  EXPECT_EQ(track, coin->Track());
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(0, coin->TravelDist());
}
