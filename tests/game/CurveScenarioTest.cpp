// Curve strips in the shipped game, headless: what a level hears from its curves (a coin sound for
// every piece the user's boat lights, an upgrade for a perfect curve), and a curve ridden flat out.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RaceSceneSupport.h"
#include "audio/AudioSystem.h"
#include "audio/NullAudioBackend.h"
#include "flow/GameSettings.h"
#include "level/Level.h"
#include "physics/Collider.h"
#include "physics/Contact.h"
#include "physics/MeshCollider.h"
#include "players/Boat.h"
#include "presentation/Extensions.h"
#include "render/MeshRenderer.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackCurve.h"
#include "track/TrackCurveSegment.h"

using namespace qw;

namespace {

// A silent device that counts the clips it is asked to play.
class CountingBackend final : public AudioBackend {
 public:
  std::string Describe() const override { return "counting"; }
  int CreateVoice() override { return m_device.CreateVoice(); }
  void Play(int voice, const AudioClip& clip, float gain, bool loop) override {
    ++m_plays[&clip];
    m_device.Play(voice, clip, gain, loop);
  }
  void Stop(int voice) override { m_device.Stop(voice); }
  void SetGain(int voice, float gain) override { m_device.SetGain(voice, gain); }
  void SetLoop(int voice, bool loop) override { m_device.SetLoop(voice, loop); }
  bool IsPlaying(int voice) const override { return m_device.IsPlaying(voice); }
  void SetMasterGain(float gain) override { m_device.SetMasterGain(gain); }
  void SetPaused(bool paused) override { m_device.SetPaused(paused); }
  void Update(float realSeconds) override { m_device.Update(realSeconds); }

  int Plays(const AudioClip* clip) const {
    const auto found = m_plays.find(clip);
    return found == m_plays.end() ? 0 : found->second;
  }

 private:
  NullAudioBackend m_device;
  std::map<const AudioClip*, int> m_plays;
};

class CurveScene : public test::RaceScene {
 protected:
  void SetUp() override {
    UiScene::SetUp();
    if (HasFatalFailure()) return;
    main->PlayerData().SetShownHoldFlip(true);  // a flip's hint would stop time
    auto backend = std::make_unique<CountingBackend>();
    sounds = backend.get();
    AudioSystem::Of(GetWorld()).SetBackend(std::move(backend));
  }
  // A run at the level, with no coins on the water: only the curves play the coin sound.
  void RaceWithoutCoins(int level) {
    Race(level);
    TheGame().Level()->PickupPool()->Reset();
  }
  GameSettings& Settings() { return GameSettings::Instance(GetWorld()); }
  int Plays(SoundFXType sound) { return sounds->Plays(Settings().SoundFX[static_cast<std::size_t>(sound)].Get()); }
  Track& CurrentTrack() { return *TheGame().Level()->Track(); }
  // The curve objects the current level's track was built with.
  std::vector<TrackCurve*> BuiltCurves() {
    std::vector<TrackCurve*> curves;
    Node* container = Extensions::FindIncludingInactive(&CurrentTrack().GetNode(), "Curves");
    for (std::size_t i = 0; container && i < container->ChildCount(); ++i)
      curves.push_back(container->Child(i)->GetComponent<TrackCurve>());
    return curves;
  }

  CountingBackend* sounds = nullptr;
};

using CurveReports = CurveScene;

TEST_F(CurveReports, TheLevelHearsEveryLitPieceAndAPerfectCurveUpgradesTheUsersBoat) {
  RaceWithoutCoins(1);  // a level whose track has a curve, for its segments
  Level& level = *TheGame().Level();
  Track& track = CurrentTrack();
  const TrackDetails::Curve& layout = track.TrackData.Curves.at(0);
  struct Case {
    const char* what;
    int pieces;
    int forgiven;  // EntrySegmentErrorCount
    std::vector<int> touched;
    int coinSounds;
    int perfect;
  };
  const Case cases[] = {
      {"entered at piece 2 of 5", 5, 3, {2, 3, 4}, 3, 1},
      {"entered at piece 4 of 5", 5, 3, {4}, 1, 0},
      {"a curve of one piece", 1, 3, {0}, 1, 1},
      {"nothing forgiven", 5, 0, {1, 2, 3, 4}, 4, 0},
      {"every piece, one of them twice", 5, 3, {0, 1, 1, 2, 3, 4}, 5, 1},
  };
  Node& container = GetWorld().CreateNode("Test curves", &track.GetNode());
  Collider& hull = *User().GetNode().GetComponentInChildren<Collider>(true);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    auto& curve = *GetWorld().Instantiate(*Settings().TrackCurveTemplate).GetComponent<TrackCurve>();
    curve.Setup(&level, container, static_cast<int>(k));
    for (int j = 0; j < c.pieces; ++j)
      curve.AddSegment(track.TrackSegments()[static_cast<std::size_t>(layout.Start + j)], track.TrackData);
    ASSERT_EQ(c.pieces, curve.SegmentCount());
    curve.EntrySegmentErrorCount = c.forgiven;
    const int coins = Plays(SoundFXType::Coin);
    const int upgrades = Plays(SoundFXType::Upgrade);
    for (int i : c.touched) {
      TrackCurveSegment& piece = *curve.Segment(i);
      piece.OnContact(Contact{piece.GetComponent<MeshCollider>(), &hull, &hull.GetNode(),
                              piece.GetComponent<MeshRenderer>()->WorldBounds().center});
    }
    EXPECT_EQ(c.coinSounds, Plays(SoundFXType::Coin) - coins) << c.what;
    EXPECT_EQ(c.perfect, Plays(SoundFXType::Upgrade) - upgrades) << c.what;
  }
  EXPECT_TRUE(User().Upgraded());
}

// A hairpin raced as the first level shows the ride the strip is there for, with the numbers of a
// curve of its own: a tight left bend (radius 10) on a plain stretch throws the boat at top speed
// out to the right-hand edge of its band (nine tenths of the half-width, 0.83), and the widening
// starts once it is there, on the second half of the bend, where the bend goes on pushing it out
// over the widened lane. Its hull (0.6 wide) reaches past the inner edge of the strip (0.925)
// through every piece, the narrow ends too.
class CurveRide : public CurveScene {
 protected:
  static constexpr float kRadius = 10;
  static constexpr float kStraight = 30;  // before the bend and, twice that, after it
  static constexpr int kSegments = 120;   // about 1 long each
  static constexpr int kCurveStart = 41;
  static constexpr int kCurveLength = 20;

  void SetUp() override {
    namespace fs = std::filesystem;
    copy = fs::temp_directory_path() / ("qw-curve-ride-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy(QW_ASSETS_DIR, copy / "assets", fs::copy_options::recursive);
    WriteHairpin(copy / "assets" / "tracks" / "Hairpin.json");
    const fs::path settings = copy / "assets" / "GameSettings.json";
    std::string text;
    {
      std::ifstream in(settings, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string first = "\"TrackTemplate\": \"tracks/Meadow\"";
    const auto at = text.find(first);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, first.size(), "\"TrackTemplate\": \"tracks/Hairpin\"");
    std::ofstream(settings, std::ios::binary) << text;
    assetsDir = (copy / "assets").string();
    CurveScene::SetUp();
  }
  void TearDown() override {
    CurveScene::TearDown();
    std::filesystem::remove_all(copy);
  }

  // Straight ahead along +z, a half turn to the left about (-radius, 0, straight), then straight
  // back twice as far; points about 2.6 apart.
  static void WriteHairpin(const std::filesystem::path& file) {
    std::vector<Vec3> points;
    for (float z = 0; z < kStraight; z += 3) points.emplace_back(0, 0, z);
    for (int i = 0; i <= 12; ++i) {
      const float a = glm::radians(15.0f * static_cast<float>(i));
      points.emplace_back(-kRadius + kRadius * std::cos(a), 0, kStraight + kRadius * std::sin(a));
    }
    for (float z = kStraight - 3; z >= -kStraight; z -= 3) points.emplace_back(-2 * kRadius, 0, z);
    std::ostringstream json;
    json << R"({ "name": "Hairpin", "components": [ { "type": "CurveSpline", "Points": [)";
    for (std::size_t i = 0; i < points.size(); ++i)
      json << (i ? ", " : "") << "[" << points[i].x << ", " << points[i].y << ", " << points[i].z << "]";
    json << R"(] }, { "type": "Track", "TrackData": { "StartLineDist": 10, "EndLineDist": 110, "SegmentsCount": )"
         << kSegments
         << R"(, "StructureMaterial": "materials/track/Structure", "WaterMaterial": "materials/track/Water",
          "WaterMaterial2": "materials/track/Water2", "CurveMaterial": "materials/track/Curve",
          "Curves": [ { "Side": 1, "Start": )"
         << kCurveStart << R"(, "Length": )" << kCurveLength << R"( } ],
          "Props": [ { "Type": "LevelJumpRamp", "DistStart": 113 } ] } } ] })";
    std::ofstream(file, std::ios::binary) << json.str();
  }

  std::filesystem::path copy;
};

TEST_F(CurveRide, HeldFlatOutThroughAWidenedBendTheBoatLightsEveryPieceAndIsUpgraded) {
  RaceWithoutCoins(0);
  std::vector<TrackCurve*> curves = BuiltCurves();
  ASSERT_EQ(1u, curves.size());
  TrackCurve& curve = *curves.front();
  ASSERT_EQ(kCurveLength, curve.SegmentCount());
  ASSERT_FALSE(User().Upgraded());
  const std::string normal = User().Boat()->GetNode().Name();
  const float segment = CurrentTrack().SegmentLength();
  const float curveStart = segment * kCurveStart;
  const float curveEnd = segment * (kCurveStart + kCurveLength);
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return User().TravelDist > curveStart; }, 60 * 30));
  EXPECT_EQ(1.0f, User().SpeedNormal()) << "at top speed";
  EXPECT_GT(User().LateralAbs(), 0.8f) << "at the right-hand edge of the band as the widening starts";
  ASSERT_TRUE(RunUntil([&] { return User().TravelDist > curveEnd + 1; }, 60 * 30));

  std::string lit;
  for (int i = 0; i < curve.SegmentCount(); ++i) lit += curve.Segment(i)->Traversed ? '1' : '0';
  EXPECT_EQ(std::string(kCurveLength, '1'), lit);
  EXPECT_EQ(kCurveLength, curve.TraversedCount);
  EXPECT_EQ(kCurveLength, Plays(SoundFXType::Coin)) << "the boat itself lit every piece: none was forgiven";
  EXPECT_TRUE(User().Upgraded());
  EXPECT_EQ(Settings().BoatModels[1]->Name(), User().Boat()->GetNode().Name());
  EXPECT_NE(normal, User().Boat()->GetNode().Name());
  EXPECT_EQ(1, Plays(SoundFXType::Upgrade));
  EXPECT_TRUE(Child(PanelType::Game, "PerfectPanel")->ActiveSelf());
}

}  // namespace

namespace {

// The shipped tracks widen a left bend where a boat held flat out is thrown to the edge, so on the
// first levels holding on through the bend lights every piece and upgrades the boat.
class ShippedCurvesOnLevel : public CurveScene, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedCurvesOnLevel, HeldFlatOutEveryCurveIsPerfect) {
  RaceWithoutCoins(GetParam());
  const std::vector<TrackCurve*> curves = BuiltCurves();
  ASSERT_FALSE(curves.empty());
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return TheGame().Mode() == GameMode::LevelComplete; }, 60 * 120));
  int pieces = 0;
  for (TrackCurve* curve : curves) {
    std::string lit;
    for (int i = 0; i < curve->SegmentCount(); ++i) lit += curve->Segment(i)->Traversed ? '1' : '0';
    EXPECT_EQ(std::string(static_cast<std::size_t>(curve->SegmentCount()), '1'), lit) << curve->GetNode().Name();
    pieces += curve->SegmentCount();
  }
  EXPECT_GE(pieces, 5);
  EXPECT_TRUE(User().Upgraded());
  EXPECT_EQ(static_cast<int>(curves.size()), Plays(SoundFXType::Upgrade));
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, ShippedCurvesOnLevel, ::testing::Values(0, 1));

}  // namespace
